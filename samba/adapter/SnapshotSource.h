#pragma once

#include <windows.h>
#include <lm.h>

#include <memory>
#include <string>

#include "samba/Snapshot.h"

// Where the adapter finds the collector's snapshot, and the answer it gives when it cannot use
// it. TALLOWFEN_SNAPSHOT names the file (a Windows path, or a Linux path starting with "/",
// which is taken on drive Z:); without it, Z:\run\tallowfen\snapshot.
namespace adapter {

struct Loaded {
  NET_API_STATUS status = NERR_Success;  // anything else: no snapshot to answer from
  std::shared_ptr<const samba::Snapshot> snapshot;
  std::int64_t nowMs = 0;
};

std::wstring SnapshotPath();

// Missing: NERR_ServerNotStarted (the collector has not run). Not readable: ERROR_ACCESS_DENIED
// or ERROR_NOT_READY. Not a snapshot: ERROR_INVALID_DATA. Taken more than 5 s ago (the collector
// stopped or cannot read the server): ERROR_NOT_READY.
//
// A file is read and parsed once: while it stays the same file with the same size and time of
// change, every call (of any of the program's workers, which may call at once) shares that one
// result, and only its age is judged anew. May throw std::bad_alloc.
Loaded LoadSnapshot();

}  // namespace adapter
