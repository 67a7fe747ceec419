#include "tests/win/support/ModalDriver.h"

#include <cstring>

#include "tests/win/support/Utf8.h"

namespace wintest {
namespace {

constexpr int kBoxTextId = 0xFFFF;

struct Search {
  HWND menu = nullptr;
  HWND box = nullptr;
};

std::string ClassOf(HWND window) {
  char name[64] = {};
  ::GetClassNameA(window, name, sizeof name);
  return name;
}

std::string TextOf(HWND window) {
  std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return Utf8(text);
}

BOOL CALLBACK FindModal(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  if (!::IsWindowVisible(window)) return TRUE;
  const std::string name = ClassOf(window);
  if (name == "#32768") search->menu = window;
  if (name == "#32770" && ::GetDlgItem(window, kBoxTextId)) search->box = window;
  return TRUE;
}

void PostKey(HWND window, UINT key) {
  ::PostMessageA(window, WM_KEYDOWN, key, 1);
  ::PostMessageA(window, WM_KEYUP, key, 1 | (3u << 30));
}

}  // namespace

ModalDriver::ModalDriver(std::vector<ModalStep> steps)
    : m_uiThread(::GetCurrentThreadId()), m_steps(std::move(steps)), m_thread([this] { Run(); }) {}

ModalDriver::~ModalDriver() {
  m_stop = true;
  m_thread.join();
}

std::vector<SeenMenu> ModalDriver::Menus() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_menus;
}

std::vector<SeenBox> ModalDriver::Boxes() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_boxes;
}

void ModalDriver::Run() {
  while (!m_stop) {
    ::Sleep(20);
    Search search;
    ::EnumThreadWindows(m_uiThread, FindModal, reinterpret_cast<LPARAM>(&search));
    const std::size_t next = m_next;
    const bool stepsLeft = next < m_steps.size();
    if (search.menu) {
      const bool expected = stepsLeft && m_steps[next].kind == ModalStep::Kind::Menu;
      Answer(search.menu, true, expected ? m_steps[next].choice : -1, expected);
    } else if (search.box) {
      const bool expected = stepsLeft && m_steps[next].kind == ModalStep::Kind::Box;
      Answer(search.box, false, expected ? m_steps[next].choice : IDCANCEL, expected);
    }
  }
}

void ModalDriver::Answer(HWND window, bool isMenu, int choice, bool expected) {
  if (isMenu) {
    DWORD_PTR menu = 0;
    if (!::SendMessageTimeoutA(window, MN_GETHMENU, 0, 0, SMTO_NORMAL, 5000, &menu) || !menu) {
      return;
    }
    SeenMenu seen;
    const auto handle = reinterpret_cast<HMENU>(menu);
    for (int i = 0, n = ::GetMenuItemCount(handle); i < n; ++i) {
      char text[256] = {};
      ::GetMenuStringA(handle, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
      seen.items.emplace_back(text);
      seen.grayed.push_back((::GetMenuState(handle, static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED) != 0);
    }
    {
      std::lock_guard<std::mutex> guard(m_lock);
      m_menus.push_back(seen);
    }
    // The step counts as done before the answer, which lets the user-interface thread go on.
    if (expected) ++m_next;
    if (choice < 0) {
      PostKey(window, VK_ESCAPE);
    } else {
      for (int i = 0; i <= choice; ++i) PostKey(window, VK_DOWN);
      PostKey(window, VK_RETURN);
    }
  } else {
    SeenBox seen;
    seen.caption = TextOf(window);
    seen.text = TextOf(::GetDlgItem(window, kBoxTextId));
    seen.owner = ::GetWindow(window, GW_OWNER);
    seen.expected = expected;
    for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
      if (ClassOf(child) == "Button" && ::IsWindowVisible(child)) seen.buttons.push_back(::GetDlgCtrlID(child));
    }
    {
      std::lock_guard<std::mutex> guard(m_lock);
      m_boxes.push_back(seen);
    }
    if (expected) ++m_next;
    HWND button = ::GetDlgItem(window, choice);
    if (!button) button = ::GetDlgItem(window, IDOK);
    ::PostMessageA(button, BM_CLICK, 0, 0);
  }
  // The next step waits until this window has gone.
  const ULONGLONG deadline = ::GetTickCount64() + 10000;
  while (::IsWindow(window) && ::IsWindowVisible(window) && ::GetTickCount64() < deadline) ::Sleep(10);
}

namespace {
template <class Char>
std::basic_string<Char> ClipboardData(UINT format) {
  std::basic_string<Char> text;
  if (!::OpenClipboard(nullptr)) return text;
  if (HANDLE data = ::GetClipboardData(format)) {
    if (const Char* units = static_cast<const Char*>(::GlobalLock(data))) {
      text = units;
      ::GlobalUnlock(data);
    }
  }
  ::CloseClipboard();
  return text;
}
}  // namespace

std::string ClipboardText() { return Utf8(ClipboardData<wchar_t>(CF_UNICODETEXT)); }

std::string ClipboardText8Bit() { return ClipboardData<char>(CF_TEXT); }

void ClearClipboard() {
  if (!::OpenClipboard(nullptr)) return;
  ::EmptyClipboard();
  ::CloseClipboard();
}

}  // namespace wintest
