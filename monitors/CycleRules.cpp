#include "monitors/CycleRules.h"

bool ShouldDeleteRows(std::size_t previousCount, std::size_t count) {
  return count > 0 || previousCount > 0;
}

SessionRefresh DecideSessionRefresh(std::size_t previousCount, std::size_t count) {
  return SessionRefresh{
      .deleteRows = ShouldDeleteRows(previousCount, count),
      .postAlert = count > 0 && previousCount == 0,
      .postClear = count == 0 && previousCount > 0,
  };
}

const char* PermissionText(std::uint32_t permissions) {
  return (permissions & kPermFileWrite) != 0 ? "Read/Write" : "Read";
}
