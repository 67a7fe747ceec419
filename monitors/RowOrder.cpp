#include "monitors/RowOrder.h"

#include <algorithm>
#include <numeric>

#include "monitors/ShownText.h"

std::vector<std::uint32_t> SortedOrder(const ListRows& rows, std::size_t column, ColumnKind kind,
                                       bool descending) {
  std::vector<std::uint32_t> order(rows.size());
  std::iota(order.begin(), order.end(), 0u);
  auto compare = [&](std::uint32_t x, std::uint32_t y) {
    const ListRow& a = rows[x];
    const ListRow& b = rows[y];
    int result = 0;
    if (kind == ColumnKind::Text) {
      result = CompareTextNoCase(a.texts[column], b.texts[column]);
    } else if (a.values[column] != b.values[column]) {
      result = a.values[column] < b.values[column] ? -1 : 1;
    }
    return descending ? result > 0 : result < 0;
  };
  std::stable_sort(order.begin(), order.end(), compare);
  return order;
}
