#pragma once
// The main window: the program's only top-level window and, in its initialisation, the whole
// start-up. It owns the settings record, the tab container with its pages and the icons of the
// alert state.
#include "app/TabManager.h"
#include "framework/CDialog.h"
#include "framework/CImageList.h"
#include "settings/DlgSetting.h"
#include "settings/SettingsOwner.h"
#include "tray/Systray.h"
#include "ui/COrbekButton.h"

inline constexpr UINT_PTR TIMER_ICON_BLINK = 5555;
inline constexpr UINT_PTR TIMER_HIDE_AT_START = 6666;

class CTallowfenDlg : public CDialog, public SettingsOwner {
 public:
  explicit CTallowfenDlg(CWnd* parent = nullptr);
  ~CTallowfenDlg() override;

  static const MessageMap& ThisMessageMap();
  const MessageMap& GetMessageMap() const override { return ThisMessageMap(); }

  const DlgSetting& Settings() const override { return m_setting; }
  // True when another instance of the program already holds the single-instance mutex.
  bool IsAlreadyRunning();

  const TabManager& Tabs() const { return m_tab; }

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  BOOL OnInitDialog() override;
  // Enter: the dialog manager makes it the OK command wherever the focus is.
  void OnOK() override;
  // Every way of ending the program comes here: the tray icon goes first.
  void OnCancel() override;

 private:
  void OnPaint();
  HCURSOR OnQueryDragIcon();
  LRESULT OnSessionAlert(WPARAM wParam, LPARAM lParam);
  LRESULT OnSessionClear(WPARAM wParam, LPARAM lParam);
  void OnTimer(UINT_PTR id);
  void OnSize(UINT type, int width, int height);
  void OnTrayShow();
  void OnTrayExit();
  void PutUpTrayIcon();
  void OnSysCommand(UINT command, LPARAM parameter);
  void OnAbout();
  void OnSetting();
  void OnTrayAbout();
  void AppendAboutToSystemMenu() const;
  static void ShowAboutBox();
  void BlinkStep();
  void InsertTabs();
  void SetUpButtons();

  DlgSetting m_setting;
  Systray m_tray;
  HICON m_hAlertIcon = nullptr;
  HICON m_hNormalIcon = nullptr;
  HICON m_hCurrentIcon = nullptr;
  HICON m_hBlinkIcon = nullptr;
  HICON m_hBlankIcon = nullptr;
  UINT_PTR m_nBlinkTimer = 0;
  UINT_PTR m_nHideTimer = 0;
  CImageList m_tabImages;
  HICON m_hSessionsTabIcon = nullptr;
  HICON m_hFilesTabIcon = nullptr;
  HICON m_hSharesTabIcon = nullptr;
  COrbekButton m_btnAbout;
  COrbekButton m_btnSetting;
  COrbekButton m_btnExit;
  TabManager m_tab;
  HICON m_hIcon = nullptr;
};
