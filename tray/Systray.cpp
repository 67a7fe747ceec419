#include "tray/Systray.h"

#include <shellapi.h>

#include <cstring>

#include "ui/BlinkRules.h"
#include "tray/TrayMessages.h"
#include "framework/CWinApp.h"
#include "res/resource.h"

namespace {
constexpr char kWindowClass[] = "TallowfenTray";
constexpr char kTip[] = "Tallowfen v1.0";
constexpr UINT kIconId = 1;
constexpr UINT kBlinkMilliseconds = 500;
}  // namespace

const MessageMap& Systray::ThisMessageMap() {
  using Map = MessageMapFor<Systray, CWnd>;
  static constexpr MessageEntry entries[] = {
      Map::OnMessage<&Systray::OnTrayNotify>(WM_TRAY_NOTIFY),
      Map::OnTimer<&Systray::OnTimer>(),
  };
  return Map::Chain(entries);
}

void Systray::Create() {
  RegisterObjectClass(kWindowClass, 0, nullptr, nullptr, nullptr);
  CreateEx(0, kWindowClass, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
  m_menu.CreatePopupMenu();
  m_menu.AppendMenu(MF_STRING, ID_TRAY_SHOW, "Show Tallowfen");
  m_menu.AppendMenu(MF_SEPARATOR);
  m_menu.AppendMenu(MF_STRING, ID_TRAY_ABOUT, "About Tallowfen");
  m_menu.AppendMenu(MF_SEPARATOR);
  m_menu.AppendMenu(MF_STRING, ID_TRAY_EXIT, "Exit");
  m_hBlankIcon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDI_BLANK));
  m_nBlinkTimer = TIMER_TRAY_BLINK;
  // The shell broadcasts this when it creates the taskbar anew. The program runs with
  // administrator rights, so the message from the user's shell must be let through.
  m_nTaskbarCreated = ::RegisterWindowMessageA("TaskbarCreated");
  if (m_nTaskbarCreated && m_hWnd) {
    ::ChangeWindowMessageFilterEx(m_hWnd, m_nTaskbarCreated, MSGFLT_ALLOW, nullptr);
  }
}

// The shell's refusals (an icon already there, or none to change) are ignored on purpose.
void Systray::Notify(DWORD request, UINT flags, HICON icon) const {
  NOTIFYICONDATAA data{};
  data.cbSize = NOTIFYICONDATAA_V2_SIZE;
  data.hWnd = m_hWnd;
  data.uID = kIconId;
  data.uFlags = flags;
  data.uCallbackMessage = WM_TRAY_NOTIFY;
  data.hIcon = icon;
  std::memcpy(data.szTip, kTip, sizeof(kTip));
  ::Shell_NotifyIconA(request, &data);
}

void Systray::StartBlinking(HICON icon) {
  m_hFlashIcon = icon;
  m_hBlinkIcon = icon;
  SetTimer(m_nBlinkTimer, kBlinkMilliseconds);
}

void Systray::AddIcon(HICON icon, bool blink) {
  // The shell refuses to add an icon that is there, which keeps the icon it shows.
  if (!m_iconShown) m_hShownIcon = icon;
  m_iconShown = true;
  Notify(NIM_ADD, NIF_MESSAGE | NIF_ICON | NIF_TIP, icon);
  if (blink) StartBlinking(icon);
}

void Systray::ModifyIcon(HICON icon, bool blink) {
  if (m_iconShown) m_hShownIcon = icon;
  Notify(NIM_MODIFY, NIF_ICON, icon);
  if (blink) {
    StartBlinking(icon);
  } else {
    KillTimer(m_nBlinkTimer);
  }
}

void Systray::RemoveIcon() {
  KillTimer(m_nBlinkTimer);
  m_iconShown = false;
  Notify(NIM_DELETE, 0, nullptr);
}

bool Systray::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (m_nTaskbarCreated == 0 || message != m_nTaskbarCreated) {
    return CWnd::OnWndMsg(message, wParam, lParam, result);
  }
  // The blinking, if any, goes on from the icon it showed last.
  if (m_iconShown) Notify(NIM_ADD, NIF_MESSAGE | NIF_ICON | NIF_TIP, m_hShownIcon);
  *result = 0;
  return true;
}

void Systray::OnTimer(UINT_PTR) {
  m_hBlinkIcon = NextBlinkIcon(m_hBlinkIcon, m_hFlashIcon, m_hBlankIcon);
  ModifyIcon(m_hBlinkIcon, false);
  SetTimer(m_nBlinkTimer, kBlinkMilliseconds);
}

LRESULT Systray::OnTrayNotify(WPARAM, LPARAM lParam) {
  switch (LOWORD(lParam)) {
    case WM_RBUTTONUP: {
      POINT cursor{};
      ::GetCursorPos(&cursor);
      CWnd* main = AfxGetMainWnd();
      const HWND owner = main ? main->m_hWnd : nullptr;
      // A notification-area menu closes when the user clicks elsewhere only if its owner is
      // the foreground window; the null message afterwards lets the next menu open and close
      // properly.
      ::SetForegroundWindow(owner);
      m_menu.TrackPopupMenu(TPM_RIGHTBUTTON, cursor.x, cursor.y, owner);
      ::PostMessageA(owner, WM_NULL, 0, 0);
      break;
    }
    case WM_LBUTTONDBLCLK:
      // The same path as the menu's Show item, which also takes the icon away: the main window
      // is shown, and the icon removed, in one place only.
      if (CWnd* main = AfxGetMainWnd()) main->SendMessage(WM_COMMAND, MAKEWPARAM(ID_TRAY_SHOW, 0));
      break;
    default:
      break;
  }
  return 0;
}
