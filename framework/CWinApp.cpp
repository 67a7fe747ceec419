#include "framework/CWinApp.h"

#include <commctrl.h>

namespace {
CWinApp* g_application = nullptr;
}  // namespace

CWinApp::CWinApp() { g_application = this; }

CWinApp::~CWinApp() {
  if (g_application == this) g_application = nullptr;
}

const MessageMap& CWinApp::ThisMessageMap() {
  using Map = MessageMapFor<CWinApp, CCmdTarget>;
  static constexpr MessageEntry entries[] = {Map::OnCommand<&CWinApp::OnHelp>(0xE146)};
  return Map::Chain(entries);
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::Run() {
  MSG message;
  while (::GetMessageA(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageA(&message);
  }
  return ExitInstance();
}

int CWinApp::ExitInstance() { return 0; }

// The program carries no help of its own.
void CWinApp::OnHelp() {}

CWinApp* AfxGetApp() { return g_application; }

CWnd* AfxGetMainWnd() { return g_application ? g_application->m_pMainWnd : nullptr; }

HINSTANCE AfxGetInstanceHandle() {
  if (g_application && g_application->m_hInstance) return g_application->m_hInstance;
  return ::GetModuleHandleA(nullptr);
}

HINSTANCE AfxGetResourceHandle() { return AfxGetInstanceHandle(); }

int AfxWinMain(HINSTANCE instance, int) {
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  CWinApp* application = AfxGetApp();
  if (!application) return 1;
  application->m_hInstance = instance;
  if (!application->InitInstance()) return application->ExitInstance();
  return application->Run();
}
