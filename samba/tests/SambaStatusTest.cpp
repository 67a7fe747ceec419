/*
 * Checks how the JSON of smbstatus and the share list of testparm become a Snapshot, and the small
 * parsers for times, paths and share sections on the way. Captured output covers a busy and a
 * fresh server, and short inline JSON covers cases the captures lack. Row ids are assigned while
 * mapping, so the tests compare rows with their ids set to zero and check separately that the ids
 * are distinct.
 */
#include "samba/SambaStatus.h"
#include "samba/tests/Fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

namespace samba {
namespace {

// In milliseconds, whereas the connect time below is in seconds. The snapshot is thus taken one
// second after the clients connected.
constexpr std::int64_t kTaken = 1797628267000;
constexpr std::int64_t kConnectMinute = 1797628266;  // 2026-12-18 21:11:06 UTC

// Captured from a private smbd on loopback: four sessions; three from 127.0.0.1 as tfdemo (one
// with open files and locks, one that appends, one without a tree connect) and one from
// 127.0.0.2 as the non-Latin-1 user łukasz, who locked a range of the same file.
Snapshot Busy() {
  // Fresh row ids on each call, so no test depends on another.
  RowIds ids;
  const StatusResult result =
      MapStatus(Fixture("smbstatus-busy.json"), ParseTestparmShares(Fixture("testparm.txt")), kTaken, ids);
  EXPECT_TRUE(result.snapshot) << result.error;
  // ASSERT cannot be used in a function that returns a value, so a failed mapping is reported
  // above and an empty snapshot lets the caller go on to fail its own comparisons.
  return result.snapshot.value_or(Snapshot{});
}

TEST(SambaStatus, SessionsOfABusyServer) {
  const Snapshot snapshot = Busy();
  EXPECT_EQ(kTaken, snapshot.takenAtMs);
  const std::vector<SnapshotSession> expected = {
      {"127.0.0.1", "tfdemo", 1, kConnectMinute},       // opened plan.txt to append
      {"127.0.0.2", "\xC5\x82ukasz", 1, kConnectMinute},  // łukasz
      {"127.0.0.1", "tfdemo", 0, 0},                    // logged on, no tree connect
      {"127.0.0.1", "tfdemo", 3, kConnectMinute},       // three files open
  };
  std::vector<SnapshotSession> sessions = snapshot.sessions;
  std::set<std::uint32_t> ids;
  // exchange hands the id to the set and leaves 0 in the row, the value the expected rows carry.
  for (SnapshotSession& session : sessions) ids.insert(std::exchange(session.id, 0));
  EXPECT_EQ(expected, sessions);
  // A repeated id would make the set smaller than the list.
  EXPECT_EQ(expected.size(), ids.size());
}

TEST(SambaStatus, OpenFilesOfABusyServer) {
  Snapshot snapshot = Busy();
  constexpr std::uint32_t kRead = kPermFileRead, kReadWrite = kPermFileRead | kPermFileWrite;
  // Locks count per process: 24447 holds two ranges of plan.txt, 24445 one, 24449 none.
  const std::vector<SnapshotFile> expected = {
      {0, kRead, 0, "Z:\\tmp\\smbx\\share\\D\xC3\xB6kumente\\\xCE\xA9mega.txt", "tfdemo"},
      {0, kReadWrite, 1, "Z:\\tmp\\smbx\\share\\plan.txt", "\xC5\x82ukasz"},
      {0, kReadWrite, 2, "Z:\\tmp\\smbx\\share\\plan.txt", "tfdemo"},
      {0, kReadWrite, 0, "Z:\\tmp\\smbx\\share\\plan.txt", "tfdemo"},
      {0, kRead, 0, "Z:\\tmp\\smbx\\share\\readme.txt", "tfdemo"},
  };
  std::set<std::uint32_t> ids;
  for (SnapshotFile& file : snapshot.files) ids.insert(std::exchange(file.id, 0));
  // Compares the order too, so rows have to come out in a stable sequence. The three opens of
  // plan.txt differ only in user and lock count.
  EXPECT_EQ(expected, snapshot.files);
  EXPECT_EQ(expected.size(), ids.size());
}

TEST(SambaStatus, SharesWithTheirTreeConnects) {
  // The uses add up to three, matching the sessions above: four are logged on and one of them has
  // no tree connect.
  const std::vector<SnapshotShare> expected = {
      {"demo", "Demo files", "Z:\\tmp\\smbx\\share", 1},
      {"other", "\xC3\x84rger \xE6\x96\x87\xE4\xBB\xB6", "Z:\\tmp\\smbx\\share", 2},  // Ärger 文件
  };
  EXPECT_EQ(expected, Busy().shares);
}

TEST(SambaStatus, AServerNoClientHasUsedYetIsAnEmptyServer) {
  RowIds ids;
  const StatusResult result =
      MapStatus(Fixture("smbstatus-fresh.json"), ParseTestparmShares(Fixture("testparm.txt")), kTaken, ids);
  ASSERT_TRUE(result.snapshot) << result.error;
  EXPECT_TRUE(result.snapshot->sessions.empty());
  EXPECT_TRUE(result.snapshot->files.empty());
  // The shares come from testparm, so they are listed even though no client uses them. The ASSERT
  // guards the index in the next line.
  ASSERT_EQ(2u, result.snapshot->shares.size());
  EXPECT_EQ(0u, result.snapshot->shares[1].currentUses);
}

TEST(SambaStatus, OutputWithoutASessionListIsAFailure) {
  // Each of these must differ from the empty server above, which is a success. Otherwise a failed
  // call would look like a server with no clients.
  const struct {
    const char* what;
    std::string output;
  } cases[] = {
      {"smbstatus run by a user other than root", Fixture("smbstatus-not-root.json")},
      {"nothing at all", ""},
      {"cut off", Fixture("smbstatus-busy.json").substr(0, 500)},
      {"not an object", "[1, 2]"},
      {"sessions not an object", R"({"sessions": [], "tcons": {}})"},
      {"no tree connects", R"({"sessions": {}})"},
  };
  for (const auto& c : cases) {
    RowIds ids;
    const StatusResult result = MapStatus(c.output, {}, kTaken, ids);
    EXPECT_FALSE(result.snapshot) << c.what;
    EXPECT_FALSE(result.error.empty()) << c.what;
  }
}

TEST(SambaStatus, FileUserFallsBackToTheSessionThenTheUid) {
  // Without --resolve-uids an open carries only its uid.
  const std::string output = R"({
    "sessions": {"7": {"session_id": "7", "server_id": {"pid": "300"}, "uid": 1000,
                       "username": "anna", "remote_machine": "10.0.0.5"}},
    "tcons": {},
    "open_files": {"/srv/a": {"opens": {
        "300/1": {"server_id": {"pid": "300"}, "uid": 1000, "share_file_id": "1",
                  "access_mask": {"hex": "0x00000004"}},
        "301/2": {"server_id": {"pid": "301"}, "uid": 1001, "share_file_id": "2",
                  "access_mask": {"hex": "0x00000000"}}}}}})";
  RowIds ids;
  const StatusResult result = MapStatus(output, {}, kTaken, ids);
  ASSERT_TRUE(result.snapshot) << result.error;
  ASSERT_EQ(2u, result.snapshot->files.size());
  // The open has no user name, but its process 300 is that of session 7, which supplies one.
  EXPECT_EQ("anna", result.snapshot->files[0].userName);
  EXPECT_EQ(kPermFileWrite, result.snapshot->files[0].permissions);  // append alone writes
  // Process 301 has no session, so the uid itself is shown as text.
  EXPECT_EQ("1001", result.snapshot->files[1].userName);
  EXPECT_EQ(0u, result.snapshot->files[1].permissions);
  // The open of process 301 is not counted for this session.
  EXPECT_EQ(1u, result.snapshot->sessions[0].numOpens);
}

