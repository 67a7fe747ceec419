/*
 * Turns the age of the last full read and what moved since into the next step; the first case that
 * fits wins.
 */
#include "samba/collector/ReadSchedule.h"

ReadDecision DecideRead(ReadState state, std::int64_t nowMs, std::chrono::milliseconds checkPeriod) {
  using Moved = ReadState::Moved;
  const std::int64_t age = nowMs - state.lastFullReadMs;
  // A clock set back makes the last read's age meaningless: read anew.
  if (age < 0 || age >= kFullReadEvery.count()) return {ReadDecision::Step::Read};
  if (state.moved == Moved::Nothing) return {ReadDecision::Step::Renew};
  if (state.moved == Moved::OpenFiles && state.openFilesReadable) return {ReadDecision::Step::ReadOpenFiles};
  // A 1000 ms check period gives 1500 ms; at age 1000 the wait is 500.
  const std::int64_t spacing = checkPeriod.count() * 3 / 2;
  if (age >= spacing) return {ReadDecision::Step::Read};
  return {ReadDecision::Step::Wait, spacing - age};
}
