#pragma once
// The application object. The program defines exactly one; WinMain finds it through AfxGetApp,
// calls InitInstance and, when that asks for it, runs a message loop.
#include <windows.h>

#include "framework/CWinThread.h"

class CWnd;

class CWinApp : public CWinThread {
 public:
  CWinApp();
  ~CWinApp() override;

  static const MessageMap& ThisMessageMap();
  const MessageMap& GetMessageMap() const override { return ThisMessageMap(); }

  virtual BOOL InitInstance();
  virtual int Run();
  virtual int ExitInstance();
  void OnHelp();

  HINSTANCE m_hInstance = nullptr;
  CWnd* m_pMainWnd = nullptr;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();

// The body of WinMain: common controls, then the application object's life.
int AfxWinMain(HINSTANCE instance, int showCommand);
