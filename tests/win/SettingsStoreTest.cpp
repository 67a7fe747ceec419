// The settings store against Wine's registry: the four helpers, the read rule as the record
// loads it, the six writes, their failures, and the start at log-on.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "settings/DlgSetting.h"
#include "res/resource.h"
#include "settings/RegistryHelpers.h"
#include "settings/SettingsRules.h"
#include "tests/win/support/Registry.h"
#include "tests/win/support/StartupTask.h"
#include "tests/win/support/Watchdog.h"

namespace wintest {
namespace {

constexpr char kHelperSubkey[] = "Software\\Tallowfen\\WinTest";

class SettingsStore : public testing::Test {
 protected:
  void SetUp() override {
    DeleteKey(HKEY_CURRENT_USER, kHelperSubkey);
    DeleteKey(HKEY_CURRENT_USER, kSettingsSubkey);
    DeleteStartupTask();
  }
  void TearDown() override {
    DeleteKey(HKEY_CURRENT_USER, kHelperSubkey);
    DeleteStartupTask();
  }

  RegistryGuard m_guard;  // puts back what the tests change, last of all
};

std::vector<BYTE> Bytes(const void* data, size_t size) {
  const auto* bytes = static_cast<const BYTE*>(data);
  return std::vector<BYTE>(bytes, bytes + size);
}

TEST_F(SettingsStore, HelpersWriteReadAndDeleteValues) {
  DWORD number = 77;
  EXPECT_EQ(ReadRegDword(HKEY_CURRENT_USER, kHelperSubkey, "Number", &number), 0) << "no key";
  EXPECT_EQ(number, 77u) << "a failed read leaves the number alone";
  EXPECT_EQ(DeleteRegValue(HKEY_CURRENT_USER, kHelperSubkey, "Number"), 0) << "no key";

  EXPECT_EQ(WriteRegDword(HKEY_CURRENT_USER, kHelperSubkey, "Number", 0x12345678), 1);
  const auto stored = QueryValue(HKEY_CURRENT_USER, kHelperSubkey, "Number");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->type, static_cast<DWORD>(REG_DWORD));
  const DWORD expected = 0x12345678;
  EXPECT_EQ(stored->data, Bytes(&expected, 4));
  EXPECT_EQ(ReadRegDword(HKEY_CURRENT_USER, kHelperSubkey, "Number", &number), 1);
  EXPECT_EQ(number, 0x12345678u);

  number = 77;
  EXPECT_EQ(ReadRegDword(HKEY_CURRENT_USER, kHelperSubkey, "Missing", &number), 0);
  EXPECT_EQ(number, 77u);

  EXPECT_EQ(WriteRegString(HKEY_CURRENT_USER, kHelperSubkey, "Text", "a b\\c"), 1);
  const auto text = QueryValue(HKEY_CURRENT_USER, kHelperSubkey, "Text");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(text->data, Bytes("a b\\c", 6)) << "the size counts the terminating NUL";

