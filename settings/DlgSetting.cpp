#include "settings/DlgSetting.h"

#include <cstdio>
#include <string>
#include <vector>

#include "framework/Handle.h"
#include "logs/LogStreams.h"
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

const MessageMap& DlgSetting::ThisMessageMap() {
  using Map = MessageMapFor<DlgSetting>;
  static constexpr MessageEntry entries[] = {
      Map::OnCommand<&DlgSetting::OnSave>(IDOK),
      Map::OnCommand<&DlgSetting::OnViewSessionLog>(IDC_VIEW_SESSIONLOG),
      Map::OnCommand<&DlgSetting::OnViewSharedFileLog>(IDC_VIEW_SHAREDFILELOG),
  };
  static const MessageMap map{&CDialog::ThisMessageMap(), entries};
  return map;
}

void DlgSetting::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_PLAYSOUND, m_chkPlaySound);
  DDX_Control(exchange, IDC_RUNSTARTUP, m_chkRunStartup);
  DDX_Control(exchange, IDC_MINTRAYONSTART, m_chkMinTrayOnStart);
  DDX_Control(exchange, IDC_SESSIONLOG, m_chkSessionLog);
  DDX_Control(exchange, IDC_SHAREDFILELOG, m_chkSharedFileLog);
  DDX_Control(exchange, IDC_CLEARLOG, m_chkClearLog);
}

// The dialog shows what is stored, not what the record held: the store may have changed since.
BOOL DlgSetting::OnInitDialog() {
  CDialog::OnInitDialog();
  LoadSettings();
  SetCheckBoxes();
  return TRUE;
}

void DlgSetting::SetCheckBoxes() const {
  m_chkRunStartup.SetCheck(RunStartup ? BST_CHECKED : BST_UNCHECKED);
  m_chkMinTrayOnStart.SetCheck(MinTrayOnStart ? BST_CHECKED : BST_UNCHECKED);
  m_chkPlaySound.SetCheck(PlaySound ? BST_CHECKED : BST_UNCHECKED);
  m_chkClearLog.SetCheck(ClearLog ? BST_CHECKED : BST_UNCHECKED);
  m_chkSharedFileLog.SetCheck(EnableSharedFileLog ? BST_CHECKED : BST_UNCHECKED);
  m_chkSessionLog.SetCheck(EnableSessionLog ? BST_CHECKED : BST_UNCHECKED);
}

void DlgSetting::GetCheckBoxes() {
  RunStartup = m_chkRunStartup.GetCheck() == BST_CHECKED ? 1 : 0;
  MinTrayOnStart = m_chkMinTrayOnStart.GetCheck() == BST_CHECKED ? 1 : 0;
  PlaySound = m_chkPlaySound.GetCheck() == BST_CHECKED ? 1 : 0;
  ClearLog = m_chkClearLog.GetCheck() == BST_CHECKED ? 1 : 0;
  EnableSharedFileLog = m_chkSharedFileLog.GetCheck() == BST_CHECKED ? 1 : 0;
  EnableSessionLog = m_chkSessionLog.GetCheck() == BST_CHECKED ? 1 : 0;
}

void DlgSetting::OnSave() {
  GetCheckBoxes();
  ApplyRunStartup(RunStartup != 0);
  WriteSettings();
  CDialog::OnOK();
}

void DlgSetting::OnCancel() { CDialog::OnCancel(); }

void DlgSetting::OnViewSessionLog() {
  ViewLogOrExplain(kSessionLogPath,
                   "Session Log file does not exist. Make sure you have enabled session logging");
}

void DlgSetting::OnViewSharedFileLog() {
  ViewLogOrExplain(kSharedFileLogPath,
                   "Share Log file does not exist. Make sure you have enabled shared file logging");
}

void DlgSetting::ViewLogOrExplain(const char* path, const char* missingMessage) const {
  std::FILE* file = std::fopen(path, "r");
  if (!file) {
    ::MessageBoxA(m_hWnd, missingMessage, "Tallowfen", MB_OK | MB_ICONINFORMATION);
    return;
  }
  std::fclose(file);
  ViewLogFile(path);
}

// The editor is named by its full path in the system folder: this program runs with
// administrator rights, and a search for "Notepad.exe" would start whatever file of that name
// lies beside the program or in the current folder.
void DlgSetting::ViewLogFile(const char* path) const {
  char systemFolder[MAX_PATH] = {};
  const UINT length = ::GetSystemDirectoryA(systemFolder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;
  const std::string editor = std::string(systemFolder, length) + "\\notepad.exe";
  std::string commandLine = QuotedPath(editor) + " " + QuotedPath(path);
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOW;
  PROCESS_INFORMATION created{};
  if (!::CreateProcessA(editor.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &created)) {
    return;
  }
  // The editor runs on its own; the thread handle goes first, then the process handle.
  const KernelHandle process(created.hProcess);
  const KernelHandle thread(created.hThread);
}

const DlgSetting* FindSettingsOf(void* windowHandle) {
  auto* owner = dynamic_cast<const SettingsOwner*>(
      CWnd::FromHandlePermanent(static_cast<HWND>(windowHandle)));
  return owner ? &owner->Settings() : nullptr;
}
