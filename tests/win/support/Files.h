#pragma once
// The two event logs on Wine's drive C, read and removed as whole files.
#include <optional>
#include <string>

namespace wintest {

// The whole file as bytes, or nothing when it does not exist.
std::optional<std::string> ReadWholeFile(const char* path);
bool FileExists(const char* path);
void RemoveFile(const char* path);
void WriteWholeFile(const char* path, const std::string& bytes);

// The pattern of one timestamp text ("Mar 05 09:07:03 2026") inside a regular expression.
inline constexpr char kTimestampPattern[] =
    "((?:Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-5][0-9] "
    "[0-9]{4})";
// The moment a timestamp text names, in local time; nothing when it is not one.
std::optional<long long> ParseTimestamp(const std::string& text);

}  // namespace wintest
