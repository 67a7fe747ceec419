#include "monitors/RowActions.h"

#include <lm.h>

#include <cstring>

#include "framework/SystemErrorText.h"
#include "monitors/ActionTexts.h"

namespace {
constexpr char kCaption[] = "Tallowfen";

bool Confirm(HWND owner, const std::string& question) {
  return ::MessageBoxA(owner, question.c_str(), kCaption, MB_OKCANCEL | MB_ICONWARNING) == IDOK;
}

void ReportFailures(HWND owner, const std::string& failures) {
  if (!failures.empty()) ::MessageBoxA(owner, failures.c_str(), kCaption, MB_OK | MB_ICONERROR);
}

// The user's names go to the system as they came from it: UTF-16, not the 8-bit texts shown.
std::wstring Wide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }
}  // namespace

void DisconnectSessions(HWND owner, const std::vector<ListRow>& sessions) {
  std::vector<const ListRow*> named;
  for (const ListRow& session : sessions) named.push_back(&session);
  if (sessions.empty() || !Confirm(owner, DisconnectQuestion(named))) return;
  std::string failures;
  for (const ListRow* session : named) {
    std::wstring client = Wide(UncClientName(session->identity.first));
    std::wstring user = Wide(session->identity.second);
    const NET_API_STATUS status = ::NetSessionDel(nullptr, client.data(), user.data());
    if (status == NERR_Success) continue;
    if (!failures.empty()) failures += "\r\n\r\n";
    failures += DisconnectFailure(*session, SystemErrorText(status));
  }
  ReportFailures(owner, failures);
}

void CloseFiles(HWND owner, const std::vector<ListRow>& files) {
  std::string failures;
  for (const ListRow& file : files) {
    if (!Confirm(owner, CloseFileQuestion(file))) continue;
    const NET_API_STATUS status = ::NetFileClose(nullptr, file.identity.number);
    if (status == NERR_Success) continue;
    if (!failures.empty()) failures += "\r\n\r\n";
    failures += CloseFileFailure(file, SystemErrorText(status));
  }
  ReportFailures(owner, failures);
}

bool CopyToClipboard(HWND owner, const std::string& text) {
  if (!::OpenClipboard(owner)) return false;
  ::EmptyClipboard();
  bool done = false;
  if (HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, text.size() + 1)) {
    if (void* bytes = ::GlobalLock(memory)) {
      std::memcpy(bytes, text.c_str(), text.size() + 1);
      ::GlobalUnlock(memory);
      done = ::SetClipboardData(CF_TEXT, memory) != nullptr;
    }
    // The clipboard owns the memory only once it took it.
    if (!done) ::GlobalFree(memory);
  }
  ::CloseClipboard();
  return done;
}
