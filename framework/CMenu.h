#pragma once
// A menu the program creates for itself and releases with its owner.
#include "framework/CObject.h"
#include "framework/Handle.h"

class CMenu : public CObject {
 public:
  bool CreatePopupMenu() {
    m_menu.Reset(::CreatePopupMenu());
    return static_cast<bool>(m_menu);
  }
  bool AppendMenu(UINT flags, UINT_PTR id = 0, const char* text = nullptr) {
    return ::AppendMenuA(m_menu.Get(), flags, id, text) != FALSE;
  }
  bool TrackPopupMenu(UINT flags, int x, int y, HWND owner) const {
    return ::TrackPopupMenu(m_menu.Get(), flags, x, y, 0, owner, nullptr) != FALSE;
  }

 private:
  MenuHandle m_menu;
};
