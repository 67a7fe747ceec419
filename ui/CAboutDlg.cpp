#include "ui/CAboutDlg.h"

#include "res/resource.h"

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {}

const MessageMap& CAboutDlg::ThisMessageMap() {
  return MessageMapFor<CAboutDlg, CDialog>::Chain({});
}

// The box shows only fixed texts: nothing is exchanged.
void CAboutDlg::DoDataExchange(CDataExchange* exchange) { CDialog::DoDataExchange(exchange); }
