#include "monitors/ListFeed.h"

ListFeed::ListFeed(LPVOID listControl)
    : m_thread(*AfxGetThread()),
      m_page(::GetParent(static_cast<const CListCtrl*>(listControl)->m_hWnd)),
      m_mainWindow(::GetParent(m_page)) {}

bool ListFeed::HandOver(ListRows& rows) const {
  if (Stopping()) return false;
  ListSort sort;
  ::SendMessageA(m_page, kListSortMessage, 0, reinterpret_cast<LPARAM>(&sort));
  SortedRows sorted = SortRows(std::move(rows), sort);
  ::SendMessageA(m_page, kRowsHandOverMessage, 0, reinterpret_cast<LPARAM>(&sorted));
  // What the page let go of (or, when it took nothing, the rows themselves) is released by the
  // caller, and the order the page showed here.
  rows = std::move(sorted.rows);
  return true;
}

bool ListFeed::SetClock(std::time_t now) const {
  if (Stopping()) return false;
  ::SendMessageA(m_page, kListClockMessage, static_cast<WPARAM>(now), 0);
  return true;
}

bool ListFeed::Post(UINT message) const {
  if (Stopping()) return false;
  ::PostMessageA(m_mainWindow, message, 0, 0);
  return true;
}
