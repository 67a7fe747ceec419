#pragma once

#include <optional>
#include <string>

#include "samba/ShareModeRecords.h"

// smbd's open-file and byte-range-lock databases (locking.tdb, brlock.tdb in the lock
// directory), read through libtdb the way smbstatus reads them: opened read-only for the one
// read and closed after, so a restarted smbd, which clears them, is read afresh. Read-only, the
// databases are read without locks, as smbstatus does; a record changed while it is read may be
// caught half-written, which is why a read counts only when both databases' sequence numbers
// stayed as they were through it.
struct DatabaseRead {
  std::optional<samba::DatabaseRecords> records;  // set when both were read through unchanged
  bool changedWhileRead = false;
  std::string error;  // otherwise why not
};

DatabaseRead ReadOpenFileDatabases(const std::string& lockDirectory);

// Whether the process still runs with the identity the record gives it, judged as smbstatus
// judges it: the pid is alive and its messaging entry `msg.lock/<pid>` holds the same unique id.
bool SmbdProcessIsLive(const samba::ServerId& id, const std::string& lockDirectory);

// asctime's form of the time in the system's local time, as smbstatus prints it.
std::optional<std::string> AsctimeText(std::int64_t secondsSince1970);
