#include "samba/StatusText.h"
#include "samba/tests/Fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace samba {
namespace {

constexpr std::int64_t kTaken = 1797652200000;
const std::string kTeam = "Z:\\tmp\\scale-srv\\share\\R\xC3\xA4tt mapp\t\xCE\xA9\\";  // Rätt mapp<TAB>Ω
const std::string kDemo = "Z:\\tmp\\scale-srv\\share\\demo\\";

std::optional<std::string> DemoUser(std::uint64_t uid) {
  if (uid == 999) return std::string("tallowfen-demo");
  return std::nullopt;
}

// Captured from a private smbd on loopback, together with the JSON of the same moment: one
// client (127.0.0.2) with two files of "demo" open, one of them locked; one (127.0.0.4) on the
// share "Team Files", whose path holds a space, a TAB and a non-Latin letter, with names that
// hold three spaces, Japanese words and a trailing space, and two opens of one file that nothing
// tells apart; and one (127.0.0.5) still in the middle of its logon.
struct Busy {
  std::vector<ShareConfig> shares = ParseTestparmShares(Fixture("testparm-text-busy.txt"));
  RowIds ids;
  Snapshot snapshot;
  std::size_t skipped = 0;
  Busy() {
    const ParsedText parsed = ParseStatusText(Fixture("smbstatus-text-busy.txt"), shares);
    EXPECT_TRUE(parsed.status) << parsed.error;
    skipped = parsed.skippedLines;
    if (parsed.status) snapshot = MapServerStatus(*parsed.status, shares, kTaken, ids, DemoUser);
  }
};

// Session ids differ from one another; apart from them, the sessions.
std::vector<SnapshotSession> WithoutIds(std::vector<SnapshotSession> sessions) {
  std::set<std::uint32_t> ids;
  for (SnapshotSession& session : sessions) ids.insert(std::exchange(session.id, 0));
  EXPECT_EQ(sessions.size(), ids.size());
  return sessions;
}

std::vector<SnapshotFile> WithoutIds(std::vector<SnapshotFile> files) {
  for (SnapshotFile& file : files) file.id = 0;
  std::sort(files.begin(), files.end(), [](const SnapshotFile& a, const SnapshotFile& b) {
    return std::tie(a.path, a.permissions, a.numLocks) < std::tie(b.path, b.permissions, b.numLocks);
  });
  return files;
}

TEST(StatusText, FilesWithSpacesTabsAndNonLatinNames) {
  const Busy busy;
  EXPECT_EQ(0u, busy.skipped);
  constexpr std::uint32_t kRead = kPermFileRead, kReadWrite = kPermFileRead | kPermFileWrite;
  const std::vector<SnapshotFile> expected = {
      {0, kReadWrite, 2, kTeam + "a   b.txt", "tallowfen-demo"},
      {0, kRead, 0, kTeam + "trailing ", "tallowfen-demo"},
      {0, kRead, 0, kTeam + "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB.txt",
       "tallowfen-demo"},  // 日本語 ファイル.txt
      {0, kRead, 0, kDemo + "Berichte\\\xC3\x9C" "bersicht \xCE\xA9.txt", "tallowfen-demo"},  // Übersicht Ω
      {0, kRead, 0, kDemo + "report.txt", "tallowfen-demo"},
      {0, kRead, 0, kDemo + "report.txt", "tallowfen-demo"},
      {0, kReadWrite, 1, kDemo + "report.txt", "tallowfen-demo"},
  };
  EXPECT_EQ(WithoutIds(expected), WithoutIds(busy.snapshot.files));
}

TEST(StatusText, SessionsThatFinishedTheirLogonAndShares) {
  const Busy busy;
  const std::vector<SnapshotSession> sessions = {
      {"127.0.0.2", "tallowfen-demo", 2, 1797652000},  // 03:46:40
      {"127.0.0.4", "tallowfen-demo", 5, 1797652166},  // 03:49:26
  };
  EXPECT_EQ(sessions, WithoutIds(busy.snapshot.sessions));
  ASSERT_EQ(3u, busy.snapshot.shares.size());
  EXPECT_EQ((SnapshotShare{"Team Files", "Shared by the team", kTeam.substr(0, kTeam.size() - 1), 1}),
            busy.snapshot.shares[2]);
  EXPECT_EQ(2u, busy.snapshot.shares[0].currentUses);  // demo
  EXPECT_EQ(1u, busy.snapshot.shares[1].currentUses);  // archive
}

// The JSON of the same moment, mapped as before, gives the same rows but for the ids and for
// the connect times, which the text rounds to the second where the JSON's are cut to it.
TEST(StatusText, SameRowsAsTheJsonOfTheSameMoment) {
  const Busy text;
  RowIds ids;
  const StatusResult json = MapStatus(Fixture("smbstatus-text-busy.json"), text.shares, kTaken, ids);
  ASSERT_TRUE(json.snapshot) << json.error;
  EXPECT_EQ(WithoutIds(json.snapshot->files), WithoutIds(text.snapshot.files));
  EXPECT_EQ(json.snapshot->shares, text.snapshot.shares);
  auto bySource = [](std::vector<SnapshotSession> sessions) {
    std::sort(sessions.begin(), sessions.end(),
              [](const SnapshotSession& a, const SnapshotSession& b) { return a.clientName < b.clientName; });
    return sessions;
  };
  const auto fromJson = bySource(json.snapshot->sessions), fromText = bySource(text.snapshot.sessions);
  ASSERT_EQ(fromJson.size(), fromText.size());
  for (std::size_t i = 0; i < fromJson.size(); ++i) {
    EXPECT_EQ(fromJson[i].clientName, fromText[i].clientName);
    EXPECT_EQ(fromJson[i].userName, fromText[i].userName);
    EXPECT_EQ(fromJson[i].numOpens, fromText[i].numOpens);
    EXPECT_LE(std::abs(fromJson[i].connectedAt - fromText[i].connectedAt), 1) << fromText[i].clientName;
  }
}

TEST(StatusText, NotAFullStatus) {
  const struct {
    const char* what;
    std::string output;
  } cases[] = {
      {"smbstatus run by a user other than root", "No locked files\n"},
      {"nothing at all", ""},
      {"cut off after the sessions", Fixture("smbstatus-text-busy.txt").substr(0, 600)},
  };
  for (const auto& c : cases) {
    const ParsedText parsed = ParseStatusText(c.output, {});
    EXPECT_FALSE(parsed.status) << c.what;
    EXPECT_FALSE(parsed.error.empty()) << c.what;
  }
}

TEST(StatusText, ALineWithoutAReadingIsLeftOutAlone) {
  // A name with a newline breaks its line in two; neither half reads as an open, the rest does.
  const std::string text =
      "\nSamba version 4.17.12-Debian\n"
      "PID     Username     Group        Machine                                   Protocol Version  Encryption           Signing              \n"
      "-----\n"
      "300     1000         1000         10.0.0.5 (ipv4:10.0.0.5:40000)            SMB3_11           -                    -                    \n"
      "\n"
      "Service      pid     Machine       Connected at                     Encryption   Signing     \n"
      "-----\n"
      "\n\nLocked files:\n"
      "Pid          User(ID)   DenyMode   Access      R/W        Oplock           SharePath   Name   Time\n"
      "-----\n"
      "300          1000       DENY_NONE  0x1         RDONLY     NONE             /srv/a   one\n"
      "two   Sat Dec 19 03:49:25 2026\n"
      "300          1000       DENY_NONE  0x2         WRONLY     NONE             /srv/a   b.txt   Sat Dec 19 03:49:25 2026\n"
      "\n";
  RowIds ids;
  const ParsedText parsed = ParseStatusText(text, {{"a", "", "/srv/a"}});
  ASSERT_TRUE(parsed.status) << parsed.error;
  EXPECT_EQ(2u, parsed.skippedLines);
  const Snapshot snapshot = MapServerStatus(*parsed.status, {}, kTaken, ids, nullptr);
  ASSERT_EQ(1u, snapshot.files.size());
  EXPECT_EQ("Z:\\srv\\a\\b.txt", snapshot.files[0].path);
  EXPECT_EQ("1000", snapshot.files[0].userName);  // no account: the uid
  EXPECT_EQ(0, snapshot.sessions.at(0).connectedAt);
}

TEST(FileIds, OneIdPerLiveOpenKeptWhileItLives) {
  IdTable ids;
  const std::vector<std::uint32_t> first = ids.Assign({"a", "b", "c"});
  ASSERT_EQ(3u, first.size());
  EXPECT_NE(first[0], first[1]);
  EXPECT_NE(first[1], first[2]);
  EXPECT_NE(first[0], first[2]);
  const std::vector<std::uint32_t> second = ids.Assign({"c", "d", "a"});
  EXPECT_EQ(first[2], second[0]);
  EXPECT_EQ(first[0], second[2]);
  EXPECT_NE(second[1], second[0]);
  EXPECT_NE(second[1], second[2]);

  // Many opens at once: no id twice, none zero.
  std::vector<std::string> many;
  for (int i = 0; i < 100000; ++i) many.push_back("4464/" + std::to_string(i));
  std::vector<std::uint32_t> manyIds = ids.Assign(many);
  EXPECT_EQ(0, std::count(manyIds.begin(), manyIds.end(), 0u));
  std::sort(manyIds.begin(), manyIds.end());
  EXPECT_EQ(manyIds.end(), std::adjacent_find(manyIds.begin(), manyIds.end()));
}

// The ids the pid and share file id gave before met for opens 70000/5, 4464/5 and 4464/65541.
TEST(FileIds, OpensThatOnceSharedAnIdGetTheirOwn) {
  const std::string json = R"({"sessions": {}, "tcons": {}, "open_files": {"/srv/a": {"opens": {
      "1": {"server_id": {"pid": "70000", "unique_id": "11"}, "uid": 1, "share_file_id": "5"},
      "2": {"server_id": {"pid": "4464", "unique_id": "12"}, "uid": 1, "share_file_id": "5"},
      "3": {"server_id": {"pid": "4464", "unique_id": "12"}, "uid": 1, "share_file_id": "65541"}}}}})";
  RowIds ids;
  const StatusResult result = MapStatus(json, {}, kTaken, ids);
  ASSERT_TRUE(result.snapshot) << result.error;
  ASSERT_EQ(3u, result.snapshot->files.size());
  std::map<std::uint32_t, int> seen;
  for (const SnapshotFile& file : result.snapshot->files) ++seen[file.id];
  EXPECT_EQ(3u, seen.size());
}

}  // namespace
}  // namespace samba
