#include "samba/adapter/SnapshotSource.h"

#include <mutex>
#include <optional>

#include "samba/SnapshotText.h"

namespace adapter {
namespace {

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using FileHandle = std::unique_ptr<void, HandleCloser>;

std::int64_t NowMs() {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  const std::uint64_t ticks = (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  constexpr std::uint64_t kTicksFrom1601To1970 = 116444736000000000ull;
  return static_cast<std::int64_t>((ticks - kTicksFrom1601To1970) / 10000);
}

NET_API_STATUS OpenFailure(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return NERR_ServerNotStarted;
    case ERROR_ACCESS_DENIED:
      return ERROR_ACCESS_DENIED;
    default:
      return ERROR_NOT_READY;
  }
}

// Which file, and which version of it: the collector renames a new file over the old one, so
// a new snapshot has another file index as well as another time of change.
struct FileStamp {
  std::wstring path;
  DWORD volume = 0, indexHigh = 0, indexLow = 0, sizeHigh = 0, sizeLow = 0;
  FILETIME written{};
  bool operator==(const FileStamp& o) const {
    return path == o.path && volume == o.volume && indexHigh == o.indexHigh && indexLow == o.indexLow &&
           sizeHigh == o.sizeHigh && sizeLow == o.sizeLow && written.dwLowDateTime == o.written.dwLowDateTime &&
           written.dwHighDateTime == o.written.dwHighDateTime;
  }
};

// The outcome of reading one version of the file: a snapshot, or the failure it gave.
struct Parsed {
  NET_API_STATUS status = NERR_Success;
  std::shared_ptr<const samba::Snapshot> snapshot;
};

Parsed ReadAndParse(HANDLE file, const BY_HANDLE_FILE_INFORMATION& info) {
  const std::uint64_t size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  if (size > samba::kMaxSnapshotBytes) return {ERROR_INVALID_DATA, nullptr};
  std::string text(static_cast<std::size_t>(size), '\0');
  DWORD read = 0;
  if (!text.empty() &&
      (!ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &read, nullptr) || read != text.size())) {
    return {ERROR_NOT_READY, nullptr};
  }
  std::optional<samba::Snapshot> snapshot = samba::ParseSnapshot(text);
  if (!snapshot) return {ERROR_INVALID_DATA, nullptr};
  return {NERR_Success, std::make_shared<const samba::Snapshot>(std::move(*snapshot))};
}

// The last version read, shared by every caller in the process.
class SnapshotCache {
 public:
  Parsed Get(HANDLE file, FileStamp stamp, const BY_HANDLE_FILE_INFORMATION& info) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (!(m_stamp && *m_stamp == stamp)) {
      m_parsed = {};
      m_stamp.reset();
      m_parsed = ReadAndParse(file, info);
      // A read that failed part way may succeed next time; only a finished outcome is kept.
      if (m_parsed.status != ERROR_NOT_READY) m_stamp = std::move(stamp);
    }
    return m_parsed;
  }

 private:
  std::mutex m_mutex;
  std::optional<FileStamp> m_stamp;
  Parsed m_parsed;
};

SnapshotCache& Cache() {
  static SnapshotCache cache;
  return cache;
}

}  // namespace

std::wstring SnapshotPath() {
  wchar_t value[MAX_PATH * 4];
  const DWORD length = GetEnvironmentVariableW(L"TALLOWFEN_SNAPSHOT", value, MAX_PATH * 4);
  if (length == 0 || length >= MAX_PATH * 4) return L"Z:\\run\\tallowfen\\snapshot";
  std::wstring path(value, length);
  if (path.front() == L'/') {
    for (wchar_t& c : path) {
      if (c == L'/') c = L'\\';
    }
    path.insert(0, L"Z:");
  }
  return path;
}

Loaded LoadSnapshot() {
  Loaded loaded;
  const std::wstring path = SnapshotPath();
  FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) {
    file.release();
    loaded.status = OpenFailure(GetLastError());
    return loaded;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file.get(), &info)) {
    loaded.status = ERROR_NOT_READY;
    return loaded;
  }
  FileStamp stamp{path,          info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow,
                  info.nFileSizeHigh, info.nFileSizeLow,    info.ftLastWriteTime};
  Parsed parsed = Cache().Get(file.get(), std::move(stamp), info);
  if (parsed.status != NERR_Success) {
    loaded.status = parsed.status;
    return loaded;
  }
  loaded.nowMs = NowMs();
  if (!samba::IsFresh(*parsed.snapshot, loaded.nowMs)) {
    loaded.status = ERROR_NOT_READY;
    return loaded;
  }
  loaded.snapshot = std::move(parsed.snapshot);
  return loaded;
}

}  // namespace adapter
