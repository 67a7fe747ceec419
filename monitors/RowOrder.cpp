#include "monitors/RowOrder.h"

#include <algorithm>
#include <numeric>

namespace {
unsigned char FoldCase(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  // Latin-1 capitals from U+00C0 to U+00DE, except the multiplication sign U+00D7.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
  return c;
}
}  // namespace

int CompareTextNoCase(const std::string& a, const std::string& b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const unsigned char x = FoldCase(static_cast<unsigned char>(a[i]));
    const unsigned char y = FoldCase(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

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
