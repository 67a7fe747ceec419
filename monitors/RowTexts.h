#pragma once
// The cell texts of one row of each page's list, column by column.
#include <ctime>
#include <string>
#include <vector>

#include "monitors/NetRecords.h"

inline constexpr std::size_t kSessionStartTimeColumn = 3;

// Remote Host, User Name, File Count, Start Time (the moment activeSeconds before now),
// Active Time, Idle Time.
std::vector<std::string> SessionRowTexts(const SessionEntry& session, std::time_t now);
// File Path, User Name, Lock Count, Permissions.
std::vector<std::string> FileRowTexts(const FileEntry& file);
// Share Name, Description (empty without a remark), File Path, Connections.
std::vector<std::string> ShareRowTexts(const ShareEntry& share);
