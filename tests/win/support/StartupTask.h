#pragma once
// The start-at-log-on task as the system's task scheduler holds it, read and removed through
// the scheduler itself.
#include <optional>
#include <string>

namespace wintest {

// The stored definition of the task "Tallowfen" (its XML, characters above 0x7F as '?'), or
// nothing when there is no such task.
std::optional<std::string> StoredStartupTask();
void DeleteStartupTask();

}  // namespace wintest
