/*
 * Decides from a pid file, /proc and the lock directory whether the smbd of one particular
 * configuration is running. FindSmbd goes in order from the pid to the process name, configuration
 * file and messaging entry, and stops at the first test that fails with a text saying why. On
 * success it gives the pid with its start time, which ReadProcess obtains in the same way, so the
 * two can be compared. StampOf stands apart and serves to notice a changed file.
 */
#include "samba/collector/ServerCheck.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <fstream>
#include <sstream>
#include <vector>

// The inode catches a file replaced by another of equal size and time.
bool FileStamp::operator==(const FileStamp& other) const {
  return device == other.device && inode == other.inode && size == other.size &&
         modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

std::optional<FileStamp> StampOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return FileStamp{info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

namespace {

// Reads to the end of the stream instead of asking for a size, which /proc reports as 0; a file
// that cannot be opened gives an empty text.
std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

template <class Number>
std::optional<Number> NumberOf(const std::string& field) {
  Number value = 0;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  // The whole field must be the number: "12x" stops at 'x' and is refused.
  if (error != std::errc{} || end != field.data() + field.size() || field.empty()) return std::nullopt;
  return value;
}

struct StatFields {
  pid_t parent = 0;
  unsigned long long startTime = 0;
};

// Fields 4 (parent) and 22 (start time) of /proc/<pid>/stat, counted after the name, which may
// hold spaces and parentheses.
std::optional<StatFields> ParseStat(const std::string& statText) {
  // The last ')' ends the name even when the name holds one: in "7 (a) b) S 1" the fields go on at
  // "S", which is field 3.
  const std::size_t nameEnd = statText.rfind(')');
  if (nameEnd == std::string::npos) return std::nullopt;
  std::istringstream fields(statText.substr(nameEnd + 1));
  std::string field, parent;
  for (int i = 3; i <= 22; ++i) {
    if (!(fields >> field)) return std::nullopt;
    if (i == 4) parent = field;
  }
  // The loop ended on field 22, so `field` now holds the start time.
  const auto parentPid = NumberOf<pid_t>(parent);
  const auto started = NumberOf<unsigned long long>(field);
  if (!parentPid || !started) return std::nullopt;
  return StatFields{*parentPid, *started};
}

// The configuration file on an smbd command line, as smbd's option parser reads it.
std::string ConfigFileOf(const std::string& cmdline) {
  std::vector<std::string> args;
  std::size_t at = 0;
  // Arguments in cmdline are each ended by a zero byte; a last one without it is still taken.
  while (at < cmdline.size()) {
    const std::size_t end = cmdline.find('\0', at);
    args.push_back(cmdline.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  std::string file = kDefaultSmbConf;
  // Starts after the program name; a later option replaces an earlier one, so the last file named
  // wins.
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if ((arg == "-s" || arg == "--configfile") && i + 1 < args.size()) file = args[++i];
    else if (arg.rfind("--configfile=", 0) == 0) file = arg.substr(13);
    else if (arg.size() > 2 && arg.rfind("-s", 0) == 0 && arg[2] != '-') file = arg.substr(2);
  }
  return file;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first {}, second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

}  // namespace

std::optional<ProcessInfo> ReadProcess(pid_t pid, const std::string& procRoot) {
  const std::string proc = procRoot + "/" + std::to_string(pid);
  const auto stat = ParseStat(ReadWhole(proc + "/stat"));
  if (!stat) return std::nullopt;
  std::ifstream comm(proc + "/comm");
  std::string name;
  std::getline(comm, name);
  return ProcessInfo{{pid, stat->startTime}, stat->parent, name};
}

SmbdCheck FindSmbd(const ServerPaths& paths, const std::string& procRoot) {
  const std::string pidFile = paths.pidDirectory + "/smbd.pid";
  std::ifstream in(pidFile);
  if (!in) return {std::nullopt, "smbd is not running (no " + pidFile + ")"};
  std::string text;
  std::getline(in, text);
  long pid = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
  // Digits at the start of the line are enough. 0 and negative numbers would make kill below
  // address process groups instead of one process.
  if (error != std::errc{} || pid <= 1 || end == text.data()) {
    return {std::nullopt, "smbd is not running (" + pidFile + " names no process)"};
  }
  const std::string process = "process " + std::to_string(pid) + " of " + pidFile;
  // Signal 0 only tests for existence; a failure other than ESRCH, such as EPERM, still means the
  // process is there.
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
    return {std::nullopt, "smbd is not running (" + process + " is gone)"};
  }
  const std::string proc = procRoot + "/" + std::to_string(pid);
  std::ifstream comm(proc + "/comm");
  std::string name;
  std::getline(comm, name);
  if (name.rfind("smbd", 0) != 0) {
    return {std::nullopt, "smbd is not running (" + process + " is " +
                              (name.empty() ? std::string("unknown") : "\"" + name + "\"") + ")"};
  }
  const auto stat = ParseStat(ReadWhole(proc + "/stat"));
  if (!stat) return {std::nullopt, "smbd is not running (" + process + " has ended)"};

  // A relative configuration file is relative to where smbd was started.
  std::string config = ConfigFileOf(ReadWhole(proc + "/cmdline"));
  if (!config.empty() && config.front() != '/') {
    char cwd[4096];
    const ssize_t length = ::readlink((proc + "/cwd").c_str(), cwd, sizeof cwd - 1);
    if (length > 0) config = std::string(cwd, static_cast<std::size_t>(length)) + "/" + config;
  }
  // Compares device and inode, so another spelling of the path or a link to the file passes.
  if (!SameFile(config, paths.configFile)) {
    return {std::nullopt, "the smbd of " + pidFile + " (process " + std::to_string(pid) + ") serves " + config +
                              ", not " + paths.configFile};
  }
  struct stat entry {};
  // Only the entry's presence is tested here, not the unique id in it.
  const std::string messaging = paths.lockDirectory + "/msg.lock/" + std::to_string(pid);
  if (::stat(messaging.c_str(), &entry) != 0) {
    return {std::nullopt, "the smbd of " + pidFile + " (process " + std::to_string(pid) +
                              ") does not use the lock directory " + paths.lockDirectory};
  }
  return {SmbdProcess{static_cast<pid_t>(pid), stat->startTime}, {}};
}
