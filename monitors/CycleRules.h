#pragma once

#include <cstddef>
#include <cstdint>

// Decisions of one poll cycle of the session and shared-file pages, from the previous
// count p (entries of the last successful cycle, 0 before the first) and this cycle's n.
//
// A failed enumeration is not a cycle for these rules: the caller leaves the rows as they
// are, posts nothing, sees nothing and keeps the previous count. It still sweeps its
// tracker, though: with nothing seen, every remembered client or file use is reported
// ended (a disconnected or stopped line each) and forgotten, and the next successful
// cycle reports every one it finds as connected or started again.

struct SessionRefresh {
  bool deleteRows;  // n > 0 or p > 0
  bool postAlert;   // from none to some: n > 0 and p == 0
  bool postClear;   // from some to none: n == 0 and p > 0
};

SessionRefresh DecideSessionRefresh(std::size_t previousCount, std::size_t count);

// The shared-file page's rows follow the same rule; it posts nothing.
bool ShouldDeleteFileRows(std::size_t previousCount, std::size_t count);

// Only the write bit (2) makes an open "Read/Write"; read alone, create alone or no bit
// at all show "Read".
inline constexpr std::uint32_t kPermFileWrite = 2;
const char* PermissionText(std::uint32_t permissions);
