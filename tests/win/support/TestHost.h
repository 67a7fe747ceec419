#pragma once
// A stand-in for the main window: a top-level window that holds the settings record the pages
// read their logging option from, and counts the alert messages the session worker posts to it.
#include <windows.h>

#include <vector>

#include "framework/CWnd.h"
#include "settings/DlgSetting.h"
#include "settings/SettingsOwner.h"

namespace wintest {

class TestHost : public CWnd, public SettingsOwner {
 public:
  // Both logs off unless a test turns them on before it creates a page.
  TestHost();
  ~TestHost() override;

  static const MessageMap& ThisMessageMap();
  const MessageMap& GetMessageMap() const override { return ThisMessageMap(); }

  const DlgSetting& Settings() const override { return m_setting; }

  bool Create(bool visible = true);

  DlgSetting m_setting;
  // WM_SESSION_ALERT and WM_SESSION_CLEAR in the order they arrived, with their parameters.
  struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  std::vector<Received> m_received;
  int Count(UINT message) const;

 private:
  LRESULT OnSessionAlert(WPARAM wParam, LPARAM lParam);
  LRESULT OnSessionClear(WPARAM wParam, LPARAM lParam);
};

}  // namespace wintest
