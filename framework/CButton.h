#pragma once
// The button control. An owner-drawn button paints itself in DrawItem, which the parent's
// WM_DRAWITEM reaches through reflection.
#include "framework/CWnd.h"

class CButton : public CWnd {
 public:
  int GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
  void SetCheck(int state) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(state)); }

  virtual void DrawItem(DRAWITEMSTRUCT* item);

 protected:
  bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};
