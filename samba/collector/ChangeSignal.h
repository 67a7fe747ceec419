#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A cheap sign that the server's state may have changed, read each second instead of the
// server's full state: the sequence numbers of the open-file and byte-range-lock databases
// (TDB bumps them with every store), a checksum of the session and tree-connect databases
// (which keep none), and the processes registered in the lock directory's msg.lock (a child
// smbd that ended without cleaning up changes no database). Watching the files for writes
// does not work: the databases are written through shared memory and their times stay.
struct ChangeSignal {
  std::vector<std::uint64_t> openFiles;  // locking.tdb and brlock.tdb: opens, closes and locks
  std::vector<std::uint64_t> others;     // sessions, tree connects and processes
  bool operator==(const ChangeSignal&) const = default;
};

ChangeSignal ReadChangeSignal(const std::string& lockDirectory);
