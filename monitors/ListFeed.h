#pragma once
// A worker's hold on its page's list: the list operations a cycle makes, each a message the
// user-interface thread carries out, with the worker's stop checked before every one of them.
#include <windows.h>

#include <string>
#include <vector>

#include "framework/CListCtrl.h"
#include "framework/CWinThread.h"

class ListFeed {
 public:
  // The worker's one argument is its page's list control.
  explicit ListFeed(LPVOID listControl);

  bool Stopping() const { return m_thread.StopRequested(); }
  // The pause between cycles; false when the worker is to stop.
  bool Pause(DWORD milliseconds) const { return m_thread.Pause(milliseconds); }
  // The main window: the parent of the list's parent, the page.
  HWND MainWindow() const { return m_mainWindow; }

  // Each returns false, having done nothing, once a stop was asked for.
  bool DeleteAllRows() const;
  // Inserts a row at the top with the first text, then sets the other columns in order.
  bool InsertTopRow(const std::vector<std::string>& texts) const;
  bool Post(UINT message) const;

 private:
  const CListCtrl& m_list;
  const CWinThread& m_thread;
  HWND m_mainWindow;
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
