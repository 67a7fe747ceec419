// The commands that read a list's cells in UTF-16, where a cell is on the screen, and the
// tooltip that a cell shows when the pointer rests on it.
#include <windows.h>
#include <commctrl.h>

#include <optional>
#include <string>
#include <vector>

#include "commands.hpp"
#include "output.hpp"
#include "remote_memory.hpp"
#include "windows_find.hpp"

namespace tfprobe {

namespace {

constexpr std::size_t kTextUnits = 8192;

std::string utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), length, nullptr, nullptr);
  return out;
}

std::wstring read_wide(const RemoteBuffer& buffer, std::size_t offset) {
  std::vector<wchar_t> units(kTextUnits, L'\0');
  buffer.Read(units.data(), units.size() * sizeof(wchar_t), offset);
  units.back() = L'\0';
  return std::wstring(units.data());
}

std::optional<HWND> list_of(const Args& args) {
  auto top_hwnd = top_or_fail(args[0]);
  if (!top_hwnd) return std::nullopt;
  auto view = find_control(*top_hwnd, static_cast<int>(number(args[1])), WC_LISTVIEWA);
  if (!view) fail("no list view with id " + args[1] + " in " + args[0]);
  return view;
}

// The cell's text area in screen coordinates.
std::optional<RECT> cell_on_screen(HWND view, int row, int column) {
  RemoteProcess process(view);
  RemoteBuffer buffer(process, sizeof(RECT));
  if (!buffer.Ok()) return std::nullopt;
  RECT cell{};
  cell.top = column;
  cell.left = LVIR_LABEL;
  buffer.Write(&cell, sizeof cell);
  if (!send(view, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), buffer.Param())) return std::nullopt;
  buffer.Read(&cell, sizeof cell);
  POINT corners[2] = {{cell.left, cell.top}, {cell.right, cell.bottom}};
  MapWindowPoints(view, nullptr, corners, 2);
  return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

struct TipSearch {
  DWORD pid;
  HWND tip = nullptr;
};

BOOL CALLBACK find_visible_tip(HWND hwnd, LPARAM param) {
  auto* search = reinterpret_cast<TipSearch*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid == search->pid && IsWindowVisible(hwnd) && class_of(hwnd) == TOOLTIPS_CLASSA) {
    search->tip = hwnd;
    return FALSE;
  }
  return TRUE;
}

// The text of the tooltip's current tool, asked in UTF-16.
std::optional<std::wstring> tip_text(HWND tip) {
  RemoteProcess process(tip);
  const std::size_t text_offset = sizeof(TTTOOLINFOW);
  RemoteBuffer buffer(process, text_offset + kTextUnits * sizeof(wchar_t));
  if (!buffer.Ok()) return std::nullopt;
  TTTOOLINFOW tool{};
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  buffer.Write(&tool, sizeof tool);
  if (!send(tip, TTM_GETCURRENTTOOLW, 0, buffer.Param())) return std::nullopt;
  buffer.Read(&tool, sizeof tool);
  tool.lpszText = static_cast<wchar_t*>(buffer.At(text_offset));
  const wchar_t nul = L'\0';
  buffer.Write(&tool, sizeof tool);
  buffer.Write(&nul, sizeof nul, text_offset);
  send(tip, TTM_GETTEXTW, kTextUnits, buffer.Param());
  return read_wide(buffer, text_offset);
}

}  // namespace

// Lines: "rows" with the count, one "row" line per row with its cells in UTF-8.
int cells(const Args& args) {
  auto view = list_of(args);
  if (!view) return 1;
  RemoteProcess process(*view);
  const std::size_t text_offset = sizeof(LVITEMW);
  RemoteBuffer buffer(process, text_offset + kTextUnits * sizeof(wchar_t));
  if (!buffer.Ok()) return fail("cannot reach the memory of the list's process");
  HWND header = reinterpret_cast<HWND>(send(*view, LVM_GETHEADER, 0, 0));
  const int columns = header ? static_cast<int>(send(header, HDM_GETITEMCOUNT, 0, 0)) : 1;
  const int rows = static_cast<int>(send(*view, LVM_GETITEMCOUNT, 0, 0));
  line({"rows", std::to_string(rows)});
  for (int r = 0; r < rows; ++r) {
    std::string cells_line = "row";
    for (int c = 0; c < columns; ++c) {
      LVITEMW item{};
      item.iSubItem = c;
      item.pszText = static_cast<wchar_t*>(buffer.At(text_offset));
      item.cchTextMax = static_cast<int>(kTextUnits);
      const wchar_t nul = L'\0';
      buffer.Write(&item, sizeof item);
      buffer.Write(&nul, sizeof nul, text_offset);
      send(*view, LVM_GETITEMTEXTW, static_cast<WPARAM>(r), buffer.Param());
      cells_line += '\t';
      cells_line += escape(utf8(read_wide(buffer, text_offset)));
    }
    line({cells_line});
  }
  return 0;
}

// "cell" and the cell's text area on the screen: left top right bottom.
int cell_rect(const Args& args) {
  auto view = list_of(args);
  if (!view) return 1;
  auto cell = cell_on_screen(*view, static_cast<int>(number(args[2])), static_cast<int>(number(args[3])));
  if (!cell) return fail("no cell " + args[2] + "/" + args[3]);
  line({"cell", std::to_string(cell->left) + " " + std::to_string(cell->top) + " " +
                    std::to_string(cell->right) + " " + std::to_string(cell->bottom)});
  return 0;
}

// Rests the pointer on the middle of the cell and waits for a tooltip of the list's process to
// show; "tooltip" and its text in UTF-8. The pointer stays where it is.
int tooltip(const Args& args) {
  auto view = list_of(args);
  if (!view) return 1;
  auto cell = cell_on_screen(*view, static_cast<int>(number(args[2])), static_cast<int>(number(args[3])));
  if (!cell) return fail("no cell " + args[2] + "/" + args[3]);
  SetCursorPos((cell->left + cell->right) / 2, (cell->top + cell->bottom) / 2);
  TipSearch search{};
  GetWindowThreadProcessId(*view, &search.pid);
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(number(args[4]));
  for (;;) {
    search.tip = nullptr;
    EnumWindows(find_visible_tip, reinterpret_cast<LPARAM>(&search));
    if (search.tip) break;
    if (GetTickCount64() >= deadline) return fail("no tooltip showed over cell " + args[2] + "/" + args[3]);
    Sleep(50);
  }
  auto text = tip_text(search.tip);
  if (!text) return fail("cannot read the tooltip's text");
  line({"tooltip", escape(utf8(*text))});
  return 0;
}

}  // namespace tfprobe
