#pragma once

#include <chrono>
#include <cstdint>

// When the collector reads the server fully. Each reading costs a whole smbstatus run, most of
// it the program's start-up, so under steady churn reading at every check costs about a tenth
// of a core. A change seen soon after a full read therefore waits until the
// read is one and a half check periods old: a busy server is read at that pace, a change after
// a quiet spell is read at the next check, and no change is dropped, since the signal of the
// last full read stays what the next check compares with.
struct ReadDecision {
  enum class Step { Renew, Read, Wait };
  Step step;
  std::int64_t waitMs = 0;  // for Wait: until the full read may run
};

struct ReadState {
  std::int64_t lastFullReadMs;
  bool signalMoved;
};

constexpr std::chrono::milliseconds kFullReadEvery{30000};

ReadDecision DecideRead(ReadState state, std::int64_t nowMs, std::chrono::milliseconds checkPeriod);
