#pragma once
// Which session of this cycle is which session of the last one. The system names a session only
// by its client and user, and one client may hold several sessions as one user; what tells them
// apart is when each began: the cycle's moment less its active time. That moment wavers by a
// second from cycle to cycle (the server and this program count whole seconds at different
// instants), so two observations a second apart are the same session.
//
// Each session gets a serial number when it is first seen, which it keeps while it stays: the
// list keeps its selection on it. Its start is the moment observed then, and stays so while the
// observations keep within a second of the cycle before: the Start Time shown is then the one
// its connected line gave, and only its Active Time grows. A server that counts no active time
// (some count none until a share is used, and a session's start then seems to move with the
// clock) moves the observations a second per cycle, so the first start holds as well; a jump
// further than a second from both the last observation and the start kept is taken as the
// server's correction, and the start follows it.
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "monitors/NetRecords.h"

// What a cycle's session is across cycles.
struct SessionSighting {
  std::uint32_t serial = 0;
  std::time_t start = 0;
  bool operator==(const SessionSighting&) const = default;
};

// The most an observed start wavers between two cycles of one session, in seconds.
inline constexpr std::time_t kStartJitter = 1;

class SessionStarts {
 public:
  // One sighting per session, in the order of `sessions`. The sessions of one client and user
  // are matched to those of the last cycle by start: each to the nearest one observed within
  // the jitter, then those left over in their order; the rest are new. Sessions of the last
  // cycle that match none are gone.
  std::vector<SessionSighting> See(const std::vector<SessionEntry>& sessions, std::time_t now);
  // The same sessions as at the last See, in the same order, with these active times: true when
  // See would give each the serial and start it had, whose observations it then takes; false,
  // changing nothing, when a session would get another serial or start. It costs no lookup and
  // allocates nothing for a client and user with one session, which most are.
  bool SeeAgain(const std::vector<std::uint32_t>& activeSeconds, std::time_t now);

 private:
  struct Known {
    std::uint32_t serial;
    std::time_t start;     // the start kept and shown
    std::time_t observed;  // the start observed in the last cycle
    std::time_t DistanceTo(std::time_t observedNow) const;
  };
  struct Pair {
    std::vector<Known> known;       // in the enumeration's order of the last cycle
    std::vector<std::uint32_t> now;  // this cycle's sessions of the pair, by index
    std::uint64_t cycle = 0;        // the last cycle that saw the pair
  };
  struct PairKey {
    std::u16string client;
    std::u16string user;
  };
  struct PairView {
    std::u16string_view client;
    std::u16string_view user;
  };
  struct PairHash {
    using is_transparent = void;
    std::size_t operator()(const PairView& key) const;
    std::size_t operator()(const PairKey& key) const { return (*this)(PairView{key.client, key.user}); }
  };
  struct PairEqual {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      return std::u16string_view(a.client) == std::u16string_view(b.client) &&
             std::u16string_view(a.user) == std::u16string_view(b.user);
    }
  };

  // Where a session of the last cycle is kept: its pair, and its place in the pair's known.
  struct Place {
    Pair* pair;
    std::uint32_t rank;
  };
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  void Match(Pair& pair, const std::vector<SessionEntry>& sessions, std::time_t now,
             std::vector<SessionSighting>& sightings);
  // For each of the pair's sessions of this cycle (observed(k) gives the k-th one's start), the
  // known session nearest to it within the jitter, taken in turn; kNone where none is left.
  template <class Observed>
  static std::vector<std::size_t> NearestKnown(const Pair& pair, Observed observed);

  std::unordered_map<PairKey, Pair, PairHash, PairEqual> m_pairs;
  std::vector<Pair*> m_seen;  // the pairs of this cycle, in the order first seen
  // The last cycle's sessions, in their order: where each is kept, and a copy of its start and
  // observation that SeeAgain reads and writes in one pass, without a lookup; the pairs take the
  // observations back before the next See.
  std::vector<Place> m_places;
  std::vector<Known> m_kept;
  std::vector<Pair*> m_shared;  // the pairs of more than one session
  bool m_keptIsNewer = false;
  std::uint64_t m_cycle = 0;
  std::uint32_t m_nextSerial = 0;
};
