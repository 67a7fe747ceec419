#include "framework/CWinApp.h"

#include <commctrl.h>

#include <string>

namespace {
CWinApp* g_application = nullptr;

// Without a given name the application is named after its executable file.
std::string NameFromModule() {
  char path[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string name(path);
  if (const auto slash = name.find_last_of("\\/"); slash != std::string::npos) name.erase(0, slash + 1);
  if (const auto dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
  return name;
}
}  // namespace

CWinApp::CWinApp(const char* appName) : m_pszAppName(appName) { g_application = this; }

CWinApp::~CWinApp() {
  if (g_application == this) g_application = nullptr;
}

const MessageMap& CWinApp::ThisMessageMap() {
  using Map = MessageMapFor<CWinApp>;
  static constexpr MessageEntry entries[] = {Map::OnCommand<&CWinApp::OnHelp>(0xE146)};
  static const MessageMap map{&CCmdTarget::ThisMessageMap(), entries};
  return map;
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
  application->m_appName = application->m_pszAppName ? application->m_pszAppName : NameFromModule();
  application->m_pszAppName = application->m_appName.c_str();
  if (!application->InitInstance()) return application->ExitInstance();
  return application->Run();
}
