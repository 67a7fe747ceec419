#pragma once
#include "framework/CWnd.h"

// One data exchange between a dialog and its controls. The program exchanges no values: it only
// binds controls to their objects, which happens on the first exchange.
class CDataExchange {
 public:
  explicit CDataExchange(CWnd* dialog) : m_pDlgWnd(dialog) {}
  CWnd* m_pDlgWnd;
};

// Binds the dialog's control with this id to its object, unless the object is bound already.
inline void DDX_Control(CDataExchange* exchange, int id, CWnd& control) {
  if (!control.m_hWnd) control.SubclassDlgItem(id, exchange->m_pDlgWnd);
}
