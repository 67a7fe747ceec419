#pragma once
// The order in which a list shows its rows when the user has sorted it by a column.
#include <cstdint>
#include <vector>

#include "monitors/ListRows.h"

// The user's choice: a column, how it sorts, and which way; column -1 for the rows' own order.
struct ListSort {
  int column = -1;
  ColumnKind kind = ColumnKind::Text;
  bool descending = false;
  bool operator==(const ListSort&) const = default;
};

// The row indices in the order to show: by the column's texts or values, ascending or
// descending, and among equal cells in the rows' own order.
std::vector<std::uint32_t> SortedOrder(const ListRows& rows, std::size_t column, ColumnKind kind,
                                       bool descending);

// Rows with the order they show in for one sort, made where sorting a million costs the user
// nothing: on the worker's thread. Without a column the order is empty.
struct SortedRows {
  ListRows rows;
  ListSort sort;
  std::vector<std::uint32_t> order;
};
SortedRows SortRows(ListRows rows, const ListSort& sort);
