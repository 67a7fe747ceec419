// The timestamp text with the Windows C library's own local-time conversion, which refuses
// moments before 1970: a session time larger than the seconds since 1970 (a faulty server)
// must still give a timestamp of 20 characters, in every zone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <regex>
#include <string>

#include "logs/TimeText.h"

namespace wintest {
namespace {

// Sets the C library's zone for one test and gives the process its zone back afterwards.
class LibraryZone : public testing::Test {
 protected:
  void SetUp() override {
    if (const char* zone = std::getenv("TZ")) m_saved = zone;
  }
  void TearDown() override {
    _putenv_s("TZ", m_saved ? m_saved->c_str() : "");
    _tzset();
  }
  static void Use(const char* zone) {
    _putenv_s("TZ", zone);
    _tzset();
  }

 private:
  std::optional<std::string> m_saved;
};

TEST_F(LibraryZone, AStartBeforeTheEpochShowsTheEarliestMomentTheLibraryAccepts) {
  const std::regex timestamp("(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [0-3][0-9] "
                             "[0-2][0-9]:[0-5][0-9]:[0-5][0-9] [0-9]{4}");
  const std::time_t faultyStart = std::time(nullptr) - static_cast<std::time_t>(4294967295u);
  struct Case {
    const char* zone;
    // The library either accepts the epoch itself or, west of UTC, only the first moment
    // whose local time is not before 1970 (which one depends on the library's version).
    const char* epoch;
    const char* firstLocal1970;
  };
  const Case cases[] = {
      {"XYZ-2", "Jan 01 02:00:00 1970", "Jan 01 02:00:00 1970"},
      {"UTC0", "Jan 01 00:00:00 1970", "Jan 01 00:00:00 1970"},
      {"EST5", "Dec 31 19:00:00 1969", "Jan 01 00:00:00 1970"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    Use(c.zone);
    for (const std::time_t moment : {faultyStart, std::time_t{-1}}) {
      const std::string text = TimestampText(moment);
      EXPECT_TRUE(std::regex_match(text, timestamp)) << text;
      EXPECT_TRUE(text == c.epoch || text == c.firstLocal1970) << moment << ": " << text;
    }
  }
}

}  // namespace
}  // namespace wintest
