// netapi32.dll for Tallowfen under Wine on a Linux Samba server: the enumerations the program
// calls, answered from the snapshot that tallowfen-collector keeps. A snapshot that is missing,
// unreadable, malformed or stale gives a failure, never an empty answer, so the program keeps
// what it showed and logs nothing that did not happen.
#include <windows.h>
#include <lm.h>

#include <new>
#include <string>
#include <vector>

#include "samba/SnapshotText.h"
#include "samba/Utf16.h"
#include "samba/adapter/DisconnectRequest.h"
#include "samba/adapter/RecordBuffer.h"
#include "samba/adapter/SnapshotSource.h"

namespace {

using adapter::RecordBuffer;

std::u16string Wide(const std::string& utf8) { return samba::Utf8ToUtf16(utf8); }

std::u16string Wide(LPCWSTR text) {
  return text ? std::u16string(reinterpret_cast<const char16_t*>(text)) : std::u16string();
}

bool Given(LPCWSTR text) { return text && *text; }

// This machine only: no name, or a name of this machine in any spelling Windows accepts.
bool IsLocal(LPCWSTR server) {
  if (!Given(server)) return true;
  std::u16string name = Wide(server);
  while (!name.empty() && name.front() == u'\\') name.erase(0, 1);
  wchar_t own[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  if (!GetComputerNameW(own, &size)) return false;
  return CompareStringOrdinal(reinterpret_cast<LPCWCH>(name.c_str()), -1, own, -1, TRUE) == CSTR_EQUAL ||
         CompareStringOrdinal(reinterpret_cast<LPCWCH>(name.c_str()), -1, L"localhost", -1, TRUE) == CSTR_EQUAL;
}

bool SameText(const std::u16string& a, const std::u16string& b) {
  return CompareStringOrdinal(reinterpret_cast<LPCWCH>(a.c_str()), static_cast<int>(a.size()),
                              reinterpret_cast<LPCWCH>(b.c_str()), static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

struct Call {
  LPBYTE* bufptr;
  LPDWORD entriesread;
  LPDWORD totalentries;
};

// What every enumeration does first: clear the outputs, check the level and the server, and
// load the snapshot. Anything but NERR_Success is the call's answer.
template <class Resume>
NET_API_STATUS Start(const Call& call, Resume* resume, DWORD level, DWORD supported, LPCWSTR server,
                     adapter::Loaded& loaded) {
  if (!call.bufptr || !call.entriesread || !call.totalentries) return ERROR_INVALID_PARAMETER;
  *call.bufptr = nullptr;
  *call.entriesread = 0;
  *call.totalentries = 0;
  if (resume) *resume = 0;
  if (level != supported) return ERROR_INVALID_LEVEL;
  if (!IsLocal(server)) return ERROR_NOT_SUPPORTED;
  loaded = adapter::LoadSnapshot();
  return loaded.status;
}

// Packs the chosen records; fill(entry, record, buffer) sets one entry.
template <class Entry, class Record, class Fill>
NET_API_STATUS Answer(const Call& call, const std::vector<Record>& records, std::size_t units, Fill fill) {
  if (records.empty()) return NERR_Success;
  RecordBuffer buffer(records.size(), sizeof(Entry), units);
  if (!buffer.Allocated()) return ERROR_NOT_ENOUGH_MEMORY;
  Entry* const entries = buffer.Records<Entry>();
  for (std::size_t i = 0; i < records.size(); ++i) fill(entries[i], records[i], buffer);
  *call.bufptr = buffer.Release();
  *call.entriesread = *call.totalentries = static_cast<DWORD>(records.size());
  return NERR_Success;
}

// No exception leaves an export: running out of memory, or anything else, is a failure code
// like any other, after the outputs were cleared.
template <class Body>
NET_API_STATUS Guarded(Body body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return ERROR_NOT_ENOUGH_MEMORY;
  } catch (...) {
    return NERR_InternalError;
  }
}

struct WideSession {
  std::u16string client, user;
  DWORD opens, seconds;
};
struct WideFile {
  DWORD id, permissions, locks;
  std::u16string path, user;
};
struct WideShare {
  std::u16string name, remark, path;
  DWORD uses;
};

NET_API_STATUS SessionEnum(LMSTR servername, LMSTR UncClientName, LMSTR username, DWORD level, LPBYTE* bufptr,
                           LPDWORD entriesread, LPDWORD totalentries, LPDWORD resume_handle) {
  const Call call{bufptr, entriesread, totalentries};
  adapter::Loaded loaded;
  if (const NET_API_STATUS status = Start(call, resume_handle, level, 2, servername, loaded);
      status != NERR_Success) {
    return status;
  }

  std::u16string client = Wide(UncClientName);
  while (!client.empty() && client.front() == u'\\') client.erase(0, 1);
  const std::u16string user = Wide(username);
  std::vector<WideSession> chosen;
  std::size_t units = 0;
  for (const samba::SnapshotSession& s : loaded.snapshot->sessions) {
    WideSession w{Wide(s.clientName), Wide(s.userName), s.numOpens, samba::SessionSeconds(s, loaded.nowMs)};
    if ((!client.empty() && !SameText(client, w.client)) || (!user.empty() && !SameText(user, w.user))) continue;
    units += w.client.size() + w.user.size() + 3;
    chosen.push_back(std::move(w));
  }
  return Answer<SESSION_INFO_2>(call, chosen, units, [](SESSION_INFO_2& e, const WideSession& w, RecordBuffer& b) {
    e.sesi2_cname = b.Put(w.client);
    e.sesi2_username = b.Put(w.user);
    e.sesi2_num_opens = w.opens;
    e.sesi2_time = w.seconds;
    e.sesi2_idle_time = 0;  // Samba does not record when a session was last active
    e.sesi2_user_flags = 0;
    e.sesi2_cltype_name = b.Put(u"");
  });
}

NET_API_STATUS FileEnum(LMSTR servername, LMSTR basepath, LMSTR username, DWORD level, LPBYTE* bufptr,
                        LPDWORD entriesread, LPDWORD totalentries, PDWORD_PTR resume_handle) {
  const Call call{bufptr, entriesread, totalentries};
  adapter::Loaded loaded;
  if (const NET_API_STATUS status = Start(call, resume_handle, level, 3, servername, loaded);
      status != NERR_Success) {
    return status;
  }

  const std::u16string base = Wide(basepath);
  const std::u16string user = Wide(username);
  std::vector<WideFile> chosen;
  std::size_t units = 0;
  for (const samba::SnapshotFile& f : loaded.snapshot->files) {
    WideFile w{f.id, f.permissions, f.numLocks, Wide(f.path), Wide(f.userName)};
    if ((!base.empty() && (w.path.size() < base.size() || !SameText(base, w.path.substr(0, base.size())))) ||
        (!user.empty() && !SameText(user, w.user))) {
      continue;
    }
    units += w.path.size() + w.user.size() + 2;
    chosen.push_back(std::move(w));
  }
  return Answer<FILE_INFO_3>(call, chosen, units, [](FILE_INFO_3& e, const WideFile& w, RecordBuffer& b) {
    e.fi3_id = w.id;
    e.fi3_permissions = w.permissions;
    e.fi3_num_locks = w.locks;
    e.fi3_pathname = b.Put(w.path);
    e.fi3_username = b.Put(w.user);
  });
}

NET_API_STATUS ShareEnum(LMSTR servername, DWORD level, LPBYTE* bufptr, LPDWORD entriesread, LPDWORD totalentries,
                         LPDWORD resume_handle) {
  const Call call{bufptr, entriesread, totalentries};
  adapter::Loaded loaded;
  if (const NET_API_STATUS status = Start(call, resume_handle, level, 502, servername, loaded);
      status != NERR_Success) {
    return status;
  }

  std::vector<WideShare> chosen;
  std::size_t units = 0;
  for (const samba::SnapshotShare& s : loaded.snapshot->shares) {
    WideShare w{Wide(s.netName), Wide(s.remark), Wide(s.path), s.currentUses};
    units += w.name.size() + w.remark.size() + w.path.size() + 3;
    chosen.push_back(std::move(w));
  }
  return Answer<SHARE_INFO_502>(call, chosen, units, [](SHARE_INFO_502& e, const WideShare& w, RecordBuffer& b) {
    e.shi502_netname = b.Put(w.name);
    e.shi502_type = STYPE_DISKTREE;
    e.shi502_remark = b.Put(w.remark);
    e.shi502_permissions = 0;
    e.shi502_max_uses = static_cast<DWORD>(-1);
    e.shi502_current_uses = w.uses;
    e.shi502_path = b.Put(w.path);
    e.shi502_passwd = nullptr;
    e.shi502_reserved = 0;
    e.shi502_security_descriptor = nullptr;
  });
}

// Each session of that client and user (either may be left out, not both) is ended through the
// collector. On Samba this ends the client's whole connection, with every session on it.
NET_API_STATUS SessionDel(LMSTR servername, LMSTR UncClientName, LMSTR username) {
  if (!IsLocal(servername)) return ERROR_NOT_SUPPORTED;
  if (!Given(UncClientName) && !Given(username)) return ERROR_INVALID_PARAMETER;
  const adapter::Loaded loaded = adapter::LoadSnapshot();
  if (loaded.status != NERR_Success) return loaded.status;
  std::u16string client = Wide(UncClientName);
  while (!client.empty() && client.front() == u'\\') client.erase(0, 1);
  const std::u16string user = Wide(username);
  bool found = false, ended = false;
  for (const samba::SnapshotSession& s : loaded.snapshot->sessions) {
    if ((!client.empty() && !SameText(client, Wide(s.clientName))) || (!user.empty() && !SameText(user, Wide(s.userName)))) {
      continue;
    }
    found = true;
    const NET_API_STATUS status = adapter::RequestDisconnect(s.id);
    // A second session of a connection already ended is gone with it.
    if (status == NERR_ClientNameNotFound && ended) continue;
    if (status != NERR_Success) return status;
    ended = true;
  }
  return found ? NERR_Success : NERR_ClientNameNotFound;
}

}  // namespace

extern "C" {

NET_API_STATUS WINAPI NetSessionEnum(LMSTR servername, LMSTR UncClientName, LMSTR username, DWORD level,
                                     LPBYTE* bufptr, DWORD /*prefmaxlen*/, LPDWORD entriesread,
                                     LPDWORD totalentries, LPDWORD resume_handle) {
  return Guarded([&] {
    return SessionEnum(servername, UncClientName, username, level, bufptr, entriesread, totalentries, resume_handle);
  });
}

NET_API_STATUS WINAPI NetFileEnum(LMSTR servername, LMSTR basepath, LMSTR username, DWORD level, LPBYTE* bufptr,
                                  DWORD /*prefmaxlen*/, LPDWORD entriesread, LPDWORD totalentries,
                                  PDWORD_PTR resume_handle) {
  return Guarded([&] {
    return FileEnum(servername, basepath, username, level, bufptr, entriesread, totalentries, resume_handle);
  });
}

NET_API_STATUS WINAPI NetShareEnum(LMSTR servername, DWORD level, LPBYTE* bufptr, DWORD /*prefmaxlen*/,
                                   LPDWORD entriesread, LPDWORD totalentries, LPDWORD resume_handle) {
  return Guarded([&] { return ShareEnum(servername, level, bufptr, entriesread, totalentries, resume_handle); });
}

NET_API_STATUS WINAPI NetApiBufferFree(LPVOID Buffer) {
  return Guarded([&] {
    RecordBuffer::Free(Buffer);
    return static_cast<NET_API_STATUS>(NERR_Success);
  });
}

// Ending a session or closing a file: Samba offers no way to do it that takes a client or a file
// from the snapshot without building a command from data it read, so neither is supported.
NET_API_STATUS WINAPI NetSessionDel(LMSTR servername, LMSTR UncClientName, LMSTR username) {
  return Guarded([&] { return SessionDel(servername, UncClientName, username); });
}

NET_API_STATUS WINAPI NetFileClose(LMSTR /*servername*/, DWORD /*fileid*/) { return ERROR_NOT_SUPPORTED; }

}  // extern "C"
