#pragma once
// The three network management enumerations of the local machine, each as one call that asks
// for all records at once, turned into plain records. NERR_Success and ERROR_MORE_DATA both
// count as success (only the records of the one call are used); any other result fails.
#include "monitors/NetRecords.h"

Enumeration<SessionEntry> EnumerateSessions();   // NetSessionEnum, level 2
Enumeration<FileEntry> EnumerateOpenFiles();     // NetFileEnum, level 3
Enumeration<ShareEntry> EnumerateShares();       // NetShareEnum, level 502
