#include "app/TallowfenDlg.h"

#include <commctrl.h>
#include <mmsystem.h>

#include "ui/BlinkRules.h"
#include "monitors/SessionMessages.h"
#include "framework/CWinApp.h"
#include "logs/LogStreams.h"
#include "res/resource.h"
#include "ui/CAboutDlg.h"

namespace {
constexpr char kMutexName[] = "TALLOWFEN_MUTEX";

HICON LoadProgramIcon(int id) {
  return ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id));
}
}  // namespace

CTallowfenDlg::CTallowfenDlg(CWnd* parent)
    : CDialog(IDD_TALLOWFEN_DIALOG, parent), m_hIcon(LoadProgramIcon(IDR_MAINFRAME)) {}

CTallowfenDlg::~CTallowfenDlg() = default;

const MessageMap& CTallowfenDlg::ThisMessageMap() {
  using Map = MessageMapFor<CTallowfenDlg>;
  static constexpr MessageEntry entries[] = {
      Map::OnSysCommand<&CTallowfenDlg::OnSysCommand>(),
      Map::OnSize<&CTallowfenDlg::OnSize>(),
      Map::OnPaint<&CTallowfenDlg::OnPaint>(),
      Map::OnQueryDragIcon<&CTallowfenDlg::OnQueryDragIcon>(),
      Map::OnCommand<&CTallowfenDlg::OnSetting>(IDC_SETTING),
      Map::OnCommand<&CTallowfenDlg::OnAbout>(IDC_ABOUT),
      Map::OnCommand<&CTallowfenDlg::OnTrayShow>(ID_TRAY_SHOW),
      Map::OnCommand<&CTallowfenDlg::OnTrayAbout>(ID_TRAY_ABOUT),
      Map::OnCommand<&CTallowfenDlg::OnTrayExit>(ID_TRAY_EXIT),
      Map::OnMessage<&CTallowfenDlg::OnSessionAlert>(WM_SESSION_ALERT),
      Map::OnMessage<&CTallowfenDlg::OnSessionClear>(WM_SESSION_CLEAR),
      Map::OnTimer<&CTallowfenDlg::OnTimer>(),
  };
  static const MessageMap map{&CDialog::ThisMessageMap(), entries};
  return map;
}

void CTallowfenDlg::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_ABOUT, m_btnAbout);
  DDX_Control(exchange, IDC_SETTING, m_btnSetting);
  DDX_Control(exchange, IDCANCEL, m_btnExit);
  DDX_Control(exchange, IDC_TAB, m_tab);
}

bool CTallowfenDlg::IsAlreadyRunning() {
  // The handle stays open for the life of the process: holding it is the guard.
  ::CreateMutexA(nullptr, TRUE, kMutexName);
  return ::GetLastError() == ERROR_ALREADY_EXISTS;
}

BOOL CTallowfenDlg::OnInitDialog() {
  CDialog::OnInitDialog();

  if (IsAlreadyRunning()) {
    ::MessageBoxA(m_hWnd, "Tallowfen is already running", "Tallowfen", MB_OK | MB_ICONINFORMATION);
    ::TerminateProcess(::GetCurrentProcess(), 0);
  }
  AppendAboutToSystemMenu();

  m_hAlertIcon = LoadProgramIcon(IDI_ALERT);
  m_hNormalIcon = LoadProgramIcon(IDI_NORMAL);
  m_hBlankIcon = LoadProgramIcon(IDI_BLANK);
  SetIcon(m_hNormalIcon, true);
  SetIcon(m_hNormalIcon, false);
  m_hCurrentIcon = m_hNormalIcon;
  m_tray.Create();

  m_setting.LoadSettings();
  if (m_setting.ClearLog) {
    ::DeleteFileA(kSessionLogPath);
    ::DeleteFileA(kSharedFileLogPath);
  }
  if (m_setting.RunStartup) m_setting.ApplyRunStartup(true);

  m_tab.CreatePages();
  InsertTabs();
  m_tab.ShowCurrentPage();

  m_hSessionsTabIcon = LoadProgramIcon(IDI_SESSIONS_TAB);
  m_hFilesTabIcon = LoadProgramIcon(IDI_FILES_TAB);
  m_hSharesTabIcon = LoadProgramIcon(IDI_SHARES_TAB);
  m_tabImages.Create(16, 16, ILC_COLOR32 | ILC_MASK, 3, 0);
  m_tabImages.Add(m_hSessionsTabIcon);
  m_tabImages.Add(m_hFilesTabIcon);
  m_tabImages.Add(m_hSharesTabIcon);
  m_tab.SetImageList(m_tabImages.GetSafeHandle());
  for (int item = 0; item < 3; ++item) {
    TCITEMA image{};
    image.mask = TCIF_IMAGE;
    image.iImage = item;
    m_tab.SetItem(item, image);
  }
  // The images make the row of tabs taller; the pages follow the display area that remains.
  m_tab.ShowCurrentPage();

  SetUpButtons();

  m_nBlinkTimer = TIMER_ICON_BLINK;
  m_nHideTimer = TIMER_HIDE_AT_START;
  if (m_setting.MinTrayOnStart) {
    PutUpTrayIcon();
    // The modal run shows the window; the timer's first tick hides it again.
    SetTimer(m_nHideTimer, 1);
  }
  return TRUE;
}

void CTallowfenDlg::InsertTabs() {
  m_tab.InsertItem(TCIF_TEXT, 0, "Active Sessions");
  m_tab.InsertItem(TCIF_TEXT, 1, "Accessed Files");
  m_tab.InsertItem(TCIF_TEXT, 2, "Shared Resources");
  m_tab.SetCurSel(0);
}

