#include "samba/SnapshotText.h"

#include <gtest/gtest.h>

#include <limits>

namespace samba {
namespace {

Snapshot Sample() {
  Snapshot s;
  s.takenAtMs = 1797628267123;
  s.sessions = {{"127.0.0.2", "\xC5\x82ukasz", 2, 1797628266, 4000000001u}, {"host\twith\ttabs", "a\\b", 0, 0, 7}};
  s.files = {{0x5F7D0003, 3, 1, "Z:\\srv\\line\nbreak\r.txt", "\xE6\x96\x87"}};
  s.shares = {{"demo", "", "Z:\\srv\\demo", 4}};
  return s;
}

TEST(SnapshotText, TheDocumentedForm) {
  EXPECT_EQ(
      "tallowfen-samba-snapshot\t2\n"
      "taken\t1797628267123\n"
      "session\t127.0.0.2\t\xC5\x82ukasz\t2\t1797628266\t4000000001\n"
      "session\thost\\twith\\ttabs\ta\\\\b\t0\t0\t7\n"
      "file\t1602027523\t3\t1\tZ:\\\\srv\\\\line\\nbreak\\r.txt\t\xE6\x96\x87\n"
      "share\tdemo\t\tZ:\\\\srv\\\\demo\t4\n"
      "end\t4\n",
      FormatSnapshot(Sample()));
}

TEST(SnapshotText, ReadsBackWhatItWrites) {
  EXPECT_EQ(Sample(), ParseSnapshot(FormatSnapshot(Sample())));
  Snapshot empty;
  empty.takenAtMs = 5;
  EXPECT_EQ(empty, ParseSnapshot(FormatSnapshot(empty)));
}

TEST(SnapshotText, MalformedFilesAreRejected) {
  const std::string good = FormatSnapshot(Sample());
  const std::string head = "tallowfen-samba-snapshot\t2\ntaken\t1\n";
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"cut before the end line", good.substr(0, good.find("end\t"))},
      {"last line without its newline", good.substr(0, good.size() - 1)},
      {"count that does not match", head + "share\ta\tb\tc\t1\nend\t2\n"},
      {"the version before session ids", "tallowfen-samba-snapshot\t1\ntaken\t1\nend\t0\n"},
      {"another file", "hello\nend\t0\n"},
      {"no time", "tallowfen-samba-snapshot\t2\nend\t0\n"},
      {"a field missing", head + "share\ta\tb\t1\nend\t1\n"},
      {"a field too many", head + "share\ta\tb\tc\t1\tx\nend\t1\n"},
      {"a count that is not a number", head + "share\ta\tb\tc\tmany\nend\t1\n"},
      {"a negative count", head + "share\ta\tb\tc\t-1\nend\t1\n"},
      {"an unknown escape", head + "share\ta\\q\tb\tc\t1\nend\t1\n"},
      {"an unknown line", head + "printer\tx\nend\t0\n"},
      {"lines after the end", head + "end\t0\nend\t0\n"},
      {"the time after a record", "tallowfen-samba-snapshot\t2\nshare\ta\tb\tc\t1\ntaken\t1\nend\t1\n"},
      {"a second time", head + "taken\t2\nend\t0\n"},
      {"an unknown line of many fields", head + "printer" + std::string(100000, '\t') + "\nend\t1\n"},
      {"a record of many fields", head + "file" + std::string(100000, '\t') + "\nend\t1\n"},
      {"a count far above the lines", head + "share\ta\tb\tc\t1\nend\t18446744073709551615\n"},
      {"a line over the cap", head + "share\ta\t" + std::string(kMaxLineBytes, 'r') + "\tc\t1\nend\t1\n"},
  };
  for (const auto& c : cases) EXPECT_FALSE(ParseSnapshot(c.text)) << c.what;
}

// The longest line a real server can give (a path of 32,767 UTF-16 units, 3 bytes each) is
// read; the collector and the adapter agree where the limit lies.
TEST(SnapshotText, TheLongestRealLineIsReadAndTheCapIsShared) {
  Snapshot longest;
  longest.takenAtMs = 1;
  longest.files = {{1, 1, 0, "Z:\\srv\\" + std::string(32767 * 3, 'x'), "user"}};
  const std::string text = FormatSnapshot(longest);
  EXPECT_TRUE(WithinReadLimits(text));
  EXPECT_EQ(longest, ParseSnapshot(text));

  // A share line of R remark bytes takes R + 11 bytes with its LF.
  const std::string head = "tallowfen-samba-snapshot\t2\ntaken\t1\n";
  const std::string atCap = head + "share\t" + std::string(kMaxLineBytes - 11, 'r') + "\t\t\t1\nend\t1\n";
  const std::string overCap = head + "share\t" + std::string(kMaxLineBytes - 10, 'r') + "\t\t\t1\nend\t1\n";
  EXPECT_TRUE(WithinReadLimits(atCap));
  EXPECT_TRUE(ParseSnapshot(atCap));
  EXPECT_FALSE(WithinReadLimits(overCap));
  EXPECT_FALSE(ParseSnapshot(overCap));
}

TEST(SnapshotText, FreshForFiveSecondsEitherWay) {
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  const struct {
    std::int64_t taken;
    std::int64_t now;
    bool fresh;
  } cases[] = {
      {100000, 100000, true}, {100000, 105000, true}, {100000, 105001, false},
      {100000, 95000, true},  {100000, 94999, false},
      // Times at the ends of the range: their distance must not wrap round to a small one.
      {kMin, kMax - 4000, false}, {kMax, kMin + 4000, false}, {kMin, kMin + 5000, true}, {kMax, kMax - 5001, false},
  };
  for (const auto& c : cases) {
    Snapshot s;
    s.takenAtMs = c.taken;
    EXPECT_EQ(c.fresh, IsFresh(s, c.now)) << c.taken << " " << c.now;
  }
}

TEST(SnapshotText, SessionSecondsFromTheFirstTreeConnect) {
  const struct {
    std::int64_t connectedAt;
    std::int64_t nowMs;
    std::uint32_t seconds;
  } cases[] = {
      {0, 1797628267000, 0},                    // no tree connect yet
      {1797628266, 1797628267999, 1},           // whole seconds, cut
      {1797628266, 1797628266000 + 3725000, 3725},
      {1797628266, 1797628200000, 0},           // a connect after now: not negative
      {std::numeric_limits<std::int64_t>::max(), -1797628200000, 0},  // no overflow
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.seconds, SessionSeconds({"c", "u", 0, c.connectedAt}, c.nowMs)) << c.connectedAt << " " << c.nowMs;
  }
}

}  // namespace
}  // namespace samba
