#include "tests/win/support/Registry.h"

#include <sddl.h>

namespace wintest {

std::optional<RegValue> QueryValue(HKEY root, const char* subkey, const char* name) {
  HKEY key = nullptr;
  if (::RegOpenKeyExA(root, subkey, 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  RegValue value;
  DWORD size = 0;
  LONG status = ::RegQueryValueExA(key, name, nullptr, &value.type, nullptr, &size);
  if (status == ERROR_SUCCESS) {
    value.data.resize(size);
    status = ::RegQueryValueExA(key, name, nullptr, &value.type, value.data.data(), &size);
    value.data.resize(size);
  }
  ::RegCloseKey(key);
  if (status != ERROR_SUCCESS) return std::nullopt;
  return value;
}

bool KeyExists(HKEY root, const char* subkey) {
  HKEY key = nullptr;
  if (::RegOpenKeyExA(root, subkey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  ::RegCloseKey(key);
  return true;
}

void SetRawValue(HKEY root, const char* subkey, const char* name, DWORD type, const void* data,
                 DWORD size) {
  HKEY key = nullptr;
  if (::RegCreateKeyExA(root, subkey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return;
  }
  ::RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size);
  ::RegCloseKey(key);
}

void DeleteKey(HKEY root, const char* subkey) { ::RegDeleteKeyA(root, subkey); }

namespace {
void DeleteValue(HKEY root, const char* subkey, const char* name) {
  HKEY key = nullptr;
  if (::RegOpenKeyExA(root, subkey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  ::RegDeleteValueA(key, name);
  ::RegCloseKey(key);
}
}  // namespace

RegistryGuard::RegistryGuard() {
  HKEY key = nullptr;
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsSubkey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    m_settingsKeyExisted = true;
    for (DWORD index = 0;; ++index) {
      char name[16384];
      DWORD nameLength = sizeof(name);
      if (::RegEnumValueA(key, index, name, &nameLength, nullptr, nullptr, nullptr, nullptr) !=
          ERROR_SUCCESS) {
        break;
      }
      if (auto value = QueryValue(HKEY_CURRENT_USER, kSettingsSubkey, name)) {
        m_settingsValues.push_back({name, *value});
      }
    }
    ::RegCloseKey(key);
  }
  m_runValue = QueryValue(HKEY_LOCAL_MACHINE, kRunSubkey, kRunValue);
}

RegistryGuard::~RegistryGuard() {
  DeleteKey(HKEY_CURRENT_USER, kSettingsSubkey);
  if (m_settingsKeyExisted) {
    // Creates the key even when it held no value.
    HKEY key = nullptr;
    if (::RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsSubkey, 0, nullptr, 0, KEY_ALL_ACCESS,
                          nullptr, &key, nullptr) == ERROR_SUCCESS) {
      ::RegCloseKey(key);
    }
    for (const Saved& saved : m_settingsValues) {
      SetRawValue(HKEY_CURRENT_USER, kSettingsSubkey, saved.name.c_str(), saved.value.type,
                  saved.value.data.data(), static_cast<DWORD>(saved.value.data.size()));
    }
  }
  if (m_runValue) {
    SetRawValue(HKEY_LOCAL_MACHINE, kRunSubkey, kRunValue, m_runValue->type, m_runValue->data.data(),
                static_cast<DWORD>(m_runValue->data.size()));
  } else {
    DeleteValue(HKEY_LOCAL_MACHINE, kRunSubkey, kRunValue);
  }
}

ReadOnlyKey::ReadOnlyKey(HKEY root, const char* subkey) {
  if (::RegCreateKeyExA(root, subkey, 0, nullptr, 0, READ_CONTROL | WRITE_DAC, nullptr, &m_key,
                        nullptr) != ERROR_SUCCESS) {
    m_key = nullptr;
    return;
  }
  DWORD size = 0;
  ::RegGetKeySecurity(m_key, DACL_SECURITY_INFORMATION, nullptr, &size);
  m_saved.resize(size);
  if (size == 0 || ::RegGetKeySecurity(m_key, DACL_SECURITY_INFORMATION, m_saved.data(),
                                       &size) != ERROR_SUCCESS) {
    m_saved.clear();
    return;
  }
  PSECURITY_DESCRIPTOR readOnly = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorA("D:P(A;;KR;;;WD)", SDDL_REVISION_1,
                                                              &readOnly, nullptr)) {
    return;
  }
  m_locked = ::RegSetKeySecurity(m_key, DACL_SECURITY_INFORMATION, readOnly) == ERROR_SUCCESS;
  ::LocalFree(readOnly);
}

ReadOnlyKey::~ReadOnlyKey() {
  if (!m_key) return;
  if (m_locked) ::RegSetKeySecurity(m_key, DACL_SECURITY_INFORMATION, m_saved.data());
  ::RegCloseKey(m_key);
}

}  // namespace wintest
