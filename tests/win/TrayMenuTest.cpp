// The tray's menu as the notification area needs it: the menu's owner, the hidden main window,
// is made the foreground window before the menu opens (otherwise a click elsewhere does not
// close it), and gets a null message once the menu has closed.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include "tray/TrayMessages.h"
#include "framework/CWinApp.h"
#include "framework/CWnd.h"
#include "res/resource.h"
#include "tests/win/support/Watchdog.h"
#include "tray/Systray.h"

namespace wintest {
namespace {

constexpr char kWindowClass[] = "TallowfenTrayMenuTest";

struct MenuSeen {
  bool open = false;
  HWND foreground = nullptr;
};
MenuSeen g_seen;

// Runs inside the menu's own loop: looks, then closes the menu as a click elsewhere would.
void CALLBACK LookAndCloseMenu(HWND, UINT, UINT_PTR timer, DWORD) {
  ::KillTimer(nullptr, timer);
  const HWND menu = ::FindWindowA("#32768", nullptr);
  g_seen.open = menu && ::IsWindowVisible(menu);
  g_seen.foreground = ::GetForegroundWindow();
  ::EndMenu();
}

TEST(TrayMenu, OpensWithTheHiddenMainWindowInTheForegroundAndPostsItANullMessageAfter) {
  CWnd::RegisterObjectClass(kWindowClass, 0, nullptr, nullptr, nullptr);
  CWnd main;
  ASSERT_TRUE(main.CreateEx(0, kWindowClass, "hidden main window", WS_POPUP, 0, 0, 200, 100,
                            nullptr, nullptr));
  CWnd other;
  ASSERT_TRUE(other.CreateEx(0, kWindowClass, "another window", WS_POPUP | WS_VISIBLE, 300, 0,
                             200, 100, nullptr, nullptr));
  ::SetForegroundWindow(other.m_hWnd);
  ASSERT_EQ(::GetForegroundWindow(), other.m_hWnd);

  CWinApp application;
  application.m_pMainWnd = &main;
  Systray tray;
  tray.Create();
  ASSERT_NE(tray.m_hWnd, nullptr);

  MSG stale;
  while (::PeekMessageA(&stale, main.m_hWnd, 0, 0, PM_REMOVE)) {
  }
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 200, &LookAndCloseMenu);
  {
    const Watchdog watchdog("the tray menu", 20000);
    tray.SendMessage(WM_TRAY_NOTIFY, 1, WM_RBUTTONUP);
  }
  ::KillTimer(nullptr, timer);

  EXPECT_TRUE(g_seen.open) << "the menu was not open while it was tracked";
  EXPECT_EQ(g_seen.foreground, main.m_hWnd);
  MSG null{};
  EXPECT_TRUE(::PeekMessageA(&null, main.m_hWnd, WM_NULL, WM_NULL, PM_REMOVE))
      << "no null message waits for the menu's owner after the menu closed";
  application.m_pMainWnd = nullptr;
}

// A main window whose Show leaves the icon up (as one that hides again at once would): what the
// double-click does to the icon is then only what Show did.
class ShowingWindow : public CWnd {
 public:
  static const MessageMap& ThisMessageMap() {
    using Map = MessageMapFor<ShowingWindow, CWnd>;
    static constexpr MessageEntry entries[] = {
        Map::OnCommand<&ShowingWindow::OnTrayShow>(ID_TRAY_SHOW),
    };
    return Map::Chain(entries);
  }
  const MessageMap& GetMessageMap() const override { return ThisMessageMap(); }

  Systray* m_pTray = nullptr;
  int m_shows = 0;

 private:
  void OnTrayShow() {
    ++m_shows;
    m_pTray->RemoveIcon();
    m_pTray->AddIcon(::LoadIconA(nullptr, IDI_APPLICATION), false);
  }
};

TEST(TrayIcon, ADoubleClickLeavesTheIconToTheMainWindowsShow) {
  CWnd::RegisterObjectClass(kWindowClass, 0, nullptr, nullptr, nullptr);
  ShowingWindow main;
  ASSERT_TRUE(main.CreateEx(0, kWindowClass, "hidden main window", WS_POPUP, 0, 0, 200, 100,
                            nullptr, nullptr));
  CWinApp application;
  application.m_pMainWnd = &main;
  Systray tray;
  tray.Create();
  main.m_pTray = &tray;
  tray.AddIcon(::LoadIconA(nullptr, IDI_APPLICATION), false);

  tray.SendMessage(WM_TRAY_NOTIFY, 1, WM_LBUTTONDBLCLK);

  EXPECT_EQ(main.m_shows, 1);
  NOTIFYICONDATAA data{};
  data.cbSize = NOTIFYICONDATAA_V2_SIZE;
  data.hWnd = tray.m_hWnd;
  data.uID = 1;
  EXPECT_TRUE(::Shell_NotifyIconA(NIM_DELETE, &data))
      << "the icon that Show put up was deleted a second time";
  application.m_pMainWnd = nullptr;
}

}  // namespace
}  // namespace wintest
