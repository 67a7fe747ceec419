#pragma once
// The program's private window messages; both parameters are 0 and handlers return 0.
#include <windows.h>

// From the session worker to the main window: remote sessions went from none to some.
inline constexpr UINT WM_SESSION_ALERT = WM_USER + 20;
// From the session worker to the main window: remote sessions went from some to none.
inline constexpr UINT WM_SESSION_CLEAR = WM_USER + 25;
// From the shell to the tray icon's hidden window.
inline constexpr UINT WM_TRAY_NOTIFY = WM_USER + 15;
