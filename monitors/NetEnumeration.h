#pragma once
// The three network management enumerations of the local machine, each as one call that asks
// for all records at once, turned into plain records. NERR_Success and ERROR_MORE_DATA both
// count as success (only the records of the one call are used); any other result fails.
#include "monitors/NetRecords.h"

Enumeration<SessionEntry> EnumerateSessions();   // NetSessionEnum, level 2
// NetFileEnum, level 3. Told the opens it found last time, it compares the call's records
// with them before copying any: a steady list of a million opens costs one walk, not a million
// copies made and freed.
Enumeration<FileEntry> EnumerateOpenFiles(const std::vector<FileEntry>& last);
Enumeration<ShareEntry> EnumerateShares();       // NetShareEnum, level 502
