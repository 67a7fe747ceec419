#include "Buffers.h"

#include <windows.h>
#include <lm.h>

#include <algorithm>

namespace standin {
namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::size_t Units(const Text& text) { return text ? text->size() + 1 : 0; }

// Hands out consecutive zero-terminated strings from the tail of a block.
class StringArea {
 public:
  explicit StringArea(wchar_t* start) : m_next(start) {}

  LPWSTR put(const Text& text) {
    if (!text) return nullptr;
    wchar_t* const start = m_next;
    m_next = std::copy(text->begin(), text->end(), m_next);
    *m_next++ = L'\0';
    return start;
  }

 private:
  wchar_t* m_next;
};

std::size_t Units(const SessionRecord& r) { return Units(r.client) + Units(r.user); }
std::size_t Units(const FileRecord& r) { return Units(r.path) + Units(r.user); }
std::size_t Units(const ShareRecord& r) {
  return Units(r.netname) + Units(r.remark) + Units(r.path);
}

void Fill(SESSION_INFO_2& e, const SessionRecord& r, StringArea& strings) {
  e.sesi2_cname = strings.put(r.client);
  e.sesi2_username = strings.put(r.user);
  e.sesi2_num_opens = r.numOpens;
  e.sesi2_time = r.timeSeconds;
  e.sesi2_idle_time = r.idleSeconds;
}

void Fill(FILE_INFO_3& e, const FileRecord& r, StringArea& strings) {
  e.fi3_id = r.id;
  e.fi3_permissions = r.permissions;
  e.fi3_num_locks = r.numLocks;
  e.fi3_pathname = strings.put(r.path);
  e.fi3_username = strings.put(r.user);
}

void Fill(SHARE_INFO_502& e, const ShareRecord& r, StringArea& strings) {
  e.shi502_netname = strings.put(r.netname);
  e.shi502_type = STYPE_DISKTREE;
  e.shi502_remark = strings.put(r.remark);
  e.shi502_max_uses = static_cast<DWORD>(-1);
  e.shi502_current_uses = r.currentUses;
  e.shi502_path = strings.put(r.path);
}

template <class Entry, class Record, class Adjust>
void* Pack(const std::vector<Record>& records, Adjust adjust) {
  if (records.empty()) return nullptr;
  std::size_t units = 0;
  for (const Record& r : records) units += Units(r);
  const std::size_t bytes = records.size() * sizeof(Entry) + units * sizeof(wchar_t);
  void* const block = HeapAlloc(GetProcessHeap(), 0, bytes);
  if (block == nullptr) return nullptr;
  auto* const entries = static_cast<Entry*>(block);
  StringArea strings(reinterpret_cast<wchar_t*>(entries + records.size()));
  for (std::size_t i = 0; i < records.size(); ++i) {
    entries[i] = Entry{};
    Fill(entries[i], records[i], strings);
    adjust(entries[i]);
  }
  return block;
}

}  // namespace

void* PackSessions(const std::vector<SessionRecord>& records,
                   const std::function<std::uint32_t(std::uint32_t)>& activeSeconds) {
  return Pack<SESSION_INFO_2>(records, [&](SESSION_INFO_2& e) { e.sesi2_time = activeSeconds(e.sesi2_time); });
}

void* PackFiles(const std::vector<FileRecord>& records) {
  return Pack<FILE_INFO_3>(records, [](FILE_INFO_3&) {});
}

void* PackShares(const std::vector<ShareRecord>& records) {
  return Pack<SHARE_INFO_502>(records, [](SHARE_INFO_502&) {});
}

void FreeBuffer(void* buffer) { HeapFree(GetProcessHeap(), 0, buffer); }

}  // namespace standin
