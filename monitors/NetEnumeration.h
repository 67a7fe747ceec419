#pragma once
// The three network management enumerations of the local machine, each as one call that asks
// for all records at once, turned into plain records. NERR_Success and ERROR_MORE_DATA both
// count as success (only the records of the one call are used); any other result fails.
#include "monitors/ListRows.h"
#include "monitors/NetRecords.h"

// NetSessionEnum, level 2. Told the sessions it found last time, it compares the call's records
// with them before copying any: when only the active times differ (as they do from second to
// second), it gives just those, in `activeSeconds`, with `unchanged` set and no entries.
struct SessionEnumeration : Enumeration<SessionEntry> {
  std::vector<std::uint32_t> activeSeconds;
};
SessionEnumeration EnumerateSessions(const std::vector<SessionEntry>& last);
// NetFileEnum, level 3. Told the rows the list shows, it compares the call's records with them
// before taking any: a steady list of a million opens costs one walk. Otherwise the entries view
// their texts in the call's block, which the result keeps: a million opens are read without a
// copy of a path.
Enumeration<FileEntry> EnumerateOpenFiles(const ListRows& shown);
Enumeration<ShareEntry> EnumerateShares();       // NetShareEnum, level 502
