#pragma once
// The frame the three pages share: a child dialog with one owner-data report list fed by a worker
// thread, which hands the page each cycle's rows in one step. The page sets the list up, starts
// the worker in its initialisation and stops it, then closes its log, when its window is
// destroyed.
#include <cstdio>
#include <memory>
#include <span>
#include <string>

#include "framework/CDialog.h"
#include "framework/CImageList.h"
#include "framework/CListCtrl.h"
#include "framework/CWinThread.h"
#include "logs/LogFile.h"
#include "monitors/FirstColumnSkip.h"
#include "monitors/ListContent.h"
#include "monitors/PathCells.h"
#include "monitors/RowActions.h"

class DlgSetting;

// A page's event log: the process-wide pointer its worker writes through, its file, the option that turns it on, and the
// texts that open and close a block.
struct PageLog {
  std::FILE** published;
  const char* path;
  int DlgSetting::*option;
  std::string (*banner)(const std::string& timestamp);
  std::string (*footer)(const std::string& timestamp);
};

struct PageSpec {
  UINT templateId;
  int listId;
  int iconId;
  std::span<const ColumnSpec> columns;
  AFX_THREADPROC worker;
  const PageLog* log;        // null for a page without a log
  const RowAction* action;   // the page's own item of the rows' menu, or null
};

class MonitorPage : public CDialog {
 public:
  explicit MonitorPage(const PageSpec& spec);
  ~MonitorPage() override;

  static const MessageMap& ThisMessageMap();
  const MessageMap& GetMessageMap() const override { return ThisMessageMap(); }

  const CListCtrl& List() const { return m_list; }
  const ListContent& Content() const { return m_content; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* exchange) override;
  // Enter and Escape pressed inside the page neither close nor hide it.
  void OnOK() override {}
  void OnCancel() override {}
  void OnDestroy();
  LRESULT OnRowsHandOver(WPARAM wParam, LPARAM lParam);
  LRESULT OnListClock(WPARAM wParam, LPARAM lParam);
  LRESULT OnListSort(WPARAM wParam, LPARAM lParam);
  // Posted by the page to itself: the next band of the new rows in view is painted.
  LRESULT OnPaintBand(WPARAM wParam, LPARAM lParam);
  LRESULT OnNotify(WPARAM wParam, LPARAM lParam);
  // The rows' menu: from a right click, Shift+F10 or the menu key in the list.
  LRESULT OnContextMenu(WPARAM wParam, LPARAM lParam);

  std::unique_ptr<CWinThread> m_pWorker;
  CImageList m_pageImages;
  HICON m_hPageIcon = nullptr;
  CListCtrl m_list;

 private:
  // The page's log is opened before its worker starts and closed after it has stopped.
  void OpenLog();
  void CloseLog();
  POINT MenuPosition(LPARAM lParam) const;
  void CopySelection() const;

  PageSpec m_spec;
  LogFile m_log;
  ListContent m_content;
  PathCells m_paths;
  FirstColumnSkip m_firstColumns;
  bool m_closing = false;  // the window is being destroyed: no hand-over is taken
};
