#include "monitors/CycleRules.h"

SessionRefresh DecideSessionRefresh(std::size_t previousCount, std::size_t count) {
  return SessionRefresh{
      .deleteRows = count > 0 || previousCount > 0,
      .postAlert = count > 0 && previousCount == 0,
      .postClear = count == 0 && previousCount > 0,
  };
}

bool ShouldDeleteFileRows(std::size_t previousCount, std::size_t count) {
  return count > 0 || previousCount > 0;
}

const char* PermissionText(std::uint32_t permissions) {
  return (permissions & kPermFileWrite) != 0 ? "Read/Write" : "Read";
}
