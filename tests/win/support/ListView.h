#pragma once
// Reads a list view back through its own messages, as any other program would see it.
#include <windows.h>

#include <string>
#include <vector>

namespace wintest {

struct Column {
  std::string title;
  int width = 0;
  int format = 0;
};

using Row = std::vector<std::string>;

int ColumnCount(HWND list);
std::vector<Column> Columns(HWND list);
int ItemCount(HWND list);
// A cell's text read in UTF-16, as UTF-8.
std::string ItemText(HWND list, int row, int column);
// A cell's text as an 8-bit program reads it: in the system's code page.
std::string ItemText8Bit(HWND list, int row, int column);
// Every row, top first, with the texts of every column.
std::vector<Row> Rows(HWND list);
DWORD ExtendedStyle(HWND list);

}  // namespace wintest
