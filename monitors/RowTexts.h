#pragma once
// The rows of each page's list: cell texts column by column, the values the columns sort by, and
// the record each row stands for.
#include <ctime>
#include <string>
#include <vector>

#include "monitors/ListRows.h"
#include "monitors/NetRecords.h"

inline constexpr std::size_t kSessionStartTimeColumn = 3;

// Remote Host, User Name, File Count, Start Time (the moment activeSeconds before now),
// Active Time, Idle Time.
std::vector<std::u16string> SessionRowTexts(const SessionEntry& session, std::time_t now);
// File Path, User Name, Lock Count, Permissions.
std::vector<std::u16string> FileRowTexts(const FileEntry& file);
// Share Name, Description (empty without a remark), File Path, Connections.
std::vector<std::u16string> ShareRowTexts(const ShareEntry& share);

// A cycle's rows in the order the list shows them when it is not sorted: the last record of the
// enumeration on top. A session's rank counts the sessions with the same client and user name
// before it in the enumeration.
ListRows SessionRows(const std::vector<SessionEntry>& sessions, std::time_t now);
ListRows FileRows(const std::vector<FileEntry>& files);
ListRows ShareRows(const std::vector<ShareEntry>& shares);
