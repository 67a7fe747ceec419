#include "tests/win/support/ListView.h"

#include <commctrl.h>

#include "tests/win/support/Utf8.h"

namespace wintest {
namespace {
// Larger than any text a test puts into a cell, so nothing the list holds is cut here.
constexpr int kTextRoom = 65536;
}  // namespace

int ColumnCount(HWND list) {
  const auto header = reinterpret_cast<HWND>(::SendMessageA(list, LVM_GETHEADER, 0, 0));
  return header ? static_cast<int>(::SendMessageA(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

std::vector<Column> Columns(HWND list) {
  std::vector<Column> columns;
  for (int i = 0, n = ColumnCount(list); i < n; ++i) {
    std::string title(256, '\0');
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    column.pszText = title.data();
    column.cchTextMax = static_cast<int>(title.size());
    ::SendMessageA(list, LVM_GETCOLUMNA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
    title.resize(title.find('\0'));
    columns.push_back({title, column.cx, column.fmt});
  }
  return columns;
}

int ItemCount(HWND list) { return static_cast<int>(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); }

std::string ItemText(HWND list, int row, int column) {
  std::wstring text(kTextRoom, L'\0');
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = text.data();
  item.cchTextMax = kTextRoom;
  const auto length = ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                                     reinterpret_cast<LPARAM>(&item));
  text.resize(static_cast<size_t>(length > 0 ? length : 0));
  return Utf8(text);
}

std::string ItemText8Bit(HWND list, int row, int column) {
  std::string text(kTextRoom, '\0');
  LVITEMA item{};
  item.iSubItem = column;
  item.pszText = text.data();
  item.cchTextMax = kTextRoom;
  const auto length = ::SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row),
                                     reinterpret_cast<LPARAM>(&item));
  text.resize(static_cast<size_t>(length > 0 ? length : 0));
  return text;
}

std::vector<Row> Rows(HWND list) {
  std::vector<Row> rows;
  const int columns = ColumnCount(list);
  for (int r = 0, n = ItemCount(list); r < n; ++r) {
    Row row;
    for (int c = 0; c < columns; ++c) row.push_back(ItemText(list, r, c));
    rows.push_back(std::move(row));
  }
  return rows;
}

DWORD ExtendedStyle(HWND list) {
  return static_cast<DWORD>(::SendMessageA(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
}

}  // namespace wintest
