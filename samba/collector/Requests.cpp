/*
 * Takes requests out of a shared folder as files and puts answers back beside them. Open creates
 * or checks the folder and keeps its descriptor; Take, Answer and the clean-up of old answers work
 * relative to it, and Take and Answer do nothing until Open has succeeded. Take passes on the
 * file's owner and change time without judging them: IsOperator is a separate question for the
 * caller. Old answers go as a side effect of Take.
 */
#include "samba/collector/Requests.h"
#include "samba/collector/FileDescriptor.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "samba/Decimal.h"

namespace {

constexpr mode_t kFolderMode = 01730;
constexpr std::size_t kMostRequestBytes = 64;
constexpr std::int64_t kAnswerKeptMs = 60000;
const std::string kRequestSuffix = ".request";
const std::string kAnswerSuffix = ".answer";

// Leaves out dots and slashes, so a name joined with a suffix stays a single entry directly in the
// folder.
bool IsName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!plain) return false;
  }
  return true;
}

bool EndsWith(const std::string& text, const std::string& suffix) {
  return text.size() > suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::int64_t Ms(const timespec& at) { return static_cast<std::int64_t>(at.tv_sec) * 1000 + at.tv_nsec / 1000000; }

std::int64_t NowMs() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return Ms(now);
}

using samba::Fd;

}  // namespace

std::optional<std::uint32_t> ParseRequest(const std::string& text) {
  const std::string prefix = "disconnect ";
  // The shortest request has the prefix of 11 characters, one digit and the line feed, 13 in all;
  // "disconnect 12345\n" has 17, which leaves 17 - 11 - 1 = 5 characters to parse.
  if (text.size() < prefix.size() + 2 || text.compare(0, prefix.size(), prefix) != 0 || text.back() != '\n') {
    return std::nullopt;
  }
  return samba::ParseDecimal<std::uint32_t>(std::string_view(text).substr(prefix.size(), text.size() - prefix.size() - 1));
}

RequestBox::RequestBox(std::string folder, gid_t operators) : m_folder(std::move(folder)), m_operators(operators) {}

RequestBox::~RequestBox() {
  if (m_fd >= 0) ::close(m_fd);
}

std::string RequestBox::Open() {
  if (m_fd >= 0) return {};
  // Begins as 0700 so that the group gets in only once it is the right one; chmod then sets the
  // full mode whatever the umask.
  if (::mkdir(m_folder.c_str(), 0700) == 0) {
    if (::chown(m_folder.c_str(), 0, m_operators) != 0 || ::chmod(m_folder.c_str(), kFolderMode) != 0) {
      return "cannot set up " + m_folder + ": " + std::strerror(errno);
    }
  } else if (errno != EEXIST) {
    return "cannot create " + m_folder + ": " + std::strerror(errno);
  }
  const int fd = ::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return "cannot open " + m_folder + ": " + std::strerror(errno);
  struct stat info {};
  // Checked on the open descriptor, which is also the one kept, so the folder examined is the
  // folder used later.
  if (::fstat(fd, &info) != 0 || info.st_uid != 0 || info.st_gid != m_operators ||
      (info.st_mode & 07777) != kFolderMode) {
    ::close(fd);
    return m_folder + " is not root's with the operators' group and mode 1730: no requests are taken";
  }
  m_fd = fd;
  return {};
}

bool RequestBox::IsOperator(uid_t uid) const {
  passwd entry{};
  passwd* found = nullptr;
  char buffer[16384];
  if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) != 0 || found == nullptr) return false;
  if (found->pw_gid == m_operators) return true;
  int count = 64;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  // When the array is too small the call fails and stores the count needed; the loop grows to that
  // plus 64 and asks again.
  while (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0) {
    groups.resize(static_cast<std::size_t>(count) + 64);
    count = static_cast<int>(groups.size());
  }
  groups.resize(static_cast<std::size_t>(count));
  for (gid_t group : groups) {
    if (group == m_operators) return true;
  }
  return false;
}

std::vector<Request> RequestBox::Take() {
  std::vector<Request> requests;
  if (m_fd < 0) return requests;
  // closedir closes the descriptor it was given, so the listing gets a duplicate and m_fd stays
  // open. A duplicate shares the read position, hence the rewind before each listing.
  const int listing = ::dup(m_fd);
  if (listing < 0) return requests;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(listing), ::closedir);
  if (!dir) {
    ::close(listing);
    return requests;
  }
  ::rewinddir(dir.get());
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (EndsWith(name, kRequestSuffix)) names.push_back(name);
  }
  for (const std::string& file : names) {
    const std::string name = file.substr(0, file.size() - kRequestSuffix.size());
    // O_NONBLOCK keeps a FIFO put here from holding up the open; O_NOFOLLOW makes a link fail.
    const Fd fd(::openat(m_fd, file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    const bool plain = fd.Get() >= 0 && ::fstat(fd.Get(), &info) == 0 && S_ISREG(info.st_mode) &&
                       info.st_nlink == 1 && info.st_size <= static_cast<off_t>(kMostRequestBytes);
    ::unlinkat(m_fd, file.c_str(), 0);
    if (!plain || !IsName(name)) continue;
    char text[kMostRequestBytes + 1];
    const ssize_t got = ::read(fd.Get(), text, kMostRequestBytes);
    Request request;
    request.name = name;
    request.owner = info.st_uid;
    // Comes from the fstat made before the unlink, since removing the name changes this time too.
    request.writtenMs = Ms(info.st_ctim);
    if (got > 0) request.sessionId = ParseRequest(std::string(text, static_cast<std::size_t>(got)));
    requests.push_back(std::move(request));
  }
  RemoveOldAnswers(NowMs());
  return requests;
}

void RequestBox::Answer(const std::string& name, const std::string& answer) {
  if (m_fd < 0 || !IsName(name)) return;
  // ".new" ends in neither suffix, so Take and the clean-up pass over a half-written answer.
  const std::string file = name + kAnswerSuffix, temporary = name + ".new";
  ::unlinkat(m_fd, temporary.c_str(), 0);
  const Fd fd(::openat(m_fd, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (fd.Get() < 0) return;
  const std::string text = answer + "\n";
  const bool written = ::fchmod(fd.Get(), 0644) == 0 &&
                       ::write(fd.Get(), text.data(), text.size()) == static_cast<ssize_t>(text.size());
  // The rename shows the answer whole or not at all; after a failure the temporary file goes and
  // no new answer appears.
  if (!written || ::renameat(m_fd, temporary.c_str(), m_fd, file.c_str()) != 0) ::unlinkat(m_fd, temporary.c_str(), 0);
}

// The adapter cannot remove the answers (the folder is sticky and they are root's).
void RequestBox::RemoveOldAnswers(std::int64_t nowMs) {
  const int listing = ::dup(m_fd);
  if (listing < 0) return;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(listing), ::closedir);
  if (!dir) {
    ::close(listing);
    return;
  }
  ::rewinddir(dir.get());
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (!EndsWith(name, kAnswerSuffix)) continue;
    struct stat info {};
    if (::fstatat(m_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && info.st_uid == 0 &&
        nowMs - Ms(info.st_mtim) > kAnswerKeptMs) {
      ::unlinkat(m_fd, name.c_str(), 0);
    }
  }
}