  EXPECT_EQ(DeleteRegValue(HKEY_CURRENT_USER, kHelperSubkey, "Number"), 1);
  EXPECT_FALSE(QueryValue(HKEY_CURRENT_USER, kHelperSubkey, "Number"));
  EXPECT_EQ(DeleteRegValue(HKEY_CURRENT_USER, kHelperSubkey, "Number"), 1)
      << "deleting a value that is not there still succeeds";
  EXPECT_TRUE(QueryValue(HKEY_CURRENT_USER, kHelperSubkey, "Text")) << "other values stay";
}

struct Fields {
  int runStartup, minTrayOnStart, playSound, clearLog, sessionLog, sharedFileLog;
  bool operator==(const Fields&) const = default;
};

Fields FieldsOf(const DlgSetting& s) {
  return {s.RunStartup, s.MinTrayOnStart, s.PlaySound, s.ClearLog, s.EnableSessionLog,
          s.EnableSharedFileLog};
}

std::ostream& operator<<(std::ostream& out, const Fields& f) {
  return out << f.runStartup << f.minTrayOnStart << f.playSound << f.clearLog << f.sessionLog
             << f.sharedFileLog;
}

constexpr Fields kDefaults{1, 0, 1, 0, 1, 1};

TEST_F(SettingsStore, WithoutTheKeyEveryOptionTakesItsDefault) {
  DlgSetting settings;
  settings.RunStartup = settings.PlaySound = settings.EnableSessionLog = 7;
  settings.MinTrayOnStart = settings.ClearLog = settings.EnableSharedFileLog = 7;
  settings.LoadSettings();
  EXPECT_EQ(FieldsOf(settings), kDefaults);
}

// Stored numbers 0, 1 and 2 under each option: only the number that is the other state moves
// an option off its default.
TEST_F(SettingsStore, StoredNumbersFollowTheReadRule) {
  const char* names[] = {"RunStartup", "MinTrayOnStart", "PlaySound",
                         "ClearLog",   "EnableSessionLog", "EnableSharedFileLog"};
  const int defaults[] = {1, 0, 1, 0, 1, 1};
  for (int option = 0; option < 6; ++option) {
    for (const DWORD stored : {0u, 1u, 2u}) {
      DeleteKey(HKEY_CURRENT_USER, kSettingsSubkey);
      SetRawValue(HKEY_CURRENT_USER, kSettingsSubkey, names[option], REG_DWORD, &stored, 4);
      DlgSetting settings;
      settings.LoadSettings();
      int fields[6] = {settings.RunStartup, settings.MinTrayOnStart, settings.PlaySound,
                       settings.ClearLog, settings.EnableSessionLog, settings.EnableSharedFileLog};
      const int other = 1 - defaults[option];
      const int expected = stored == static_cast<DWORD>(other) ? other : defaults[option];
      EXPECT_EQ(fields[option], expected) << names[option] << " stored as " << stored;
      for (int rest = 0; rest < 6; ++rest) {
        if (rest != option) {
          EXPECT_EQ(fields[rest], defaults[rest]) << names[rest];
        }
      }
    }
  }
}

// The value's type is not looked at: its first four bytes are the number.
TEST_F(SettingsStore, ValuesOfOtherTypesAreReadByTheirFirstFourBytes) {
  struct Case {
    const char* what;
    DWORD type;
    std::vector<BYTE> data;
    int expectedPlaySound;
  };
  const std::vector<Case> cases = {
      {"text \"0\"", REG_SZ, {'0', 0}, 1},
      {"text \"1\"", REG_SZ, {'1', 0}, 1},
      {"four zero bytes of binary", REG_BINARY, {0, 0, 0, 0}, 0},
      {"more than 260 bytes", REG_BINARY, std::vector<BYTE>(300, 0), 1},
  };
  for (const Case& c : cases) {
    DeleteKey(HKEY_CURRENT_USER, kSettingsSubkey);
    SetRawValue(HKEY_CURRENT_USER, kSettingsSubkey, "PlaySound", c.type, c.data.data(),
                static_cast<DWORD>(c.data.size()));
    DlgSetting settings;
    settings.LoadSettings();
    EXPECT_EQ(settings.PlaySound, c.expectedPlaySound) << c.what;
  }
}

TEST_F(SettingsStore, WriteSettingsStoresSixDwordsOfZeroOrOne) {
  DlgSetting settings;
  settings.RunStartup = 5;
  settings.MinTrayOnStart = 0;
  settings.PlaySound = -1;
  settings.ClearLog = 1;
  settings.EnableSessionLog = 0;
  settings.EnableSharedFileLog = 1;
  settings.WriteSettings();
  const std::pair<const char*, DWORD> expected[] = {
      {"RunStartup", 1}, {"MinTrayOnStart", 0},   {"PlaySound", 1},
      {"ClearLog", 1},   {"EnableSessionLog", 0}, {"EnableSharedFileLog", 1}};
  for (const auto& [name, number] : expected) {
    const auto value = QueryValue(HKEY_CURRENT_USER, kSettingsSubkey, name);
    ASSERT_TRUE(value) << name;
    EXPECT_EQ(value->type, static_cast<DWORD>(REG_DWORD)) << name;
    EXPECT_EQ(value->data, Bytes(&number, 4)) << name;
  }
  DlgSetting reloaded;
  reloaded.LoadSettings();
  EXPECT_EQ(FieldsOf(reloaded), (Fields{1, 0, 1, 1, 0, 1}));
}

// What Wine's scheduler keeps of a definition is its settings (not its trigger, principal or
// action), so the stored task is recognised by the settings that keep the program running.
constexpr char kNoTimeLimit[] = "<ExecutionTimeLimit>PT0S</ExecutionTimeLimit>";
constexpr char kOldRunValue[] = "\"C:\\old\\Tallowfen.exe\"";

TEST_F(SettingsStore, RunStartupRegistersTheLogOnTaskAndRemovesAnOldRunValue) {
  SetRawValue(HKEY_LOCAL_MACHINE, kRunSubkey, kRunValue, REG_SZ, kOldRunValue,
              sizeof(kOldRunValue));
  DlgSetting settings;
  EXPECT_TRUE(settings.ApplyRunStartup(true).empty());
  const auto task = StoredStartupTask();
  ASSERT_TRUE(task) << "no task \"Tallowfen\"";
  EXPECT_NE(task->find(kNoTimeLimit), std::string::npos) << *task;
  EXPECT_FALSE(QueryValue(HKEY_LOCAL_MACHINE, kRunSubkey, kRunValue)) << "the old value stays";
  EXPECT_TRUE(settings.ApplyRunStartup(true).empty()) << "registering again replaces the task";
  EXPECT_TRUE(StoredStartupTask());

  EXPECT_TRUE(settings.ApplyRunStartup(false).empty());
  EXPECT_FALSE(StoredStartupTask());
  SetRawValue(HKEY_LOCAL_MACHINE, kRunSubkey, kRunValue, REG_SZ, kOldRunValue,
              sizeof(kOldRunValue));
  EXPECT_TRUE(settings.ApplyRunStartup(false).empty()) << "removing no task succeeds";
  EXPECT_FALSE(StoredStartupTask());
  EXPECT_FALSE(QueryValue(HKEY_LOCAL_MACHINE, kRunSubkey, kRunValue));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kRunSubkey)) << "only the value goes, not the key";
}

