#pragma once
// A worker's hold on its page: the cycle's rows handed over in one step, which the
// user-interface thread takes while the worker waits, and the posts to the main window, with the
// worker's stop checked before each of them.
#include <windows.h>

#include <ctime>

#include "framework/CListCtrl.h"
#include "framework/CWinThread.h"
#include "monitors/ListRows.h"
#include "monitors/RowOrder.h"

// Sent by a worker to its page: lParam points at the worker's SortedRows, which the page swaps
// with the rows and order it showed. The page leaves them alone once its window is being
// destroyed.
inline constexpr UINT kRowsHandOverMessage = WM_APP + 1;
// Sent by a worker to its page at each cycle: wParam is the cycle's moment (a time_t), to which
// the list's clock cells count.
inline constexpr UINT kListClockMessage = WM_APP + 2;
// Sent by a worker to its page before a hand-over: lParam points at a ListSort, which the page
// sets to the list's sort, so that the worker sorts the rows rather than the page's thread.
inline constexpr UINT kListSortMessage = WM_APP + 3;
// Posted by a page to itself while bands of its new rows in view remain to be painted.
inline constexpr UINT kPaintBandMessage = WM_APP + 4;

class ListFeed {
 public:
  // The worker's one argument is its page's list control.
  explicit ListFeed(LPVOID listControl);

  bool Stopping() const { return m_thread.StopRequested(); }
  // The pause between cycles; false when the worker is to stop.
  bool Pause(DWORD milliseconds) const { return m_thread.Pause(milliseconds); }

  // Each returns false, having done nothing, once a stop was asked for. A hand-over sorts the
  // rows as the list is sorted, here; after it `rows` holds the rows the list showed before.
  bool HandOver(ListRows& rows) const;
  // Sent rather than posted, so that it keeps its order with the hand-overs.
  bool SetClock(std::time_t now) const;
  bool Post(UINT message) const;

 private:
  const CWinThread& m_thread;
  HWND m_page;        // the list's parent
  HWND m_mainWindow;  // the page's parent
};

// Runs a worker's cycles until it is asked to stop: Cycle returns false when a stop came during
// the cycle, then the pause follows.
template <class Cycle>
UINT RunWorker(const ListFeed& feed, DWORD pauseMilliseconds, Cycle cycle) {
  while (!feed.Stopping()) {
    if (!cycle()) break;
    if (!feed.Pause(pauseMilliseconds)) break;
  }
  return 0;
}
