#include "tests/win/support/Pump.h"

#include <algorithm>

namespace wintest {

void DrainMessages() {
  MSG message;
  while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&message);
    ::DispatchMessageA(&message);
  }
}

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMilliseconds) {
  const ULONGLONG deadline = ::GetTickCount64() + timeoutMilliseconds;
  for (;;) {
    DrainMessages();
    if (done()) return true;
    const ULONGLONG now = ::GetTickCount64();
    if (now >= deadline) return false;
    // Some conditions (files, the stand-in's counters) change without a message; look again soon.
    const DWORD wait = static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, 20));
    ::MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

}  // namespace wintest
