#include "framework/CButton.h"

// A plain button draws nothing of its own; owner-drawn kinds override this.
void CButton::DrawItem(DRAWITEMSTRUCT*) {}

bool CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_DRAWITEM) {
    DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
    *result = TRUE;
    return true;
  }
  return CWnd::OnChildNotify(message, wParam, lParam, result);
}
