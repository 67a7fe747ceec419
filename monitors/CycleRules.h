#pragma once

#include <cstddef>
#include <cstdint>

// Decisions of one poll cycle of the session and shared-file pages, from the previous
// count p (entries of the last successful cycle, 0 before the first) and this cycle's n.
//
// A failed enumeration is not a cycle for these rules, and it changes nothing: the caller
// leaves the rows as they are, posts nothing, neither compares nor sweeps its tracker and
// keeps the previous count. A transient failure of the server service must not write
// disconnections into an audit log that did not happen, nor connections after it.

// Both pages replace their rows when either cycle had entries (n > 0 or p > 0): a cycle from
// none to none leaves the empty list alone.
bool ShouldDeleteRows(std::size_t previousCount, std::size_t count);

struct SessionRefresh {
  bool deleteRows;  // ShouldDeleteRows
  bool postAlert;   // from none to some: n > 0 and p == 0
  bool postClear;   // from some to none: n == 0 and p > 0
};

SessionRefresh DecideSessionRefresh(std::size_t previousCount, std::size_t count);

// Only the write bit (2) makes an open "Read/Write"; read alone, create alone or no bit
// at all show "Read".
inline constexpr std::uint32_t kPermFileWrite = 2;
const char* PermissionText(std::uint32_t permissions);
