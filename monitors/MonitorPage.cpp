#include "monitors/MonitorPage.h"

#include <commctrl.h>

#include "framework/CWinApp.h"
#include "logs/LogFile.h"
#include "logs/TimeText.h"
#include "settings/DlgSetting.h"
#include "settings/SettingsOwner.h"

MonitorPage::MonitorPage(const PageSpec& spec) : CDialog(spec.templateId), m_spec(spec) {}

MonitorPage::~MonitorPage() {
  // The window goes first, while the members its destruction uses are still there.
  if (m_hWnd) DestroyWindow();
}

const MessageMap& MonitorPage::ThisMessageMap() {
  using Map = MessageMapFor<MonitorPage>;
  static constexpr MessageEntry entries[] = {Map::OnDestroy<&MonitorPage::OnDestroy>()};
  static const MessageMap map{&CDialog::ThisMessageMap(), entries};
  return map;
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

void MonitorPage::OpenLog() const {
  if (!m_spec.log) return;
  *m_spec.log->stream = nullptr;
  const DlgSetting* settings = FindSettingsOf(GetParentHwnd());
  if (settings && settings->*m_spec.log->option) {
    *m_spec.log->stream = OpenLogFile(m_spec.log->path, m_spec.log->banner(CurrentTimestampText()));
  }
}

void MonitorPage::CloseLog() const {
  if (m_spec.log) CloseLogFile(*m_spec.log->stream, m_spec.log->footer(CurrentTimestampText()));
}

void MonitorPage::OnDestroy() {
  if (m_pWorker) m_pWorker->Stop();
  CloseLog();
  Default();
}
