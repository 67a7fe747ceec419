/*
 * Tests how the collector finds a running smbd, runs helper programs and replaces the snapshot
 * file, using real files and processes rather than mocks. Each test that needs files builds them
 * in its own TempFolder, and the small helpers write, read and poll those files. The calls under
 * test mostly answer with a problem text, where an empty string means success, so the checks look
 * for a telling phrase in it. Tests that need another owner or the server itself skip themselves
 * unless run as root. Several tests change process-wide state, such as the umask or environment,
 * and restore it before their first assertion, because a failed ASSERT leaves the function at
 * once.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "samba/SnapshotText.h"
#include "samba/collector/ChildProcess.h"
#include "samba/collector/Collector.h"
#include "samba/collector/ServerCheck.h"
#include "samba/collector/SnapshotWriter.h"

namespace {

namespace fs = std::filesystem;

// Owns a fresh folder for one test and removes it with all its contents on scope exit, also when
// an ASSERT returns early. Declare it before anything that uses its paths.
class TempFolder {
 public:
  TempFolder() {
    // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable string
    // and not a literal.
    std::string pattern = (fs::temp_directory_path() / "tallowfen-collector-XXXXXX").string();
    m_path = ::mkdtemp(pattern.data());
  }
  // remove_all deletes a symbolic link itself and does not follow it, so the links some tests
  // plant need no special handling.
  ~TempFolder() { fs::remove_all(m_path); }
  const fs::path& Path() const { return m_path; }

 private:
  fs::path m_path;
};

// Creates missing parent folders first, since an ofstream does not. An existing file is truncated,
// and the temporary stream closes at the end of the statement, so the text is in place before the
// next call reads it.
void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// A file that is missing or cannot be opened reads as an empty string, the same as an empty file.
std::string Read(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Takes a string with its length, so zero bytes inside it are written too. The cmdline entries
// below need that, as their arguments are separated by zeros.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The checks run against a made-up /proc entry for this test's own process, which is alive.
TEST(SmbdCheck, OnlyALiveSmbdOfThisConfigurationAndLockDirectory) {
  // The steps build on each other: each one removes the reason for the previous refusal and meets
  // the next one, until the process is accepted. Reordering them changes which problem is
  // reported.
  TempFolder temp;
  ServerPaths paths{(temp.Path() / "smb.conf").string(), (temp.Path() / "pid").string(),
                    (temp.Path() / "lock").string()};
  const fs::path proc = temp.Path() / "proc";
  // The test's own pid serves because it is certain to be alive, while what that process claims to
  // be comes from the made-up entry.
  const std::string self = std::to_string(::getpid());
  const fs::path entry = proc / self;
  Write(paths.configFile, "[global]\n");
  Write(temp.Path() / "other.conf", "[global]\n");
  fs::create_directories(paths.pidDirectory);
  // Runs the whole check anew on each call, so every expectation sees the files as they are at
  // that moment.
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
  // The start time is field 22 of a stat line. Here the pid, name and state are fields 1 to 3, the
  // numbers 1 to 18 fill fields 4 to 21, and 4242 lands in field 22, which is the value expected
  // further down.
  Write(entry / "stat", self + " (smbd) S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 4242 19 20\n");
  // The explicit length 8 keeps both zero bytes: four letters, a zero, two characters and a zero.
  // Without it the string would end after "smbd".
  WriteBytes(entry / "cmdline", std::string("smbd\0-s\0", 8) + (temp.Path() / "other.conf").string() + '\0');
  EXPECT_NE(std::string::npos, problem().find("other.conf")) << problem();
  // This command line names no configuration, so the expected problem mentions the default one.
  WriteBytes(entry / "cmdline", std::string("/usr/sbin/smbd\0--foreground\0", 29));
  EXPECT_NE(std::string::npos, problem().find(kDefaultSmbConf)) << problem();

  // Its configuration, relative to where it was started, but it keeps its state elsewhere.
  fs::create_symlink(temp.Path(), entry / "cwd");
  WriteBytes(entry / "cmdline", std::string("smbd\0--configfile=smb.conf\0", 27));
  EXPECT_NE(std::string::npos, problem().find("lock directory")) << problem();

  // An empty file named after the pid under msg.lock is the last missing piece: it ties the
  // process to this lock directory.
  Write(fs::path(paths.lockDirectory) / "msg.lock" / self, "");
  const SmbdCheck found = FindSmbd(paths, proc.string());
  // Has to be an ASSERT, because the lines below dereference the process.
  ASSERT_TRUE(found.process) << found.problem;
  EXPECT_EQ(::getpid(), found.process->pid);
  EXPECT_EQ(4242u, found.process->startTime);
  // The same configuration given by its absolute path and the short option is accepted as well.
  WriteBytes(entry / "cmdline", std::string("smbd\0-s\0", 8) + paths.configFile + '\0');
  EXPECT_TRUE(FindSmbd(paths, proc.string()).process);
}

TEST(SnapshotWriter, ReplacesTheFileWholeForOneGroup) {
  TempFolder temp;
  const fs::path path = temp.Path() / "run" / "snapshot";
  // Its own group is one the test may hand files to without being root.
  const gid_t group = ::getegid();
  ASSERT_EQ("", WriteSnapshotFile(path.string(), "first\n", group));
  // The first write has to create the folder, while this one meets an existing folder and file, so
  // both paths are covered.
  ASSERT_EQ("", WriteSnapshotFile(path.string(), "second\n", group));
  EXPECT_EQ("second\n", Read(path));
  struct stat file {}, folder {};
  ASSERT_EQ(0, ::stat(path.c_str(), &file));
  ASSERT_EQ(0, ::stat(path.parent_path().c_str(), &folder));
  // The mask 07777 drops the file type bits but keeps setuid, setgid and sticky, so an unwanted
  // special bit would fail the comparison too.
  EXPECT_EQ(0640u, file.st_mode & 07777);
  EXPECT_EQ(0750u, folder.st_mode & 07777);
  EXPECT_EQ(group, file.st_gid);
  EXPECT_EQ(group, folder.st_gid);
  // One entry means that no temporary file was left beside the snapshot.
  EXPECT_EQ(1, std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()));
}

TEST(SnapshotWriter, ANewFolderLetsTheReadersInWhateverTheUmask) {
  TempFolder temp;
  const fs::path path = temp.Path() / "run" / "snapshot";
  // With this umask a plain mkdir asking for 0750 would give 0700 and shut the group out. The
  // umask belongs to the whole process, so it is put back before the result is checked.
  const mode_t before = ::umask(077);
  const std::string problem = WriteSnapshotFile(path.string(), "x\n", ::getegid());
  ::umask(before);
  ASSERT_EQ("", problem);
  struct stat folder {};
  ASSERT_EQ(0, ::stat(path.parent_path().c_str(), &folder));
  EXPECT_EQ(0750u, folder.st_mode & 07777);
}

TEST(SnapshotWriter, ReportsAFolderItCannotUse) {
  TempFolder temp;
  // The parent of the snapshot path is a regular file here, so no folder can be made or opened
  // there.
  Write(temp.Path() / "file", "x");
  EXPECT_NE("", WriteSnapshotFile((temp.Path() / "file" / "snapshot").string(), "x\n", ::getegid()));
}

// The folders another user can prepare for root: each is refused, saying why, and nothing is
// written, replaced or given the readers' group through it.
TEST(SnapshotWriter, RefusesAFolderSomeoneElseControls) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to prepare folders as another user would";
  TempFolder temp;
  constexpr uid_t kOther = 65534;  // nobody
  // Differs from root's group 0, so a group change that slipped through a link would show in the
  // checks at the end.
  constexpr gid_t kReaders = 65534;
  // Root's own folder and file, which a link may point to.
  const fs::path rootOnly = temp.Path() / "root-only";
  Write(rootOnly / "snapshot", "root's own\n");
  ::chmod(rootOnly.c_str(), 0700);
  const fs::path rootFile = temp.Path() / "root-file";
  Write(rootFile, "root's file\n");
  ::chmod(rootFile.c_str(), 0600);

  const fs::path viaLink = temp.Path() / "link";
  fs::create_directory_symlink(rootOnly, viaLink);
  const fs::path dangling = temp.Path() / "dangling";
  // The target does not exist. The last checks make sure that it was not created through the link.
  fs::create_symlink(temp.Path() / "nowhere", dangling);
  const fs::path linkToFile = temp.Path() / "link-to-file";
  fs::create_symlink(rootFile, linkToFile);
  const fs::path othersFolder = temp.Path() / "others";
  fs::create_directory(othersFolder);
  ::chmod(othersFolder.c_str(), 0755);
  ASSERT_EQ(0, ::chown(othersFolder.c_str(), kOther, kOther));
  const fs::path groupWritable = temp.Path() / "group-writable";
  // The mode is set by a separate chmod, since the umask would take bits away from the one used at
  // creation.
  fs::create_directory(groupWritable);
  ::chmod(groupWritable.c_str(), 0770);
  const fs::path worldWritable = temp.Path() / "world-writable";
  // The sticky bit, as on /tmp, does not make a folder that all may write acceptable.
  fs::create_directory(worldWritable);
  ::chmod(worldWritable.c_str(), 01777);

  const struct {
    fs::path folder;
    const char* why;
  } cases[] = {
      {viaLink, "symbolic link"},
      {dangling, "symbolic link"},
      {linkToFile, "symbolic link"},
      {rootFile, "not a folder"},
      {othersFolder, "owned by uid 65534"},
      {groupWritable, "group or others may write"},
      {worldWritable, "group or others may write"},
  };
  for (const auto& c : cases) {
    // Each case must name its own reason as well as the refusal, so a failure for an unrelated
    // cause does not pass.
    const std::string problem = WriteSnapshotFile((c.folder / "snapshot").string(), "forged\n", kReaders);
    EXPECT_NE(std::string::npos, problem.find(c.why)) << c.folder << ": " << problem;
    EXPECT_NE(std::string::npos, problem.find("refusing")) << c.folder << ": " << problem;
  }
  EXPECT_EQ("root's own\n", Read(rootOnly / "snapshot"));
  EXPECT_EQ("root's file\n", Read(rootFile));
  // Content alone would not reveal a chown or chmod that followed a link, so owner group and mode
  // are compared with what was set up above.
  struct stat info {};
  ASSERT_EQ(0, ::stat(rootFile.c_str(), &info));
  EXPECT_EQ(0u, info.st_gid);
  EXPECT_EQ(0600u, info.st_mode & 07777);
  ASSERT_EQ(0, ::stat(rootOnly.c_str(), &info));
  EXPECT_EQ(0u, info.st_gid);
  EXPECT_EQ(0700u, info.st_mode & 07777);
  EXPECT_FALSE(fs::exists(temp.Path() / "nowhere"));
  EXPECT_FALSE(fs::exists(othersFolder / "snapshot"));
}

// A name planted beside the snapshot in advance (here the old fixed temporary name, as a
// folder) stops no write.
TEST(SnapshotWriter, APlantedTemporaryNameStopsNothing) {
  TempFolder temp;
  const fs::path folder = temp.Path() / "run";
  fs::create_directories(folder / "snapshot.new");
  ::chmod(folder.c_str(), 0750);
  EXPECT_EQ("", WriteSnapshotFile((folder / "snapshot").string(), "x\n", ::getegid()));
  EXPECT_EQ("x\n", Read(folder / "snapshot"));
}

// Wraps a path in single quotes for use in a shell script. It holds only for paths that contain no
// single quote themselves.
std::string Quoted(const fs::path& path) {
  std::string quoted = path.string();
  quoted.insert(quoted.begin(), '\'');
  quoted.push_back('\'');
  return quoted;
}

// True when the process is gone, or ended and only waits to be reaped by someone else.
bool Ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return true;
  // The program name may contain spaces and parentheses, so the last closing one is searched for.
  // In "123 (sleep) Z 1" it is at index 10, and the state letter follows two places on, at 12.
  const std::size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && (text[close + 2] == 'Z' || text[close + 2] == 'X');
}

// Gives 0 while the file is missing or empty, which callers tell apart from a real pid. The
// newline that echo adds ends the number for stol.
pid_t PidIn(const fs::path& file) {
  const std::string text = Read(file);
  return text.empty() ? 0 : static_cast<pid_t>(std::stol(text));
}

// Polls every 10 ms until the condition holds or the time is up. The condition is tested before
// the deadline, so it runs at least once, and the steady clock keeps a change of the system time
// from shortening or stretching the wait.
template <class Condition>
bool WithinSeconds(int seconds, Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

TEST(ChildProcess, FixedArgumentsNoShell) {
  // The argument reaches the program as one word; a shell would have run the second command.
  const ChildResult run = RunProgram({"/usr/bin/printf", "%s", "a; echo b"}, {}, std::chrono::seconds(10));
  ASSERT_TRUE(run.Succeeded()) << run.error;
  EXPECT_EQ("a; echo b", run.out);

  const ChildResult missing = RunProgram({"/usr/bin/no-such-program-tallowfen"}, {}, std::chrono::seconds(10));
  EXPECT_FALSE(missing.started);
  EXPECT_NE(std::string::npos, missing.error.find("does not exist"));

  // Nothing is looked up on PATH.
  const ChildResult bare = RunProgram({"printf", "x"}, {}, std::chrono::seconds(10));
  EXPECT_FALSE(bare.started);
  EXPECT_NE(std::string::npos, bare.error.find("absolute path"));
}

TEST(ChildProcess, TheProgramGetsOnlyTheEnvironmentGiven) {
  ::setenv("LD_PRELOAD", "/nonexistent/tallowfen-preload.so", 1);
  // The variable is set in the test's own environment, so a child that inherited it would list it
  // here.
  const ChildResult run = RunProgram({"/usr/bin/env"}, {"PATH=/usr/bin", "ONLY=this"}, std::chrono::seconds(10));
  ::unsetenv("LD_PRELOAD");
  ASSERT_TRUE(run.Succeeded()) << run.error;
  // The comparison is of the whole output, so an added, missing or reordered variable fails.
  EXPECT_EQ("PATH=/usr/bin\nONLY=this\n", run.out);
}

// However a run ends past its time limit, it is a failure and the program (with anything it
// started) is gone when RunProgram returns.
TEST(ChildProcess, ARunPastItsTimeLimitLeavesNothingRunning) {
  TempFolder temp;
  const fs::path pidFile = temp.Path() / "pid";
  // In the first two scripts exec keeps the shell's pid, so the recorded number is that of sleep.
  // The second closes its output early, so end of output does not mean the program ended. In the
  // third the shell exits at once, yet its background child keeps the output open.
  const struct {
    const char* what;
    std::string script;
  } cases[] = {
      {"still running", "echo $$ > " + Quoted(pidFile) + "; exec sleep 30"},
      {"running with its output closed", "echo $$ > " + Quoted(pidFile) + "; exec >&- 2>&-; exec sleep 30"},
      {"ended, its child holding the output", "sleep 30 & echo $! > " + Quoted(pidFile) + "; exit 0"},
  };
  for (const auto& c : cases) {
    // Otherwise a script that wrote nothing would be judged by the pid of the case before.
    fs::remove(pidFile);
    const auto began = std::chrono::steady_clock::now();
    const ChildResult run = RunProgram({"/bin/sh", "-c", c.script}, {}, std::chrono::milliseconds(300));
    const auto took = std::chrono::steady_clock::now() - began;
    EXPECT_TRUE(run.timedOut) << c.what;
    EXPECT_FALSE(run.Succeeded()) << c.what;
    // Far below the 30 seconds of sleep, so a run that simply waited for the program to finish
    // fails, while a slow machine still has room beyond the 300 ms limit.
    EXPECT_LT(took, std::chrono::seconds(10)) << c.what;
    const pid_t pid = PidIn(pidFile);
    // A 0 here means the script never got to write its pid, and the check below would then prove
    // nothing.
    ASSERT_GT(pid, 1) << c.what;
    EXPECT_TRUE(WithinSeconds(10, [&] { return Ended(pid); })) << c.what << ": process " << pid << " still runs";
  }
}

// smbstatus answers a missing configuration, or one whose smbd is not running, with an empty
// status and success; the collector must fail there and leave the snapshot alone.
TEST(Collector, NoEmptyServerForAMissingConfigurationOrAStoppedSmbd) {
  TempFolder temp;
  const fs::path snapshot = temp.Path() / "snapshot";
  // Recognisable content that must survive both failing cycles.
  Write(snapshot, "the last good one\n");

  CollectorOptions options;
  options.snapshotPath = snapshot.string();
  options.smbConf = (temp.Path() / "missing.conf").string();
  Collector missing(options, ::getegid());
  const std::string whyMissing = missing.Cycle();
  // Without root the cycle may fail for another reason, so only the failure itself is checked
  // here. The exact reason is checked after the root test.
  EXPECT_NE("", whyMissing);
  EXPECT_EQ("the last good one\n", Read(snapshot));

  if (::geteuid() != 0) GTEST_SKIP() << "the rest needs root: " << whyMissing;
  EXPECT_NE(std::string::npos, whyMissing.find("does not exist")) << whyMissing;
  // Used as a probe: started tells whether the program could be run at all, whatever its exit
  // status.
  if (!RunProgram({options.testparm, "--version"}, {}, std::chrono::seconds(10)).started) {
    GTEST_SKIP() << "testparm is not installed";
  }
  const fs::path conf = temp.Path() / "smb.conf";
  // Both directories lie in the temporary folder and hold no pid file, so an smbd that happens to
  // run on this machine is not taken for the server.
  Write(conf, "[global]\n  pid directory = " + (temp.Path() / "pid").string() +
                  "\n  lock directory = " + (temp.Path() / "lock").string() + "\n[data]\n  path = /tmp\n");
  options.smbConf = conf.string();
  Collector stopped(options, ::getegid());
  const std::string whyStopped = stopped.Cycle();
  EXPECT_NE(std::string::npos, whyStopped.find("smbd is not running")) << whyStopped;
  EXPECT_EQ("the last good one\n", Read(snapshot));
}

// Root runs Samba's tools from the paths it was given, never from the caller's PATH, and gives
// them its own environment.
TEST(Collector, ToolsComeFromFixedPathsWithAFixedEnvironment) {
  if (::geteuid() != 0) GTEST_SKIP() << "the collector reads the server only as root";
  TempFolder temp;
  const fs::path planted = temp.Path() / "planted";
  // The planted scripts create this file when run, so its mere existence is the evidence.
  const fs::path ran = temp.Path() / "planted-ran";
  for (const char* tool : {"testparm", "smbstatus"}) {
    Write(planted / tool, "#!/bin/sh\ntouch " + Quoted(ran) + "\nexit 1\n");
    ::chmod((planted / tool).c_str(), 0755);
  }
  const fs::path seen = temp.Path() / "environment";
  const fs::path named = temp.Path() / "named-testparm";
  // Records the environment it was given and then fails, which ends the cycle before a server is
  // needed. It calls env by its full path, so it does not depend on PATH.
  Write(named, "#!/bin/sh\n/usr/bin/env > " + Quoted(seen) + "\nexit 1\n");
  ::chmod(named.c_str(), 0755);
  const fs::path conf = temp.Path() / "smb.conf";
  Write(conf, "[global]\n  pid directory = " + (temp.Path() / "pid").string() + "\n[data]\n  path = /tmp\n");

  // Copied into a string because the pointer from getenv may not survive the setenv that follows.
  // An unset PATH becomes an empty one.
  const std::string callerPath = ::getenv("PATH") ? ::getenv("PATH") : "";
  ::setenv("PATH", (planted.string() + ":" + callerPath).c_str(), 1);
  ::setenv("LD_LIBRARY_PATH", planted.c_str(), 1);
  CollectorOptions options;
  options.smbConf = conf.string();
  options.snapshotPath = (temp.Path() / "snapshot").string();
  Collector byDefault(options, ::getegid());
  // The result is ignored, as it depends on whether Samba is installed. What counts is that the
  // planted scripts did not run.
  byDefault.Cycle();
  options.testparm = named.string();
  Collector byName(options, ::getegid());
  const std::string why = byName.Cycle();
  ::setenv("PATH", callerPath.c_str(), 1);
  ::unsetenv("LD_LIBRARY_PATH");

  EXPECT_FALSE(fs::exists(ran)) << "a tool planted on the caller's PATH ran as root";
  // Shows that the named script really ran, so the recorded environment is its own.
  EXPECT_NE(std::string::npos, why.find("testparm failed")) << why;
  // The shell that reports it adds only its own PWD.
  std::istringstream lines(Read(seen));
  std::string line, environment;
  while (std::getline(lines, line)) {
    if (line.rfind("PWD=", 0) != 0) environment += line + "\n";
  }
  // An exact match, so neither the planted PATH nor LD_LIBRARY_PATH got through.
  EXPECT_EQ("PATH=/usr/sbin:/usr/bin:/sbin:/bin\nLC_ALL=C.UTF-8\n", environment);
}

}  // namespace
