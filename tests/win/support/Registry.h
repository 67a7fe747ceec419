#pragma once
// Keeps a test's registry changes from outliving it: the values a test may touch are saved when
// it starts and put back (or removed, with the key it created) when it ends.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "settings/SettingsRules.h"

namespace wintest {

struct RegValue {
  DWORD type = 0;
  std::vector<BYTE> data;
};

// The value as stored, or nothing when the key or the value is missing.
std::optional<RegValue> QueryValue(HKEY root, const char* subkey, const char* name);
bool KeyExists(HKEY root, const char* subkey);
void SetRawValue(HKEY root, const char* subkey, const char* name, DWORD type, const void* data,
                 DWORD size);
void DeleteKey(HKEY root, const char* subkey);  // the key and its values; no subkeys expected

class RegistryGuard {
 public:
  // The settings key of the current user, whole, and the one run-at-startup value.
  RegistryGuard();
  ~RegistryGuard();
  RegistryGuard(const RegistryGuard&) = delete;
  RegistryGuard& operator=(const RegistryGuard&) = delete;

 private:
  struct Saved {
    std::string name;
    RegValue value;
  };
  bool m_settingsKeyExisted = false;
  std::vector<Saved> m_settingsValues;
  std::optional<RegValue> m_runValue;
};

// While it lives, the key (created if missing) grants everyone only reading: creating it
// anew, setting or deleting its values is refused, as for a user without the right. Its own
// access rules come back at the end.
class ReadOnlyKey {
 public:
  ReadOnlyKey(HKEY root, const char* subkey);
  ~ReadOnlyKey();
  ReadOnlyKey(const ReadOnlyKey&) = delete;
  ReadOnlyKey& operator=(const ReadOnlyKey&) = delete;
  bool Locked() const { return m_locked; }

 private:
  HKEY m_key = nullptr;
  std::vector<BYTE> m_saved;
  bool m_locked = false;
};

inline constexpr auto& kSettingsSubkey = kSettingsKey;
inline constexpr char kRunSubkey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr char kRunValue[] = "Tallowfen";

}  // namespace wintest
