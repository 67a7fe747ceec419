#include "tests/win/support/Watchdog.h"

#include <cstdio>

namespace wintest {

Watchdog::Watchdog(std::string what, DWORD milliseconds)
    : m_disarmed(::CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      m_thread([this, what = std::move(what), milliseconds] {
        if (::WaitForSingleObject(m_disarmed, milliseconds) == WAIT_TIMEOUT) {
          std::fprintf(stderr, "FAILED: %s did not return within %lu ms\n", what.c_str(),
                       static_cast<unsigned long>(milliseconds));
          std::fflush(stderr);
          ::TerminateProcess(::GetCurrentProcess(), 3);
        }
      }) {}

Watchdog::~Watchdog() {
  ::SetEvent(m_disarmed);
  m_thread.join();
  ::CloseHandle(m_disarmed);
}

}  // namespace wintest
