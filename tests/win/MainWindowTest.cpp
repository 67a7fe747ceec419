// The main window as the program runs it: modally, with its whole start-up in its
// initialisation. A thread timer set before the modal run fires inside the run's own loop,
// looks at the window, and ends the run the way the Exit button does.
//
// The window's single-instance guard holds its mutex until the process ends, so a process can
// run the window once: CTest runs every test in a process of its own, and a test that finds the
// mutex taken skips.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/TallowfenDlg.h"
#include "logs/LogStreams.h"
#include "monitors/SessionMessages.h"
#include "res/resource.h"
#include "tests/win/support/Files.h"
#include "tests/win/support/ListView.h"
#include "tests/win/support/Pump.h"
#include "tests/win/support/Registry.h"
#include "tests/win/support/Standin.h"
#include "tests/win/support/StartupTask.h"
#include "tests/win/support/Watchdog.h"

namespace wintest {
namespace {

constexpr auto& kSessionLog = kSessionLogPath;
constexpr auto& kSharedFileLog = kSharedFileLogPath;
constexpr auto& kCaption = TALLOWFEN_CAPTION;
const std::string kStars(63, '*');

CTallowfenDlg* g_window = nullptr;
std::function<void(CTallowfenDlg&)> g_inspect;
bool g_inspected = false;

void CALLBACK InspectAndExit(HWND, UINT, UINT_PTR timer, DWORD) {
  ::KillTimer(nullptr, timer);
  if (g_inspected || !g_window) return;
  g_inspected = true;
  g_inspect(*g_window);
  ::PostMessageA(g_window->m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

void SetOption(const char* name, DWORD value) {
  SetRawValue(HKEY_CURRENT_USER, kSettingsSubkey, name, REG_DWORD, &value, 4);
}

class MainWindow : public testing::Test {
 protected:
  void SetUp() override {
    if (const HANDLE mutex = ::OpenMutexA(SYNCHRONIZE, FALSE, "TALLOWFEN_MUTEX")) {
      ::CloseHandle(mutex);
      GTEST_SKIP() << "the single-instance mutex is taken (another Tallowfen, or a main window "
                      "earlier in this process): run one main-window test per process";
    }
    ASSERT_NO_FATAL_FAILURE(SetScenario(""));
    DeleteKey(HKEY_CURRENT_USER, kSettingsSubkey);
    m_savedSessionLog = ReadWholeFile(kSessionLog);
    m_savedSharedFileLog = ReadWholeFile(kSharedFileLog);
    RemoveFile(kSessionLog);
    RemoveFile(kSharedFileLog);
    DeleteStartupTask();
  }
  void TearDown() override {
    DeleteStartupTask();
    ResetStandin();
    RestoreFile(kSessionLog, m_savedSessionLog);
    RestoreFile(kSharedFileLog, m_savedSharedFileLog);
  }

  // One modal run of the main window; inspect runs on the user-interface thread inside it.
  void Run(std::function<void(CTallowfenDlg&)> inspect) {
    CTallowfenDlg window;
    g_window = &window;
    g_inspect = std::move(inspect);
    g_inspected = false;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 10, &InspectAndExit);
    INT_PTR result = 0;
    {
      const Watchdog watchdog("the main window's modal run", 180000);
      result = window.DoModal();
    }
    ::KillTimer(nullptr, timer);
    g_window = nullptr;
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(g_inspected) << "the modal run ended before the window was looked at";
  }

  static void RestoreFile(const char* path, const std::optional<std::string>& saved) {
    if (saved) {
      WriteWholeFile(path, *saved);
    } else {
      RemoveFile(path);
    }
  }

  RegistryGuard m_guard;
  std::optional<std::string> m_savedSessionLog;
  std::optional<std::string> m_savedSharedFileLog;
};

std::string TabText(HWND tab, int item) {
  char text[128] = {};
  TCITEMA tcItem{};
  tcItem.mask = TCIF_TEXT;
  tcItem.pszText = text;
  tcItem.cchTextMax = sizeof(text);
  ::SendMessageA(tab, TCM_GETITEMA, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&tcItem));
  return text;
}

RECT InClientOf(HWND window, HWND from, RECT rect) {
  ::MapWindowPoints(from, window, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

RECT WindowRectIn(HWND window, HWND child) {
  RECT rect;
  ::GetWindowRect(child, &rect);
  return InClientOf(window, HWND_DESKTOP, rect);
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Describe(const RECT& r) {
  std::ostringstream out;
  out << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
  return out.str();
}

// The position of a child among its siblings, 0 on top.
int ZOrderOf(HWND parent, HWND child) {
  int index = 0;
  for (HWND h = ::GetWindow(parent, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT), ++index) {
    if (h == child) return index;
  }
  return -1;
}

// What the user's click does: the tab control changes its selection and tells its parent.
void SelectTab(HWND window, HWND tab, int item) {
  ::SendMessageA(tab, TCM_SETCURSEL, static_cast<WPARAM>(item), 0);
  NMHDR change{tab, IDC_TAB, static_cast<UINT>(TCN_SELCHANGE)};
  ::SendMessageA(window, WM_NOTIFY, IDC_TAB, reinterpret_cast<LPARAM>(&change));
}

// Exactly the page of the selected tab is visible, laid over the tab control's display area
// below the row of tabs and above the tab control.
void ExpectOnlyPageShown(const CTallowfenDlg& window, int shown) {
  const HWND main = window.m_hWnd;
  const HWND tab = window.GetDlgItem(IDC_TAB);
  RECT display;
  ::GetClientRect(tab, &display);
  ::SendMessageA(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
  const RECT tabWindow = WindowRectIn(main, tab);
  ::OffsetRect(&display, tabWindow.left, tabWindow.top);
  RECT tabRow;
  ::SendMessageA(tab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&tabRow));
  tabRow = InClientOf(main, tab, tabRow);

  for (int i = 0; i < 3; ++i) {
    const HWND page = window.Tabs().Page(i)->m_hWnd;
    ASSERT_NE(page, nullptr) << "page " << i;
    EXPECT_EQ(::IsWindowVisible(page) != FALSE, i == shown) << "page " << i << ", tab " << shown;
    const RECT area = WindowRectIn(main, page);
    EXPECT_TRUE(SameRect(area, display))
        << "page " << i << " lies at " << Describe(area) << ", the display area is "
        << Describe(display);
    EXPECT_GE(area.top, tabRow.bottom) << "page " << i << " covers the row of tabs";
    EXPECT_LT(ZOrderOf(main, page), ZOrderOf(main, tab)) << "page " << i << " is under the tabs";
  }
}

TEST_F(MainWindow, ShowsTheSessionsTabAndSwitchesPagesOverTheDisplayArea) {
  SetOption("RunStartup", 0);
  SetOption("EnableSessionLog", 0);
  SetOption("EnableSharedFileLog", 0);
  SetOption("PlaySound", 0);
  Run([](CTallowfenDlg& window) {
    const HWND main = window.m_hWnd;
    EXPECT_EQ(window.GetWindowText(), kCaption);
    EXPECT_TRUE(::IsWindowVisible(main));
    const HICON normal = ::LoadIconA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_NORMAL));
    EXPECT_EQ(reinterpret_cast<HICON>(::SendMessageA(main, WM_GETICON, ICON_BIG, 0)), normal);
    EXPECT_EQ(reinterpret_cast<HICON>(::SendMessageA(main, WM_GETICON, ICON_SMALL, 0)), normal);

    const HWND tab = window.GetDlgItem(IDC_TAB);
    ASSERT_EQ(::SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(TabText(tab, 0), "Active Sessions");
    EXPECT_EQ(TabText(tab, 1), "Accessed Files");
    EXPECT_EQ(TabText(tab, 2), "Shared Resources");
    EXPECT_EQ(::SendMessageA(tab, TCM_GETCURSEL, 0, 0), 0);
    const auto images = reinterpret_cast<HIMAGELIST>(::SendMessageA(tab, TCM_GETIMAGELIST, 0, 0));
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(::ImageList_GetImageCount(images), 3);
    for (int item = 0; item < 3; ++item) {
      TCITEMA tcItem{};
      tcItem.mask = TCIF_IMAGE;
      ::SendMessageA(tab, TCM_GETITEMA, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&tcItem));
      EXPECT_EQ(tcItem.iImage, item) << "tab " << item;
    }
    ASSERT_NO_FATAL_FAILURE(ExpectOnlyPageShown(window, 0));

    for (int from = 0; from < 3; ++from) {
      for (int to = 0; to < 3; ++to) {
        if (to == from) continue;
        SCOPED_TRACE(testing::Message() << "from tab " << from << " to tab " << to);
        SelectTab(main, tab, from);
        SelectTab(main, tab, to);
        ExpectOnlyPageShown(window, to);
      }
    }

    // The sessions page keeps its list current while another tab is shown. (The icons were
    // looked at first: sessions start the alert, which changes them.)
    const HWND sessions = window.Tabs().Page(0)->GetDlgItem(IDC_SESSION_LIST);
    SetScenario("session\tHOSTA\tua\t0\t5\t0\n");
    EXPECT_TRUE(PumpUntil([&] { return ItemCount(sessions) == 1; }, 15000));
    SelectTab(main, tab, 2);
    SetScenario("session\tHOSTB\tub\t0\t5\t0\nsession\tHOSTC\tuc\t0\t5\t0\n");
    EXPECT_TRUE(PumpUntil([&] { return ItemCount(sessions) == 2 && ItemText(sessions, 0, 5) != ""; },
                          15000));
    EXPECT_FALSE(::IsWindowVisible(window.Tabs().Page(0)->m_hWnd));
    EXPECT_EQ(ItemText(sessions, 0, 0), "HOSTC");

    // A click on a tab makes the control's own selection change, which the window reflects.
    RECT first;
    ::SendMessageA(tab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
    const LPARAM at = MAKELPARAM((first.left + first.right) / 2, (first.top + first.bottom) / 2);
    ::SendMessageA(tab, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageA(tab, WM_LBUTTONUP, 0, at);
    EXPECT_EQ(::SendMessageA(tab, TCM_GETCURSEL, 0, 0), 0);
    ExpectOnlyPageShown(window, 0);
  });
}

TEST_F(MainWindow, ClearLogDeletesBothLogsBeforeThePagesOpenThemAndRunStartupRegisters) {
  SetOption("RunStartup", 1);
  SetOption("ClearLog", 1);
  WriteWholeFile(kSessionLog, "a previous run\r\n");
  WriteWholeFile(kSharedFileLog, "a previous run\r\n");
  SetRawValue(HKEY_LOCAL_MACHINE, kRunSubkey, kRunValue, REG_SZ, "\"C:\\old.exe\"", 13);

  const std::string timestamp = kTimestampPattern;
  Run([&](CTallowfenDlg&) {
    EXPECT_TRUE(StoredStartupTask()) << "no start-at-log-on task";
    EXPECT_FALSE(QueryValue(HKEY_LOCAL_MACHINE, kRunSubkey, kRunValue))
        << "the run-at-startup value of an earlier version stays";
  });

  // Each log holds this run's block only: its seven lines, banner first.
  const auto sessions = ReadWholeFile(kSessionLog);
  ASSERT_TRUE(sessions);
  EXPECT_TRUE(std::regex_match(*sessions,
      std::regex("\r\n\\*{63}\r\n\r\n" + timestamp + " : Session logging started\r\n\r\n"
                 "\r\n" + timestamp + " : Session logging is stopped\r\n")))
      << *sessions;
  const auto files = ReadWholeFile(kSharedFileLog);
  ASSERT_TRUE(files);
  EXPECT_TRUE(std::regex_match(*files,
      std::regex("\r\n\\*{63}\r\n\r\n" + timestamp + " : Shared file access logging started\r\n\r\n"
                 "\r\n" + timestamp + " : Shared file access logging is stopped\r\n")))
      << *files;
}

TEST_F(MainWindow, WithoutRunStartupAndClearLogTheRegistrationAndTheLogsStay) {
  SetOption("RunStartup", 0);
  SetOption("ClearLog", 0);
  const std::string previous = "a previous run\r\n";
  WriteWholeFile(kSessionLog, previous);
  WriteWholeFile(kSharedFileLog, previous);
  const char elsewhere[] = "\"C:\\elsewhere\\Tallowfen.exe\"";
  SetRawValue(HKEY_LOCAL_MACHINE, kRunSubkey, kRunValue, REG_SZ, elsewhere, sizeof(elsewhere));

  Run([](CTallowfenDlg&) {});

  EXPECT_FALSE(StoredStartupTask()) << "starting without RunStartup registered the program";
  const auto run = QueryValue(HKEY_LOCAL_MACHINE, kRunSubkey, kRunValue);
  ASSERT_TRUE(run) << "starting without RunStartup removed the registration";
  EXPECT_EQ(std::string(run->data.begin(), run->data.end()),
            std::string(elsewhere, sizeof(elsewhere)));
  for (const char* log : {kSessionLog, kSharedFileLog}) {
    const auto text = ReadWholeFile(log);
    ASSERT_TRUE(text) << log;
    EXPECT_EQ(text->rfind(previous + "\r\n" + kStars + "\r\n", 0), 0u)
        << log << " does not append this run's block to the old text:\n" << *text;
  }
}

HICON SmallIcon(HWND window) {
  return reinterpret_cast<HICON>(::SendMessageA(window, WM_GETICON, ICON_SMALL, 0));
}
HICON BigIcon(HWND window) {
  return reinterpret_cast<HICON>(::SendMessageA(window, WM_GETICON, ICON_BIG, 0));
}
HICON ProgramIcon(int id) { return ::LoadIconA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id)); }

// The alert follows the session worker's two messages: both icons to the alert icon, then the
// caption icon alternating blank and alert with each blink tick while the big one stays, and
// both back to the normal icon when the sessions end.
TEST_F(MainWindow, AlertSwitchesTheIconsAndBlinksTheCaptionIconUntilTheSessionsEnd) {
  SetOption("PlaySound", 0);
  const HICON alert = ProgramIcon(IDI_ALERT);
  const HICON normal = ProgramIcon(IDI_NORMAL);
  const HICON blank = ProgramIcon(IDI_BLANK);
  ASSERT_TRUE(alert && normal && blank);

  Run([&](CTallowfenDlg& window) {
    const HWND hWnd = window.m_hWnd;
    EXPECT_EQ(SmallIcon(hWnd), normal);
    EXPECT_EQ(BigIcon(hWnd), normal);

    ::SendMessageA(hWnd, WM_SESSION_ALERT, 0, 0);
    EXPECT_EQ(SmallIcon(hWnd), alert);
    EXPECT_EQ(BigIcon(hWnd), alert);
    for (HICON expected : {blank, alert, blank}) {
      ::SendMessageA(hWnd, WM_TIMER, 5555, 0);
      EXPECT_EQ(SmallIcon(hWnd), expected);
      EXPECT_EQ(BigIcon(hWnd), alert);
    }

    // A second alert starts the blink again from the alert icon.
    ::SendMessageA(hWnd, WM_SESSION_ALERT, 0, 0);
    EXPECT_EQ(SmallIcon(hWnd), alert);
    ::SendMessageA(hWnd, WM_TIMER, 5555, 0);
    EXPECT_EQ(SmallIcon(hWnd), blank);

    ::SendMessageA(hWnd, WM_SESSION_CLEAR, 0, 0);
    EXPECT_EQ(SmallIcon(hWnd), normal);
    EXPECT_EQ(BigIcon(hWnd), normal);
    // Another timer id is ignored.
    ::SendMessageA(hWnd, WM_TIMER, 1234, 0);
    EXPECT_EQ(SmallIcon(hWnd), normal);
  });
}

}  // namespace
}  // namespace wintest
