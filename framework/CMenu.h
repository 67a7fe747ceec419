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
  // Runs the menu and gives the id of the chosen item, 0 when none was chosen.
  UINT TrackPopupMenuForCommand(UINT flags, int x, int y, HWND owner) const {
    return static_cast<UINT>(
        ::TrackPopupMenu(m_menu.Get(), flags | TPM_RETURNCMD, x, y, 0, owner, nullptr));
  }

 private:
  MenuHandle m_menu;
};
