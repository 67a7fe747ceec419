#pragma once
// In full-row selection the list draws every row's first column at every paint, wherever the
// area being painted lies: the Active Time strip that a clock tick repaints costs the icon and
// the text of each first column too, and the icon is the dearest part of a row. Through the
// list's custom-draw notifications, a row whose first column lies wholly outside the area being
// painted has that column skipped, which changes no pixel. The focused row is always drawn: its
// first column is where the list learns where the focus rectangle goes.
#include <windows.h>
#include <commctrl.h>

class FirstColumnSkip {
 public:
  // The answer to the list's NM_CUSTOMDRAW, to combine with the page's other drawing: the flags
  // it needs, or CDRF_SKIPDEFAULT for a first column to leave undrawn.
  LRESULT OnCustomDraw(const NMLVCUSTOMDRAW& draw);

 private:
  // Of the paint under way: the horizontal extent of the area painted and of the first column.
  int m_paintLeft = 0;
  int m_paintRight = 0;
  int m_columnLeft = 0;
  int m_columnRight = 0;
  bool m_skipRow = false;  // the row being drawn has its first column skipped
};
