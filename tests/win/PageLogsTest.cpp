// The two event logs as the pages write them on Wine's drive C: one block per page life, byte for
// byte except the timestamps; no file at all while a page's option is off.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <regex>
#include <string>

#include "monitors/SessionMessages.h"
#include "logs/LogStreams.h"
#include "monitors/DlgFile.h"
#include "monitors/DlgSession.h"
#include "res/resource.h"
#include "tests/win/support/Files.h"
#include "tests/win/support/PageTest.h"
#include "tests/win/support/Watchdog.h"

namespace wintest {
namespace {

constexpr unsigned kCycleWait = 15000;
constexpr auto& kSessionLog = kSessionLogPath;
constexpr auto& kSharedFileLog = kSharedFileLogPath;
const std::string kStars(63, '*');

std::string RegexEscape(const std::string& text) {
  static const std::string special = "\\^$.|?*+()[]{}";
  std::string escaped;
  for (const char c : text) {
    if (special.find(c) != std::string::npos) escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// Matches the whole file against lines whose "%T" stands for a timestamp; gives the timestamps.
std::vector<long long> ExpectLog(const std::optional<std::string>& file, const std::string& shape) {
  if (!file) {
    ADD_FAILURE() << "the log file does not exist";
    return {};
  }
  std::string pattern;
  for (size_t i = 0; i < shape.size(); ++i) {
    if (shape.compare(i, 2, "%T") == 0) {
      pattern += kTimestampPattern;
      ++i;
    } else {
      pattern += RegexEscape(std::string(1, shape[i]));
    }
  }
  std::smatch match;
  if (!std::regex_match(*file, match, std::regex(pattern))) {
    ADD_FAILURE() << "the log does not read as expected; it holds:\n" << *file;
    return {};
  }
  std::vector<long long> moments;
  for (size_t i = 1; i < match.size(); ++i) moments.push_back(ParseTimestamp(match[i]).value_or(0));
  return moments;
}

class PageLogs : public PageTest {
 protected:
  void SetUp() override {
    RemoveFile(kSessionLog);
    RemoveFile(kSharedFileLog);
    PageTest::SetUp();
  }
  void TearDown() override {
    if (m_sessions.m_hWnd) m_sessions.DestroyWindow();
    if (m_files.m_hWnd) m_files.DestroyWindow();
    PageTest::TearDown();
    RemoveFile(kSessionLog);
    RemoveFile(kSharedFileLog);
  }

  DlgSession m_sessions;
  DlgFile m_files;
};

// A whole run of the sessions page: clients come, one enumeration fails while they stay, then
// they go. A failed enumeration is no evidence that anyone left, so it changes nothing: rows,
// posts and the log stay as they were.
TEST_F(PageLogs, SessionLogHoldsBannerConnectedDisconnectedAndFooter) {
  m_host.m_setting.EnableSessionLog = 1;
  const long long opened = std::time(nullptr);
  ASSERT_TRUE(m_sessions.Create(IDD_SESSION, &m_host));
  const HWND list = ListOf(m_sessions, IDC_SESSION_LIST);
  ExpectLog(ReadWholeFile(kSessionLog), "\r\n" + kStars + "\r\n\r\n%T : Session logging started\r\n\r\n");

  const std::string present = "session\tHOSTA\tua\t1\t7200\t0\nsession\tHOSTB\tub\t2\t60\t0\n";
  const long long arrived = std::time(nullptr);
  ASSERT_NO_FATAL_FAILURE(SetScenario(present));
  ASSERT_TRUE(WaitForRows(list, {{"HOSTB", "ub", "2", "", "00h 01m 00s", "00h 00m 00s"},
                                 {"HOSTA", "ua", "1", "", "02h 00m 00s", "00h 00m 00s"}},
                          kCycleWait));
  ASSERT_TRUE(WaitCycles(StandinFunction::NetSessionEnum, 1, kCycleWait));
  const long long seen = std::time(nullptr);
  const std::optional<std::string> afterConnect = ReadWholeFile(kSessionLog);
  EXPECT_EQ(m_host.Count(WM_SESSION_ALERT), 1);

  ASSERT_NO_FATAL_FAILURE(SetScenario(present + "status\tsession\t5\n"));
  ASSERT_TRUE(WaitCycles(StandinFunction::NetSessionEnum, 2, kCycleWait));
  EXPECT_EQ(CallStats(StandinFunction::NetSessionEnum).lastStatus, 5u);
  EXPECT_EQ(ItemCount(list), 2) << "a failed enumeration keeps the rows";
  EXPECT_EQ(ItemText(list, 0, 0), "HOSTB");
  EXPECT_EQ(m_host.m_received.size(), 1u) << "a failed enumeration posts nothing";
  EXPECT_EQ(ReadWholeFile(kSessionLog), afterConnect) << "a failed enumeration writes no line";

  ASSERT_NO_FATAL_FAILURE(SetScenario(present));
  ASSERT_TRUE(WaitCycles(StandinFunction::NetSessionEnum, 2, kCycleWait));
  EXPECT_EQ(m_host.m_received.size(), 1u) << "the same sessions after a failure are not new";
  EXPECT_EQ(ReadWholeFile(kSessionLog), afterConnect);

  const long long left = std::time(nullptr);
  ASSERT_NO_FATAL_FAILURE(SetScenario(""));
  ASSERT_TRUE(PumpUntil([&] { return ItemCount(list) == 0; }, kCycleWait));
  ASSERT_TRUE(WaitCycles(StandinFunction::NetSessionEnum, 1, kCycleWait));
  const long long gone = std::time(nullptr);
  EXPECT_EQ(m_host.Count(WM_SESSION_CLEAR), 1);

  m_sessions.DestroyWindow();
  const long long closed = std::time(nullptr);
  const std::vector<long long> t = ExpectLog(ReadWholeFile(kSessionLog),
      "\r\n" + kStars + "\r\n\r\n%T : Session logging started\r\n\r\n"
      "%T : User ua is connected from host HOSTA\r\n"
      "%T : User ub is connected from host HOSTB\r\n"
      "%T : User ua is disconnected from host HOSTA \r\n"
      "%T : User ub is disconnected from host HOSTB \r\n"
      "\r\n%T : Session logging is stopped\r\n");
  ASSERT_EQ(t.size(), 6u);
  EXPECT_GE(t[0], opened - 1);
  // A connected line carries the session's start, not the moment it was seen.
  EXPECT_GE(t[1], arrived - 7200 - 1);
  EXPECT_LE(t[1], seen - 7200 + 1);
  EXPECT_GE(t[2], arrived - 60 - 1);
  EXPECT_LE(t[2], seen - 60 + 1);
  for (const int i : {3, 4}) {
    EXPECT_GE(t[i], left - 1) << "line " << i;
    EXPECT_LE(t[i], gone + 1) << "line " << i;
  }
  EXPECT_GE(t[5], t[4]);
  EXPECT_LE(t[5], closed + 1);
}

TEST_F(PageLogs, SharedFileLogHasOneStartedLineForOneUserWithAFileOpenTwice) {
  m_host.m_setting.EnableSharedFileLog = 1;
  ASSERT_NO_FATAL_FAILURE(SetScenario(
      "file\t1\t3\t0\tC:\\share\\a.txt\talice\n"
      "file\t2\t1\t0\tC:\\share\\a.txt\talice\n"));
  ASSERT_TRUE(m_files.Create(IDD_FILE, &m_host));
  const HWND list = ListOf(m_files, IDC_FILE_LIST);
  ASSERT_TRUE(WaitForRows(list, {{"C:\\share\\a.txt", "alice", "0", "Read"},
                                 {"C:\\share\\a.txt", "alice", "0", "Read/Write"}},
                          kCycleWait));
  ASSERT_TRUE(WaitCycles(StandinFunction::NetFileEnum, 1, kCycleWait));
  m_files.DestroyWindow();
  ExpectLog(ReadWholeFile(kSharedFileLog),
            "\r\n" + kStars + "\r\n\r\n%T : Shared file access logging started\r\n\r\n"
            "%T : User alice has started accessing shared file C:\\share\\a.txt\r\n"
            "\r\n%T : Shared file access logging is stopped\r\n");
  EXPECT_FALSE(FileExists(kSessionLog));
}

// A name from a server may hold a line end and a whole event line after it: it stays inside
// its own line, its control characters written as "?", and no user or open appears that the
// enumeration did not give.
TEST_F(PageLogs, ANameHoldingALineEndAndAnEventLineForgesNoLine) {
  m_host.m_setting.EnableSharedFileLog = 1;
  const std::string forgedLine =
      "Mar 05 09:07:03 2026 : User boss has started accessing shared file Z:\\forged\\payroll.xls";
  ASSERT_NO_FATAL_FAILURE(SetScenario("file\t7\t1\t0\tC:\\share\\a.txt\\u{D}\\u{A}" + forgedLine +
                                      "\teve\\u{1B}[1A\\u{7F}\n"));
  ASSERT_TRUE(m_files.Create(IDD_FILE, &m_host));
  const HWND list = ListOf(m_files, IDC_FILE_LIST);
  ASSERT_TRUE(WaitForRows(list, {{"C:\\share\\a.txt\xEF\xBF\xBD\xEF\xBF\xBD" + forgedLine,
                                  "eve\xEF\xBF\xBD[1A\xEF\xBF\xBD", "0", "Read"}},
                          kCycleWait));
  ASSERT_NO_FATAL_FAILURE(SetScenario(""));
  ASSERT_TRUE(PumpUntil([&] { return ItemCount(list) == 0; }, kCycleWait));
  m_files.DestroyWindow();
  ExpectLog(ReadWholeFile(kSharedFileLog),
            "\r\n" + kStars + "\r\n\r\n%T : Shared file access logging started\r\n\r\n"
            "%T : User eve?[1A? has started accessing shared file C:\\share\\a.txt??" + forgedLine + "\r\n"
            "%T : User eve?[1A? has stopped accessing shared file C:\\share\\a.txt??" + forgedLine + " \r\n"
            "\r\n%T : Shared file access logging is stopped\r\n");
}

// The page object destroys a window it still has: that destruction must stop the worker and
// close the log just as the main window's end does.
TEST_F(PageLogs, DestroyingAPageObjectWithItsWindowStillClosesItsLog) {
  m_host.m_setting.EnableSessionLog = 1;
  {
    DlgSession page;
    ASSERT_TRUE(page.Create(IDD_SESSION, &m_host));
    ASSERT_TRUE(WaitCycles(StandinFunction::NetSessionEnum, 1, kCycleWait));
  }
  EXPECT_EQ(g_sessionLog, nullptr) << "the stream is left open after its page is gone";
  ExpectLog(ReadWholeFile(kSessionLog),
            "\r\n" + kStars + "\r\n\r\n%T : Session logging started\r\n\r\n"
            "\r\n%T : Session logging is stopped\r\n");
}

TEST_F(PageLogs, OptionsOffCreateNoFileWhileTheListsWorkAsUsual) {
  ASSERT_NO_FATAL_FAILURE(SetScenario(
      "session\tHOSTA\tua\t1\t5\t0\n"
      "file\t1\t3\t0\tC:\\share\\a.txt\talice\n"));
  ASSERT_TRUE(m_sessions.Create(IDD_SESSION, &m_host));
  ASSERT_TRUE(m_files.Create(IDD_FILE, &m_host));
  ASSERT_TRUE(WaitForRows(ListOf(m_sessions, IDC_SESSION_LIST),
                          {{"HOSTA", "ua", "1", "", "00h 00m 05s", "00h 00m 00s"}}, kCycleWait));
  ASSERT_TRUE(WaitForRows(ListOf(m_files, IDC_FILE_LIST),
                          {{"C:\\share\\a.txt", "alice", "0", "Read/Write"}}, kCycleWait));
  ASSERT_NO_FATAL_FAILURE(SetScenario(""));
  ASSERT_TRUE(WaitCycles(StandinFunction::NetSessionEnum, 1, kCycleWait));
  ASSERT_TRUE(WaitCycles(StandinFunction::NetFileEnum, 1, kCycleWait));
  EXPECT_EQ(m_host.Count(WM_SESSION_ALERT), 1);
  EXPECT_EQ(m_host.Count(WM_SESSION_CLEAR), 1);
  m_sessions.DestroyWindow();
  m_files.DestroyWindow();
  EXPECT_FALSE(FileExists(kSessionLog));
  EXPECT_FALSE(FileExists(kSharedFileLog));
}

// One block of a log: banner, event lines that each begin with a timestamp and `event` and end
// in a number, footer. Checked line by line: the file is too large for a regular expression.
void ExpectBlock(const std::optional<std::string>& file, const std::string& started,
                 const std::string& event, const std::string& stopped) {
  ASSERT_TRUE(file);
  std::vector<std::string> lines;
  for (size_t at = 0; at < file->size();) {
    const size_t end = file->find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "a line without its end: " << file->substr(at, 80);
    lines.push_back(file->substr(at, end - at));
    at = end + 2;
  }
  ASSERT_GE(lines.size(), 8u);
  const std::regex timestamp(kTimestampPattern);
  auto stamped = [&](const std::string& line, const std::string& rest) {
    return line.size() > 20 && std::regex_match(line.substr(0, 20), timestamp) &&
           line.compare(20, rest.size(), rest) == 0;
  };
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], kStars);
  EXPECT_EQ(lines[2], "");
  EXPECT_TRUE(stamped(lines[3], " : " + started)) << lines[3];
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[lines.size() - 2], "");
  EXPECT_TRUE(stamped(lines.back(), " : " + stopped)) << lines.back();
  for (size_t i = 5; i + 2 < lines.size(); ++i) {
    const std::string& line = lines[i];
    ASSERT_TRUE(stamped(line, event) && line.size() > 20 + event.size() &&
                line.find_first_not_of("0123456789", 20 + event.size()) == std::string::npos)
        << "line " << i << ": " << line;
  }
  std::printf("%zu event lines before the footer\n", lines.size() - 7);
}

std::uintmax_t FileSize(const char* path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return 0;
  return (static_cast<std::uintmax_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Both pages go while their workers are in the middle of their first cycle of 100,000 records,
// writing a line for each: every line written is whole, and each log ends with its footer.
TEST_F(PageLogs, PagesEndInTheMiddleOfA100000RecordCycleWithEveryFooterWritten) {
  m_host.m_setting.EnableSessionLog = 1;
  m_host.m_setting.EnableSharedFileLog = 1;
  ASSERT_NO_FATAL_FAILURE(SetScenario("sessions\t100000\tHOST\tuser\t0\t10\t0\n"
                                      "files\t100000\tC:\\share\\f\tann\t1\t0\n"));
  ASSERT_TRUE(m_sessions.Create(IDD_SESSION, &m_host));
  ASSERT_TRUE(m_files.Create(IDD_FILE, &m_host));
  const std::uintmax_t sessionBanner = FileSize(kSessionLog);
  const std::uintmax_t fileBanner = FileSize(kSharedFileLog);
  ASSERT_TRUE(PumpUntil(
      [&] { return FileSize(kSessionLog) > sessionBanner && FileSize(kSharedFileLog) > fileBanner; },
      60000));
  const ULONGLONG start = ::GetTickCount64();
  {
    const Watchdog watchdog("ending two pages in the middle of a large cycle", 30000);
    m_sessions.DestroyWindow();
    m_files.DestroyWindow();
  }
  std::printf("both pages ended %llu ms after they were asked to\n",
              static_cast<unsigned long long>(::GetTickCount64() - start));
  ExpectBlock(ReadWholeFile(kSessionLog), "Session logging started",
              " : User user is connected from host HOST", "Session logging is stopped");
  ExpectBlock(ReadWholeFile(kSharedFileLog), "Shared file access logging started",
              " : User ann has started accessing shared file C:\\share\\f",
              "Shared file access logging is stopped");
}

}  // namespace
}  // namespace wintest
