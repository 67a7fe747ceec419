// The commands that only look: windows, list views, tab controls, icons.
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "commands.hpp"
#include "output.hpp"
#include "remote_memory.hpp"
#include "windows_find.hpp"

namespace tfprobe {

namespace {

constexpr std::size_t kTextMax = 4096;
constexpr DWORD kSendTimeout = 5000;

std::string rect_text(const RECT& r) {
  return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) +
         " " + std::to_string(r.bottom);
}

}  // namespace

long long number(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 0); }

int wait_window(const Args& args) {
  auto hwnd = wait_top_level(parse_selector(args[0]), static_cast<DWORD>(number(args[1])));
  if (!hwnd) return fail("timed out waiting for window " + args[0]);
  line({hex(reinterpret_cast<ULONG_PTR>(*hwnd))});
  return 0;
}

int top(const Args& args) {
  auto found = find_top_levels(parse_selector(args[0]));
  if (found.empty()) return fail("no top-level window " + args[0]);
  for (HWND hwnd : found) {
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    char title[1024] = {};
    GetWindowTextA(hwnd, title, sizeof title);
    line({"window", hex(reinterpret_cast<ULONG_PTR>(hwnd)), std::to_string(pid),
          IsWindowVisible(hwnd) ? "visible" : "hidden", class_of(hwnd), escape(title)});
  }
  return 0;
}

// Fields: depth hwnd class id text style exstyle visible rect(left top right bottom).
int windows(const Args& args) {
  auto top_hwnd = top_or_fail(args[0]);
  if (!top_hwnd) return 1;
  auto print = [&](HWND hwnd, int depth) {
    line({std::to_string(depth), hex(reinterpret_cast<ULONG_PTR>(hwnd)), class_of(hwnd),
          std::to_string(depth == 0 ? 0 : GetDlgCtrlID(hwnd)), escape(text_of(hwnd)),
          hex(static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE))),
          hex(static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_EXSTYLE))),
          IsWindowVisible(hwnd) ? "visible" : "hidden", rect_text(rect_in(*top_hwnd, hwnd))});
  };
  print(*top_hwnd, 0);
  for (const auto& d : descendants(*top_hwnd)) print(d.hwnd, d.depth);
  return 0;
}

