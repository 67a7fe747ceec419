#include "samba/adapter/SnapshotSource.h"

#include <memory>

#include "samba/SnapshotText.h"

namespace adapter {
namespace {

constexpr DWORD kLargestSnapshot = 256u << 20;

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
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > kLargestSnapshot) {
    loaded.status = ERROR_INVALID_DATA;
    return loaded;
  }
  std::string text(static_cast<std::size_t>(size.QuadPart), '\0');
  DWORD read = 0;
  if (!text.empty() && (!ReadFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &read, nullptr) ||
                        read != text.size())) {
    loaded.status = ERROR_NOT_READY;
    return loaded;
  }
  std::optional<samba::Snapshot> snapshot = samba::ParseSnapshot(text);
  if (!snapshot) {
    loaded.status = ERROR_INVALID_DATA;
    return loaded;
  }
  loaded.nowMs = NowMs();
  if (!samba::IsFresh(*snapshot, loaded.nowMs)) {
    loaded.status = ERROR_NOT_READY;
    return loaded;
  }
  loaded.snapshot = std::move(*snapshot);
  return loaded;
}

}  // namespace adapter
