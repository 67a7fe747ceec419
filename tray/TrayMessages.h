#pragma once
// What the shell sends to the tray icon's hidden window about the icon.
#include <windows.h>

inline constexpr UINT WM_TRAY_NOTIFY = WM_USER + 15;