// A key the program may not change: each failure names what was not stored, with the system's
// error, and the record keeps what the store holds.
TEST_F(SettingsStore, FailedWritesAreReportedAndTheRecordKeepsTheStoredValues) {
  DlgSetting stored;
  stored.PlaySound = 0;
  stored.ClearLog = 1;
  ASSERT_TRUE(stored.WriteSettings().empty());
  DlgSetting settings;
  {
    const ReadOnlyKey locked(HKEY_CURRENT_USER, kSettingsSubkey);
    ASSERT_TRUE(locked.Locked());
    settings.RunStartup = 0;
    settings.MinTrayOnStart = 1;
    settings.PlaySound = 1;
    settings.ClearLog = 0;
    settings.EnableSessionLog = 0;
    settings.EnableSharedFileLog = 0;
    const std::vector<SaveFailure> failures = settings.WriteSettings();
    ASSERT_EQ(failures.size(), 6u);
    EXPECT_EQ(failures[2].what,
              "\"Play alert music when remote session is started\" "
              "(HKEY_CURRENT_USER\\Software\\Tallowfen\\PlaySound)");
    for (const SaveFailure& failure : failures) {
      EXPECT_EQ(failure.error, HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED)) << failure.what;
    }
  }
  EXPECT_EQ(FieldsOf(settings), (Fields{1, 0, 0, 1, 1, 1})) << "the record left the store";
  DlgSetting reloaded;
  reloaded.LoadSettings();
  EXPECT_EQ(FieldsOf(reloaded), (Fields{1, 0, 0, 1, 1, 1}));
}

TEST_F(SettingsStore, AnOldRunValueThatCannotBeRemovedIsReported) {
  SetRawValue(HKEY_LOCAL_MACHINE, kRunSubkey, kRunValue, REG_SZ, kOldRunValue,
              sizeof(kOldRunValue));
  DlgSetting settings;
  std::vector<SaveFailure> failures;
  {
    const ReadOnlyKey locked(HKEY_LOCAL_MACHINE, kRunSubkey);
    ASSERT_TRUE(locked.Locked());
    failures = settings.ApplyRunStartup(true);
  }
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].what,
            "Removal of the old start-up entry (HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows"
            "\\CurrentVersion\\Run\\Tallowfen)");
  EXPECT_EQ(failures[0].error, HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(StoredStartupTask()) << "the task is registered all the same";
  EXPECT_TRUE(QueryValue(HKEY_LOCAL_MACHINE, kRunSubkey, kRunValue));
}

