#include "settings/SettingsRules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ResolveOption, LeavesTheDefaultOnlyForExactlyTheOtherState) {
  struct Case {
    const char* what;
    bool readSucceeded;
    std::uint32_t stored;
    int defaultOn;   // result for an option that defaults to on
    int defaultOff;  // result for an option that defaults to off
  };
  const Case cases[] = {
      {"missing", false, 0, 1, 0},  // the number is untouched by a failed read
      {"read failed, garbage 1", false, 1, 1, 0},
      {"stored 0", true, 0, 0, 0},
      {"stored 1", true, 1, 1, 1},
      {"stored 2", true, 2, 1, 0},
      {"stored all bits", true, 0xFFFFFFFFu, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ResolveOption(1, c.readSucceeded, c.stored), c.defaultOn);
    EXPECT_EQ(ResolveOption(0, c.readSucceeded, c.stored), c.defaultOff);
  }
}

TEST(ResolveOption, WithoutAnyStoredValueEveryOptionTakesItsDefault) {
  struct Expected {
    const char* name;
    int value;
  };
  const Expected expected[6] = {{"RunStartup", 1},       {"MinTrayOnStart", 0},
                                {"PlaySound", 1},        {"ClearLog", 0},
                                {"EnableSessionLog", 1}, {"EnableSharedFileLog", 1}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_STREQ(kOptionRules[i].valueName, expected[i].name);
    EXPECT_EQ(ResolveOption(kOptionRules[i].defaultValue, false, 0), expected[i].value)
        << expected[i].name;
  }
}

TEST(LittleEndianDword, FirstFourBytesWithMissingOnesAsZero) {
  const unsigned char bytes[] = {0x78, 0x56, 0x34, 0x12, 0xAA, 0xBB};
  EXPECT_EQ(LittleEndianDword(bytes, 4), 0x12345678u);
  EXPECT_EQ(LittleEndianDword(bytes, 6), 0x12345678u);
  EXPECT_EQ(LittleEndianDword(bytes, 2), 0x5678u);
  EXPECT_EQ(LittleEndianDword(bytes, 1), 0x78u);
  EXPECT_EQ(LittleEndianDword(bytes, 0), 0u);
  const unsigned char ones[] = {0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(LittleEndianDword(ones, 4), 0xFFFFFFFFu);
}

TEST(LittleEndianDword, TextZeroStoredAsStringLeavesAnOptionAtItsDefault) {
  const unsigned char text[] = {'0', '\0'};
  const std::uint32_t number = LittleEndianDword(text, sizeof text);
  EXPECT_EQ(number, 0x30u);
  EXPECT_EQ(ResolveOption(1, true, number), 1);
}

TEST(QuotedPath, EnclosesThePathInDoubleQuotes) {
  EXPECT_EQ(QuotedPath("C:\\Program Files\\Tallowfen\\Tallowfen.exe"),
            "\"C:\\Program Files\\Tallowfen\\Tallowfen.exe\"");
}

}  // namespace
