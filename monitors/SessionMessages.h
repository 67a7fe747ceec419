#pragma once
// What the session worker posts to the main window; both parameters are 0 and the handlers
// return 0.
#include <windows.h>

// Remote sessions went from none to some.
inline constexpr UINT WM_SESSION_ALERT = WM_USER + 20;
// Remote sessions went from some to none.
inline constexpr UINT WM_SESSION_CLEAR = WM_USER + 25;
