#include "samba/ShareModeRecords.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <tuple>
#include <unordered_map>

namespace samba {
namespace {

// Little-endian fields of a byte string; any read past its end fails the whole reading, and
// every later read gives nothing.
class Bytes {
 public:
  explicit Bytes(std::string_view data) : m_data(data) {}

  std::size_t Left() const { return m_ok ? m_data.size() - m_at : 0; }
  std::size_t At() const { return m_at; }
  bool Ok() const { return m_ok; }
  bool AtEnd() const { return m_ok && m_at == m_data.size(); }

  std::uint64_t Number(std::size_t width) {
    if (!Has(width)) return 0;
    std::uint64_t value = 0;
    for (std::size_t i = width; i-- > 0;) value = (value << 8) | static_cast<unsigned char>(m_data[m_at + i]);
    m_at += width;
    return value;
  }
  std::uint16_t U16() { return static_cast<std::uint16_t>(Number(2)); }
  std::uint32_t U32() { return static_cast<std::uint32_t>(Number(4)); }
  std::uint64_t U64() { return Number(8); }

  std::string_view Take(std::size_t size) {
    if (!Has(size)) return {};
    const std::string_view part = m_data.substr(m_at, size);
    m_at += size;
    return part;
  }
  void Skip(std::size_t size) { Take(size); }
  // Padding up to a multiple of `to` from the start: zeros, as Samba's encoder writes them.
  void AlignZeros(std::size_t to) {
    const std::size_t pad = (to - m_at % to) % to;
    for (char c : Take(pad)) {
      if (c != 0) m_ok = false;
    }
  }

 private:
  bool Has(std::size_t size) {
    if (!m_ok || size > m_data.size() - m_at) m_ok = false;
    return m_ok;
  }

