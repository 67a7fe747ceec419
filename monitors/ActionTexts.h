#pragma once
// The texts of the actions on a list's rows: what Copy puts on the clipboard, the questions asked
// before a session is disconnected or a file closed, and what is said when that fails. They are
// made of the rows' shown texts, so they keep every character of a name.
#include <string>
#include <vector>

#include "monitors/ListRows.h"

// The column titles, then one line per row; cells separated by a tab, lines by CR LF.
std::u16string CopyText(const std::vector<std::u16string>& titles,
                        const std::vector<const ListRow*>& rows);

// Rows of the sessions page: column 0 the client, column 1 the user.
std::u16string DisconnectQuestion(const std::vector<const ListRow*>& sessions);
std::u16string DisconnectFailure(const ListRow& session, const std::u16string& systemText);
// Rows of the accessed-files page: column 0 the path, column 1 the user.
std::u16string CloseFileQuestion(const std::vector<const ListRow*>& files);
std::u16string CloseFileFailure(const ListRow& file, const std::u16string& systemText);

// NetSessionDel takes the client as a UNC name: "\\" in front, unless it is there already.
std::u16string UncClientName(const std::u16string& client);
