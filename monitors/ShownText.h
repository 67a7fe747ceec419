#pragma once
// The UTF-16 texts the pages show: in the lists' cells, in the questions and failure boxes and on
// the clipboard.
#include <string>
#include <string_view>

// A name or path as the user sees it: every character kept, except the control characters
// (U+0000 to U+001F and U+007F), each of which becomes U+FFFD. A server's name may hold a line
// end or an escape, which would break a cell, a box's lines or a copied row.
std::u16string ShownText(std::u16string_view name);
// One unit of a name as ShownText shows it.
constexpr char16_t ShownUnit(char16_t unit) { return unit < 0x20 || unit == 0x7F ? u'\uFFFD' : unit; }

// An ASCII text the program makes itself (a count, a time, a fixed word) in UTF-16.
std::u16string WidenAscii(std::string_view text);

// Negative, zero or positive as `a` sorts before, with or after `b`, letter case aside: ASCII,
// Latin-1, Latin Extended-A, Greek and Cyrillic capitals fold to their small letters.
int CompareTextNoCase(std::u16string_view a, std::u16string_view b);
