#include "settings/DlgSetting.h"

#include <string>
#include <vector>

#include "res/resource.h"
#include "settings/RegistryHelpers.h"
#include "settings/SettingsOwner.h"
#include "settings/SettingsRules.h"

namespace {
// The fields in the order of the stored options.
constexpr int DlgSetting::*kOptionFields[] = {
    &DlgSetting::RunStartup, &DlgSetting::MinTrayOnStart,   &DlgSetting::PlaySound,
    &DlgSetting::ClearLog,   &DlgSetting::EnableSessionLog, &DlgSetting::EnableSharedFileLog,
};
static_assert(std::size(kOptionFields) == std::size(kOptionRules));

// The full path of the running executable, however long it is: a cut path would register
// another file to start with the system.
std::string ExecutablePath() {
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length < buffer.size()) return std::string(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}
}  // namespace

DlgSetting::DlgSetting(CWnd* parent) : CDialog(IDD_SETTING, parent) {}

void DlgSetting::LoadSettings() {
  for (size_t i = 0; i < std::size(kOptionRules); ++i) {
    DWORD stored = 0;
    const bool read = ReadRegDword(HKEY_CURRENT_USER, kSettingsKey, kOptionRules[i].valueName,
                                   &stored) == 1;
    this->*kOptionFields[i] = ResolveOption(kOptionRules[i].defaultValue, read, stored);
  }
}

void DlgSetting::ApplyRunStartup(bool enable) {
  if (enable) {
    WriteRegString(HKEY_LOCAL_MACHINE, kRunKey, kRunValueName, QuotedPath(ExecutablePath()).c_str());
  } else {
    DeleteRegValue(HKEY_LOCAL_MACHINE, kRunKey, kRunValueName);
  }
}

void DlgSetting::WriteSettings() const {
  for (size_t i = 0; i < std::size(kOptionRules); ++i) {
    WriteRegDword(HKEY_CURRENT_USER, kSettingsKey, kOptionRules[i].valueName,
                  this->*kOptionFields[i] != 0 ? 1 : 0);
  }
}

const DlgSetting* FindSettingsOf(void* windowHandle) {
  auto* owner = dynamic_cast<const SettingsOwner*>(
      CWnd::FromHandlePermanent(static_cast<HWND>(windowHandle)));
  return owner ? &owner->Settings() : nullptr;
}
