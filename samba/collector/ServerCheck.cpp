#include "samba/collector/ServerCheck.h"

#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <fstream>

bool FileStamp::operator==(const FileStamp& other) const {
  return device == other.device && inode == other.inode && size == other.size &&
         modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

std::optional<FileStamp> StampOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return FileStamp{info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

std::string SmbdProblem(const std::string& pidDirectory, const std::string& procRoot) {
  const std::string pidFile = pidDirectory + "/smbd.pid";
  std::ifstream in(pidFile);
  if (!in) return "smbd is not running (no " + pidFile + ")";
  std::string text;
  std::getline(in, text);
  long pid = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
  if (error != std::errc{} || pid <= 1 || end == text.data()) return "smbd is not running (" + pidFile + " names no process)";
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
    return "smbd is not running (process " + std::to_string(pid) + " of " + pidFile + " is gone)";
  }
  std::ifstream comm(procRoot + "/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  if (name.rfind("smbd", 0) != 0) {
    return "smbd is not running (process " + std::to_string(pid) + " of " + pidFile + " is " +
           (name.empty() ? std::string("unknown") : "\"" + name + "\"") + ")";
  }
  return {};
}
