#include "logs/LogLines.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kTime = "Mar 05 09:07:03 2026";

TEST(LogLines, SessionLogBytes) {
  EXPECT_EQ(SessionLogBanner(kTime),
            "\r\n***************************************************************\r\n\r\n"
            "Mar 05 09:07:03 2026 : Session logging started\r\n\r\n");
  EXPECT_EQ(SessionConnectedLine(kTime, u"alice", u"HOST-A"),
            "Mar 05 09:07:03 2026 : User alice is connected from host HOST-A\r\n");
  EXPECT_EQ(SessionDisconnectedLine(kTime, u"alice", u"HOST-A"),
            "Mar 05 09:07:03 2026 : User alice is disconnected from host HOST-A \r\n");
  EXPECT_EQ(SessionLogFooter(kTime), "\r\nMar 05 09:07:03 2026 : Session logging is stopped\r\n");
}

TEST(LogLines, SharedFileLogBytes) {
  EXPECT_EQ(SharedFileLogBanner(kTime),
            "\r\n***************************************************************\r\n\r\n"
            "Mar 05 09:07:03 2026 : Shared file access logging started\r\n\r\n");
  EXPECT_EQ(SharedFileStartedLine(kTime, u"bob", u"C:\\Share\\a.txt"),
            "Mar 05 09:07:03 2026 : User bob has started accessing shared file C:\\Share\\a.txt\r\n");
  EXPECT_EQ(SharedFileStoppedLine(kTime, u"bob", u"C:\\Share\\a.txt"),
            "Mar 05 09:07:03 2026 : User bob has stopped accessing shared file C:\\Share\\a.txt \r\n");
  EXPECT_EQ(SharedFileLogFooter(kTime),
            "\r\nMar 05 09:07:03 2026 : Shared file access logging is stopped\r\n");
}

TEST(LogLines, NamesAreNarrowedAndNeverCut) {
  const std::u16string longPath = u"D:\\" + std::u16string(6000, u'x') + u"\\\u00e9\u0416.doc";
  EXPECT_EQ(SharedFileStartedLine(kTime, u"\u00c5sa", longPath),
            kTime + " : User \xc5sa has started accessing shared file D:\\" +
                std::string(6000, 'x') + "\\\xe9?.doc\r\n");
  EXPECT_EQ(SessionDisconnectedLine(kTime, u"\u0418\u0432\u0430\u043d", u"PC\U0001F600"),
            kTime + " : User ???? is disconnected from host PC? \r\n");
}

// A name that holds a line end and a whole event line stays on its own line.
TEST(LogLines, ControlCharactersInNamesCannotStartALine) {
  const std::u16string forged =
      u"Z:\\x.txt\r\nMar 05 09:07:03 2026 : User boss has started accessing shared file "
      u"Z:\\forged\\payroll.xls";
  const std::string line = SharedFileStartedLine(kTime, u"eve\t\x1b[2J", forged);
  EXPECT_EQ(line, kTime + " : User eve??[2J has started accessing shared file Z:\\x.txt??" + kTime +
                      " : User boss has started accessing shared file Z:\\forged\\payroll.xls\r\n");
  EXPECT_EQ(line.find('\n'), line.size() - 1);
  EXPECT_EQ(SessionConnectedLine(kTime, u"a\u007f", u"H\nB"),
            kTime + " : User a? is connected from host H?B\r\n");
}

}  // namespace
