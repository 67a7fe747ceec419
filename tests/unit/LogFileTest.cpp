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
    path_ = ::testing::TempDir() + "tallowfen_log_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".log";
    std::remove(path_.c_str());
  }
  void TearDown() override { std::remove(path_.c_str()); }

  std::string path_;
};

TEST_F(LogFileTest, RunWithoutEventsAddsTheSevenLinesOfAnEmptyBlock) {
  std::FILE* stream = OpenLogFile(path_.c_str(), SessionLogBanner("Mar 05 09:07:03 2026"));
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
  EXPECT_EQ(SplitCrLf(ReadAll(path_)), expected);
}

TEST_F(LogFileTest, EachLineIsOnDiskAtOnceAndASecondRunAppendsItsBlock) {
  const std::string firstBlock =
      SharedFileLogBanner("Mar 05 09:00:00 2026") + SharedFileLogFooter("Mar 05 09:00:05 2026");
  std::FILE* stream = OpenLogFile(path_.c_str(), SharedFileLogBanner("Mar 05 09:00:00 2026"));
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(ReadAll(path_), SharedFileLogBanner("Mar 05 09:00:00 2026"));
  CloseLogFile(stream, SharedFileLogFooter("Mar 05 09:00:05 2026"));

  const std::string line = SharedFileStartedLine("Mar 05 10:00:01 2026", u"bob", u"C:\\a.txt");
  stream = OpenLogFile(path_.c_str(), SharedFileLogBanner("Mar 05 10:00:00 2026"));
  ASSERT_NE(stream, nullptr);
  WriteLogLine(stream, line);
  EXPECT_EQ(ReadAll(path_), firstBlock + SharedFileLogBanner("Mar 05 10:00:00 2026") + line);
  CloseLogFile(stream, SharedFileLogFooter("Mar 05 10:00:07 2026"));

  EXPECT_EQ(ReadAll(path_), firstBlock + SharedFileLogBanner("Mar 05 10:00:00 2026") + line +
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

}  // namespace
