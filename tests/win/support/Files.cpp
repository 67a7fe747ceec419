#include "tests/win/support/Files.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>

namespace wintest {

std::optional<std::string> ReadWholeFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FileExists(const char* path) { return ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

void RemoveFile(const char* path) { ::DeleteFileA(path); }

void WriteWholeFile(const char* path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::optional<long long> ParseTimestamp(const std::string& text) {
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  if (text.size() != 20) return std::nullopt;
  std::tm local{};
  local.tm_mon = -1;
  for (int m = 0; m < 12; ++m) {
    if (text.compare(0, 3, kMonths[m]) == 0) local.tm_mon = m;
  }
  if (local.tm_mon < 0) return std::nullopt;
  if (std::sscanf(text.c_str() + 4, "%2d %2d:%2d:%2d %4d", &local.tm_mday, &local.tm_hour,
                  &local.tm_min, &local.tm_sec, &local.tm_year) != 5) {
    return std::nullopt;
  }
  local.tm_year -= 1900;
  local.tm_isdst = -1;
  const std::time_t moment = std::mktime(&local);
  if (moment == static_cast<std::time_t>(-1)) return std::nullopt;
  return static_cast<long long>(moment);
}

}  // namespace wintest
