#include "settings/StartupTaskDefinition.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

// The tests' texts are ASCII; one byte per character is enough to read them in a failure.
std::string Narrow(std::u16string_view text) {
  std::string narrow;
  for (const char16_t c : text) narrow += c < 0x80 ? static_cast<char>(c) : '?';
  return narrow;
}

TEST(XmlEscaped, TurnsTheFiveMarkupCharactersIntoEntities) {
  const struct {
    std::u16string_view text, escaped;
  } cases[] = {
      {u"", u""},
      {u"C:\\Program Files\\Tallowfen.exe", u"C:\\Program Files\\Tallowfen.exe"},
      {u"A & B", u"A &amp; B"},
      {u"<x>", u"&lt;x&gt;"},
      {u"\"q\" 'a'", u"&quot;q&quot; &apos;a&apos;"},
      {u"&amp;", u"&amp;amp;"},
      {u"caf\u00e9 \u4e2d", u"caf\u00e9 \u4e2d"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Narrow(XmlEscaped(c.text)), Narrow(c.escaped)) << Narrow(c.text);
    EXPECT_EQ(XmlEscaped(c.text), c.escaped) << Narrow(c.text);
  }
}

// What the scheduler reads: a log-on trigger and an interactive principal for that user at the
// highest run level, the quoted path as the one command, and no limit that ends the program.
TEST(StartupTaskXml, StartsTheCommandAtTheUsersLogOnWithTheHighestRights) {
  const std::string xml = Narrow(
      StartupTaskXml(u"WS-7\\ann", u"\"C:\\Tools & <More>\\Tallowfen.exe\""));
  const std::string user = "<UserId>WS-7\\\\ann</UserId>";
  const std::string blank = "\\s*";
  const std::pair<const char*, std::string> parts[] = {
      {"log-on trigger for the user",
       "<Triggers>" + blank + "<LogonTrigger>" + blank + "<Enabled>true</Enabled>" + blank +
           user + blank + "</LogonTrigger>" + blank + "</Triggers>"},
      {"principal",
       "<Principal id=\"Author\">" + blank + user + blank +
           "<LogonType>InteractiveToken</LogonType>" + blank +
           "<RunLevel>HighestAvailable</RunLevel>" + blank + "</Principal>"},
      {"action",
       "<Actions Context=\"Author\">" + blank + "<Exec>" + blank +
           "<Command>&quot;C:\\\\Tools &amp; &lt;More&gt;\\\\Tallowfen\\.exe&quot;</Command>" +
           blank + "</Exec>" + blank + "</Actions>"},
      {"no time limit", "<ExecutionTimeLimit>PT0S</ExecutionTimeLimit>"},
      {"starts on battery", "<DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>"},
      {"keeps running on battery", "<StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>"},
  };
  for (const auto& [what, pattern] : parts) {
    EXPECT_TRUE(std::regex_search(xml, std::regex(pattern))) << what << " in\n" << xml;
  }
  EXPECT_EQ(xml.find("<Exec>"), xml.rfind("<Exec>")) << "one action only";
  EXPECT_EQ(xml.find("<LogonTrigger>"), xml.rfind("<LogonTrigger>")) << "one trigger only";
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\"?>", 0), 0u);
}

}  // namespace
