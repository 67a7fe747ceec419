#include "settings/RegistryHelpers.h"

#include <cstring>

#include "framework/Handle.h"
#include "settings/SettingsRules.h"

namespace {
RegistryKey CreateKey(HKEY root, const char* subkey, LONG* status = nullptr) {
  HKEY key = nullptr;
  char noClass[] = "";
  DWORD disposition = 0;
  const LONG created = ::RegCreateKeyExA(root, subkey, 0, noClass, REG_OPTION_NON_VOLATILE,
                                         KEY_ALL_ACCESS, nullptr, &key, &disposition);
  if (status) *status = created;
  if (created != ERROR_SUCCESS) return RegistryKey();
  return RegistryKey(key);
}

RegistryKey OpenKey(HKEY root, const char* subkey, REGSAM access) {
  HKEY key = nullptr;
  if (::RegOpenKeyExA(root, subkey, 0, access, &key) != ERROR_SUCCESS) return RegistryKey();
  return RegistryKey(key);
}
}  // namespace

int WriteRegDword(HKEY root, const char* subkey, const char* valueName, DWORD value) {
  return SetRegDword(root, subkey, valueName, value) == ERROR_SUCCESS ? 1 : 0;
}

LONG SetRegDword(HKEY root, const char* subkey, const char* valueName, DWORD value) {
  LONG status = ERROR_SUCCESS;
  RegistryKey key = CreateKey(root, subkey, &status);
  if (!key) return status;
  return ::RegSetValueExA(key.Get(), valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                          sizeof(value));
}

int WriteRegString(HKEY root, const char* subkey, const char* valueName, const char* text) {
  RegistryKey key = CreateKey(root, subkey);
  if (!key) return 0;
  const LONG set = ::RegSetValueExA(key.Get(), valueName, 0, REG_SZ,
                                    reinterpret_cast<const BYTE*>(text),
                                    static_cast<DWORD>(std::strlen(text) + 1));
  return set == ERROR_SUCCESS ? 1 : 0;
}

int ReadRegDword(HKEY root, const char* subkey, const char* valueName, DWORD* value) {
  RegistryKey key = OpenKey(root, subkey, KEY_READ);
  if (!key) return 0;
  // Whatever type the value has, its first four bytes are the number; data larger than the
  // buffer fails the read, so the option keeps its default.
  BYTE data[260] = {};
  DWORD type = 0;
  DWORD size = sizeof(data);
  const LONG query = ::RegQueryValueExA(key.Get(), valueName, nullptr, &type, data, &size);
  key.Reset();
  if (query != ERROR_SUCCESS) return 0;
  *value = LittleEndianDword(data, size);
  return 1;
}

int DeleteRegValue(HKEY root, const char* subkey, const char* valueName) {
  RegistryKey key = OpenKey(root, subkey, KEY_ALL_ACCESS);
  if (!key) return 0;
  ::RegDeleteValueA(key.Get(), valueName);
  return 1;
}

LONG DeleteRegValueIfPresent(HKEY root, const char* subkey, const char* valueName) {
  HKEY rawKey = nullptr;
  LONG status = ::RegOpenKeyExA(root, subkey, 0, KEY_QUERY_VALUE, &rawKey);
  if (status == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
  if (status != ERROR_SUCCESS) return status;
  RegistryKey key(rawKey);
  status = ::RegQueryValueExA(key.Get(), valueName, nullptr, nullptr, nullptr, nullptr);
  if (status == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
  key.Reset();
  status = ::RegOpenKeyExA(root, subkey, 0, KEY_SET_VALUE, &rawKey);
  if (status != ERROR_SUCCESS) return status;
  key.Reset(rawKey);
  status = ::RegDeleteValueA(key.Get(), valueName);
  return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
}
