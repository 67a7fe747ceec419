#pragma once

#include <chrono>
#include <cstdint>

// When the collector reads the server, and how. A full read costs a whole smbstatus run, most
// of it the program's start-up, so under steady churn reading fully at every check costs about
// a tenth of a core. Opens, closes and locks in sessions the last full read saw move only the
// open-file databases, which the collector can read itself for a fraction of a millisecond: such
// a change is read that way at the check that sees it. Any other change waits until the last
// full read is one and a half check periods old: a busy server is read fully at that pace, a
// change after a quiet spell is read at the next check, and no change is dropped, since the
// signal of the last read stays what the next check compares with.
struct ReadDecision {
  enum class Step { Renew, Read, ReadOpenFiles, Wait };
  Step step;
  std::int64_t waitMs = 0;  // for Wait: until the full read may run
};

struct ReadState {
  enum class Moved { Nothing, OpenFiles, More };
  std::int64_t lastFullReadMs;
  Moved moved;
  bool openFilesReadable;  // the open-file databases can be read without smbstatus
};

constexpr std::chrono::milliseconds kFullReadEvery{30000};

ReadDecision DecideRead(ReadState state, std::int64_t nowMs, std::chrono::milliseconds checkPeriod);
