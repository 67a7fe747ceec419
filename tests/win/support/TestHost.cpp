#include "tests/win/support/TestHost.h"

#include <algorithm>

#include "monitors/SessionMessages.h"

namespace wintest {
namespace {
constexpr char kHostClass[] = "TallowfenWinTestHost";
}

TestHost::TestHost() {
  m_setting.EnableSessionLog = 0;
  m_setting.EnableSharedFileLog = 0;
}

TestHost::~TestHost() {
  if (m_hWnd) DestroyWindow();
}

const MessageMap& TestHost::ThisMessageMap() {
  using Map = MessageMapFor<TestHost>;
  static constexpr MessageEntry entries[] = {
      Map::OnMessage<&TestHost::OnSessionAlert>(WM_SESSION_ALERT),
      Map::OnMessage<&TestHost::OnSessionClear>(WM_SESSION_CLEAR),
  };
  static const MessageMap map{&CWnd::ThisMessageMap(), entries};
  return map;
}

bool TestHost::Create(bool visible) {
  CWnd::RegisterObjectClass(kHostClass, 0, nullptr, ::LoadCursor(nullptr, IDC_ARROW),
                            reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | (visible ? WS_VISIBLE : 0);
  return CreateEx(0, kHostClass, "Tallowfen test host", style, 0, 0, 900, 600, nullptr, nullptr);
}

int TestHost::Count(UINT message) const {
  return static_cast<int>(std::count_if(m_received.begin(), m_received.end(),
                                        [&](const Received& r) { return r.message == message; }));
}

LRESULT TestHost::OnSessionAlert(WPARAM wParam, LPARAM lParam) {
  m_received.push_back({WM_SESSION_ALERT, wParam, lParam});
  return 0;
}

LRESULT TestHost::OnSessionClear(WPARAM wParam, LPARAM lParam) {
  m_received.push_back({WM_SESSION_CLEAR, wParam, lParam});
  return 0;
}

}  // namespace wintest
