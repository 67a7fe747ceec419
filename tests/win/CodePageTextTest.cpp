// Names in every script under a Cyrillic system code page: the cells, the question boxes and the
// clipboard give back every character in UTF-16, the sort folds the case of non-Latin letters,
// and the shared-file log keeps its bytes whatever the code page.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "logs/LogStreams.h"
#include "monitors/DlgFile.h"
#include "monitors/DlgSession.h"
#include "monitors/DlgShare.h"
#include "res/resource.h"
#include "tests/win/support/Files.h"
#include "tests/win/support/ModalDriver.h"
#include "tests/win/support/PageTest.h"

namespace wintest {
namespace {

constexpr unsigned kCycleWait = 15000;
constexpr UINT kCyrillicCodePage = 1251;

// UTF-8 literals: Latin-1, Greek, Cyrillic, CJK, an emoji beyond the BMP, and the euro sign and
// en dash, which the Windows code pages hold but Latin-1 does not.
const std::string kLatin1 = "C:\\caf\xC3\xA9\\PC-\xC3\xA9-\xC3\x9C";
const std::string kGreek = "\xCE\xA9MEGA \xCE\xB4\xCE\xAE";
const std::string kCyrillic = "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD";
const std::string kCjk = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";
const std::string kEmoji = "\xF0\x9F\x98\x80";
const std::string kWindowsOnly = "\xE2\x82\xAC \xE2\x80\x93";

class CyrillicCodePage : public PageTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(::GetACP(), kCyrillicCodePage) << "the test environment gives a Cyrillic locale";
    PageTest::SetUp();
    ClearClipboard();
  }
  void TearDown() override {
    if (m_sessions.m_hWnd) m_sessions.DestroyWindow();
    if (m_files.m_hWnd) m_files.DestroyWindow();
    if (m_shares.m_hWnd) m_shares.DestroyWindow();
    PageTest::TearDown();
    RemoveFile(kSharedFileLogPath);
  }

  DlgSession m_sessions;
  DlgFile m_files;
  DlgShare m_shares;
};

TEST_F(CyrillicCodePage, EveryPageShowsEveryCharacterOfItsNames) {
  ASSERT_NO_FATAL_FAILURE(SetScenario(
      "session\t" + kLatin1 + "\t" + kGreek + "\t1\t0\t0\n"
      "session\t" + kCjk + kEmoji + "\t" + kCyrillic + "\t2\t0\t0\n"
      "file\t1\t1\t0\tC:\\" + kGreek + "\\" + kCjk + "\\" + kEmoji + kWindowsOnly + ".txt\t" + kCyrillic + "\n"
      "share\t" + kCyrillic + "\t" + kWindowsOnly + "\tC:\\" + kLatin1 + kEmoji + "\t3\n"));
  ASSERT_TRUE(m_sessions.Create(IDD_SESSION, &m_host));
  ASSERT_TRUE(m_files.Create(IDD_FILE, &m_host));
  ASSERT_TRUE(m_shares.Create(IDD_SHARE, &m_host));
  EXPECT_TRUE(WaitForRows(ListOf(m_sessions, IDC_SESSION_LIST),
                          {{kCjk + kEmoji, kCyrillic, "2", "", "", "00h 00m 00s"},
                           {kLatin1, kGreek, "1", "", "", "00h 00m 00s"}},
                          kCycleWait));
  EXPECT_TRUE(WaitForRows(ListOf(m_files, IDC_FILE_LIST),
                          {{"C:\\" + kGreek + "\\" + kCjk + "\\" + kEmoji + kWindowsOnly + ".txt",
                            kCyrillic, "0", "Read"}},
                          kCycleWait));
  EXPECT_TRUE(WaitForRows(ListOf(m_shares, IDC_SHARE_LIST),
                          {{kCyrillic, kWindowsOnly, "C:\\" + kLatin1 + kEmoji, "3"}}, kCycleWait));
}

