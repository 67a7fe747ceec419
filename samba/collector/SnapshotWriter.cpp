#include "samba/collector/SnapshotWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

std::string Failure(const std::string& what, const std::string& path) {
  return "cannot " + what + " " + path + ": " + std::strerror(errno);
}

std::string EnsureFolder(const std::string& folder, gid_t group) {
  if (folder.empty()) return {};
  struct stat info {};
  if (::stat(folder.c_str(), &info) == 0) return {};
  if (::mkdir(folder.c_str(), 0750) != 0 && errno != EEXIST) return Failure("create the folder", folder);
  if (::chown(folder.c_str(), static_cast<uid_t>(-1), group) != 0) return Failure("give the group", folder);
  return {};
}

}  // namespace

std::string WriteSnapshotFile(const std::string& path, const std::string& content, gid_t group) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
  if (std::string problem = EnsureFolder(folder, group); !problem.empty()) return problem;

  const std::string temporary = path + ".new";
  ::unlink(temporary.c_str());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return Failure("create", temporary);
  std::string problem;
  if (::fchown(fd, static_cast<uid_t>(-1), group) != 0 || ::fchmod(fd, 0640) != 0) problem = Failure("set the owner of", temporary);
  std::size_t written = 0;
  while (problem.empty() && written < content.size()) {
    const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) problem = Failure("write", temporary);
    else written += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0 && problem.empty()) problem = Failure("write", temporary);
  if (problem.empty() && ::rename(temporary.c_str(), path.c_str()) != 0) problem = Failure("replace", path);
  if (!problem.empty()) ::unlink(temporary.c_str());
  return problem;
}
