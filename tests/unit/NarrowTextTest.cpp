#include "logs/NarrowText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(NarrowText, LatinOneBecomesTheSameBytes) {
  EXPECT_EQ(NarrowText(u"HOST-01\\user"), "HOST-01\\user");
  EXPECT_EQ(NarrowText(u"Jos\u00e9 \u00ff\u0080"), std::string("Jos\xe9 \xff\x80"));
  EXPECT_EQ(NarrowText(u""), "");
}

TEST(NarrowText, EachCharacterAboveLatinOneIsOneMarkAndTheRestIsKept) {
  struct Case {
    std::u16string text;
    const char* expected;
  };
  const Case cases[] = {
      {u"A\u0100B", "A?B"},
      {u"\u65e5\u672c.txt", "??.txt"},
      {u"x\U0001F600y", "x?y"},                          // a surrogate pair is one character
      {std::u16string(u"a") + char16_t{0xD800} + u"b", "a?b"},  // lone high surrogate
      {std::u16string(u"a") + char16_t{0xDC00} + u"b", "a?b"},  // lone low surrogate
      {std::u16string(u"end") + char16_t{0xD83D}, "end?"},       // pair cut short at the end
      {std::u16string{char16_t{0xD800}, char16_t{0xD800}, char16_t{0xDC00}}, "??"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NarrowText(c.text), c.expected) << c.expected;
  }
}

TEST(NarrowText, EachControlCharacterIsOneMarkAndPrintableAsciiIsKept) {
  for (char16_t unit = 0; unit < 0x20; ++unit) {
    EXPECT_EQ(NarrowText(std::u16string{u'a', unit, u'b'}), "a?b") << int(unit);
  }
  EXPECT_EQ(NarrowText(u"a\u007fb"), "a?b");
  // C1 controls are Latin-1 units like any other and keep their byte.
  EXPECT_EQ(NarrowText(u"\u0085\u009b"), std::string("\x85\x9b"));
  std::u16string printable;
  std::string printableBytes;
  for (char16_t unit = 0x20; unit < 0x7F; ++unit) {
    printable += unit;
    printableBytes += static_cast<char>(unit);
  }
  EXPECT_EQ(NarrowText(printable), printableBytes);
}

TEST(NarrowText, LongTextIsNeverCut) {
  const std::u16string path = u"\\\\server\\" + std::u16string(5000, u'a') + u"\u0394.log";
  const std::string narrow = NarrowText(path);
  EXPECT_EQ(narrow, "\\\\server\\" + std::string(5000, 'a') + "?.log");
}

TEST(CountText, PrintsTheValueAsASignedInt) {
  EXPECT_EQ(CountText(0), "0");
  EXPECT_EQ(CountText(42), "42");
  EXPECT_EQ(CountText(2147483647u), "2147483647");
  EXPECT_EQ(CountText(2147483648u), "-2147483648");
  EXPECT_EQ(CountText(4294967295u), "-1");
}

}  // namespace
