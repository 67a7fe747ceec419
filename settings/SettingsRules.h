#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The six options as stored: REG_DWORD values under HKEY_CURRENT_USER\Software\Tallowfen,
// named as the settings record's fields, in the record's order, with their defaults.
struct OptionRule {
  const char* valueName;
  int defaultValue;
};

inline constexpr OptionRule kOptionRules[6] = {
    {"RunStartup", 1}, {"MinTrayOnStart", 0},   {"PlaySound", 1},
    {"ClearLog", 0},   {"EnableSessionLog", 1}, {"EnableSharedFileLog", 1},
};

// An option leaves its default only when the read succeeded and the stored number is
// exactly the other state (0 for one that defaults to on, 1 for one that defaults to off);
// any other number, such as 2, reads as the default. The result is 0 or 1.
int ResolveOption(int defaultValue, bool readSucceeded, std::uint32_t storedNumber);

// The number a stored value yields: its first four bytes, little-endian, whatever the
// value's type. A value shorter than four bytes counts its missing bytes as 0.
std::uint32_t LittleEndianDword(const unsigned char* data, std::size_t size);

inline constexpr char kSettingsKey[] = "Software\\Tallowfen";
inline constexpr char kRunKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr char kRunValueName[] = "Tallowfen";

// The run-at-startup data: the executable's path in double quotes, so a path with blanks
// starts exactly that file.
std::string QuotedPath(std::string_view path);
