#include "settings/SettingsRules.h"

int ResolveOption(int defaultValue, bool readSucceeded, std::uint32_t storedNumber) {
  const int standard = defaultValue != 0 ? 1 : 0;
  const int other = 1 - standard;
  if (readSucceeded && storedNumber == static_cast<std::uint32_t>(other)) return other;
  return standard;
}

std::uint32_t LittleEndianDword(const unsigned char* data, std::size_t size) {
  std::uint32_t number = 0;
  for (std::size_t i = 0; i < 4 && i < size; ++i) {
    number |= static_cast<std::uint32_t>(data[i]) << (8 * i);
  }
  return number;
}

std::string QuotedPath(std::string_view path) {
  std::string quoted;
  quoted.reserve(path.size() + 2);
  quoted += '"';
  quoted += path;
  quoted += '"';
  return quoted;
}
