#include "logs/TimeText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <time.h>

namespace {

std::tm Broken(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

TEST(TimestampText, IsMonthFirstWithEveryFieldZeroPadded) {
  struct Case {
    std::tm local;
    const char* expected;
  };
  const Case cases[] = {
      {Broken(2026, 3, 5, 9, 7, 3), "Mar 05 09:07:03 2026"},
      {Broken(1970, 1, 1, 0, 0, 0), "Jan 01 00:00:00 1970"},
      {Broken(1999, 12, 31, 23, 59, 59), "Dec 31 23:59:59 1999"},
      {Broken(2024, 9, 10, 12, 30, 45), "Sep 10 12:30:45 2024"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TimestampText(c.local), c.expected);
  }
}

// Sets a fixed zone for the test and puts the process's zone back afterwards.
class LocalZone : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* zone = std::getenv("TZ")) m_saved = zone;
    setenv("TZ", "XYZ-2", 1);  // two hours east of UTC, no daylight saving
    tzset();
  }
  void TearDown() override {
    if (m_saved) {
      setenv("TZ", m_saved->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> m_saved;
};

TEST_F(LocalZone, MomentIsShownInLocalTime) {
  constexpr std::time_t k20260305T070703Z = 1772694423;
  EXPECT_EQ(TimestampText(k20260305T070703Z), "Mar 05 09:07:03 2026");
  EXPECT_EQ(TimestampText(std::time_t{0}), "Jan 01 02:00:00 1970");
}

// Conversions as the Windows C library makes them: it refuses moments before 1970, and any
// moment whose local time would lie before 1970.
constexpr std::time_t kFiveHoursWest = 5 * 3600;
bool WestOfUtcRefusingBefore1970(std::time_t moment, std::tm& local) {
  const std::time_t shifted = moment - kFiveHoursWest;
  return moment >= 0 && shifted >= 0 && gmtime_r(&shifted, &local) != nullptr;
}
bool EastOfUtcRefusingBefore1970(std::time_t moment, std::tm& local) {
  const std::time_t shifted = moment + 2 * 3600;
  return moment >= 0 && gmtime_r(&shifted, &local) != nullptr;
}
bool RefusingEverything(std::time_t, std::tm&) { return false; }

// A faulty session time (larger than the seconds since 1970) puts the start before the epoch:
// the text is that of the earliest moment the conversion accepts, never the conversion's
// failure, and moments it accepts are shown as they are.
TEST(TimestampText, ShowsARefusedMomentAsTheEarliestAcceptedOne) {
  constexpr std::time_t kFaultyStart = 1772694423 - 4294967295LL;
  struct Case {
    std::time_t moment;
    LocalTimeConversion convert;
    const char* expected;
  };
  const Case cases[] = {
      {kFaultyStart, &WestOfUtcRefusingBefore1970, "Jan 01 00:00:00 1970"},
      {-1, &WestOfUtcRefusingBefore1970, "Jan 01 00:00:00 1970"},
      {0, &WestOfUtcRefusingBefore1970, "Jan 01 00:00:00 1970"},
      {kFiveHoursWest - 1, &WestOfUtcRefusingBefore1970, "Jan 01 00:00:00 1970"},
      {kFiveHoursWest + 1, &WestOfUtcRefusingBefore1970, "Jan 01 00:00:01 1970"},
      {1772694423, &WestOfUtcRefusingBefore1970, "Mar 05 02:07:03 2026"},
      {kFaultyStart, &EastOfUtcRefusingBefore1970, "Jan 01 02:00:00 1970"},
      {-1, &EastOfUtcRefusingBefore1970, "Jan 01 02:00:00 1970"},
      {kFaultyStart, &RefusingEverything, "Jan 01 00:00:00 1970"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TimestampText(c.moment, c.convert), c.expected) << c.moment;
  }
}

TEST(DurationText, TwoDigitsAtLeastAndHoursUncapped) {
  struct Case {
    std::uint32_t seconds;
    const char* expected;
  };
  const Case cases[] = {
      {0, "00h 00m 00s"},
      {59, "00h 00m 59s"},
      {3725, "01h 02m 05s"},
      {360000, "100h 00m 00s"},
      {4294967295u, "1193046h 28m 15s"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DurationText(c.seconds), c.expected) << c.seconds;
  }
}

}  // namespace