// The scheduler keeps its root folder's tasks and folders side by side under one name each: a
// folder named as the task stands in the way of its registration.
TEST_F(SettingsStore, ATaskThatCannotBeRegisteredIsReportedAndTheOldRunValueStays) {
  SetRawValue(HKEY_LOCAL_MACHINE, kRunSubkey, kRunValue, REG_SZ, kOldRunValue,
              sizeof(kOldRunValue));
  char system[MAX_PATH] = {};
  ::GetSystemDirectoryA(system, MAX_PATH);
  const std::string inTheWay = std::string(system) + "\\tasks\\Tallowfen";
  ASSERT_TRUE(::CreateDirectoryA(inTheWay.c_str(), nullptr)) << inTheWay;
  DlgSetting settings;
  settings.RunStartup = 1;
  const std::vector<SaveFailure> failures = settings.ApplyRunStartup(true);
  ::RemoveDirectoryA(inTheWay.c_str());
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].what, "Start at log-on (scheduled task \"Tallowfen\")");
  EXPECT_TRUE(FAILED(failures[0].error));
  EXPECT_TRUE(QueryValue(HKEY_LOCAL_MACHINE, kRunSubkey, kRunValue))
      << "the old registration went although no new one was made";
  EXPECT_EQ(settings.RunStartup, 0) << "the record says a start at log-on that is not there";
  ASSERT_TRUE(settings.WriteSettings().empty());
  DlgSetting reloaded;
  reloaded.LoadSettings();
  EXPECT_EQ(reloaded.RunStartup, 0);
}

// A task file that may not be deleted keeps the task: the record, and so the store, say it is
// still there.
TEST_F(SettingsStore, ATaskThatCannotBeRemovedIsReportedAndStaysInTheRecord) {
  DlgSetting settings;
  ASSERT_TRUE(settings.ApplyRunStartup(true).empty());
  char system[MAX_PATH] = {};
  ::GetSystemDirectoryA(system, MAX_PATH);
  const std::string taskFile = std::string(system) + "\\tasks\\Tallowfen";
  ASSERT_TRUE(::SetFileAttributesA(taskFile.c_str(), FILE_ATTRIBUTE_READONLY)) << taskFile;
  settings.RunStartup = 0;
  const std::vector<SaveFailure> failures = settings.ApplyRunStartup(false);
  ::SetFileAttributesA(taskFile.c_str(), FILE_ATTRIBUTE_NORMAL);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].what, "Removal of the start at log-on (scheduled task \"Tallowfen\")");
  EXPECT_TRUE(StoredStartupTask());
  EXPECT_EQ(settings.RunStartup, 1) << "the record lost a start at log-on that stays";
  ASSERT_TRUE(settings.WriteSettings().empty());
  DlgSetting reloaded;
  reloaded.LoadSettings();
  EXPECT_EQ(reloaded.RunStartup, 1);
}

// The dialog run modally; a thread timer, which fires inside every modal loop of the thread
// (the dialog's and its message box's), plays the user.
struct SaveRun {
  DlgSetting* dialog = nullptr;
  std::optional<ReadOnlyKey>* lock = nullptr;
  int phase = 0;
  HWND box = nullptr;
  HWND boxOwner = nullptr;
  HWND dialogWindow = nullptr;
  std::string boxText;
  Fields recordWhileBoxShown{};
  bool openAfterBox = false;
};
SaveRun* g_run = nullptr;

BOOL CALLBACK FindTallowfenBox(HWND window, LPARAM) {
  char caption[32] = {};
  char kind[16] = {};
  ::GetWindowTextA(window, caption, sizeof(caption));
  ::GetClassNameA(window, kind, sizeof(kind));
  if (std::string(kind) == "#32770" && std::string(caption) == "Tallowfen" &&
      ::IsWindowVisible(window)) {
    g_run->box = window;
    return FALSE;
  }
  return TRUE;
}