// Lines: style, exstyle (LVM_GETEXTENDEDLISTVIEWSTYLE), one "column" line per column
// (index, title, width, format), "rows" with the count, one "row" line per row (its cells).
int list(const Args& args) {
  auto top_hwnd = top_or_fail(args[0]);
  if (!top_hwnd) return 1;
  auto view = find_control(*top_hwnd, static_cast<int>(number(args[1])), WC_LISTVIEWA);
  if (!view) return fail("no list view with id " + args[1] + " in " + args[0]);

  RemoteProcess process(*view);
  RemoteBuffer buffer(process, sizeof(LVITEMA) + sizeof(LVCOLUMNA) + kTextMax + 16);
  if (!buffer.Ok()) return fail("cannot reach the memory of the list's process");
  const std::size_t text_offset = sizeof(LVITEMA) + sizeof(LVCOLUMNA);

  line({"style", hex(static_cast<DWORD>(GetWindowLongPtrA(*view, GWL_STYLE)))});
  line({"exstyle", hex(static_cast<DWORD>(send(*view, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0)))});

  HWND header = reinterpret_cast<HWND>(send(*view, LVM_GETHEADER, 0, 0));
  const int columns = header ? static_cast<int>(send(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
  for (int c = 0; c < columns; ++c) {
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    column.pszText = static_cast<char*>(buffer.At(text_offset));
    column.cchTextMax = kTextMax;
    const char nul = '\0';
    buffer.Write(&column, sizeof column);
    buffer.Write(&nul, 1, text_offset);
    if (!send(*view, LVM_GETCOLUMNA, c, buffer.Param())) return fail("LVM_GETCOLUMNA failed");
    buffer.Read(&column, sizeof column);
    line({"column", std::to_string(c), escape(buffer.ReadText(text_offset, kTextMax)),
          std::to_string(column.cx), hex(static_cast<DWORD>(column.fmt))});
  }

  const int rows = static_cast<int>(send(*view, LVM_GETITEMCOUNT, 0, 0));
  line({"rows", std::to_string(rows)});
  for (int r = 0; r < rows; ++r) {
    std::string cells = "row";
    for (int c = 0; c < (columns > 0 ? columns : 1); ++c) {
      LVITEMA item{};
      item.iSubItem = c;
      item.pszText = static_cast<char*>(buffer.At(text_offset));
      item.cchTextMax = kTextMax;
      const char nul = '\0';
      buffer.Write(&item, sizeof item);
      buffer.Write(&nul, 1, text_offset);
      send(*view, LVM_GETITEMTEXTA, r, buffer.Param());
      cells += '\t';
      cells += escape(buffer.ReadText(text_offset, kTextMax));
    }
    line({cells});
  }
  return 0;
}

// Lines: "tab" hwnd and id, "count", one "item" line per item (index, text), "selected",
// "display" (TCM_ADJUSTRECT of the client rectangle, in the top-level's client coordinates).
int tabs(const Args& args) {
  auto top_hwnd = top_or_fail(args[0]);
  if (!top_hwnd) return 1;
  auto tab = find_class(*top_hwnd, WC_TABCONTROLA);
  if (!tab) return fail("no tab control in " + args[0]);

  RemoteProcess process(*tab);
  RemoteBuffer buffer(process, sizeof(TCITEMA) + sizeof(RECT) + kTextMax + 16);
  if (!buffer.Ok()) return fail("cannot reach the memory of the tab control's process");
  const std::size_t text_offset = sizeof(TCITEMA) + sizeof(RECT);

  line({"tab", hex(reinterpret_cast<ULONG_PTR>(*tab)), std::to_string(GetDlgCtrlID(*tab))});
  const int count = static_cast<int>(send(*tab, TCM_GETITEMCOUNT, 0, 0));
  line({"count", std::to_string(count)});
  for (int i = 0; i < count; ++i) {
    TCITEMA item{};
    item.mask = TCIF_TEXT | TCIF_IMAGE;
    item.pszText = static_cast<char*>(buffer.At(text_offset));
    item.cchTextMax = kTextMax;
    const char nul = '\0';
    buffer.Write(&item, sizeof item);
    buffer.Write(&nul, 1, text_offset);
    if (!send(*tab, TCM_GETITEMA, i, buffer.Param())) return fail("TCM_GETITEMA failed");
    buffer.Read(&item, sizeof item);
    line({"item", std::to_string(i), escape(buffer.ReadText(text_offset, kTextMax)),
          std::to_string(item.iImage)});
  }
  line({"selected", std::to_string(static_cast<int>(send(*tab, TCM_GETCURSEL, 0, 0)))});

  RECT display{};
  GetClientRect(*tab, &display);
  buffer.Write(&display, sizeof display, sizeof(TCITEMA));
  send(*tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(buffer.At(sizeof(TCITEMA))));
  buffer.Read(&display, sizeof display, sizeof(TCITEMA));
  MapWindowPoints(*tab, *top_hwnd, reinterpret_cast<POINT*>(&display), 2);
  line({"display", rect_text(display)});
  return 0;
}

// Lines: "small" and "big", each with the handle and whether the window answered at all
// (Wine 8 does not carry WM_GETICON across processes: "unanswered" there).
int icons(const Args& args) {
  auto top_hwnd = top_or_fail(args[0]);
  if (!top_hwnd) return 1;
  for (auto [name, which] : {std::pair{"small", ICON_SMALL}, std::pair{"big", ICON_BIG}}) {
    DWORD_PTR icon = 0;
    const bool answered = SendMessageTimeoutA(*top_hwnd, WM_GETICON, which, 0, SMTO_ABORTIFHUNG,
                                              kSendTimeout, &icon) != 0;
    line({name, hex(icon), answered ? "answered" : "unanswered"});
  }
  return 0;
}

// One "check" line per check box or radio button among the descendants: id, state
// (BM_GETCHECK: 0 clear, 1 checked, 2 indeterminate), text.
int checks(const Args& args) {
  auto top_hwnd = top_or_fail(args[0]);
  if (!top_hwnd) return 1;
  for (const auto& d : descendants(*top_hwnd)) {
    if (_stricmp(class_of(d.hwnd).c_str(), "Button") != 0) continue;
    switch (static_cast<DWORD>(GetWindowLongPtrA(d.hwnd, GWL_STYLE)) & BS_TYPEMASK) {
      case BS_CHECKBOX: case BS_AUTOCHECKBOX: case BS_3STATE: case BS_AUTO3STATE:
      case BS_RADIOBUTTON: case BS_AUTORADIOBUTTON:
        line({"check", std::to_string(GetDlgCtrlID(d.hwnd)),
              std::to_string(static_cast<int>(send(d.hwnd, BM_GETCHECK, 0, 0))),
              escape(text_of(d.hwnd))});
        break;
      default:
        break;
    }
  }
  return 0;
}

// Lines: "count", then one "item" line per item: index, id, "separator" or "string", text.
// Fails when the system menu cannot be read from this process.
int sysmenu(const Args& args) {
  auto top_hwnd = top_or_fail(args[0]);
  if (!top_hwnd) return 1;
  HMENU menu = GetSystemMenu(*top_hwnd, FALSE);
  if (!menu) return fail("GetSystemMenu of " + args[0] + " gave no menu here");
  const int count = GetMenuItemCount(menu);
  if (count < 0) return fail("GetMenuItemCount of the system menu failed here");
  line({"count", std::to_string(count)});
  for (int i = 0; i < count; ++i) {
    char text[1024] = {};
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_ID;
    GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info);
    GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    line({"item", std::to_string(i), std::to_string(info.wID),
          (info.fType & MFT_SEPARATOR) ? "separator" : "string", escape(text)});
  }
  return 0;
}

// The screen position of the client area's top-left corner, to find controls in a screenshot.
int origin(const Args& args) {
  auto top_hwnd = top_or_fail(args[0]);
  if (!top_hwnd) return 1;
  POINT corner{0, 0};
  ClientToScreen(*top_hwnd, &corner);
  line({"origin", std::to_string(corner.x), std::to_string(corner.y)});
  return 0;
}

}  // namespace tfprobe
