#include "framework/CWnd.h"

#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/CWinApp.h"

namespace {
// The objects bound to windows, per thread: a window's messages run on the thread that created
// it, which is the thread that binds it, so every lookup a message makes is a plain in-process
// search and never a request to the window system.
thread_local std::unordered_map<HWND, CWnd*> t_boundWindows;
}

CWnd::~CWnd() {
  if (m_hWnd && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
  if (!hWnd) return nullptr;
  const auto found = t_boundWindows.find(hWnd);
  return found == t_boundWindows.end() ? nullptr : found->second;
}

void CWnd::Attach(HWND hWnd) {
  m_hWnd = hWnd;
  t_boundWindows[hWnd] = this;
}

void CWnd::Detach() {
  if (m_hWnd) {
    const auto found = t_boundWindows.find(m_hWnd);
    if (found != t_boundWindows.end() && found->second == this) t_boundWindows.erase(found);
  }
  m_hWnd = nullptr;
}

bool CWnd::SubclassWindow(HWND hWnd) {
  if (!hWnd || m_hWnd || FromHandlePermanent(hWnd)) return false;
  Attach(hWnd);
  m_superProc = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::BoundWindowProc)));
  return true;
}

bool CWnd::SubclassDlgItem(int id, CWnd* parent) {
  return parent && SubclassWindow(::GetDlgItem(parent->m_hWnd, id));
}

bool CWnd::RegisterObjectClass(const char* className, UINT classStyle, HICON icon, HCURSOR cursor,
                               HBRUSH background) {
  WNDCLASSA windowClass{};
  windowClass.style = classStyle;
  windowClass.lpfnWndProc = &CWnd::ObjectClassProc;
  windowClass.hInstance = AfxGetInstanceHandle();
  windowClass.hIcon = icon;
  windowClass.hCursor = cursor;
  windowClass.hbrBackground = background;
  windowClass.lpszClassName = className;
  return ::RegisterClassA(&windowClass) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

bool CWnd::CreateEx(DWORD exStyle, const char* className, const char* title, DWORD style, int x,
                    int y, int width, int height, HWND parent, HMENU menu) {
  HWND hWnd = ::CreateWindowExA(exStyle, className, title, style, x, y, width, height, parent, menu,
                                AfxGetInstanceHandle(), this);
  return hWnd != nullptr;
}

bool CWnd::DestroyWindow() {
  return m_hWnd && ::DestroyWindow(m_hWnd) != FALSE;
}

std::string CWnd::GetWindowText() const {
  assert(::IsWindow(m_hWnd));
  const int length = ::GetWindowTextLengthA(m_hWnd);
  std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
  const int copied = ::GetWindowTextA(m_hWnd, buffer.data(), length + 1);
  return std::string(buffer.data(), static_cast<size_t>(copied > 0 ? copied : 0));
}

void CWnd::Default() {
  if (m_defaultRequested) *m_defaultRequested = true;
}

bool CWnd::PreTranslateMessage(MSG*) { return false; }

bool CWnd::Dispatch(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  bool defaultRequested = false;
  bool* outer = std::exchange(m_defaultRequested, &defaultRequested);
  const bool handled = OnWndMsg(message, wParam, lParam, &result);
  m_defaultRequested = outer;
  return handled && !defaultRequested;
}

bool CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  HWND sender = nullptr;
  if (message == WM_NOTIFY) {
    sender = reinterpret_cast<const NMHDR*>(lParam)->hwndFrom;
  } else if (message == WM_DRAWITEM) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (item->CtlType != ODT_MENU) sender = item->hwndItem;
  }
  if (CWnd* control = FromHandlePermanent(sender);
      control && control != this && control->OnChildNotify(message, wParam, lParam, result)) {
    return true;
  }
  if (const MessageEntry* entry = FindEntry(message, wParam)) {
    *result = entry->invoke(*this, wParam, lParam);
    return true;
  }
  if (message == WM_COMMAND && OnCommand(wParam, lParam)) {
    *result = 0;
    return true;
  }
  return false;
}

bool CWnd::OnCommand(WPARAM, LPARAM) { return false; }

bool CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message != WM_NOTIFY) return false;
  const MessageEntry* entry = FindReflectedNotify(reinterpret_cast<const NMHDR*>(lParam)->code);
  if (!entry) return false;
  *result = entry->invoke(*this, wParam, lParam);
  return true;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_superProc) return ::CallWindowProcA(m_superProc, m_hWnd, message, wParam, lParam);
  return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

LRESULT CALLBACK CWnd::BoundWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* wnd = FromHandlePermanent(hWnd);
  if (!wnd) return ::DefWindowProcA(hWnd, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    // The window's last message: hand the window back to its own procedure and unbind.
    WNDPROC super = std::exchange(wnd->m_superProc, nullptr);
    wnd->Detach();
    LRESULT result = 0;
    if (super) {
      ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(super));
      result = ::CallWindowProcA(super, hWnd, message, wParam, lParam);
    } else {
      result = ::DefWindowProcA(hWnd, message, wParam, lParam);
    }
    wnd->PostNcDestroy();
    return result;
  }
  LRESULT result = 0;
  if (wnd->Dispatch(message, wParam, lParam, result)) return result;
  return wnd->DefWindowProc(message, wParam, lParam);
}

LRESULT CALLBACK CWnd::ObjectClassProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* wnd = static_cast<CWnd*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    if (wnd && !wnd->m_hWnd) {
      wnd->Attach(hWnd);
      ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::BoundWindowProc));
      return BoundWindowProc(hWnd, message, wParam, lParam);
    }
  }
  return ::DefWindowProcA(hWnd, message, wParam, lParam);
}
