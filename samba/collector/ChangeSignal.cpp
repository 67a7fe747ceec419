#include "samba/collector/ChangeSignal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

class File {
 public:
  explicit File(const std::string& path) : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW)) {}
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() {
    if (m_fd >= 0) ::close(m_fd);
  }
  bool Read(void* into, std::size_t size, off_t at) const {
    return m_fd >= 0 && ::pread(m_fd, into, size, at) == static_cast<ssize_t>(size);
  }
  off_t Size() const {
    struct stat info {};
    return m_fd >= 0 && ::fstat(m_fd, &info) == 0 ? info.st_size : -1;
  }
  int Get() const { return m_fd; }

 private:
  int m_fd;
};

constexpr std::uint64_t kFnvBasis = 14695981039346656037ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;

std::uint64_t Mix(std::uint64_t hash, std::uint64_t value) { return (hash ^ value) * kFnvPrime; }

std::uint32_t Word(const unsigned char* bytes) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

// TDB's header: the sequence number at offset 48. A database with robust mutexes keeps its
// live header after the mutex area, whose size is at offset 64 (feature flags at 60, bit 0).
constexpr off_t kSequenceOffset = 48;
constexpr std::uint32_t kFeatureMagic = 0x0bad1a52, kFeatureMutex = 1;

std::uint64_t SequenceNumber(const File& file) {
  unsigned char header[72];
  if (!file.Read(header, sizeof header, 0)) return 0;
  off_t live = 0;
  if (Word(header + 40) == kFeatureMagic && (Word(header + 60) & kFeatureMutex) != 0) live = Word(header + 64);
  unsigned char sequence[4];
  return file.Read(sequence, sizeof sequence, live + kSequenceOffset) ? Word(sequence) : 0;
}

std::uint64_t Checksum(const File& file) {
  std::uint64_t hash = kFnvBasis;
  std::uint64_t block[8192];
  off_t at = 0;
  for (;;) {
    const ssize_t got = ::pread(file.Get(), block, sizeof block, at);
    if (got <= 0) break;
    const std::size_t words = static_cast<std::size_t>(got) / sizeof block[0];
    for (std::size_t i = 0; i < words; ++i) hash = Mix(hash, block[i]);
    at += got;
  }
  return hash;
}

std::uint64_t Names(const std::string& folder) {
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) return 0;
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir.get())) names.emplace_back(entry->d_name);
  std::sort(names.begin(), names.end());
  std::uint64_t hash = kFnvBasis;
  for (const std::string& name : names) {
    for (unsigned char c : name) hash = Mix(hash, c);
    hash = Mix(hash, '/');
  }
  return hash;
}

}  // namespace

ChangeSignal ReadChangeSignal(const std::string& lockDirectory) {
  ChangeSignal signal;
  for (const char* name : {"locking.tdb", "brlock.tdb"}) {
    const File file(lockDirectory + "/" + name);
    const std::uint64_t sequence = SequenceNumber(file);
    signal.openFiles.push_back(static_cast<std::uint64_t>(file.Size()));
    // A database opened without sequence numbers keeps 0 there: its content tells instead.
    signal.openFiles.push_back(sequence != 0 ? sequence : Checksum(file));
  }
  for (const char* name : {"smbXsrv_session_global.tdb", "smbXsrv_tcon_global.tdb"}) {
    const File file(lockDirectory + "/" + name);
    signal.others.push_back(static_cast<std::uint64_t>(file.Size()));
    signal.others.push_back(Checksum(file));
  }
  signal.others.push_back(Names(lockDirectory + "/msg.lock"));
  return signal;
}