void CTallowfenDlg::AppendAboutToSystemMenu() const {
  HMENU systemMenu = ::GetSystemMenu(m_hWnd, FALSE);
  if (!systemMenu) return;
  char text[256] = {};
  if (::LoadStringA(AfxGetResourceHandle(), IDS_ABOUTBOX, text, sizeof(text)) <= 0) return;
  ::AppendMenuA(systemMenu, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuA(systemMenu, MF_STRING, IDM_ABOUTBOX, text);
}

// A new box each time: nothing carries over from one opening to the next.
void CTallowfenDlg::ShowAboutBox() {
  CAboutDlg about;
  about.DoModal();
}

void CTallowfenDlg::OnSysCommand(UINT command, LPARAM) {
  if ((command & 0xFFF0) == IDM_ABOUTBOX) {
    ShowAboutBox();
    return;
  }
  Default();
}

// The dialog works on the record the program reads; nothing is applied again after it closes.
void CTallowfenDlg::OnSetting() { m_setting.DoModal(); }

void CTallowfenDlg::OnAbout() { ShowAboutBox(); }

void CTallowfenDlg::OnTrayAbout() { ShowAboutBox(); }

void CTallowfenDlg::SetUpButtons() {
  m_btnExit.SetIcon(IDI_EXIT_BUTTON, 20, 20);
  m_btnExit.SetIconPos(10, 3);
  m_btnExit.SetTextPos(45, 6);
  m_btnSetting.SetIcon(IDI_SETTING_BUTTON, 18, 18);
  m_btnSetting.SetIconPos(10, 4);
  m_btnSetting.SetTextPos(38, 6);
  m_btnAbout.SetIcon(IDI_NORMAL, 20, 20);
  m_btnAbout.SetIconPos(10, 3);
  m_btnAbout.SetTextPos(38, 6);
}

void CTallowfenDlg::OnPaint() {
  if (!IsIconic()) {
    Default();
    return;
  }
  PAINTSTRUCT paint;
  HDC dc = ::BeginPaint(m_hWnd, &paint);
  SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  const int iconWidth = ::GetSystemMetrics(SM_CXICON);
  const int iconHeight = ::GetSystemMetrics(SM_CYICON);
  RECT client;
  GetClientRect(&client);
  const int x = (client.right - client.left - iconWidth + 1) / 2;
  const int y = (client.bottom - client.top - iconHeight + 1) / 2;
  ::DrawIcon(dc, x, y, m_hIcon);
  ::EndPaint(m_hWnd, &paint);
}

HCURSOR CTallowfenDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }

LRESULT CTallowfenDlg::OnSessionAlert(WPARAM, LPARAM) {
  m_hCurrentIcon = m_hAlertIcon;
  m_hBlinkIcon = m_hAlertIcon;
  SetIcon(m_hAlertIcon, false);
  SetIcon(m_hAlertIcon, true);
  m_tray.ModifyIcon(m_hAlertIcon, true);
  if (m_setting.PlaySound) {
    ::PlaySoundA(MAKEINTRESOURCEA(IDR_ALERT_SOUND), AfxGetResourceHandle(),
                 SND_RESOURCE | SND_ASYNC);
  }
  SetTimer(m_nBlinkTimer, 500);
  return 0;
}

LRESULT CTallowfenDlg::OnSessionClear(WPARAM, LPARAM) {
  m_hCurrentIcon = m_hNormalIcon;
  SetIcon(m_hNormalIcon, false);
  SetIcon(m_hNormalIcon, true);
  m_tray.ModifyIcon(m_hNormalIcon, false);
  KillTimer(m_nBlinkTimer);
  return 0;
}

void CTallowfenDlg::OnTimer(UINT_PTR id) {
  if (id == m_nBlinkTimer) BlinkStep();
  if (id == m_nHideTimer) {
    ShowWindow(SW_HIDE);
    KillTimer(m_nHideTimer);
  }
}

// The tray icon for the current state: blinking exactly while an alert is on.
void CTallowfenDlg::PutUpTrayIcon() {
  m_tray.AddIcon(m_hCurrentIcon, m_hCurrentIcon == m_hAlertIcon);
}

void CTallowfenDlg::OnSize(UINT type, int, int) {
  if (type != SIZE_MINIMIZED) return;
  PutUpTrayIcon();
  ShowWindow(SW_HIDE);
}

// Enter presses the image button that has the focus and is ignored elsewhere: it must not end
// the program (and the monitoring) as the dialog's default OK would.
void CTallowfenDlg::OnOK() {
  const HWND focus = ::GetFocus();
  for (const COrbekButton* button : {&m_btnAbout, &m_btnSetting, &m_btnExit}) {
    if (focus && focus == button->m_hWnd) {
      SendMessage(WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(focus), BN_CLICKED),
                  reinterpret_cast<LPARAM>(focus));
      return;
    }
  }
}

void CTallowfenDlg::OnCancel() {
  m_tray.RemoveIcon();
  CDialog::OnCancel();
}

void CTallowfenDlg::OnTrayShow() {
  ShowWindow(SW_SHOW);
  ShowWindow(SW_RESTORE);
  m_tray.RemoveIcon();
}

void CTallowfenDlg::OnTrayExit() { OnCancel(); }

// Only the small (caption) icon blinks; the big one stays the alert icon for the whole alert.
void CTallowfenDlg::BlinkStep() {
  m_hBlinkIcon = NextBlinkIcon(m_hBlinkIcon, m_hAlertIcon, m_hBlankIcon);
  SetIcon(m_hBlinkIcon, false);
}
