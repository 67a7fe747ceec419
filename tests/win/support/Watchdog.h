#pragma once
// Ends the test program with a message when a call that must return does not (a deadlock would
// otherwise hang the run until CTest's own timeout, with no word on what hung).
#include <windows.h>

#include <string>
#include <thread>

namespace wintest {

class Watchdog {
 public:
  Watchdog(std::string what, DWORD milliseconds);
  ~Watchdog();  // disarms
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  HANDLE m_disarmed;
  std::thread m_thread;
};

}  // namespace wintest
