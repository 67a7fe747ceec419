#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The program's 8-bit text of a UTF-16 name or path: every unit up to U+00FF becomes the
// byte of the same value; each character above it (a surrogate pair counts as one, a lone
// surrogate too) becomes "?", and the text after it is kept. A control character (U+0000 to
// U+001F and U+007F) becomes "?" as well: a name from a server may hold CR LF, and must not
// start a line of its own in a log.
std::string NarrowText(std::u16string_view text);

// A count as "%d" prints it: the 32-bit value read as a signed int.
std::string CountText(std::uint32_t n);