TEST(SambaStatus, TestparmSectionsButGlobal) {
  const std::string text =
      "# Global parameters\n[global]\n\tcomment = not a share\n\n[Public]\n\tpath = /srv/pub\n"
      "\n[homes]\n\tcomment = Home Directories\n\tbrowseable = No\n";
  // A missing comment or path is left empty, and the browseable line is ignored. The comment
  // inside the global section must not leak into the first share.
  const std::vector<ShareConfig> expected = {{"Public", "", "/srv/pub"}, {"homes", "Home Directories", ""}};
  EXPECT_EQ(expected, ParseTestparmShares(text));
}

TEST(SambaStatus, IsoTimes) {
  // An offset is subtracted to reach UTC: 22:11:06 at +01:00 and 20:11:06 at -01:00 are both
  // 21:11:06. Fractions of a second are dropped, and the offset may be written with or without its
  // colon. A missing time, a month 13 or a one-digit offset gives no value.
  const struct {
    const char* text;
    std::optional<std::int64_t> seconds;
  } cases[] = {
      {"2026-12-18T21:11:06.344543+00:00", kConnectMinute},
      {"2026-12-18T21:11:06.729446+0000", kConnectMinute},
      {"2026-12-18T22:11:06+01:00", kConnectMinute},
      {"2026-12-18T20:11:06-01:00", kConnectMinute},
      {"2026-12-18T21:11:06Z", kConnectMinute},
      {"2026-12-18", std::nullopt},
      {"2026-13-18T21:11:06Z", std::nullopt},
      {"2026-12-18T21:11:06+1", std::nullopt},
      {"yesterday at noon, more or less", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(c.seconds, ParseIsoTime(c.text)) << c.text;
}

TEST(SambaStatus, WindowsPaths) {
  EXPECT_EQ("Z:\\srv\\a b\\c.txt", WindowsPath("/srv/a b/c.txt"));
  EXPECT_EQ("Z:\\", WindowsPath("/"));
  // An empty path stays empty and does not turn into the root of the drive.
  EXPECT_EQ("", WindowsPath(""));
  // A backslash in a Linux name becomes the fullwidth one, since a plain backslash in the result
  // already stands for a folder separator.
  EXPECT_EQ("Z:\\srv\\back\xEF\xBC\xBCslash.txt", WindowsPath("/srv/back\\slash.txt"));  // U+FF3C
}

// A file whose Linux name holds a backslash and a file of that name's tail in a real folder are
// two rows, and neither reads as the other.
TEST(SambaStatus, ABackslashInANameIsNoFolderSeparator) {
  // The raw string passes both backslashes on to the JSON parser, which reads them as one, so the
  // first file name holds a single backslash.
  const std::string output = R"({
    "sessions": {"7": {"session_id": "7", "server_id": {"pid": "300"}, "uid": 1000,
                       "username": "anna", "remote_machine": "10.0.0.5"}},
    "tcons": {},
    "open_files": {
      "/srv/back\\slash.txt": {"opens": {"300/1": {"server_id": {"pid": "300"}, "uid": 1000,
                                 "share_file_id": "1", "access_mask": {"hex": "0x00000001"}}}},
      "/srv/back/slash.txt": {"opens": {"300/2": {"server_id": {"pid": "300"}, "uid": 1000,
                              "share_file_id": "2", "access_mask": {"hex": "0x00000001"}}}}}})";
  RowIds ids;
  const StatusResult result = MapStatus(output, {}, kTaken, ids);
  ASSERT_TRUE(result.snapshot) << result.error;
  ASSERT_EQ(2u, result.snapshot->files.size());
  std::vector<std::string> paths;
  for (const SnapshotFile& f : result.snapshot->files) paths.push_back(f.path);
  // Row order is not the point here. Sorting puts the plain backslash, byte 0x5C, before the
  // fullwidth one, which starts with 0xEF, as in the expected list.
  std::sort(paths.begin(), paths.end());
  const std::vector<std::string> expected = {"Z:\\srv\\back\\slash.txt", "Z:\\srv\\back\xEF\xBC\xBCslash.txt"};
  EXPECT_EQ(expected, paths);
}

}  // namespace
}  // namespace samba
