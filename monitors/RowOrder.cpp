#include "monitors/RowOrder.h"

#include <algorithm>
#include <numeric>

#include "monitors/ShownText.h"

std::vector<std::uint32_t> SortedOrder(const ListRows& rows, std::size_t column, ColumnKind kind,
                                       bool descending) {
  std::vector<std::uint32_t> order(rows.size());
  std::iota(order.begin(), order.end(), 0u);
  auto compare = [&](std::uint32_t x, std::uint32_t y) {
    int result = 0;
    if (kind == ColumnKind::Text) {
      result = CompareTextNoCase(rows.Text(x, column), rows.Text(y, column));
    } else {
      const std::int64_t a = rows.Value(x, column);
      const std::int64_t b = rows.Value(y, column);
      if (a != b) result = a < b ? -1 : 1;
    }
    return descending ? result > 0 : result < 0;
  };
  std::stable_sort(order.begin(), order.end(), compare);
  return order;
}

SortedRows SortRows(ListRows rows, const ListSort& sort) {
  SortedRows sorted{std::move(rows), sort, {}};
  if (sort.column >= 0) {
    sorted.order = SortedOrder(sorted.rows, static_cast<std::size_t>(sort.column), sort.kind, sort.descending);
  }
  return sorted;
}
