#include "monitors/MonitorPage.h"

#include <commctrl.h>

#include "framework/CWinApp.h"
#include "monitors/ListFeed.h"
#include "logs/LogFile.h"
#include "logs/TimeText.h"
#include "settings/DlgSetting.h"
#include "settings/SettingsOwner.h"

MonitorPage::MonitorPage(const PageSpec& spec)
    : CDialog(spec.templateId), m_spec(spec), m_content(m_list, spec.columns) {}

MonitorPage::~MonitorPage() {
  // The window goes first, while the members its destruction uses are still there.
  if (m_hWnd) DestroyWindow();
  // The stream goes with m_log; the worker's pointer must not outlive it.
  if (m_spec.log && m_log.Stream() && *m_spec.log->published == m_log.Stream()) {
    *m_spec.log->published = nullptr;
  }
}

const MessageMap& MonitorPage::ThisMessageMap() {
  using Map = MessageMapFor<MonitorPage, CDialog>;
  static constexpr MessageEntry entries[] = {
      Map::OnMessage<&MonitorPage::OnDestroy>(WM_DESTROY),
      Map::OnMessage<&MonitorPage::OnRowsHandOver>(kRowsHandOverMessage),
      Map::OnMessage<&MonitorPage::OnNotify>(WM_NOTIFY),
  };
  return Map::Chain(entries);
}

void MonitorPage::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Control(exchange, m_spec.listId, m_list);
}

BOOL MonitorPage::OnInitDialog() {
  CDialog::OnInitDialog();
  m_list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  for (size_t i = 0; i < m_spec.columns.size(); ++i) {
    m_list.InsertColumn(static_cast<int>(i), m_spec.columns[i].title, LVCFMT_LEFT,
                        m_spec.columns[i].width);
  }
  m_hPageIcon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(m_spec.iconId));
  m_pageImages.Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 0);
  m_pageImages.Add(m_hPageIcon);
  m_list.SetImageList(m_pageImages.GetSafeHandle(), LVSIL_SMALL);
  OpenLog();
  m_pWorker = AfxBeginThread(m_spec.worker, &m_list, THREAD_PRIORITY_NORMAL, 0, 0, nullptr);
  return TRUE;
}

void MonitorPage::OpenLog() {
  if (!m_spec.log) return;
  const DlgSetting* settings = FindSettingsOf(GetParentHwnd());
  if (settings && settings->*m_spec.log->option) {
    m_log.Open(m_spec.log->path, m_spec.log->banner(CurrentTimestampText()));
  }
  *m_spec.log->published = m_log.Stream();
}

void MonitorPage::CloseLog() {
  if (!m_spec.log) return;
  // Only after the worker has stopped: nothing writes through the pointer any more.
  *m_spec.log->published = nullptr;
  m_log.Close(m_spec.log->footer(CurrentTimestampText()));
}

void MonitorPage::OnDestroy() {
  m_closing = true;
  if (m_pWorker) m_pWorker->Stop();
  CloseLog();
  Default();
}

LRESULT MonitorPage::OnRowsHandOver(WPARAM, LPARAM lParam) {
  // A worker that sent its rows while the page was being destroyed keeps them.
  if (m_closing || !m_list.m_hWnd) return 0;
  m_content.Replace(*reinterpret_cast<ListRows*>(lParam));
  return 1;
}

LRESULT MonitorPage::OnNotify(WPARAM, LPARAM lParam) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header->hwndFrom == m_list.m_hWnd) {
    switch (header->code) {
      case LVN_GETDISPINFOA:
        m_content.FillDisplayInfo(reinterpret_cast<NMLVDISPINFOA*>(lParam)->item);
        return 0;
      case LVN_GETDISPINFOW:
        m_content.FillDisplayInfo(reinterpret_cast<NMLVDISPINFOW*>(lParam)->item);
        return 0;
      case LVN_COLUMNCLICK:
        m_content.SortBy(reinterpret_cast<const NMLISTVIEW*>(lParam)->iSubItem);
        return 0;
      default:
        break;
    }
  }
  Default();
  return 0;
}
