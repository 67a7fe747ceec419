#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The six options as stored: REG_DWORD values under HKEY_CURRENT_USER\Software\Tallowfen,
// named as the settings record's fields, in the record's order, with their defaults and the
// text of the check box that shows each.
struct OptionRule {
  const char* valueName;
  int defaultValue;
  const char* label;
};

inline constexpr OptionRule kOptionRules[6] = {
    {"RunStartup", 1, "Run this application at system startup"},
    {"MinTrayOnStart", 0, "Minimize to tray on startup."},
    {"PlaySound", 1, "Play alert music when remote session is started"},
    {"ClearLog", 0, "Clear logs at start of the application."},
    {"EnableSessionLog", 1, "Enable session logging"},
    {"EnableSharedFileLog", 1, "Enable shared file access logging"},
};

// An option leaves its default only when the read succeeded and the stored number is
// exactly the other state (0 for one that defaults to on, 1 for one that defaults to off);
// any other number, such as 2, reads as the default. The result is 0 or 1.
int ResolveOption(int defaultValue, bool readSucceeded, std::uint32_t storedNumber);

// The number a stored value yields: its first four bytes, little-endian, whatever the
// value's type. A value shorter than four bytes counts its missing bytes as 0.
std::uint32_t LittleEndianDword(const unsigned char* data, std::size_t size);

inline constexpr char kSettingsKey[] = "Software\\Tallowfen";
// Where an earlier version registered the start with the system (under HKEY_LOCAL_MACHINE);
// the program now only removes that value.
inline constexpr char kRunKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr char kRunValueName[] = "Tallowfen";

// A path in double quotes, so that as the first word of a command line, blanks and all, it
// names exactly that file.
std::string QuotedPath(std::string_view path);
