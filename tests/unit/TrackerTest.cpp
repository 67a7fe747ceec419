#include "monitors/FileTracker.h"
#include "monitors/SessionTracker.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "logs/NarrowText.h"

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
      EXPECT_FALSE(gone.seen);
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

}  // namespace
