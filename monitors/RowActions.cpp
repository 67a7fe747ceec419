#include "monitors/RowActions.h"

#include <lm.h>

#include <cstring>
#include <iterator>
#include <unordered_set>

#include "framework/SystemErrorText.h"
#include "monitors/ActionTexts.h"

namespace {
constexpr wchar_t kCaption[] = L"Tallowfen";

// wchar_t is UTF-16 on Windows: the plain C++ texts pass to the wide calls as they are.
std::wstring Wide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

bool Confirm(HWND owner, const std::u16string& question) {
  return ::MessageBoxW(owner, Wide(question).c_str(), kCaption, MB_OKCANCEL | MB_ICONWARNING) == IDOK;
}

void ReportFailures(HWND owner, const std::u16string& failures) {
  if (!failures.empty()) ::MessageBoxW(owner, Wide(failures).c_str(), kCaption, MB_OK | MB_ICONERROR);
}
}  // namespace

void DisconnectSessions(HWND owner, const std::vector<ListRow>& sessions) {
  std::vector<const ListRow*> named;
  for (const ListRow& session : sessions) named.push_back(&session);
  if (sessions.empty() || !Confirm(owner, DisconnectQuestion(named))) return;
  std::u16string failures;
  // The system names a session by its client and user only: one call ends every session of the
  // pair, and a second would find none.
  std::unordered_set<RowIdentity, RowIdentityHash> ended;
  for (const ListRow* session : named) {
    if (!ended.insert({session->identity.first, session->identity.second, 0}).second) continue;
    std::wstring client = Wide(UncClientName(session->identity.first));
    std::wstring user = Wide(session->identity.second);
    const NET_API_STATUS status = ::NetSessionDel(nullptr, client.data(), user.data());
    if (status == NERR_Success) continue;
    if (!failures.empty()) failures += u"\r\n\r\n";
    failures += DisconnectFailure(*session, SystemErrorText(status));
  }
  ReportFailures(owner, failures);
}

// One question for all: the owner's end cancels it, and with it the whole action.
void CloseFiles(HWND owner, const std::vector<ListRow>& files) {
  std::vector<const ListRow*> named;
  for (const ListRow& file : files) named.push_back(&file);
  if (files.empty() || !Confirm(owner, CloseFileQuestion(named))) return;
  std::u16string failures;
  for (const ListRow& file : files) {
    const NET_API_STATUS status = ::NetFileClose(nullptr, file.identity.number);
    if (status == NERR_Success) continue;
    if (!failures.empty()) failures += u"\r\n\r\n";
    failures += CloseFileFailure(file, SystemErrorText(status));
  }
  ReportFailures(owner, failures);
}

bool CopyToClipboard(HWND owner, const std::u16string& text) {
  if (!::OpenClipboard(owner)) return false;
  ::EmptyClipboard();
  bool done = false;
  const std::size_t size = (text.size() + 1) * sizeof(char16_t);
  if (HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, size)) {
    if (void* bytes = ::GlobalLock(memory)) {
      std::memcpy(bytes, text.c_str(), size);
      ::GlobalUnlock(memory);
      done = ::SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    }
    // The clipboard owns the memory only once it took it.
    if (!done) ::GlobalFree(memory);
  }
  ::CloseClipboard();
  return done;
}
