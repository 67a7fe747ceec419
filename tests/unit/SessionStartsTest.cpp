// Which session of a cycle is which of the last: the serial the list keeps its selection on, and
// the start its Start Time shows.
#include <gtest/gtest.h>

#include <vector>

#include "monitors/SessionStarts.h"

namespace {

SessionEntry Session(const char16_t* client, std::uint32_t activeSeconds) {
  return {client, u"user", 0, activeSeconds, 0};
}

std::vector<std::uint32_t> Serials(const std::vector<SessionSighting>& sightings) {
  std::vector<std::uint32_t> serials;
  for (const SessionSighting& sighting : sightings) serials.push_back(sighting.serial);
  return serials;
}

// Two sessions of one client and user, started 100 s and 50 s before the first cycle; the
// server's active times grow with the clock and waver by a second.
TEST(SessionStarts, TheLaterSessionKeepsItsSerialAndStartWhenTheEarlierGoes) {
  SessionStarts starts;
  const auto first = starts.See({Session(u"H", 100), Session(u"H", 50)}, 1000);
  ASSERT_EQ(Serials(first), (std::vector<std::uint32_t>{0, 1}));
  EXPECT_EQ(first[0].start, 900);
  EXPECT_EQ(first[1].start, 950);

  // One second later, each observed a second off the other way: the same two, the same starts.
  const auto wavered = starts.See({Session(u"H", 102), Session(u"H", 50)}, 1001);
  EXPECT_EQ(wavered, first);

  const auto later = starts.See({Session(u"H", 53)}, 1002);
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(later[0], first[1]) << "the later session took the earlier one's rank";

  // The earlier one's serial is not given again when a session of the pair comes back.
  const auto back = starts.See({Session(u"H", 103), Session(u"H", 54)}, 1003);
  EXPECT_EQ(back[1], first[1]);
  EXPECT_EQ(back[0].serial, 2u);
  EXPECT_EQ(back[0].start, 900);
}

// A server that counts no active time (or a fixed one) moves the observed start a second per
// cycle: the session and its first start hold. A jump beyond the jitter is followed.
TEST(SessionStarts, AStartMovingWithTheClockHoldsAndAJumpIsFollowed) {
  SessionStarts starts;
  for (std::time_t now = 1000; now < 1010; ++now) {
    const auto sightings = starts.See({Session(u"H", 0), Session(u"H", 0), Session(u"K", 5)}, now);
    EXPECT_EQ(sightings, (std::vector<SessionSighting>{{0, 1000}, {1, 1000}, {2, 995}})) << now;
  }
  // The server now counts from the share's use: much earlier starts, the same sessions by rank.
  const auto jumped = starts.See({Session(u"H", 600), Session(u"H", 300), Session(u"K", 30)}, 1010);
  EXPECT_EQ(jumped, (std::vector<SessionSighting>{{0, 410}, {1, 710}, {2, 980}}));
}

// Within the jitter the nearest start wins over the order, across the pairs of one client.
TEST(SessionStarts, MatchesByNearestStartBeforeOrderAndKeepsPairsApart) {
  SessionStarts starts;
  const auto first = starts.See({Session(u"H", 10), Session(u"H", 11), Session(u"H", 40),
                                 {u"H", u"other", 0, 10, 0}},
                                100);
  ASSERT_EQ(Serials(first), (std::vector<std::uint32_t>{0, 1, 2, 3}));
  // Listed in another order, one second on: each is still the one whose start it has.
  const auto moved = starts.See({{u"H", u"other", 0, 11, 0}, Session(u"H", 41), Session(u"H", 12),
                                 Session(u"H", 11)},
                                101);
  EXPECT_EQ(Serials(moved), (std::vector<std::uint32_t>{3, 2, 1, 0}));
  // A pair that went and came back is new.
  starts.See({}, 102);
  EXPECT_EQ(Serials(starts.See({Session(u"H", 13)}, 103)), (std::vector<std::uint32_t>{4}));
}

}  // namespace
