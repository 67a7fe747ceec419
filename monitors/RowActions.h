#pragma once
// What the user can do with the selected rows of a page: disconnect sessions, close open files,
// copy the rows. Each asks first where data can be lost, and says in a box owned by `owner`
// (the main window) when the system refuses, in the system's own words.
#include <windows.h>

#include <string>
#include <vector>

#include "monitors/ListRows.h"

// The rows are the action's own copies: a cycle may replace the page's rows while a question is
// open.
struct RowAction {
  const char* menuText;
  void (*run)(HWND owner, const std::vector<ListRow>& rows);
};

void DisconnectSessions(HWND owner, const std::vector<ListRow>& sessions);
void CloseFiles(HWND owner, const std::vector<ListRow>& files);

// Puts the text on the clipboard as CF_UNICODETEXT (the system offers CF_TEXT made from it);
// false when the clipboard could not be had.
bool CopyToClipboard(HWND owner, const std::u16string& text);
