// The commands that stand in for the shell: forgetting a notification-area icon and telling
// windows about a re-created taskbar, as the shell does when it restarts.
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "commands.hpp"
#include "output.hpp"
#include "windows_find.hpp"

namespace tfprobe {

// The notification area keeps icons by window and id, whichever process asks.
int tray_delete(const Args& args) {
  auto top_hwnd = top_or_fail(args[0]);
  if (!top_hwnd) return 1;
  NOTIFYICONDATAA data{};
  data.cbSize = NOTIFYICONDATAA_V2_SIZE;
  data.hWnd = *top_hwnd;
  data.uID = static_cast<UINT>(number(args[1]));
  if (!Shell_NotifyIconA(NIM_DELETE, &data)) return fail("the notification area has no such icon");
  line({"deleted", hex(reinterpret_cast<ULONG_PTR>(*top_hwnd)), args[1]});
  return 0;
}

// A registered message (such as "TaskbarCreated") posted to one window, with both parameters 0.
int post_registered(const Args& args) {
  auto top_hwnd = top_or_fail(args[0]);
  if (!top_hwnd) return 1;
  const UINT message = RegisterWindowMessageA(args[1].c_str());
  if (!message) return fail("cannot register the message " + args[1]);
  if (!PostMessageA(*top_hwnd, message, 0, 0)) return fail("PostMessage to " + args[0] + " failed");
  line({"posted", hex(message), hex(reinterpret_cast<ULONG_PTR>(*top_hwnd))});
  return 0;
}

}  // namespace tfprobe