  std::string_view m_data;
  std::size_t m_at = 0;
  bool m_ok = true;
};

constexpr std::size_t kServerIdSize = 24;
constexpr std::size_t kWatcherSize = kServerIdSize + 8;   // a process waiting for the record
constexpr std::size_t kShareModeEntrySize = 132;
constexpr std::size_t kByteRangeLockSize = 72;
constexpr std::uint32_t kNonClusterVnn = 0xFFFFFFFFu;
constexpr std::uint64_t kNoUniqueIdCheck = 0xFFFFFFFFFFFFFFFFull;

ServerId ReadServerId(Bytes& in) {
  ServerId id;
  id.pid = in.U64();
  id.taskId = in.U32();
  id.vnn = in.U32();
  id.uniqueId = in.U64();
  return id;
}

// A durable handle whose client went away is held by no process; smbstatus names it
// "disconnected" and the text reading leaves it out.
bool IsDisconnected(const ServerId& id) {
  return id.pid == 0xFFFFFFFFFFFFFFFFull && id.taskId == 0xFFFFFFFFu && id.vnn == kNonClusterVnn &&
         id.uniqueId == kNoUniqueIdCheck;
}

// A process of a server that is not part of a cluster, which smbstatus prints as a bare pid.
bool IsPlainProcess(const ServerId& id) {
  return id.vnn == kNonClusterVnn && id.taskId == 0 && id.pid > 0 && id.pid <= 0x7FFFFFFF;
}

// An NDR string of UTF-8 with its terminating zero: size, offset 0, length, then the bytes.
std::optional<std::string> ReadNdrString(Bytes& in) {
  in.AlignZeros(4);
  const std::uint32_t size = in.U32();
  const std::uint32_t offset = in.U32();
  const std::uint32_t length = in.U32();
  if (!in.Ok() || offset != 0 || length != size || length == 0) return std::nullopt;
  const std::string_view text = in.Take(length);
  if (!in.Ok() || text.back() != '\0') return std::nullopt;
  const std::string_view content = text.substr(0, length - 1);
  if (content.find('\0') != std::string_view::npos) return std::nullopt;
  return std::string(content);
}

// share_mode_data: the file's names (its share's path, its name in the share, its stream). Its
// pending delete-on-close tokens sit among the fixed fields, and what they point to after the
// names; nothing of them is needed.
bool ReadShareModeData(std::string_view blob, ShareModeRecord& record) {
  constexpr std::size_t kDeleteTokenSize = 4 + 4 + 4;  // the name's hash and two references
  Bytes in(blob);
  in.U64();  // the content's epoch
  in.U16();  // the share and access summary flags
  in.AlignZeros(4);
  const std::uint32_t servicePathRef = in.U32();
  const std::uint32_t baseNameRef = in.U32();
  const std::uint32_t streamNameRef = in.U32();
  const std::uint32_t deleteTokens = in.U32();
  if (in.U32() != deleteTokens || deleteTokens > in.Left() / kDeleteTokenSize) return false;
  in.Skip(deleteTokens * kDeleteTokenSize);
  in.Skip(8 + 8);  // the old and the changed write time
  in.Skip(24);     // the file id, which is also the record's key
  if (!in.Ok() || servicePathRef == 0 || baseNameRef == 0) return false;
  const auto servicePath = ReadNdrString(in);
  const auto baseName = ReadNdrString(in);
  std::optional<std::string> streamName = std::string();
  if (streamNameRef != 0) streamName = ReadNdrString(in);
  if (!servicePath || !baseName || !streamName) return false;
  if (deleteTokens == 0 && !in.AtEnd()) return false;
  record.servicePath = *servicePath;
  record.baseName = *baseName;
  record.streamName = *streamName;
  return true;
}

// share_mode_entry: one open, in a slot of fixed size whose fields are aligned from its start.
std::optional<ShareModeEntry> ReadShareModeEntry(std::string_view slot) {
  Bytes in(slot);
  ShareModeEntry entry;
  entry.process = ReadServerId(in);
  in.U64();  // the request that opened it
  entry.opType = in.U16();
  in.AlignZeros(4);
  in.Skip(16);  // the client's GUID
  in.AlignZeros(8);
  in.Skip(16);  // the lease key
  entry.accessMask = in.U32();
  in.U32();  // the share access
  in.U32();  // private options
  in.AlignZeros(8);
  entry.openedAt = static_cast<std::int64_t>(in.U64());
  const std::uint32_t microseconds = in.U32();
  in.U64();  // share_file_id
  entry.uid = in.U32();
  in.U16();  // flags
  in.AlignZeros(4);
  in.U32();  // the name's hash
  in.Skip(12);  // another time stamp, equal to the open's in every record seen; not needed
  if (!in.AtEnd() || microseconds >= 1000000) return std::nullopt;
  return entry;
}

// A ServerId that names a process smbstatus would print as one, or a disconnected one.
bool KnownProcessForm(const ServerId& id) { return IsPlainProcess(id) || IsDisconnected(id); }

}  // namespace

// The record as the database wrappers store it: the processes watching the record, then the
// lock's holders and epochs, then the share-mode data and its entries.
std::optional<ShareModeRecord> ParseLockingRecord(std::string_view value) {
  ShareModeRecord record;
  if (value.empty()) return record;
  Bytes in(value);
  const std::uint32_t watchers = in.U32();
  if (!in.Ok() || watchers > in.Left() / kWatcherSize) return std::nullopt;
  in.Skip(watchers * kWatcherSize);
  if (in.AtEnd()) return record;

  constexpr std::size_t kLockHeader = kServerIdSize + 8 + 8 + 4;  // holder, two epochs, sharers
  if (in.Left() < kLockHeader) return std::nullopt;
  in.Skip(kServerIdSize + 8 + 8);
  const std::uint32_t sharers = in.U32();
  if (!in.Ok() || sharers > in.Left() / kServerIdSize) return std::nullopt;
  in.Skip(sharers * kServerIdSize);
  if (in.AtEnd()) return record;

  const std::uint32_t dataLength = in.U32();
  if (!in.Ok() || dataLength > in.Left()) return std::nullopt;
  const std::string_view blob = in.Take(dataLength);
  if (in.Left() % kShareModeEntrySize != 0 || !ReadShareModeData(blob, record)) return std::nullopt;
  while (in.Left() > 0) {
    const auto entry = ReadShareModeEntry(in.Take(kShareModeEntrySize));
    if (!entry || !KnownProcessForm(entry->process)) return std::nullopt;
    record.entries.push_back(*entry);
  }
  return record;
}

// An array of fixed-size locks: context (the client's lock context, tree and process), range,
// the handle's number, kind and flavour.
std::optional<std::vector<ByteRangeLock>> ParseBrlockRecord(std::string_view value) {
  if (value.size() % kByteRangeLockSize != 0) return std::nullopt;
  std::vector<ByteRangeLock> locks;
  locks.reserve(value.size() / kByteRangeLockSize);
  Bytes in(value);
  while (in.Left() > 0) {
    ByteRangeLock lock;
    in.U64();  // the client's lock context
    in.U32();  // the tree
    in.U32();  // padding of the C structure (not cleared by Samba, so not checked)
    lock.process = ReadServerId(in);
    lock.start = in.U64();
    lock.size = in.U64();
    in.U64();  // the handle
    const std::uint32_t kind = in.U32();
    const std::uint32_t flavour = in.U32();
    if (!in.Ok() || kind > 4 || flavour > 1 || !KnownProcessForm(lock.process)) return std::nullopt;
    locks.push_back(lock);
  }
  return locks;
}

OpenFilesRead ReadOpenFiles(const DatabaseRecords& records, const ProcessIsLive& isLive,
                            const OpenTimeText& timeText) {
  OpenFilesRead result;
  OpenFiles files;
  std::unordered_map<std::string, ShareModeRecord> byKey;
  // What smbstatus prints of an open as the key for matching its locks: process and names.
  std::set<std::tuple<std::uint64_t, std::string, std::string>> printed;

  for (const auto& [key, value] : records.locking) {
    std::optional<ShareModeRecord> record = ParseLockingRecord(value);
    if (!record) {
      result.error = "a record of locking.tdb is not of the known form";
      return result;
    }
    const std::string name = record->baseName + record->streamName;
    if (!record->entries.empty() && (record->servicePath.empty() || record->servicePath.front() != '/')) {
      result.error = "a record of locking.tdb names a share path that is not absolute";
      return result;
    }
    // The text cannot hold a name with a newline; its reading leaves such an open out.
    const bool readable = record->servicePath.find('\n') == std::string::npos && name.find('\n') == std::string::npos;
    for (const ShareModeEntry& entry : record->entries) {
      // smbstatus skips an entry whose oplock kind is none it knows, and stops at one that
      // claims two kinds at once.
      const std::uint16_t op = entry.opType;
      const int kinds = (op == 0) + ((op & 0x3) != 0) + ((op & 0x4) != 0) + (op == 0x100);
      if (kinds > 1) {
        result.error = "an open in locking.tdb has an oplock kind smbstatus refuses";
        return result;
      }
      if (kinds == 0 || IsDisconnected(entry.process) || !isLive(entry.process) || !readable) continue;
      const std::optional<std::string> when = timeText(entry.openedAt);
      if (!when || when->size() != 24) {
        result.error = "an open in locking.tdb has a time smbstatus would not print in its usual form";
        return result;
      }
      StatusOpen& open = files.opens.emplace_back();
      open.pid = entry.process.pid;
      open.uid = entry.uid;
      open.accessMask = entry.accessMask;
      open.path = record->servicePath + "/" + name;
      char access[16];
      std::snprintf(access, sizeof access, "0x%x", static_cast<unsigned>(entry.accessMask));
      open.identity = std::to_string(open.pid) + "/" + std::to_string(open.uid) + "/" + access + "/" + *when + "/" +
                      open.path;
      printed.emplace(open.pid, record->servicePath, name);
    }
    byKey.emplace(key, std::move(*record));
  }

  constexpr std::uint64_t kLargestPrinted = 0x7FFFFFFFFFFFFFFFull;  // printed as a signed number
  for (const auto& [key, value] : records.brlock) {
    const auto locks = ParseBrlockRecord(value);
    if (!locks) {
      result.error = "a record of brlock.tdb is not of the known form";
      return result;
    }
    const auto file = byKey.find(key);
    if (file == byKey.end()) continue;
    const std::string name = file->second.baseName + file->second.streamName;
    for (const ByteRangeLock& lock : *locks) {
      // A negative start or size does not read as a lock line, and a lock counts only where
      // the same process has the file open.
      if (IsDisconnected(lock.process) || lock.start > kLargestPrinted || lock.size > kLargestPrinted) continue;
      if (printed.count({lock.process.pid, file->second.servicePath, name}) == 0) continue;
      files.locks.push_back({lock.process.pid, file->second.servicePath + "/" + name});
    }
  }
  result.files = std::move(files);
  return result;
}

bool SameOpenFiles(const OpenFiles& a, const OpenFiles& b) {
  const auto openKey = [](const StatusOpen& o) { return std::tie(o.pid, o.uid, o.accessMask, o.path, o.identity); };
  const auto lockKey = [](const StatusLock& l) { return std::tie(l.pid, l.path); };
  const auto sorted = [](auto rows, auto key) {
    std::sort(rows.begin(), rows.end(), [&](const auto& x, const auto& y) { return key(x) < key(y); });
    return rows;
  };
  const auto equal = [](const auto& x, const auto& y, auto key) {
    return std::equal(x.begin(), x.end(), y.begin(), y.end(),
                      [&](const auto& p, const auto& q) { return key(p) == key(q); });
  };
  return equal(sorted(a.opens, openKey), sorted(b.opens, openKey), openKey) &&
         equal(sorted(a.locks, lockKey), sorted(b.locks, lockKey), lockKey);
}

bool KnownSambaVersion(std::string_view versionOutput) {
  constexpr std::string_view kKnown = "Version 4.17.";
  if (versionOutput.substr(0, kKnown.size()) != kKnown) return false;
  const std::string_view rest = versionOutput.substr(kKnown.size());
  return !rest.empty() && rest.front() >= '0' && rest.front() <= '9';
}

}  // namespace samba
