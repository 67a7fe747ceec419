#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "samba/SnapshotText.h"
#include "samba/collector/ChildProcess.h"
#include "samba/collector/Collector.h"
#include "samba/collector/ServerCheck.h"
#include "samba/collector/SnapshotWriter.h"

namespace {

namespace fs = std::filesystem;

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "tallowfen-collector-XXXXXX").string();
    m_path = ::mkdtemp(pattern.data());
  }
  ~TempFolder() { fs::remove_all(m_path); }
  const fs::path& Path() const { return m_path; }

 private:
  fs::path m_path;
};

void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

std::string Read(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The checks run against a made-up /proc entry for this test's own process, which is alive.
TEST(SmbdCheck, OnlyALiveSmbdOfThisConfigurationAndLockDirectory) {
  TempFolder temp;
  ServerPaths paths{(temp.Path() / "smb.conf").string(), (temp.Path() / "pid").string(),
                    (temp.Path() / "lock").string()};
  const fs::path proc = temp.Path() / "proc";
  const std::string self = std::to_string(::getpid());
  const fs::path entry = proc / self;
  Write(paths.configFile, "[global]\n");
  Write(temp.Path() / "other.conf", "[global]\n");
  fs::create_directories(paths.pidDirectory);
  const auto problem = [&] { return FindSmbd(paths, proc.string()).problem; };

  EXPECT_NE(std::string::npos, problem().find("no ")) << problem();
  Write(fs::path(paths.pidDirectory) / "smbd.pid", "garbage\n");
  EXPECT_NE(std::string::npos, problem().find("names no process")) << problem();
  // A process that is gone (pid numbers this large are not handed out here).
  Write(fs::path(paths.pidDirectory) / "smbd.pid", "4194000\n");
  EXPECT_NE(std::string::npos, problem().find("is gone")) << problem();

  // A live process that is not smbd: the pid was used again after smbd ended.
  Write(fs::path(paths.pidDirectory) / "smbd.pid", self + "\n");
  Write(entry / "comm", "bash\n");
  EXPECT_NE(std::string::npos, problem().find("\"bash\"")) << problem();

  // An smbd, but of another configuration whose pid directory is the same.
  Write(entry / "comm", "smbd\n");
  Write(entry / "stat", self + " (smbd) S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 4242 19 20\n");
  WriteBytes(entry / "cmdline", std::string("smbd\0-s\0", 8) + (temp.Path() / "other.conf").string() + '\0');
  EXPECT_NE(std::string::npos, problem().find("other.conf")) << problem();
  WriteBytes(entry / "cmdline", std::string("/usr/sbin/smbd\0--foreground\0", 29));
  EXPECT_NE(std::string::npos, problem().find(kDefaultSmbConf)) << problem();

  // Its configuration, relative to where it was started, but it keeps its state elsewhere.
  fs::create_symlink(temp.Path(), entry / "cwd");
  WriteBytes(entry / "cmdline", std::string("smbd\0--configfile=smb.conf\0", 27));
  EXPECT_NE(std::string::npos, problem().find("lock directory")) << problem();

  Write(fs::path(paths.lockDirectory) / "msg.lock" / self, "");
  const SmbdCheck found = FindSmbd(paths, proc.string());
  ASSERT_TRUE(found.process) << found.problem;
  EXPECT_EQ(::getpid(), found.process->pid);
  EXPECT_EQ(4242u, found.process->startTime);
  WriteBytes(entry / "cmdline", std::string("smbd\0-s\0", 8) + paths.configFile + '\0');
  EXPECT_TRUE(FindSmbd(paths, proc.string()).process);
}

TEST(SnapshotWriter, ReplacesTheFileWholeForOneGroup) {
  TempFolder temp;
  const fs::path path = temp.Path() / "run" / "snapshot";
  const gid_t group = ::getegid();
  ASSERT_EQ("", WriteSnapshotFile(path.string(), "first\n", group));
  ASSERT_EQ("", WriteSnapshotFile(path.string(), "second\n", group));
  EXPECT_EQ("second\n", Read(path));
  struct stat file {}, folder {};
  ASSERT_EQ(0, ::stat(path.c_str(), &file));
  ASSERT_EQ(0, ::stat(path.parent_path().c_str(), &folder));
  EXPECT_EQ(0640u, file.st_mode & 07777);
  EXPECT_EQ(0750u, folder.st_mode & 07777);
  EXPECT_EQ(group, file.st_gid);
  EXPECT_FALSE(fs::exists(path.string() + ".new"));
}

TEST(SnapshotWriter, ReportsAFolderItCannotUse) {
  TempFolder temp;
  Write(temp.Path() / "file", "x");
  EXPECT_NE("", WriteSnapshotFile((temp.Path() / "file" / "snapshot").string(), "x\n", ::getegid()));
}

TEST(ChildProcess, FixedArgumentsNoShell) {
  // The argument reaches the program as one word; a shell would have run the second command.
  const ChildResult run = RunProgram({"printf", "%s", "a; echo b"}, std::chrono::seconds(10));
  ASSERT_TRUE(run.started) << run.error;
  EXPECT_EQ(0, run.exitCode);
  EXPECT_EQ("a; echo b", run.out);

  const ChildResult missing = RunProgram({"no-such-program-tallowfen"}, std::chrono::seconds(10));
  EXPECT_FALSE(missing.started);
  EXPECT_NE(std::string::npos, missing.error.find("not found"));

  const ChildResult slow = RunProgram({"sleep", "30"}, std::chrono::milliseconds(200));
  EXPECT_TRUE(slow.timedOut);
}

// smbstatus answers a missing configuration, or one whose smbd is not running, with an empty
// status and success; the collector must fail there and leave the snapshot alone.
TEST(Collector, NoEmptyServerForAMissingConfigurationOrAStoppedSmbd) {
  TempFolder temp;
  const fs::path snapshot = temp.Path() / "snapshot";
  Write(snapshot, "the last good one\n");

  CollectorOptions options;
  options.snapshotPath = snapshot.string();
  options.smbConf = (temp.Path() / "missing.conf").string();
  Collector missing(options, ::getegid());
  const std::string whyMissing = missing.Cycle();
  EXPECT_NE("", whyMissing);
  EXPECT_EQ("the last good one\n", Read(snapshot));

  if (::geteuid() != 0) GTEST_SKIP() << "the rest needs root: " << whyMissing;
  EXPECT_NE(std::string::npos, whyMissing.find("does not exist")) << whyMissing;
  if (!RunProgram({"testparm", "--version"}, std::chrono::seconds(10)).started) {
    GTEST_SKIP() << "testparm is not installed";
  }
  const fs::path conf = temp.Path() / "smb.conf";
  Write(conf, "[global]\n  pid directory = " + (temp.Path() / "pid").string() +
                  "\n  lock directory = " + (temp.Path() / "lock").string() + "\n[data]\n  path = /tmp\n");
  options.smbConf = conf.string();
  Collector stopped(options, ::getegid());
  const std::string whyStopped = stopped.Cycle();
  EXPECT_NE(std::string::npos, whyStopped.find("smbd is not running")) << whyStopped;
  EXPECT_EQ("the last good one\n", Read(snapshot));
}

}  // namespace
