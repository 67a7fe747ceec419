#include "samba/ShareModeRecords.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <sstream>

#include "samba/SnapshotText.h"
#include "samba/StatusText.h"
#include "samba/collector/OpenFileDatabases.h"
#include "samba/tests/Fixture.h"

namespace samba {
namespace {

std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

// Captured from a private smbd on loopback at the moment of smbstatus-tdb-busy.txt: one client
// with "a   b.txt" on the share "Team Files" (whose path holds a space, a TAB and a non-Latin
// letter) open for writing and locked twice, and a name of three spaces on "demo"; another with
// a name of a trailing space, Japanese words, a name in a subfolder, and report.txt open twice,
// locked once, and a lock at 2^63 that smbstatus prints as a negative number; a third with a file
// it asked to be deleted when closed (a pending delete-on-close token in the record); a fourth
// with a batch oplock on plan.txt that a fifth's open waits to break (a watcher on the record).
struct Captured {
  DatabaseRecords records;
  std::map<std::uint64_t, std::uint64_t> processes;  // pid -> unique id in msg.lock
  Captured() {
    std::istringstream lines(Fixture("tdb-records-busy.txt"));
    std::string kind, first, second;
    while (lines >> kind) {
      if (kind == "#") {
        std::getline(lines, first);
        continue;
      }
      lines >> first >> second;
      if (kind == "process") processes[std::stoull(first)] = std::stoull(second);
      if (kind == "locking") records.locking.emplace_back(FromHex(first), FromHex(second));
      if (kind == "brlock") records.brlock.emplace_back(FromHex(first), FromHex(second));
    }
  }
  // The locking.tdb record of the file of that name.
  std::size_t Locking(const std::string& name) const {
    for (std::size_t i = 0; i < records.locking.size(); ++i) {
      if (records.locking[i].second.find(name + '\0') != std::string::npos) return i;
    }
    ADD_FAILURE() << name;
    return 0;
  }
  ProcessIsLive Live() const {
    return [this](const ServerId& id) {
      const auto known = processes.find(id.pid);
      return known != processes.end() && known->second == id.uniqueId;
    };
  }
};

// The server ran in UTC, as smbstatus's times in the fixture show.
class InUtc {
 public:
  InUtc() {
    if (const char* zone = std::getenv("TZ")) m_saved = zone;
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
  }
  ~InUtc() {
    if (m_saved) ::setenv("TZ", m_saved->c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }

 private:
  std::optional<std::string> m_saved;
};

std::vector<ShareConfig> Shares() { return ParseTestparmShares(Fixture("testparm-tdb-busy.txt")); }

ServerStatus FromText() {
  const ParsedText parsed = ParseStatusText(Fixture("smbstatus-tdb-busy.txt"), Shares());
  EXPECT_TRUE(parsed.status) << parsed.error;
  return parsed.status.value_or(ServerStatus{});
}

std::string SnapshotOf(const ServerStatus& status) {
  RowIds ids;
  return FormatSnapshot(MapServerStatus(status, Shares(), 1797663952000, ids, nullptr));
}

TEST(ShareModeRecords, TheDatabasesGiveExactlyTheOpensAndLocksOfSmbstatusText) {
  const InUtc utc;
  const Captured captured;
  const OpenFilesRead read = ReadOpenFiles(captured.records, captured.Live(), AsctimeText);
  ASSERT_TRUE(read.files) << read.error;
  const ServerStatus text = FromText();
  EXPECT_EQ(9u, read.files->opens.size());
  EXPECT_EQ(3u, read.files->locks.size());  // the lock at 2^63 is no lock line
  EXPECT_TRUE(SameOpenFiles({text.opens, text.locks}, *read.files));

  // The same snapshot, file ids included: they come from the opens' identities.
  ServerStatus fromDatabases = text;
  fromDatabases.opens = read.files->opens;
  fromDatabases.locks = read.files->locks;
  EXPECT_EQ(SnapshotOf(text), SnapshotOf(fromDatabases));
}

TEST(ShareModeRecords, OpensOfEndedProcessesAndTheirLocksAreLeftOut) {
  const InUtc utc;
  const Captured captured;
  // Each client's smbd process in turn has ended: its opens and locks go, the other's stay.
  for (const std::uint64_t gone : {26351u, 26352u}) {
    const OpenFilesRead read = ReadOpenFiles(
        captured.records, [&](const ServerId& id) { return id.pid != gone && captured.Live()(id); }, AsctimeText);
    ASSERT_TRUE(read.files) << read.error;
    for (const StatusOpen& open : read.files->opens) EXPECT_NE(gone, open.pid);
    for (const StatusLock& lock : read.files->locks) EXPECT_NE(gone, lock.pid);
    EXPECT_EQ(gone == 26351u ? 7u : 4u, read.files->opens.size());
    EXPECT_EQ(gone == 26351u ? 1u : 2u, read.files->locks.size());
  }
}

std::string WithNumber(std::string value, std::size_t at, std::uint64_t number, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) value[at + i] = static_cast<char>((number >> (8 * i)) & 0xFF);
  return value;
}

TEST(ShareModeRecords, ARecordNotOfTheKnownFormIsRefused) {
  const Captured captured;
  // "a   b.txt": watchers (4), lock header (44), data length (4) at 48, share-mode data of 154
  // bytes from 52 whose first name's size is at 52 + 72, then one entry from 206.
  const std::size_t index = captured.Locking("a   b.txt");
  const std::string good = captured.records.locking.at(index).second;
  ASSERT_EQ(338u, good.size());
  ASSERT_TRUE(ParseLockingRecord(good));
  constexpr std::size_t kData = 52, kEntry = 206;
  struct Case {
    const char* what;
    std::string value;
  };
  const Case cases[] = {
      {"cut short by a byte", good.substr(0, good.size() - 1)},
      {"cut inside the lock header", good.substr(0, 20)},
      {"more watchers than bytes", WithNumber(good, 0, 0x7FFFFFFF, 4)},
      {"more lock sharers than bytes", WithNumber(good, 44, 1000, 4)},
      {"share-mode data longer than the record", WithNumber(good, 48, 0xFFFFFFF0, 4)},
      {"a name longer than the data", WithNumber(WithNumber(good, kData + 72, 0x7FFFFFFF, 4), kData + 80, 0x7FFFFFFF, 4)},
      {"a name's length and size disagree", WithNumber(good, kData + 72, 44, 4)},
      {"a name without its terminating zero", WithNumber(good, kData + 72 + 12 + 44, 'x', 1)},
      {"no share path", WithNumber(good, kData + 12, 0, 4)},
      {"padding that is not zero", WithNumber(good, kEntry + 34, 1, 1)},
      {"microseconds past a second", WithNumber(good, kEntry + 96, 1000000, 4)},
      {"a process of a cluster node", WithNumber(good, kEntry + 12, 3, 4)},
      {"a process with a task id", WithNumber(good, kEntry + 8, 1, 4)},
      {"an entry cut short", good + std::string(10, '\0')},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(ParseLockingRecord(c.value)) << c.what;
    DatabaseRecords records = captured.records;
    records.locking.at(index).second = c.value;
    const OpenFilesRead read = ReadOpenFiles(records, captured.Live(), AsctimeText);
    EXPECT_FALSE(read.files) << c.what;
    EXPECT_NE("", read.error) << c.what;
  }
  // A record being waited for: its watchers are skipped, their number checked.
  const std::string watched = captured.records.locking.at(captured.Locking("plan.txt")).second;
  ASSERT_EQ(1, watched[0]);
  ASSERT_TRUE(ParseLockingRecord(watched));
  EXPECT_FALSE(ParseLockingRecord(WithNumber(watched, 0, 12, 4)));
  // A pending delete-on-close token: its count and its array's size agree.
  const std::string doomed = captured.records.locking.at(captured.Locking("doomed file.txt")).second;
  ASSERT_TRUE(ParseLockingRecord(doomed));
  EXPECT_FALSE(ParseLockingRecord(WithNumber(doomed, 52 + 28, 2, 4)));
  EXPECT_FALSE(ParseLockingRecord(WithNumber(WithNumber(doomed, 52 + 24, 0x10000000, 4), 52 + 28, 0x10000000, 4)));

  const std::string locks = captured.records.brlock.at(0).second;
  ASSERT_EQ(144u, locks.size());
  for (const std::string& bad : {locks.substr(0, 143), WithNumber(locks, 64, 9, 4), WithNumber(locks, 28, 0, 4)}) {
    EXPECT_FALSE(ParseBrlockRecord(bad));
    DatabaseRecords records = captured.records;
    records.brlock.at(0).second = bad;
    EXPECT_FALSE(ReadOpenFiles(records, captured.Live(), AsctimeText).files);
  }
}

TEST(ShareModeRecords, OpensSmbstatusSkipsOrCannotPrintAreLeftOutAndNothingElse) {
  const InUtc utc;
  const Captured captured;
  const std::size_t index = captured.Locking("a   b.txt");  // one open, two locks
  const std::string good = captured.records.locking.at(index).second;
  constexpr std::size_t kName = 52 + 72 + 12 + 45 + 3 + 12;        // after the share path
  ASSERT_EQ("a   b.txt", good.substr(kName, 9));
  struct Case {
    const char* what;
    std::string value;
    std::size_t opens;
    std::size_t locks;
  };
  const Case cases[] = {
      {"a fresh record", "", 8, 1},
      {"a record only watched", std::string(4, '\0'), 8, 1},
      {"a record whose lock is held, with no data", good.substr(0, 48), 8, 1},
      {"a name with a newline, which the text cannot hold", WithNumber(good, kName + 1, '\n', 1), 8, 1},
      {"an oplock kind that means nothing", WithNumber(good, 206 + 32, 0x8, 2), 8, 1},
      {"a lease", WithNumber(good, 206 + 32, 0x100, 2), 9, 3},
  };
  for (const Case& c : cases) {
    DatabaseRecords records = captured.records;
    records.locking.at(index).second = c.value;
    const OpenFilesRead read = ReadOpenFiles(records, captured.Live(), AsctimeText);
    ASSERT_TRUE(read.files) << c.what << ": " << read.error;
    EXPECT_EQ(c.opens, read.files->opens.size()) << c.what;
    EXPECT_EQ(c.locks, read.files->locks.size()) << c.what;
  }
  // An access mask as smbstatus prints it: "0x%x".
  DatabaseRecords windows = captured.records;
  windows.locking.at(index).second = WithNumber(good, 206 + 72, 0x12019F, 4);
  const OpenFilesRead read = ReadOpenFiles(windows, captured.Live(), AsctimeText);
  ASSERT_TRUE(read.files);
  EXPECT_NE(std::string::npos, read.files->opens.at(0).identity.find("/0x12019f/")) << read.files->opens.at(0).identity;

  // Two kinds at once make smbstatus stop; so does the reader.
  DatabaseRecords records = captured.records;
  records.locking.at(index).second = WithNumber(good, 206 + 32, 0x5, 2);
  EXPECT_FALSE(ReadOpenFiles(records, captured.Live(), AsctimeText).files);
}

TEST(ShareModeRecords, AsctimeTextIsSmbstatusTime) {
  const InUtc utc;
  EXPECT_EQ("Sat Dec 19 06:45:52 2026", AsctimeText(1797662752).value_or(""));
  EXPECT_EQ("Thu Jan  1 00:00:09 1970", AsctimeText(9).value_or(""));
}

TEST(ShareModeRecords, OnlySamba417IsKnown) {
  EXPECT_TRUE(KnownSambaVersion("Version 4.17.12-Debian\n"));
  EXPECT_TRUE(KnownSambaVersion("Version 4.17.0"));
  for (const char* other : {"Version 4.18.0", "Version 4.1.17", "Version 4.170.1", "Version 4.17.", "", "4.17.12"}) {
    EXPECT_FALSE(KnownSambaVersion(other)) << other;
  }
}

}  // namespace
}  // namespace samba
