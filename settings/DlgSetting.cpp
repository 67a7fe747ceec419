#include "settings/DlgSetting.h"

#include <cstdio>
#include <string>
#include <vector>

#include "framework/Handle.h"
#include "framework/SystemErrorText.h"
#include "logs/LogStreams.h"
#include "res/resource.h"
#include "settings/RegistryHelpers.h"
#include "settings/SettingsOwner.h"
#include "settings/SettingsRules.h"
#include "settings/StartupTask.h"

namespace {
// The fields in the order of the stored options.
constexpr int DlgSetting::*kOptionFields[] = {
    &DlgSetting::RunStartup, &DlgSetting::MinTrayOnStart,   &DlgSetting::PlaySound,
    &DlgSetting::ClearLog,   &DlgSetting::EnableSessionLog, &DlgSetting::EnableSharedFileLog,
};
static_assert(std::size(kOptionFields) == std::size(kOptionRules));

// The system's text for an error, with its number: "Access is denied. (0x80070005)".
std::string ErrorText(HRESULT error) {
  const DWORD code =
      HRESULT_FACILITY(error) == FACILITY_WIN32 ? HRESULT_CODE(error) : static_cast<DWORD>(error);
  // The box is an 8-bit one: the text in the code page it shows.
  const std::u16string wide = SystemErrorText(code);
  const auto* units = reinterpret_cast<const wchar_t*>(wide.data());
  const int units16 = static_cast<int>(wide.size());
  std::string text(static_cast<size_t>(
                       ::WideCharToMultiByte(CP_ACP, 0, units, units16, nullptr, 0, nullptr, nullptr)),
                   '\0');
  ::WideCharToMultiByte(CP_ACP, 0, units, units16, text.data(), static_cast<int>(text.size()),
                        nullptr, nullptr);
  char number[16] = {};
  std::snprintf(number, sizeof(number), "0x%08lX", static_cast<unsigned long>(error));
  return text + " (" + number + ")";
}
}  // namespace

DlgSetting::DlgSetting(CWnd* parent) : CDialog(IDD_SETTING, parent) {}

void DlgSetting::LoadSettings() {
  for (size_t i = 0; i < std::size(kOptionRules); ++i) LoadOption(i);
}

void DlgSetting::LoadOption(size_t index) {
  DWORD stored = 0;
  const bool read = ReadRegDword(HKEY_CURRENT_USER, kSettingsKey, kOptionRules[index].valueName,
                                 &stored) == 1;
  this->*kOptionFields[index] = ResolveOption(kOptionRules[index].defaultValue, read, stored);
}

std::vector<SaveFailure> DlgSetting::ApplyRunStartup(bool enable) {
  std::vector<SaveFailure> failures;
  const HRESULT task = enable ? RegisterStartupTask() : RemoveStartupTask();
  if (FAILED(task)) {
    failures.push_back({enable ? "Start at log-on (scheduled task \"Tallowfen\")"
                               : "Removal of the start at log-on (scheduled task \"Tallowfen\")",
                        task});
    FollowTheScheduler();
    // An old registration stays while its replacement could not be made.
    if (enable) return failures;
  }
  const LONG runValue = DeleteRegValueIfPresent(HKEY_LOCAL_MACHINE, kRunKey, kRunValueName);
  if (runValue != ERROR_SUCCESS) {
    failures.push_back({std::string("Removal of the old start-up entry (HKEY_LOCAL_MACHINE\\") +
                            kRunKey + "\\" + kRunValueName + ")",
                        HRESULT_FROM_WIN32(runValue)});
  }
  return failures;
}

// When the scheduler cannot say either, the option keeps its stored value: nothing is known to
// have changed.
void DlgSetting::FollowTheScheduler() {
  bool registered = false;
  if (SUCCEEDED(FindStartupTask(&registered))) {
    RunStartup = registered ? 1 : 0;
  } else {
    LoadOption(0);  // RunStartup, the first option
  }
}

std::vector<SaveFailure> DlgSetting::WriteSettings() {
  std::vector<SaveFailure> failures;
  for (size_t i = 0; i < std::size(kOptionRules); ++i) {
    const LONG written = SetRegDword(HKEY_CURRENT_USER, kSettingsKey, kOptionRules[i].valueName,
                                     this->*kOptionFields[i] != 0 ? 1 : 0);
    if (written == ERROR_SUCCESS) continue;
    failures.push_back({std::string("\"") + kOptionRules[i].label + "\" (HKEY_CURRENT_USER\\" +
                            kSettingsKey + "\\" + kOptionRules[i].valueName + ")",
                        HRESULT_FROM_WIN32(written)});
    LoadOption(i);
  }
  return failures;
}

const MessageMap& DlgSetting::ThisMessageMap() {
  using Map = MessageMapFor<DlgSetting, CDialog>;
  static constexpr MessageEntry entries[] = {
      Map::OnCommand<&DlgSetting::OnSave>(IDOK),
      Map::OnCommand<&DlgSetting::OnViewSessionLog>(IDC_VIEW_SESSIONLOG),
      Map::OnCommand<&DlgSetting::OnViewSharedFileLog>(IDC_VIEW_SHAREDFILELOG),
  };
  return Map::Chain(entries);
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

void DlgSetting::SetCheckBoxes() {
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

// A Save that could not store everything says what and why, and leaves the dialog open with the
// boxes as the user set them, to try again or cancel.
void DlgSetting::OnSave() {
  GetCheckBoxes();
  std::vector<SaveFailure> failures = ApplyRunStartup(RunStartup != 0);
  std::vector<SaveFailure> writes = WriteSettings();
  failures.insert(failures.end(), writes.begin(), writes.end());
  if (!failures.empty()) {
    ReportSaveFailures(failures);
    return;
  }
  CDialog::OnOK();
}

void DlgSetting::ReportSaveFailures(const std::vector<SaveFailure>& failures) const {
  std::string text = "These settings could not be saved:\r\n";
  for (const SaveFailure& failure : failures) {
    text += "\r\n" + failure.what + ":\r\n    " + ErrorText(failure.error) + "\r\n";
  }
  ::MessageBoxA(m_hWnd, text.c_str(), "Tallowfen", MB_OK | MB_ICONERROR);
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
