#pragma once
// The notification-area icon that stands in for the hidden main window: a hidden window that
// receives the icon's mouse messages and its blink timer, the Show/About/Exit menu, and the
// blinking that alternates the icon with a blank one every 500 ms.
#include "framework/CMenu.h"
#include "framework/CWnd.h"

inline constexpr UINT_PTR TIMER_TRAY_BLINK = 1111;

class Systray : public CWnd {
 public:
  Systray() = default;
  ~Systray() override = default;

  static const MessageMap& ThisMessageMap();
  const MessageMap& GetMessageMap() const override { return ThisMessageMap(); }

  // Creates the hidden window and the menu; shows no icon.
  void Create();
  // Puts the icon up with its tip; with blink, also starts blinking it.
  void AddIcon(HICON icon, bool blink);
  // Changes the shown icon; blink starts (or restarts) its blinking, no blink stops any.
  void ModifyIcon(HICON icon, bool blink);
  // Stops any blinking and takes the icon away.
  void RemoveIcon();

 protected:
  // The shell's "TaskbarCreated" message, whose id is only known at run time.
  bool OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  LRESULT OnTrayNotify(WPARAM wParam, LPARAM lParam);
  void OnTimer(UINT_PTR id);
  void StartBlinking(HICON icon);
  void Notify(DWORD request, UINT flags, HICON icon) const;

  CMenu m_menu;
  HICON m_hBlankIcon = nullptr;
  HICON m_hFlashIcon = nullptr;
  HICON m_hBlinkIcon = nullptr;
  UINT_PTR m_nBlinkTimer = 0;
  // A re-created taskbar has forgotten every icon: these put ours back as it was.
  UINT m_nTaskbarCreated = 0;
  bool m_iconShown = false;
  HICON m_hShownIcon = nullptr;
};
