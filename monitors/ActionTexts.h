#pragma once
// The texts of the actions on a list's rows: what Copy puts on the clipboard, the questions asked
// before a session is disconnected or a file closed, and what is said when that fails.
#include <string>
#include <vector>

#include "monitors/ListRows.h"

// The column titles, then one line per row; cells separated by a tab, lines by CR LF.
std::string CopyText(const std::vector<std::string>& titles, const std::vector<const ListRow*>& rows);

// Rows of the sessions page: column 0 the client, column 1 the user.
std::string DisconnectQuestion(const std::vector<const ListRow*>& sessions);
std::string DisconnectFailure(const ListRow& session, const std::string& systemText);
// A row of the accessed-files page: column 0 the path, column 1 the user.
std::string CloseFileQuestion(const ListRow& file);
std::string CloseFileFailure(const ListRow& file, const std::string& systemText);

// NetSessionDel takes the client as a UNC name: "\\" in front, unless it is there already.
std::u16string UncClientName(const std::u16string& client);
