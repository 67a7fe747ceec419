#include "monitors/NetEnumeration.h"

#include <windows.h>
#include <lm.h>

#include <memory>
#include <string_view>

#include "monitors/NetBuffer.h"
#include "monitors/RowTexts.h"

namespace {
std::u16string Text(const wchar_t* text) {
  if (!text) return {};
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  return std::u16string(reinterpret_cast<const char16_t*>(text));
}

std::u16string_view View(const wchar_t* text) {
  if (!text) return {};
  return std::u16string_view(reinterpret_cast<const char16_t*>(text));
}

FileEntry Entry(const FILE_INFO_3& r) {
  return FileEntry{r.fi3_id, r.fi3_permissions, r.fi3_num_locks, View(r.fi3_pathname), View(r.fi3_username)};
}

// The list shows the last record on top.
bool SameOpens(const FILE_INFO_3* records, DWORD count, const ListRows& shown) {
  if (count != shown.size() || (count > 0 && !records)) return false;
  for (DWORD i = 0; i < count; ++i) {
    if (!FileRowShows(shown, count - 1 - i, Entry(records[i]))) return false;
  }
  return true;
}

// A record's text against the text kept from an earlier record, in one pass over the record's
// characters: 10,000 sessions are compared every second. Kept texts hold no NUL of their own.
bool SameText(const wchar_t* text, const std::u16string& kept) {
  if (!text) return kept.empty();
  const auto* character = reinterpret_cast<const char16_t*>(text);
  for (const char16_t expected : kept) {
    if (*character != expected) return false;
    ++character;
  }
  return *character == u'\0';
}

bool SameSessionsButTimes(const SESSION_INFO_2* records, DWORD count,
                          const std::vector<SessionEntry>& last) {
  if (count != last.size() || (count > 0 && !records)) return false;
  for (DWORD i = 0; i < count; ++i) {
    const SESSION_INFO_2& r = records[i];
    const SessionEntry& entry = last[i];
    if (r.sesi2_num_opens != entry.numOpens || r.sesi2_idle_time != entry.idleSeconds ||
        !SameText(r.sesi2_cname, entry.clientName) || !SameText(r.sesi2_username, entry.userName)) {
      return false;
    }
  }
  return true;
}

bool Succeeded(NET_API_STATUS status) { return status == NERR_Success || status == ERROR_MORE_DATA; }

template <class Record, class Entry, class Convert>
Enumeration<Entry> Collect(NET_API_STATUS status, const NetBuffer& buffer, DWORD entriesRead,
                           Convert convert) {
  Enumeration<Entry> result;
  if (!Succeeded(status)) return result;
  result.succeeded = true;
  if (const Record* records = buffer.template As<Record>()) {
    result.entries.reserve(entriesRead);
    for (DWORD i = 0; i < entriesRead; ++i) result.entries.push_back(convert(records[i]));
  }
  return result;
}
}  // namespace

SessionEnumeration EnumerateSessions(const std::vector<SessionEntry>& last) {
  NetBuffer buffer;
  DWORD entriesRead = 0, totalEntries = 0, resume = 0;
  const NET_API_STATUS status = ::NetSessionEnum(nullptr, nullptr, nullptr, 2, buffer.Out(),
                                                 MAX_PREFERRED_LENGTH, &entriesRead, &totalEntries,
                                                 &resume);
  SessionEnumeration result;
  if (!Succeeded(status)) return result;
  result.succeeded = true;
  const auto* records = buffer.As<SESSION_INFO_2>();
  if (SameSessionsButTimes(records, entriesRead, last)) {
    result.unchanged = true;
    result.activeSeconds.reserve(entriesRead);
    for (DWORD i = 0; i < entriesRead; ++i) result.activeSeconds.push_back(records[i].sesi2_time);
    return result;
  }
  if (!records) return result;
  result.entries.reserve(entriesRead);
  for (DWORD i = 0; i < entriesRead; ++i) {
    const SESSION_INFO_2& r = records[i];
    result.entries.push_back({Text(r.sesi2_cname), Text(r.sesi2_username), r.sesi2_num_opens,
                              r.sesi2_time, r.sesi2_idle_time});
  }
  return result;
}

Enumeration<FileEntry> EnumerateOpenFiles(const ListRows& shown) {
  auto buffer = std::make_shared<NetBuffer>();
  DWORD entriesRead = 0, totalEntries = 0;
  DWORD_PTR resume = 0;
  const NET_API_STATUS status = ::NetFileEnum(nullptr, nullptr, nullptr, 3, buffer->Out(),
                                              MAX_PREFERRED_LENGTH, &entriesRead, &totalEntries,
                                              &resume);
  if (Succeeded(status) && SameOpens(buffer->As<FILE_INFO_3>(), entriesRead, shown)) {
    Enumeration<FileEntry> result;
    result.succeeded = result.unchanged = true;
    return result;
  }
  Enumeration<FileEntry> result = Collect<FILE_INFO_3, FileEntry>(status, *buffer, entriesRead, Entry);
  result.texts = std::move(buffer);
  return result;
}

Enumeration<ShareEntry> EnumerateShares() {
  NetBuffer buffer;
  DWORD entriesRead = 0, totalEntries = 0, resume = 0;
  const NET_API_STATUS status = ::NetShareEnum(nullptr, 502, buffer.Out(), MAX_PREFERRED_LENGTH,
                                               &entriesRead, &totalEntries, &resume);
  return Collect<SHARE_INFO_502, ShareEntry>(status, buffer, entriesRead, [](const SHARE_INFO_502& r) {
    return ShareEntry{Text(r.shi502_netname), Text(r.shi502_remark), Text(r.shi502_path),
                      r.shi502_current_uses};
  });
}
