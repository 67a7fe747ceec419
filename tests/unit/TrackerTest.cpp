#include "monitors/FileTracker.h"
#include "monitors/SessionTracker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "logs/NarrowText.h"
#include "monitors/KnownRecords.h"

// Each cycle feeds the entries of one enumeration, in buffer order, and then sweeps, as the
// workers do; a failed enumeration is not compared and not swept: the records stay as they
// were, so no line is written for a client or file use that is still there. The lines due are
// written "+key/user" (connected, started) and "-key/user" (disconnected, stopped).

namespace {

using Pair = std::pair<std::u16string, std::u16string>;  // (client or path, user)

struct Cycle {
  std::optional<std::vector<Pair>> entries;  // nullopt: the enumeration failed
  std::vector<std::string> lines;
};

const std::nullopt_t kFailed = std::nullopt;

std::string Line(char sign, std::u16string_view key, std::u16string_view user) {
  return sign + NarrowText(key) + "/" + NarrowText(user);
}

const std::u16string& KeyOf(const SessionRecord& record) { return record.clientName; }
const std::u16string& KeyOf(const FileRecord& record) { return record.path; }

template <class Tracker>
void ExpectCycles(const std::vector<Cycle>& cycles) {
  Tracker tracker;
  for (std::size_t i = 0; i < cycles.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "cycle " << i + 1);
    std::vector<std::string> lines;
    if (!cycles[i].entries) {
      EXPECT_EQ(lines, cycles[i].lines);
      continue;
    }
    for (const auto& [key, user] : *cycles[i].entries) {
      if (tracker.See(key, user)) lines.push_back(Line('+', key, user));
    }
    for (const auto& gone : tracker.Sweep()) {
      lines.push_back(Line('-', KeyOf(gone), gone.userName));
    }
    EXPECT_EQ(lines, cycles[i].lines);
  }
}

TEST(SessionTracker, ClientsComeAndGoInTheOrderTheyBecameKnown) {
  ExpectCycles<SessionTracker>({
      {{{}}, {}},
      {{{{u"A", u"U1"}, {u"B", u"U2"}}}, {"+A/U1", "+B/U2"}},
      {{{{u"B", u"U2"}, {u"A", u"U1"}}}, {}},
      {{{{u"A", u"U1"}, {u"B", u"U2"}, {u"C", u"U3"}}}, {"+C/U3"}},
      {{{{u"A", u"U1"}, {u"C", u"U3"}}}, {"-B/U2"}},
      {{{{u"C", u"U3"}, {u"B", u"U4"}, {u"A", u"U1"}}}, {"+B/U4"}},
      {{{}}, {"-A/U1", "-C/U3", "-B/U4"}},  // the last sessions end
      {{{}}, {}},
  });
}

TEST(SessionTracker, SessionsOfOneClientShareTheRecordOfTheFirstUser) {
  ExpectCycles<SessionTracker>({
      {{{{u"A", u"U1"}, {u"A", u"U2"}}}, {"+A/U1"}},
      {{{{u"A", u"U2"}}}, {}},
      {{{{u"A", u"U3"}, {u"A", u"U2"}}}, {}},
      {{{}}, {"-A/U1"}},
  });
}

TEST(SessionTracker, NamesAreComparedExactlySoLetterCaseMakesAnotherClient) {
  ExpectCycles<SessionTracker>({
      {{{{u"host", u"U1"}, {u"HOST", u"U1"}, {u"h\u00f6st", u"U1"}}},
       {"+host/U1", "+HOST/U1", "+h\xf6st/U1"}},
      {{{{u"HOST", u"U1"}}}, {"-host/U1", "-h\xf6st/U1"}},
      {{{}}, {"-HOST/U1"}},
  });
}

