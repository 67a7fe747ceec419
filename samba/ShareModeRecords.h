#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "samba/ServerStatus.h"

// The records of smbd's open-file database (locking.tdb) and byte-range-lock database
// (brlock.tdb) as Samba 4.17 writes them, and the opens and locks they give, exactly as the
// text of `smbstatus -B -n` gives them for the same moment (StatusText).
//
// These layouts are Samba's internals, not an interface: they change between releases, so they
// are read only for a release known to write them (KnownSambaVersion) and the collector checks
// the result against smbstatus. Names and paths in them come from clients: every length and
// count is checked against the bytes there before anything is read, and a record that does not
// have exactly the known form is refused, never guessed at.
namespace samba {

// A process as Samba names it.
struct ServerId {
  std::uint64_t pid = 0;
  std::uint32_t taskId = 0;
  std::uint32_t vnn = 0;
  std::uint64_t uniqueId = 0;
};

struct ShareModeEntry {
  ServerId process;
  std::uint16_t opType = 0;  // the oplock or lease held
  std::uint32_t accessMask = 0;
  std::int64_t openedAt = 0;  // seconds since 1970
  std::uint32_t uid = 0;
};

// One file with its opens. A record without share-mode data (a lock only, or a fresh record)
// has no entries and empty names.
struct ShareModeRecord {
  std::string servicePath;
  std::string baseName;
  std::string streamName;
  std::vector<ShareModeEntry> entries;
};

struct ByteRangeLock {
  ServerId process;
  std::uint64_t start = 0;
  std::uint64_t size = 0;
};

// The value of one locking.tdb record; nullopt when it is not of the known form.
std::optional<ShareModeRecord> ParseLockingRecord(std::string_view value);
// The value of one brlock.tdb record; nullopt when it is not of the known form.
std::optional<std::vector<ByteRangeLock>> ParseBrlockRecord(std::string_view value);

// Both databases as read: key and value of each record, in the order the database lists them.
struct DatabaseRecords {
  std::vector<std::pair<std::string, std::string>> locking;
  std::vector<std::pair<std::string, std::string>> brlock;
};

struct OpenFiles {
  std::vector<StatusOpen> opens;
  std::vector<StatusLock> locks;
};

struct OpenFilesRead {
  std::optional<OpenFiles> files;
  std::string error;  // why not: a record of another form
};

// Whether a process named in a record still runs with that identity, as smbstatus judges it.
using ProcessIsLive = std::function<bool(const ServerId&)>;
// A time as smbstatus prints it: asctime's form in the server's local time, without its newline.
using OpenTimeText = std::function<std::optional<std::string>(std::int64_t secondsSince1970)>;

// The opens and locks smbstatus would print from these records: opens of processes that still
// run, with a valid oplock kind, and each lock that it would match to one of those opens.
OpenFilesRead ReadOpenFiles(const DatabaseRecords& records, const ProcessIsLive& isLive,
                            const OpenTimeText& timeText);

// The same opens and locks, whatever their order.
bool SameOpenFiles(const OpenFiles& a, const OpenFiles& b);

// `smbstatus -V` prints "Version 4.17.12-Debian": the layouts above are those of 4.17.
bool KnownSambaVersion(std::string_view versionOutput);

}  // namespace samba
