#pragma once
// The rows of each page's list: cell texts column by column, the values the columns sort by, and
// the record each row stands for.
#include <ctime>
#include <string>
#include <vector>

#include "monitors/ListRows.h"
#include "monitors/NetRecords.h"
#include "monitors/SessionStarts.h"

inline constexpr std::size_t kSessionStartTimeColumn = 3;

// A cycle's rows in the order the list shows them when it is not sorted: the last record of the
// enumeration on top.
//
// Remote Host, User Name, File Count, Start Time, Active Time, Idle Time. The two times are left
// empty: the list makes them from the session's start when it shows them (see ListContent). A
// session's row holds its start as the Start Time's value and minus it as the Active Time's (a
// later start is a shorter time), and its serial in its identity; one sighting per session.
ListRows SessionRows(const std::vector<SessionEntry>& sessions,
                     const std::vector<SessionSighting>& sightings);
// File Path, User Name, Lock Count, Permissions.
ListRows FileRows(const std::vector<FileEntry>& files);
// Share Name, Description (empty without a remark), File Path, Connections.
ListRows ShareRows(const std::vector<ShareEntry>& shares);

// Whether the row at `row` of rows made by FileRows is the one this open makes, compared in
// place. A name with a control character never equals its row's text, which shows it replaced:
// such an open counts as changed, and makes its row anew.
bool FileRowShows(const ListRows& rows, std::size_t row, const FileEntry& file);
