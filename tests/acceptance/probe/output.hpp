// What the probe prints: one item per line, fields separated by TAB, so texts are escaped
// (a TAB, CR, LF or backslash inside a window text would otherwise break a line apart).
#pragma once

#include <string>
#include <string_view>

namespace tfprobe {

std::string escape(std::string_view text);
std::string hex(unsigned long long value);

// Writes the fields joined by TAB and ends the line with LF only (stdout is binary).
void line(std::initializer_list<std::string> fields);

// Prints "tfprobe: <message>" on stderr and returns the exit code for "not found / timed out".
int fail(const std::string& message);

}  // namespace tfprobe
