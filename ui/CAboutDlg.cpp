#include "ui/CAboutDlg.h"

#include "res/resource.h"

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {}

const MessageMap& CAboutDlg::ThisMessageMap() {
  static const MessageMap map{&CDialog::ThisMessageMap(), {}};
  return map;
}

// The box shows only fixed texts: nothing is exchanged.
void CAboutDlg::DoDataExchange(CDataExchange* exchange) { CDialog::DoDataExchange(exchange); }