void CALLBACK PlayTheUser(HWND, UINT, UINT_PTR, DWORD) {
  SaveRun& run = *g_run;
  const HWND dialog = run.dialog->m_hWnd;
  if (!dialog || !::IsWindowVisible(dialog)) return;
  switch (run.phase) {
    case 0:  // the user clears the sound, asks to clear the logs, and saves
      ::SendDlgItemMessageA(dialog, IDC_PLAYSOUND, BM_SETCHECK, BST_UNCHECKED, 0);
      ::SendDlgItemMessageA(dialog, IDC_CLEARLOG, BM_SETCHECK, BST_CHECKED, 0);
      ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      run.phase = 1;
      break;
    case 1:  // the box that says what could not be saved
      run.box = nullptr;
      ::EnumThreadWindows(::GetCurrentThreadId(), &FindTallowfenBox, 0);
      if (!run.box) break;
      run.boxOwner = ::GetWindow(run.box, GW_OWNER);
      run.dialogWindow = dialog;
      {
        char text[2048] = {};
        ::GetDlgItemTextA(run.box, 0xFFFF, text, sizeof(text));
        run.boxText = text;
      }
      run.recordWhileBoxShown = FieldsOf(*run.dialog);
      ::PostMessageA(run.box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      run.phase = 2;
      break;
    case 2:  // after OK in the box: the dialog is still there; the right comes back, saved again
      if (::IsWindow(run.box)) break;
      run.openAfterBox = true;
      run.lock->reset();
      ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      run.phase = 3;
      break;
  }
}

// A Save the store refuses says so in a box owned by the dialog, keeps the dialog open with the
// user's boxes, and leaves the record as stored; once the key may be written, Save saves.
TEST_F(SettingsStore, SaveThatCannotWriteSaysWhatAndWhyAndKeepsTheDialogOpen) {
  ASSERT_TRUE(DlgSetting().WriteSettings().empty());  // the defaults, stored
  std::optional<ReadOnlyKey> lock;
  lock.emplace(HKEY_CURRENT_USER, kSettingsSubkey);
  ASSERT_TRUE(lock->Locked());

  DlgSetting dialog;
  SaveRun run;
  run.dialog = &dialog;
  run.lock = &lock;
  g_run = &run;
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, &PlayTheUser);
  INT_PTR result = 0;
  {
    const Watchdog watchdog("the settings dialog's modal run", 60000);
    result = dialog.DoModal();
  }
  ::KillTimer(nullptr, timer);
  g_run = nullptr;

  ASSERT_TRUE(run.box) << "no message box with the caption \"Tallowfen\"";
  EXPECT_EQ(run.boxOwner, run.dialogWindow) << "the box is not owned by the settings dialog";
  char* systemText = nullptr;
  ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                       FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, ERROR_ACCESS_DENIED, 0, reinterpret_cast<char*>(&systemText), 0,
                   nullptr);
  std::string denied = systemText ? systemText : "";
  ::LocalFree(systemText);
  while (!denied.empty() && (denied.back() == '\n' || denied.back() == '\r')) denied.pop_back();
  ASSERT_FALSE(denied.empty());
  EXPECT_EQ(run.boxText.rfind("These settings could not be saved:", 0), 0u) << run.boxText;
  for (const OptionRule& option : kOptionRules) {
    const std::string line = std::string("\"") + option.label +
                             "\" (HKEY_CURRENT_USER\\Software\\Tallowfen\\" +
                             option.valueName + "):\r\n    " + denied + " (0x80070005)\r\n";
    EXPECT_NE(run.boxText.find(line), std::string::npos) << line << "\nin\n" << run.boxText;
  }
  EXPECT_EQ(run.boxText.find("scheduled task"), std::string::npos)
      << "the start at log-on was registered";
  EXPECT_EQ(run.recordWhileBoxShown, kDefaults) << "the record took values that were not stored";
  EXPECT_TRUE(run.openAfterBox);

  EXPECT_EQ(result, IDOK) << "the second Save, with the right back, did not close the dialog";
  const Fields saved{1, 0, 0, 1, 1, 1};
  EXPECT_EQ(FieldsOf(dialog), saved);
  DlgSetting reloaded;
  reloaded.LoadSettings();
  EXPECT_EQ(FieldsOf(reloaded), saved);
}

}  // namespace
}  // namespace wintest
