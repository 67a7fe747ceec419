#pragma once
// The About box: template 100, owned by the application's main window, ended by OK, Escape or
// the close box.
#include "framework/CDialog.h"

class CAboutDlg : public CDialog {
 public:
  CAboutDlg();
  ~CAboutDlg() override = default;

  static const MessageMap& ThisMessageMap();
  const MessageMap& GetMessageMap() const override { return ThisMessageMap(); }

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
};
