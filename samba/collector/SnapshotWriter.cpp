/*
 * Writes a snapshot through a temporary file in the same folder and a rename. WriteSnapshotFile
 * splits the path, has OpenSafeFolder open and judge the folder, then creates, fills and renames
 * the file relative to that descriptor. Problems travel as texts, an empty one meaning success;
 * once the file exists, each step runs only while the text is still empty, so the first failure is
 * the one reported.
 */
#include "samba/collector/SnapshotWriter.h"
#include "samba/collector/FileDescriptor.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr mode_t kFolderMode = 0750;
constexpr mode_t kFileMode = 0640;

// Reads errno, so it has to be called before another system call can change it.
std::string Failure(const std::string& what, const std::string& path) {
  return "cannot " + what + " " + path + ": " + std::strerror(errno);
}

using samba::Fd;

int OpenFolder(const std::string& folder) {
  return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

std::string Refusal(const std::string& folder, const std::string& why) {
  return "refusing the snapshot folder " + folder + ": " + why +
         " (it must be a real folder owned by root and not writable by group or others)";
}

// The folder's descriptor in `opened`, or why it cannot be used.
std::string OpenSafeFolder(const std::string& folder, gid_t group, int& opened) {
  Fd fd(OpenFolder(folder));
  bool created = false;
  if (!fd.Valid() && errno == ENOENT) {
    // Made closed and opened up through its descriptor, so the umask decides nothing.
    if (::mkdir(folder.c_str(), 0700) == 0) {
      created = true;
    } else if (errno != EEXIST) {
      return Failure("create the folder", folder);
    }
    // Also reached on EEXIST, when the folder appeared in the meantime: `created` stays false and
    // it must pass the checks for an existing one.
    fd.Reset(OpenFolder(folder));
  }
  if (!fd.Valid()) {
    if (errno != ELOOP && errno != ENOTDIR) return Failure("open the folder", folder);
    // Only to say which: a link is refused as it is, never followed.
    struct stat entry {};
    const bool link = ::lstat(folder.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode);
    return Refusal(folder, link ? "it is a symbolic link" : "it is not a folder");
  }
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0) return Failure("examine the folder", folder);
  if (info.st_uid != ::geteuid()) return Refusal(folder, "it is owned by uid " + std::to_string(info.st_uid));
  if (created && (::fchown(fd.Get(), static_cast<uid_t>(-1), group) != 0 || ::fchmod(fd.Get(), kFolderMode) != 0)) {
    return Failure("set the group and mode of", folder);
  }
  // `info` predates the fchmod above, so this looks only at folders that were already there.
  if (!created && (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
    return Refusal(folder, std::string("group or others may write in it (mode ") + mode + ")");
  }
  opened = fd.Release();
  return {};
}

// A name no one can have guessed and planted beforehand.
std::string RandomName(const std::string& base) {
  unsigned char bytes[8];
  std::size_t got = 0;
  // getrandom may give fewer bytes than asked or fail when interrupted; the loop goes on until all
  // 8 are in.
  while (got < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n > 0) got += static_cast<std::size_t>(n);
  }
  // The 8 bytes become 16 hex digits, so "snapshot" gives a hidden name such as
  // ".snapshot.00ff12ab34cd56ef".
  std::string name = "." + base + ".";
  char hex[3];
  for (unsigned char b : bytes) {
    std::snprintf(hex, sizeof hex, "%02x", b);
    name += hex;
  }
  return name;
}

std::string WriteAll(int fd, const std::string& content, const std::string& path) {
  std::size_t written = 0;
  while (written < content.size()) {
    const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
    // An interrupted write is repeated and a short one continued from where it stopped; a result
    // of 0 counts as a failure.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Failure("write", path);
    written += static_cast<std::size_t>(n);
  }
  return {};
}

}  // namespace

std::string WriteSnapshotFile(const std::string& path, const std::string& content, gid_t group) {
  const std::size_t slash = path.rfind('/');
  // "snapshot" goes to ".", "/snapshot" to "/" and "/run/tallowfen/snapshot" to "/run/tallowfen".
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return "the snapshot path " + path + " names no file";

  int opened = -1;
  if (std::string problem = OpenSafeFolder(folder, group, opened); !problem.empty()) return problem;
  const Fd dir(opened);

  std::string temporary;
  int created = -1;
  // Only a name already taken is worth another try, up to 8 in all; other errors end the loop with
  // `created` negative.
  for (int attempt = 0; attempt < 8 && created < 0; ++attempt) {
    temporary = RandomName(name);
    created = ::openat(dir.Get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (created < 0 && errno != EEXIST) break;
  }
  const Fd file(created);
  const std::string temporaryPath = folder + "/" + temporary;
  if (!file.Valid()) return Failure("create", temporaryPath);
  std::string problem;
  // The file starts as 0600 and is opened to the group while still empty, before any content goes
  // in.
  if (::fchown(file.Get(), static_cast<uid_t>(-1), group) != 0 || ::fchmod(file.Get(), kFileMode) != 0) {
    problem = Failure("set the group and mode of", temporaryPath);
  }
  if (problem.empty()) problem = WriteAll(file.Get(), content, temporaryPath);
  if (problem.empty() && ::renameat(dir.Get(), temporary.c_str(), dir.Get(), name.c_str()) != 0) {
    problem = Failure("replace", path);
  }
  if (!problem.empty()) ::unlinkat(dir.Get(), temporary.c_str(), 0);
  return problem;
}
