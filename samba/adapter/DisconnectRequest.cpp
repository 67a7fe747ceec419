#include "samba/adapter/DisconnectRequest.h"

#include <memory>
#include <string>

#include "samba/adapter/SnapshotSource.h"

namespace adapter {
namespace {

constexpr DWORD kAnswerWithinMs = 5000;
constexpr DWORD kLookEveryMs = 20;

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using FileHandle = std::unique_ptr<void, HandleCloser>;

FileHandle Open(const std::wstring& path, DWORD access, DWORD disposition) {
  HANDLE handle = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  return FileHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

std::wstring RequestFolder() {
  const std::wstring snapshot = SnapshotPath();
  const std::size_t slash = snapshot.rfind(L'\\');
  return (slash == std::wstring::npos ? std::wstring() : snapshot.substr(0, slash + 1)) + L"requests\\";
}

// Unique among this machine's callers: the process, the time and a count of its own.
std::wstring RequestName() {
  static LONG count = 0;
  return std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount64()) + L"-" +
         std::to_wstring(InterlockedIncrement(&count));
}

NET_API_STATUS Status(const std::string& answer) {
  if (answer == "done") return NERR_Success;
  if (answer == "gone") return NERR_ClientNameNotFound;
  if (answer == "refused") return ERROR_ACCESS_DENIED;
  if (answer == "stale") return ERROR_TIMEOUT;
  return NERR_InternalError;
}

}  // namespace

NET_API_STATUS RequestDisconnect(std::uint32_t sessionId) {
  const std::wstring folder = RequestFolder(), name = RequestName();
  const std::wstring requestPath = folder + name + L".request", answerPath = folder + name + L".answer";
  {
    const FileHandle request = Open(requestPath, GENERIC_WRITE, CREATE_NEW);
    if (!request) {
      const DWORD error = GetLastError();
      return error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND ? ERROR_NOT_SUPPORTED : ERROR_ACCESS_DENIED;
    }
    const std::string text = "disconnect " + std::to_string(sessionId) + "\n";
    DWORD written = 0;
    if (!WriteFile(request.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written != text.size()) {
      DeleteFileW(requestPath.c_str());
      return NERR_InternalError;
    }
  }
  const ULONGLONG deadline = GetTickCount64() + kAnswerWithinMs;
  for (;;) {
    if (const FileHandle answer = Open(answerPath, GENERIC_READ, OPEN_EXISTING)) {
      char text[32] = {};
      DWORD got = 0;
      if (ReadFile(answer.get(), text, sizeof text - 1, &got, nullptr) && got > 0 && text[got - 1] == '\n') {
        return Status(std::string(text, got - 1));
      }
    }
    if (GetTickCount64() >= deadline) break;
    Sleep(kLookEveryMs);
  }
  // Not taken in time: taken back, so that it is not acted on after the caller has given up.
  DeleteFileW(requestPath.c_str());
  return ERROR_TIMEOUT;
}

}  // namespace adapter
