// The settings store against Wine's registry: the four helpers, the read rule as the record
// loads it, the six writes and the run-at-startup value.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "settings/DlgSetting.h"
#include "settings/RegistryHelpers.h"
#include "tests/win/support/Registry.h"

namespace wintest {
namespace {

constexpr char kHelperSubkey[] = "Software\\Tallowfen\\WinTest";

class SettingsStore : public testing::Test {
 protected:
  void SetUp() override {
    DeleteKey(HKEY_CURRENT_USER, kHelperSubkey);
    DeleteKey(HKEY_CURRENT_USER, kSettingsSubkey);
  }
  void TearDown() override { DeleteKey(HKEY_CURRENT_USER, kHelperSubkey); }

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

TEST_F(SettingsStore, RunStartupRegistersTheQuotedPathOfTheRunningExecutable) {
  char path[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  const std::string quoted = std::string("\"") + path + "\"";

  DlgSetting settings;
  settings.ApplyRunStartup(true);
  const auto value = QueryValue(HKEY_LOCAL_MACHINE, kRunSubkey, kRunValue);
  ASSERT_TRUE(value) << "no run-at-startup value";
  EXPECT_EQ(value->type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(value->data, Bytes(quoted.c_str(), quoted.size() + 1));

  settings.ApplyRunStartup(false);
  EXPECT_FALSE(QueryValue(HKEY_LOCAL_MACHINE, kRunSubkey, kRunValue));
  settings.ApplyRunStartup(false);
  EXPECT_FALSE(QueryValue(HKEY_LOCAL_MACHINE, kRunSubkey, kRunValue));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kRunSubkey)) << "only the value goes, not the key";
}

}  // namespace
}  // namespace wintest