// A left click on the column's header, as the mouse gives it.
void ClickHeader(HWND list, int column) {
  const HWND header = ListView_GetHeader(list);
  RECT item{};
  ASSERT_TRUE(::SendMessageA(header, HDM_GETITEMRECT, column, reinterpret_cast<LPARAM>(&item)));
  const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
  ::SendMessageA(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::SendMessageA(header, WM_LBUTTONUP, 0, at);
}

TEST_F(CyrillicCodePage, TheSortFoldsTheCaseOfGreekAndCyrillicNames) {
  // бета, АЛЬФА, Гамма, альфа, ΩMEGA, ωmega
  ASSERT_NO_FATAL_FAILURE(SetScenario(
      "share\t\xD0\xB1\xD0\xB5\xD1\x82\xD0\xB0\t\tC:\\1\t0\n"
      "share\t\xD0\x90\xD0\x9B\xD0\xAC\xD0\xA4\xD0\x90\t\tC:\\2\t0\n"
      "share\t\xD0\x93\xD0\xB0\xD0\xBC\xD0\xBC\xD0\xB0\t\tC:\\3\t0\n"
      "share\t\xD0\xB0\xD0\xBB\xD1\x8C\xD1\x84\xD0\xB0\t\tC:\\4\t0\n"
      "share\t\xCE\xA9MEGA\t\tC:\\5\t0\n"
      "share\t\xCF\x89mega\t\tC:\\6\t0\n"));
  ASSERT_TRUE(m_shares.Create(IDD_SHARE, &m_host));
  const HWND list = ListOf(m_shares, IDC_SHARE_LIST);
  ASSERT_TRUE(PumpUntil([&] { return ItemCount(list) == 6; }, kCycleWait));
  ClickHeader(list, 0);
  std::vector<std::string> paths;
  for (int r = 0; r < ItemCount(list); ++r) paths.push_back(ItemText(list, r, 2));
  // Greek before Cyrillic; equal names in the list's own order (the last record on top).
  EXPECT_EQ(paths, (std::vector<std::string>{"C:\\6", "C:\\5", "C:\\4", "C:\\2", "C:\\1", "C:\\3"}));
}

TEST_F(CyrillicCodePage, TheQuestionAndCopyKeepEveryCharacterAndMarkControlCharacters) {
  const std::string path = "C:\\" + kGreek + "\\" + kCjk + kEmoji + kWindowsOnly;
  ASSERT_NO_FATAL_FAILURE(SetScenario("file\t4\t1\t0\t" + path + "\\u{D}\\u{A}x\t" + kCyrillic + "\n"));
  ASSERT_TRUE(m_files.Create(IDD_FILE, &m_host));
  const HWND list = ListOf(m_files, IDC_FILE_LIST);
  ASSERT_TRUE(PumpUntil([&] { return ItemCount(list) == 1; }, kCycleWait));
  ListView_SetItemState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  const std::string shownPath = path + "\xEF\xBF\xBD\xEF\xBF\xBDx";

  using Kind = ModalStep::Kind;
  {
    const ModalDriver driver({{Kind::Menu, 1}});
    ::SendMessageA(list, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list), MAKELPARAM(-1, -1));
    EXPECT_TRUE(driver.AllStepsDone());
  }
  EXPECT_EQ(ClipboardText(), "File Path\tUser Name\tLock Count\tPermissions\r\n" + shownPath + "\t" +
                                 kCyrillic + "\t0\tRead");
  // The system makes the 8-bit form from it in the code page: Cyrillic is there as its bytes.
  EXPECT_NE(ClipboardText8Bit().find("\t\xC8\xE2\xE0\xED\t0\tRead"), std::string::npos);
  {
    const ModalDriver driver({{Kind::Menu, 0}, {Kind::Box, IDCANCEL}});
    ::SendMessageA(list, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list), MAKELPARAM(-1, -1));
    EXPECT_TRUE(driver.AllStepsDone());
    ASSERT_EQ(driver.Boxes().size(), 1u);
    const std::string& text = driver.Boxes()[0].text;
    EXPECT_NE(text.find("\"" + shownPath + "\", open by user \"" + kCyrillic + "\""), std::string::npos)
        << text;
  }
}

// Whatever the code page, a character up to U+00FF is the byte of its value and any other one
// "?", so a log reads the same on every machine.
TEST_F(CyrillicCodePage, TheSharedFileLogKeepsItsBytes) {
  RemoveFile(kSharedFileLogPath);
  m_host.m_setting.EnableSharedFileLog = 1;
  ASSERT_NO_FATAL_FAILURE(SetScenario("file\t1\t1\t0\t" + kLatin1 + "\\" + kGreek + kEmoji + kWindowsOnly +
                                      "\t" + kCyrillic + "\n"));
  ASSERT_TRUE(m_files.Create(IDD_FILE, &m_host));
  ASSERT_TRUE(PumpUntil([&] { return ItemCount(ListOf(m_files, IDC_FILE_LIST)) == 1; }, kCycleWait));
  ASSERT_TRUE(WaitCycles(StandinFunction::NetFileEnum, 1, kCycleWait));
  m_files.DestroyWindow();
  const std::optional<std::string> log = ReadWholeFile(kSharedFileLogPath);
  ASSERT_TRUE(log);
  EXPECT_NE(log->find(" : User ???? has started accessing shared file "
                      "C:\\caf\xE9\\PC-\xE9-\xDC\\?MEGA ???? ?\r\n"),
            std::string::npos)
      << *log;
}

}  // namespace
}  // namespace wintest
