#pragma once
// A window object: an HWND and thin calls that send the window its own messages. The object
// that a window belongs to is found in a table of the thread that bound it (the window's own
// thread), filled while the object is bound.
#include <windows.h>

#include <cassert>
#include <string>

#include "framework/CCmdTarget.h"

class CWnd : public CCmdTarget {
 public:
  CWnd() = default;
  ~CWnd() override;

  HWND m_hWnd = nullptr;

  // The object bound to the window, looked up on the window's own thread; null for a window
  // that no object of this thread is bound to.
  static CWnd* FromHandlePermanent(HWND hWnd);

  // Binds this object to an existing window; its messages then go through this object's map.
  bool SubclassWindow(HWND hWnd);
  bool SubclassDlgItem(int id, CWnd* parent);

  // Registers a window class whose windows are created for objects by CreateEx.
  static bool RegisterObjectClass(const char* className, UINT classStyle, HICON icon, HCURSOR cursor,
                                  HBRUSH background);
  bool CreateEx(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y,
                int width, int height, HWND parent, HMENU menu);
  bool DestroyWindow();

  // Sending and posting are const: a message is the window's business, whatever it does.
  // Posting checks no handle: a worker may post to a window that has just been destroyed.
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    assert(::IsWindow(m_hWnd));
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
  }
  bool PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::PostMessageA(m_hWnd, message, wParam, lParam) != FALSE;
  }

  HWND GetParentHwnd() const {
    assert(::IsWindow(m_hWnd));
    return ::GetParent(m_hWnd);
  }
  CWnd* GetParent() const { return FromHandlePermanent(GetParentHwnd()); }
  HWND GetDlgItem(int id) const {
    assert(::IsWindow(m_hWnd));
    return ::GetDlgItem(m_hWnd, id);
  }
  bool ShowWindow(int command) {
    assert(::IsWindow(m_hWnd));
    return ::ShowWindow(m_hWnd, command) != FALSE;
  }
  bool SetWindowPos(HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    assert(::IsWindow(m_hWnd));
    return ::SetWindowPos(m_hWnd, insertAfter, x, y, width, height, flags) != FALSE;
  }
  void GetClientRect(RECT* rect) const {
    assert(::IsWindow(m_hWnd));
    ::GetClientRect(m_hWnd, rect);
  }
  void GetWindowRect(RECT* rect) const {
    assert(::IsWindow(m_hWnd));
    ::GetWindowRect(m_hWnd, rect);
  }
  bool IsIconic() const {
    assert(::IsWindow(m_hWnd));
    return ::IsIconic(m_hWnd) != FALSE;
  }
  HICON SetIcon(HICON icon, bool big) {
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
  }
  UINT_PTR SetTimer(UINT_PTR id, UINT elapse) {
    assert(::IsWindow(m_hWnd));
    return ::SetTimer(m_hWnd, id, elapse, nullptr);
  }
  bool KillTimer(UINT_PTR id) {
    assert(::IsWindow(m_hWnd));
    return ::KillTimer(m_hWnd, id) != FALSE;
  }
  std::string GetWindowText() const;
  // Asks for a repaint; what the control shows stays as it is, so this is const.
  void Invalidate(bool erase = true) const {
    assert(::IsWindow(m_hWnd));
    ::InvalidateRect(m_hWnd, nullptr, erase ? TRUE : FALSE);
  }
  void InvalidateRect(const RECT& rect, bool erase = true) const {
    assert(::IsWindow(m_hWnd));
    ::InvalidateRect(m_hWnd, &rect, erase ? TRUE : FALSE);
  }
  // Paints what is invalid now, rather than when the queue is empty.
  void UpdateWindow() const {
    assert(::IsWindow(m_hWnd));
    ::UpdateWindow(m_hWnd);
  }

  // Called by a handler that wants the system's default processing of the message it handles;
  // that processing runs when the handler returns.
  void Default();

  // Gives a window on the way from a message's target up to the modal dialog the chance to
  // take the message before it is dispatched (dialog keyboard handling).
  virtual bool PreTranslateMessage(MSG* message);

 protected:
  // Handles a message through the map chain (and the reflection of child notifications);
  // false sends it on to the default processing.
  virtual bool OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual bool OnCommand(WPARAM wParam, LPARAM lParam);
  // A notification the parent received from this control, handed back to the control.
  virtual bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual void PostNcDestroy() {}

  // Runs the message through OnWndMsg; false when the default processing must handle it.
  bool Dispatch(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  void Attach(HWND hWnd);
  void Detach();

 private:
  static LRESULT CALLBACK BoundWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK ObjectClassProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

  WNDPROC m_superProc = nullptr;
  bool* m_defaultRequested = nullptr;
};
