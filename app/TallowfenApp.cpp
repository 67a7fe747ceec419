#include "app/TallowfenApp.h"

#include "app/TallowfenDlg.h"

CTallowfenApp theApp;

BOOL CTallowfenApp::InitInstance() {
  CTallowfenDlg dialog;
  m_pMainWnd = &dialog;
  dialog.DoModal();
  m_pMainWnd = nullptr;
  // No message loop of the application's own follows the main window's run.
  return FALSE;
}
