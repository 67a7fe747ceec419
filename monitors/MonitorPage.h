#pragma once
// The frame the three pages share: a child dialog with one report list fed by a worker thread.
// The page sets the list up, starts the worker in its initialisation and stops it, then closes
// its log, when its window is destroyed.
#include <memory>
#include <span>

#include "framework/CDialog.h"
#include "framework/CImageList.h"
#include "framework/CListCtrl.h"
#include "framework/CWinThread.h"

struct ColumnSpec {
  const char* title;
  int width;  // pixels
};

struct PageSpec {
  UINT templateId;
  int listId;
  int iconId;
  std::span<const ColumnSpec> columns;
  AFX_THREADPROC worker;
};

class MonitorPage : public CDialog {
 public:
  explicit MonitorPage(const PageSpec& spec);
  ~MonitorPage() override;

  static const MessageMap& ThisMessageMap();
  const MessageMap& GetMessageMap() const override { return ThisMessageMap(); }

  const CListCtrl& List() const { return m_list; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* exchange) override;
  // Enter and Escape pressed inside the page neither close nor hide it.
  void OnOK() override {}
  void OnCancel() override {}
  void OnDestroy();

  // The page's log, opened before its worker starts and closed after it has stopped.
  virtual void OpenLog() {}
  virtual void CloseLog() {}

  std::unique_ptr<CWinThread> m_pWorker;
  CImageList m_pageImages;
  HICON m_hPageIcon = nullptr;
  CListCtrl m_list;

 private:
  PageSpec m_spec;
};
