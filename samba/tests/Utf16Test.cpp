#include "samba/Utf16.h"

#include <gtest/gtest.h>

namespace samba {
namespace {

TEST(Utf16, FromUtf8) {
  const struct {
    const char* what;
    std::string utf8;
    std::u16string utf16;
  } cases[] = {
      {"ASCII", "plan.txt", u"plan.txt"},
      {"Latin-1", "J\xC3\xB6rg", u"J\u00F6rg"},
      {"Greek and Polish", "\xCE\xA9mega \xC5\x82ukasz", u"\u03A9mega \u0142ukasz"},
      {"CJK", "\xE6\x96\x87\xE4\xBB\xB6", u"\u6587\u4EF6"},
      {"above U+FFFF as a surrogate pair", "a\xF0\x9F\x93\x81z", u"a\xD83D\xDCC1z"},
      {"a stray continuation byte", "a\x80z", u"a\xFFFDz"},
      {"a Latin-1 byte that is not UTF-8", "J\xF6rg", u"J\xFFFDrg"},
      {"a sequence cut at the end", "ab\xE6\x96", u"ab\xFFFD"},
      {"an overlong form", "\xE0\x80\xAF", u"\xFFFD"},
      {"an encoded surrogate", "\xED\xA0\x80", u"\xFFFD"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.utf16, Utf8ToUtf16(c.utf8)) << c.what;
}

}  // namespace
}  // namespace samba
