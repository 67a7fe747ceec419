#pragma once
// The order in which a list shows its rows when the user has sorted it by a column.
#include <cstdint>
#include <span>
#include <vector>

#include "monitors/ListRows.h"

// The row indices in the order to show: by the column's texts or values, ascending or
// descending, and among equal cells in the rows' own order.
std::vector<std::uint32_t> SortedOrder(const ListRows& rows, std::size_t column, ColumnKind kind,
                                       bool descending);