TEST(SessionTracker, FailedEnumerationBetweenTwoCyclesWritesNothing) {
  ExpectCycles<SessionTracker>({
      {{{{u"A", u"U1"}, {u"B", u"U2"}}}, {"+A/U1", "+B/U2"}},
      {kFailed, {}},
      {{{{u"A", u"U1"}, {u"B", u"U2"}}}, {}},
      {kFailed, {}},
      {{{{u"B", u"U2"}}}, {"-A/U1"}},
  });
}

TEST(SessionTracker, KnownCountFollowsTheRecords) {
  SessionTracker tracker;
  EXPECT_TRUE(tracker.See(u"A", u"U1"));
  EXPECT_FALSE(tracker.See(u"A", u"U2"));
  EXPECT_TRUE(tracker.See(u"B", u"U1"));
  EXPECT_EQ(tracker.KnownCount(), 2u);
  EXPECT_TRUE(tracker.Sweep().empty());
  EXPECT_EQ(tracker.KnownCount(), 2u);
  EXPECT_EQ(tracker.Sweep().size(), 2u);
  EXPECT_EQ(tracker.KnownCount(), 0u);
}

TEST(FileTracker, OpensOfOneFileByOneUserShareOneRecord) {
  ExpectCycles<FileTracker>({
      {{{{u"C:\\s\\a.txt", u"U1"}, {u"C:\\s\\a.txt", u"U1"}}}, {"+C:\\s\\a.txt/U1"}},
      {{{{u"C:\\s\\a.txt", u"U1"}}}, {}},
      {{{}}, {"-C:\\s\\a.txt/U1"}},  // the last open closes
  });
}

TEST(FileTracker, EachUserOfAFileHasARecord) {
  ExpectCycles<FileTracker>({
      {{{{u"f", u"U1"}, {u"f", u"U2"}}}, {"+f/U1", "+f/U2"}},
      {{{{u"f", u"U2"}}}, {"-f/U1"}},
      {{{}}, {"-f/U2"}},
  });
}

TEST(FileTracker, KeyIsTheExactPairOfPathAndUser) {
  ExpectCycles<FileTracker>({
      {{{{u"C:\\a", u"U"}, {u"C:\\A", u"U"}}}, {"+C:\\a/U", "+C:\\A/U"}},
      {{{{u"C:\\A", u"U"}, {u"x", u"y"}, {u"f1", u"U1"}, {u"f2", u"U2"}}},
       {"+x/y", "+f1/U1", "+f2/U2", "-C:\\a/U"}},
      {{{{u"C:\\A", u"U"}, {u"y", u"x"}, {u"f1", u"U2"}, {u"f2", u"U1"}}},
       {"+y/x", "+f1/U2", "+f2/U1", "-x/y", "-f1/U1", "-f2/U2"}},
  });
}

TEST(FileTracker, FailedEnumerationBetweenTwoCyclesWritesNothing) {
  ExpectCycles<FileTracker>({
      {{{{u"f", u"U1"}, {u"g", u"U2"}}}, {"+f/U1", "+g/U2"}},
      {kFailed, {}},
      {{{{u"f", u"U1"}, {u"g", u"U2"}}}, {}},
      {kFailed, {}},
      {{{}}, {"-f/U1", "-g/U2"}},
  });
}

