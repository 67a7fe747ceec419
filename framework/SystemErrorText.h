#pragma once
// The system's own words for an error, as a message box shows them to the user.
#include <windows.h>

#include <string>

// The text for a Win32 error code, a network error code (from netmsg.dll, where the system keeps
// those), or an HRESULT that is not a Win32 error; "Error N." when the system has none.
std::u16string SystemErrorText(DWORD code);
