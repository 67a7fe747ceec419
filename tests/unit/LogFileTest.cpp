#include "logs/LogFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "logs/LogLines.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> SplitCrLf(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  EXPECT_EQ(start, bytes.size()) << "text after the last CR LF";
  return lines;
}

class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_path = ::testing::TempDir() + "tallowfen_log_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".log";
    std::remove(m_path.c_str());
  }
  void TearDown() override { std::remove(m_path.c_str()); }

  std::string m_path;
};

TEST_F(LogFileTest, RunWithoutEventsAddsTheSevenLinesOfAnEmptyBlock) {
  std::FILE* stream = OpenLogFile(m_path.c_str(), SessionLogBanner("Mar 05 09:07:03 2026"));
  ASSERT_NE(stream, nullptr);
  CloseLogFile(stream, SessionLogFooter("Mar 05 09:07:09 2026"));
  EXPECT_EQ(stream, nullptr);

  const std::vector<std::string> expected = {
      "",
      "***************************************************************",
      "",
      "Mar 05 09:07:03 2026 : Session logging started",
      "",
      "",
      "Mar 05 09:07:09 2026 : Session logging is stopped",
  };
  EXPECT_EQ(SplitCrLf(ReadAll(m_path)), expected);
}

TEST_F(LogFileTest, EachLineIsOnDiskAtOnceAndASecondRunAppendsItsBlock) {
  const std::string firstBlock =
      SharedFileLogBanner("Mar 05 09:00:00 2026") + SharedFileLogFooter("Mar 05 09:00:05 2026");
  std::FILE* stream = OpenLogFile(m_path.c_str(), SharedFileLogBanner("Mar 05 09:00:00 2026"));
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(ReadAll(m_path), SharedFileLogBanner("Mar 05 09:00:00 2026"));
  CloseLogFile(stream, SharedFileLogFooter("Mar 05 09:00:05 2026"));

  const std::string line = SharedFileStartedLine("Mar 05 10:00:01 2026", u"bob", u"C:\\a.txt");
  stream = OpenLogFile(m_path.c_str(), SharedFileLogBanner("Mar 05 10:00:00 2026"));
  ASSERT_NE(stream, nullptr);
  WriteLogLine(stream, line);
  EXPECT_EQ(ReadAll(m_path), firstBlock + SharedFileLogBanner("Mar 05 10:00:00 2026") + line);
  CloseLogFile(stream, SharedFileLogFooter("Mar 05 10:00:07 2026"));

  EXPECT_EQ(ReadAll(m_path), firstBlock + SharedFileLogBanner("Mar 05 10:00:00 2026") + line +
                                SharedFileLogFooter("Mar 05 10:00:07 2026"));
}

TEST_F(LogFileTest, FailedOpenGivesNullAndAClosedLogIgnoresWrites) {
  const std::string unreachable = ::testing::TempDir() + "no_such_dir_tallowfen/x.log";
  std::FILE* stream = OpenLogFile(unreachable.c_str(), SessionLogBanner("Mar 05 09:07:03 2026"));
  EXPECT_EQ(stream, nullptr);
  WriteLogLine(stream, "ignored\r\n");
  CloseLogFile(stream, "ignored\r\n");
  EXPECT_EQ(stream, nullptr);
  EXPECT_FALSE(std::ifstream(unreachable).good());
}

// The page's log: the owner closes with a footer; reopening or going away with the log open
// ends the earlier stream without one, so no stream is left behind.
TEST_F(LogFileTest, OwnedLogClosesItsStreamOnReopenAndWhenItsOwnerGoes) {
  const std::string first = SessionLogBanner("Mar 05 09:00:00 2026");
  const std::string second = SessionLogBanner("Mar 05 09:00:01 2026");
  const std::string footer = SessionLogFooter("Mar 05 09:00:02 2026");
  {
    LogFile log;
    ASSERT_TRUE(log.Open(m_path.c_str(), first));
    ASSERT_TRUE(log.Open(m_path.c_str(), second));
    log.Close(footer);
    EXPECT_EQ(log.Stream(), nullptr);
    ASSERT_TRUE(log.Open(m_path.c_str(), first));
    WriteLogLine(log.Stream(), "line\r\n");
  }
  EXPECT_EQ(ReadAll(m_path), first + second + footer + first + "line\r\n");

  LogFile unreachable;
  EXPECT_FALSE(unreachable.Open((::testing::TempDir() + "no_such_dir_tallowfen/x.log").c_str(), first));
  EXPECT_EQ(unreachable.Stream(), nullptr);
}

}  // namespace