// The known records against the plain walk they replace: a list in creation order, every
// lookup a walk from first to last, every sweep a walk that unlinks what was not seen. Random
// cycles over a small set of names make records come, go and come back, grow the index and
// close up the gaps many times, mostly in the order of the cycle before, sometimes in any; a
// hash that puts every key in one of two chains checks the probing.
namespace reference {

struct Record {
  std::u16string key;
  std::u16string user;
  bool seen = false;
};

using Key = std::array<std::u16string_view, 1>;

struct FullHash {
  std::size_t operator()(const Key& key) const { return std::hash<std::u16string_view>{}(key[0]); }
};
struct CollidingHash {
  std::size_t operator()(const Key& key) const { return key[0].size() % 2; }
};

template <class HashOfKey>
struct Traits {
  static constexpr std::size_t kTexts = 2;
  static constexpr std::size_t kKeyTexts = 1;
  using Hash = HashOfKey;
  static Record Make(const std::array<std::u16string_view, 2>& texts) {
    return {std::u16string(texts[0]), std::u16string(texts[1]), false};
  }
};

class Walk {
 public:
  bool See(std::u16string_view key, std::u16string_view user) {
    bool matched = false;
    for (Record& record : m_records) {
      if (record.key == key) matched = record.seen = true;
    }
    if (!matched) m_records.push_back({std::u16string(key), std::u16string(user), true});
    return !matched;
  }
  std::vector<Record> Sweep() {
    std::vector<Record> gone;
    std::vector<Record> kept;
    for (Record& record : m_records) {
      if (record.seen) {
        record.seen = false;
        kept.push_back(record);
      } else {
        gone.push_back(record);
      }
    }
    m_records = std::move(kept);
    return gone;
  }
  std::size_t Count() const { return m_records.size(); }

 private:
  std::vector<Record> m_records;
};

using Entry = std::pair<std::u16string, std::u16string>;

Entry RandomEntry(std::mt19937& random) {
  std::u16string key(1 + random() % 3, u'x');  // short and long names, so both sizes hash
  key.push_back(static_cast<char16_t>(u'0' + random() % 10));
  key.push_back(static_cast<char16_t>(u'a' + random() % 26));
  return {key, std::u16string(1, static_cast<char16_t>(u'0' + random() % 10))};
}

// The next cycle's entries: mostly the last cycle's in the same order with a few gone, a few
// new and a neighbour swapped (as an enumeration lists what is still there); now and then
// nobody, or a new crowd in any order.
std::vector<Entry> NextEntries(const std::vector<Entry>& last, std::mt19937& random) {
  std::vector<Entry> next;
  const unsigned shape = random() % 10;
  if (shape == 0) return next;
  if (shape == 1) {
    for (std::size_t i = 300 + random() % 300; i > 0; --i) next.push_back(RandomEntry(random));
    return next;
  }
  for (const Entry& entry : last) {
    if (random() % 8 == 0) continue;
    if (random() % 6 == 0) next.push_back(RandomEntry(random));
    next.push_back(entry);
    if (random() % 40 == 0) next.push_back(entry);  // a second session of one client
  }
  for (std::size_t i = random() % 20; i > 0; --i) next.push_back(RandomEntry(random));
  if (next.size() > 1 && random() % 2) std::swap(next[random() % (next.size() - 1)], next.back());
  return next;
}

// One cycle fed to both, one by one or hashed ahead; the lines and the counts must agree.
template <class Known>
void ExpectSameCycle(Known& known, Walk& walk, const std::vector<Entry>& entries, bool hashedAhead) {
  std::vector<std::string> lines;
  std::vector<std::string> expected;
  if (hashedAhead) {
    known.SeeEach(
        entries.size(),
        [&](std::size_t i) -> std::array<std::u16string_view, 2> {
          return {entries[i].first, entries[i].second};
        },
        [&](std::size_t i) {
          lines.push_back(Line('+', entries[i].first, entries[i].second));
          return true;
        });
  } else {
    for (const auto& [key, user] : entries) {
      if (known.See({key, user})) lines.push_back(Line('+', key, user));
    }
  }
  for (const auto& [key, user] : entries) {
    if (walk.See(key, user)) expected.push_back(Line('+', key, user));
  }
  for (const Record& gone : known.Sweep()) lines.push_back(Line('-', gone.key, gone.user));
  for (const Record& gone : walk.Sweep()) expected.push_back(Line('-', gone.key, gone.user));
  ASSERT_EQ(lines, expected);
  ASSERT_EQ(known.Count(), walk.Count());
}

template <class HashOfKey>
void ExpectSameAsTheWalk(unsigned seed) {
  KnownRecords<Record, Traits<HashOfKey>> known;
  Walk walk;
  std::mt19937 random(seed);
  std::vector<Entry> entries;
  for (int cycle = 0; cycle < 200; ++cycle) {
    SCOPED_TRACE(testing::Message() << "seed " << seed << ", cycle " << cycle + 1);
    entries = NextEntries(entries, random);
    ExpectSameCycle(known, walk, entries, cycle % 2 == 1);
  }
}

TEST(KnownRecords, LinesAndTheirOrderAreThoseOfTheWalkOverTheList) {
  for (unsigned seed : {1u, 2u, 3u}) ExpectSameAsTheWalk<FullHash>(seed);
}

TEST(KnownRecords, KeysWhoseHashesCollideStayApart) {
  for (unsigned seed : {4u, 5u}) ExpectSameAsTheWalk<CollidingHash>(seed);
}

// Thousands of records, so that the index is built part by part: all new, half of them kept
// out of order with as many new ones among them, every one replaced, and the same again in
// another order.
TEST(KnownRecords, ThousandsOfRecordsComeAndGoAsTheWalkSays) {
  const auto entriesOf = [](int first, int count, int step) {
    std::vector<Entry> entries;
    for (int i = first; i < first + count * step; i += step) {
      std::u16string key = u"k";
      for (const char c : std::to_string(i)) key.push_back(static_cast<char16_t>(c));
      entries.push_back({key, u"u"});
    }
    return entries;
  };
  std::vector<Entry> halfAndNew = entriesOf(1, 1500, 2);
  const std::vector<Entry> added = entriesOf(3000, 1500, 1);
  halfAndNew.insert(halfAndNew.begin() + 700, added.begin(), added.end());
  std::shuffle(halfAndNew.begin(), halfAndNew.end(), std::mt19937(7));
  std::vector<Entry> replaced = entriesOf(5000, 3000, 1);
  std::vector<Entry> reordered = replaced;
  std::shuffle(reordered.begin(), reordered.end(), std::mt19937(8));
  const std::vector<std::vector<Entry>> cycles = {entriesOf(0, 3000, 1), halfAndNew, replaced,
                                                  reordered, {}};
  for (const bool hashedAhead : {false, true}) {
    KnownRecords<Record, Traits<FullHash>> known;
    Walk walk;
    for (std::size_t i = 0; i < cycles.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "cycle " << i + 1 << (hashedAhead ? ", hashed ahead" : ""));
      ExpectSameCycle(known, walk, cycles[i], hashedAhead);
    }
  }
}

