// Holds the Wine desktop open for a whole test run. The desktop process starts with the first
// program that needs it and ends a while after the last one; started by a test, it would keep
// that test's output pipe open until then, and the test runner would wait on it. Run first,
// with its output on /dev/null, this program is that first one, and stays until the prefix's
// server is stopped. Its window is a hidden top-level one (a message-only window does not need
// the desktop), never shown, so no screenshot sees it.
#include <windows.h>

int main() {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = ::DefWindowProcA;
  windowClass.hInstance = ::GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "TallowfenTestDesktopKeeper";
  ::RegisterClassA(&windowClass);
  ::CreateWindowExA(WS_EX_TOOLWINDOW, windowClass.lpszClassName, "", WS_POPUP, 0, 0, 1, 1,
                    nullptr, nullptr, windowClass.hInstance, nullptr);
  MSG message;
  while (::GetMessageA(&message, nullptr, 0, 0) > 0) ::DispatchMessageA(&message);
  return 0;
}
