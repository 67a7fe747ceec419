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

namespace {

// One cycle of sessions as (client, active seconds) pairs, one user.
using Cycle = std::vector<std::pair<const char16_t*, std::uint32_t>>;

std::vector<SessionEntry> Sessions(const Cycle& cycle) {
  std::vector<SessionEntry> sessions;
  for (const auto& [client, active] : cycle) sessions.push_back(Session(client, active));
  return sessions;
}

std::vector<std::uint32_t> ActiveTimes(const Cycle& cycle) {
  std::vector<std::uint32_t> times;
  for (const auto& [client, active] : cycle) times.push_back(active);
  return times;
}

// The shortcut for a cycle whose sessions are those of the last agrees with the full matching:
// it holds exactly when every session keeps its serial and start, and then the next cycle
// matches as if the full matching had seen this one.
TEST(SessionStarts, SeeingTheSameSessionsAgainAgreesWithTheFullMatching) {
  struct Case {
    const char* what;
    Cycle first, second, third;
    bool holds;
  };
  const Case cases[] = {
      {"times growing with the clock", {{u"A", 10}, {u"B", 20}}, {{u"A", 11}, {u"B", 21}},
       {{u"A", 12}, {u"B", 22}}, true},
      {"a fixed time, the start moving a second a cycle", {{u"A", 5}}, {{u"A", 5}}, {{u"A", 5}}, true},
      {"a wavering second", {{u"A", 10}}, {{u"A", 12}}, {{u"A", 12}}, true},
      {"a jump beyond the jitter", {{u"A", 10}}, {{u"A", 300}}, {{u"A", 301}}, false},
      {"two of a pair, far apart", {{u"H", 10}, {u"H", 40}}, {{u"H", 11}, {u"H", 41}},
       {{u"H", 12}, {u"H", 42}}, true},
      // A second apart, the earlier wavers onto the later's start: nearest wins over order.
      {"two of a pair that swap by nearest start", {{u"H", 10}, {u"H", 11}},
       {{u"H", 12}, {u"H", 11}}, {{u"H", 13}, {u"H", 12}}, false},
      {"one of a pair jumping", {{u"H", 10}, {u"H", 40}}, {{u"H", 11}, {u"H", 400}},
       {{u"H", 12}, {u"H", 401}}, false},
  };
  for (const Case& c : cases) {
    SessionStarts full, again;
    const auto first = full.See(Sessions(c.first), 1000);
    again.See(Sessions(c.first), 1000);
    const auto second = full.See(Sessions(c.second), 1001);
    const bool held = again.SeeAgain(ActiveTimes(c.second), 1001);
    EXPECT_EQ(held, c.holds) << c.what;
    EXPECT_EQ(held, second == first) << c.what << ": it holds exactly when no session moved";
    // What the worker does when it does not hold: the full matching, from an unchanged state.
    if (!held) {
      EXPECT_EQ(again.See(Sessions(c.second), 1001), second) << c.what;
    }
    EXPECT_EQ(again.See(Sessions(c.third), 1002), full.See(Sessions(c.third), 1002)) << c.what;
  }
}

}  // namespace