// Every record replaced, again and again, so the new ones take the old ones' place at once and
// the index keeps only their slots, then each found again through them; with every key in two
// chains, each kept slot moves back over the emptied ones.
template <class HashOfKey>
void ExpectTurnoversAsTheWalkSays(int count) {
  for (const bool hashedAhead : {false, true}) {
    KnownRecords<Record, Traits<HashOfKey>> known;
    Walk walk;
    for (int generation = 0; generation < 6; ++generation) {
      SCOPED_TRACE(testing::Message() << "generation " << generation << (hashedAhead ? ", hashed ahead" : ""));
      std::vector<Entry> entries;
      for (int i = 0; i < count; ++i) {
        std::u16string key(1 + i % 2, u'g');
        for (const char c : std::to_string(generation * count + i)) key.push_back(static_cast<char16_t>(c));
        entries.push_back({key, u"u"});
        if (i % 7 == 0) entries.push_back({key, u"v"});  // a second session of a new client
      }
      ExpectSameCycle(known, walk, entries, hashedAhead);
      // Found again through the slots kept, out of order.
      std::reverse(entries.begin(), entries.end());
      ExpectSameCycle(known, walk, entries, hashedAhead);
    }
  }
}

TEST(KnownRecords, EveryRecordReplacedAgainAndAgainAsTheWalkSays) {
  ExpectTurnoversAsTheWalkSays<FullHash>(3000);
  ExpectTurnoversAsTheWalkSays<CollidingHash>(200);
}

}  // namespace reference

}  // namespace
