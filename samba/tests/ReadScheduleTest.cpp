/*
 * Checks the decision to read, wait or renew as a pure function of the last read, the kind of
 * change, the current time and the period. No clock or server is involved: one test goes through
 * single decisions from a table, the other feeds each decision back into a simulated clock for a
 * minute.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "samba/collector/ReadSchedule.h"

namespace {

using Step = ReadDecision::Step;
using Moved = ReadState::Moved;
// The period between checks. One and a half of it gives the 1500 ms that the expected waits are
// counted from.
constexpr std::chrono::milliseconds kSecond{1000};

TEST(ReadSchedule, ABusyServerIsReadEveryOneAndAHalfPeriodsAndAQuietOneOnlyRenewed) {
  struct Case {
    const char* what;
    std::int64_t sinceReadMs;
    Moved moved;
    bool openFilesReadable;
    Step step;
    std::int64_t waitMs;
  };
  const Case cases[] = {
      {"quiet: the time is renewed", 1000, Moved::Nothing, true, Step::Renew, 0},
      {"quiet for the longest time: read anyway", 30000, Moved::Nothing, true, Step::Read, 0},
      {"a change soon after a read waits for it to be 1.5 periods old", 1000, Moved::More, true, Step::Wait, 500},
      {"a change seen late in a check waits the little left", 1490, Moved::More, true, Step::Wait, 10},
      {"a change 1.5 periods after a read is read", 1500, Moved::More, true, Step::Read, 0},
      {"a change after a quiet spell is read at once", 7000, Moved::More, true, Step::Read, 0},
      {"a clock set back: read anew", -5000, Moved::Nothing, true, Step::Read, 0},
      {"an open or close soon after a read: the databases at once", 200, Moved::OpenFiles, true, Step::ReadOpenFiles, 0},
      {"an open or close, databases not readable: as any change", 200, Moved::OpenFiles, false, Step::Wait, 1300},
      {"an open or close when the full read is due: a full read", 30000, Moved::OpenFiles, true, Step::Read, 0},
  };
  for (const Case& c : cases) {
    // The last read is fixed at 100000, so only the difference matters. A change after 1000 ms
    // gives 1500 - 1000 = 500 ms to wait, and one after 200 ms gives 1300.
    const ReadDecision got = DecideRead({100000, c.moved, c.openFilesReadable}, 100000 + c.sinceReadMs, kSecond);
    EXPECT_EQ(c.step, got.step) << c.what;
    // The wait has a meaning for this step alone, so the zeros in the other rows are not compared.
    if (c.step == Step::Wait) {
      EXPECT_EQ(c.waitMs, got.waitMs) << c.what;
    }
  }
}

// Under churn a change is never left behind: however often the checks come, a read follows
// within 1.5 periods of the last one.
TEST(ReadSchedule, UnderChurnEveryChangeIsReadWithinOneAndAHalfPeriods) {
  std::int64_t lastRead = 0;
  std::int64_t now = 0;
  int reads = 0;
  while (now < 60000) {
    const ReadDecision got = DecideRead({lastRead, Moved::More, true}, now, kSecond);
    ASSERT_NE(Step::Renew, got.step);
    if (got.step == Step::Read) {
      // The extra 100 ms allows for the time a read takes.
      ASSERT_LE(now - lastRead, 1500 + 100);
      lastRead = now;
      ++reads;
      now += 1000 + 100;  // a read takes 100 ms before the pause
    } else {
      // A pause lasts at most one period. From 0 the clock goes to 1000, then waits 500 and reads
      // at 1500. The next check at 2600 waits 400 and reads at 3000.
      now += std::min<std::int64_t>(got.waitMs, 1000);
    }
  }
  EXPECT_LE(reads, 60000 / 1500 + 1);
}

}  // namespace
