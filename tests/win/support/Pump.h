#pragma once
// Waiting on the user-interface thread for something a worker does: the workers change their
// lists through sent messages and reach the host by posted ones, so a wait has to dispatch both.
#include <windows.h>

#include <functional>

namespace wintest {

// Dispatches everything that is waiting (sent and posted), without blocking.
void DrainMessages();

// Dispatches messages until done() holds or the deadline passes; done() is asked after every
// batch of messages and at least every few tens of milliseconds. True when it held.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMilliseconds);

}  // namespace wintest
