// The commands that act as the user would: clicks, keys, system commands, message boxes.
// Input is posted to the target's queue so it goes through the program's own message loop
// (and its dialog manager), never handled on the probe's side.
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "commands.hpp"
#include "output.hpp"
#include "remote_memory.hpp"
#include "windows_find.hpp"

namespace tfprobe {

namespace {

// Focus can only be moved within one input queue: join the target thread's for the call.
bool focus(HWND control) {
  const DWORD target = GetWindowThreadProcessId(control, nullptr);
  const DWORD self = GetCurrentThreadId();
  const bool attached = AttachThreadInput(self, target, TRUE);
  SetFocus(control);
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  const bool done = GetGUIThreadInfo(target, &info) && info.hwndFocus == control;
  if (attached) AttachThreadInput(self, target, FALSE);
  return done;
}

HWND focused_or(HWND fallback) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (GetGUIThreadInfo(GetWindowThreadProcessId(fallback, nullptr), &info) && info.hwndFocus)
    return info.hwndFocus;
  return fallback;
}

}  // namespace

// The item's rectangle from the control itself, then a left click at its centre: the tab
// control sends its own TCN_SELCHANGING / TCN_SELCHANGE as with a real click.
int select_tab(const Args& args) {
  auto top_hwnd = top_or_fail(args[0]);
  if (!top_hwnd) return 1;
  auto tab = find_class(*top_hwnd, WC_TABCONTROLA);
  if (!tab) return fail("no tab control in " + args[0]);
  const int index = static_cast<int>(number(args[1]));

  RemoteProcess process(*tab);
  RemoteBuffer buffer(process, sizeof(RECT));
  if (!buffer.Ok()) return fail("cannot reach the memory of the tab control's process");
  if (!send(*tab, TCM_GETITEMRECT, index, buffer.Param()))
    return fail("no tab item " + args[1]);
  RECT item{};
  buffer.Read(&item, sizeof item);
  const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
  PostMessageA(*tab, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageA(*tab, WM_LBUTTONUP, 0, at);

  const ULONGLONG deadline = GetTickCount64() + 5000;
  while (send(*tab, TCM_GETCURSEL, 0, 0) != index) {
    if (GetTickCount64() >= deadline) return fail("the tab control did not select item " + args[1]);
    Sleep(20);
  }
  line({"selected", std::to_string(index)});
  return 0;
}

int key(const Args& args) {
  auto top_hwnd = top_or_fail(args[0]);
  if (!top_hwnd) return 1;
  const int id = static_cast<int>(number(args[1]));
  const auto vk = static_cast<UINT>(number(args[2]));
  HWND target = *top_hwnd;
  if (id != 0) {
    auto control = find_control(*top_hwnd, id);
    if (!control) return fail("no control with id " + args[1] + " in " + args[0]);
    target = *control;
    // The dialog manager reads the key from the message's window; the focus is set as well
    // so that what the program sees is what a user's keyboard would give it.
    line({"focus", focus(target) ? "set" : "not-set"});
  } else {
    target = focused_or(*top_hwnd);
  }
  const UINT scan = MapVirtualKeyA(vk, MAPVK_VK_TO_VSC);
  const LPARAM down = 1 | (static_cast<LPARAM>(scan) << 16);
  const LPARAM up = down | (1LL << 30) | (1LL << 31);
  PostMessageA(target, WM_KEYDOWN, vk, down);
  PostMessageA(target, WM_KEYUP, vk, up);
  line({"key", hex(vk), hex(reinterpret_cast<ULONG_PTR>(target)), class_of(target)});
  return 0;
}

int click(const Args& args) {
  auto top_hwnd = top_or_fail(args[0]);
  if (!top_hwnd) return 1;
  auto button = find_control(*top_hwnd, static_cast<int>(number(args[1])));
  if (!button) return fail("no control with id " + args[1] + " in " + args[0]);
  // Posted, not sent: a button whose command opens a modal box must not block the probe.
  PostMessageA(*button, BM_CLICK, 0, 0);
  line({"clicked", hex(reinterpret_cast<ULONG_PTR>(*button))});
  return 0;
}

int syscommand(const Args& args) {
  auto top_hwnd = top_or_fail(args[0]);
  if (!top_hwnd) return 1;
  PostMessageA(*top_hwnd, WM_SYSCOMMAND, static_cast<WPARAM>(number(args[1])), 0);
  line({"posted", hex(static_cast<ULONG_PTR>(number(args[1])))});
  return 0;
}

// Any message, posted as it is: the numbers must not be pointers, which would mean nothing in
// the target's address space.
int post(const Args& args) {
  auto top_hwnd = top_or_fail(args[0]);
  if (!top_hwnd) return 1;
  const auto message = static_cast<UINT>(number(args[1]));
  if (!PostMessageA(*top_hwnd, message, static_cast<WPARAM>(number(args[2])),
                    static_cast<LPARAM>(number(args[3]))))
    return fail("PostMessage to " + args[0] + " failed");
  line({"posted", hex(message), hex(reinterpret_cast<ULONG_PTR>(*top_hwnd))});
  return 0;
}

namespace {

struct BoxSearch {
  const std::string* caption;
  HWND found = nullptr;
};

BOOL CALLBACK find_box(HWND hwnd, LPARAM param) {
  auto* search = reinterpret_cast<BoxSearch*>(param);
  if (class_of(hwnd) != "#32770") return TRUE;
  char title[1024] = {};
  GetWindowTextA(hwnd, title, sizeof title);
  if (*search->caption != title || !GetDlgItem(hwnd, 0xFFFF)) return TRUE;
  search->found = hwnd;
  return FALSE;
}

}  // namespace

// Lines: "box" hwnd, "text", "icon" (the icon static's handle, 0x0 when the box has none),
// one "button" line per button (id, text); then OK is pressed and "dismissed" printed once
// the box is gone.
int messagebox(const Args& args) {
  const std::string& caption = args[0];
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(number(args[1]));
  BoxSearch search{&caption};
  for (;;) {
    EnumWindows(find_box, reinterpret_cast<LPARAM>(&search));
    if (search.found && IsWindowVisible(search.found)) break;
    if (GetTickCount64() >= deadline) return fail("timed out waiting for message box " + caption);
    search.found = nullptr;
    Sleep(50);
  }
  HWND box = search.found;
  line({"box", hex(reinterpret_cast<ULONG_PTR>(box))});
  line({"text", escape(text_of(GetDlgItem(box, 0xFFFF)))});
  HWND ok = nullptr;
  ULONG_PTR icon = 0;
  for (const auto& d : descendants(box)) {
    const std::string cls = class_of(d.hwnd);
    const auto style = static_cast<DWORD>(GetWindowLongPtrA(d.hwnd, GWL_STYLE));
    if (_stricmp(cls.c_str(), "Static") == 0 && (style & SS_TYPEMASK) == SS_ICON)
      icon = static_cast<ULONG_PTR>(send(d.hwnd, STM_GETICON, 0, 0));
    if (_stricmp(cls.c_str(), "Button") == 0 && (style & WS_VISIBLE)) {
      line({"button", std::to_string(GetDlgCtrlID(d.hwnd)), escape(text_of(d.hwnd))});
      if (GetDlgCtrlID(d.hwnd) == IDOK) ok = d.hwnd;
    }
  }
  line({"icon", hex(icon)});
  if (!ok) return fail("the message box has no OK button");
  PostMessageA(ok, BM_CLICK, 0, 0);
  while (IsWindow(box)) {
    if (GetTickCount64() >= deadline + 5000) return fail("the message box did not close");
    Sleep(20);
  }
  line({"dismissed"});
  return 0;
}

}  // namespace tfprobe
