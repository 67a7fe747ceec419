#pragma once
// A header control, such as the one of a report list: one inline call per header message.
#include <commctrl.h>

#include "framework/CWnd.h"

class CHeaderCtrl {
 public:
  explicit CHeaderCtrl(HWND header) : m_hWnd(header) {}

  int GetItemCount() const {
    return static_cast<int>(::SendMessageA(m_hWnd, HDM_GETITEMCOUNT, 0, 0));
  }
  bool GetItem(int index, HDITEMA* item) const {
    return ::SendMessageA(m_hWnd, HDM_GETITEMA, static_cast<WPARAM>(index),
                          reinterpret_cast<LPARAM>(item)) != FALSE;
  }
  bool SetItem(int index, const HDITEMA* item) const {
    return ::SendMessageA(m_hWnd, HDM_SETITEMA, static_cast<WPARAM>(index),
                          reinterpret_cast<LPARAM>(item)) != FALSE;
  }

  HWND m_hWnd;
};
