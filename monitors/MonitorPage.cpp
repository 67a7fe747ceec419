#include "monitors/MonitorPage.h"

#include <commctrl.h>
#include <windowsx.h>

#include <string>
#include <vector>

#include "framework/CWinApp.h"
#include "monitors/ListFeed.h"
#include "framework/CMenu.h"
#include "logs/LogFile.h"
#include "monitors/ActionTexts.h"
#include "monitors/ShownText.h"
#include "logs/TimeText.h"
#include "settings/DlgSetting.h"
#include "settings/SettingsOwner.h"

MonitorPage::MonitorPage(const PageSpec& spec)
    : CDialog(spec.templateId),
      m_spec(spec),
      m_content(m_list, spec.columns),
      m_paths(m_content, spec.columns) {}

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
      Map::OnMessage<&MonitorPage::OnListClock>(kListClockMessage),
      Map::OnMessage<&MonitorPage::OnListSort>(kListSortMessage),
      Map::OnMessage<&MonitorPage::OnPaintBand>(kPaintBandMessage),
      Map::OnMessage<&MonitorPage::OnNotify>(WM_NOTIFY),
      Map::OnMessage<&MonitorPage::OnContextMenu>(WM_CONTEXTMENU),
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
  // Names come in every script: the cells are given in UTF-16, whatever the code page.
  m_list.SetUnicodeFormat(true);
  for (size_t i = 0; i < m_spec.columns.size(); ++i) {
    m_list.InsertColumn(static_cast<int>(i), m_spec.columns[i].title, LVCFMT_LEFT,
                        m_spec.columns[i].width);
  }
  m_hPageIcon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(m_spec.iconId));
  m_pageImages.Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 0);
  m_pageImages.Add(m_hPageIcon);
  m_list.SetImageList(m_pageImages.GetSafeHandle(), LVSIL_SMALL);
  m_paths.Attach(m_hWnd, m_list.m_hWnd);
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
  m_paths.Detach();
  Default();
}

LRESULT MonitorPage::OnRowsHandOver(WPARAM, LPARAM lParam) {
  // A worker that sent its rows while the page was being destroyed keeps them.
  if (m_closing || !m_list.m_hWnd) return 0;
  if (m_content.Replace(*reinterpret_cast<SortedRows*>(lParam))) PostMessage(kPaintBandMessage);
  return 1;
}

LRESULT MonitorPage::OnPaintBand(WPARAM, LPARAM) {
  if (m_closing || !m_list.m_hWnd) return 0;
  if (m_content.PaintNextBand()) PostMessage(kPaintBandMessage);
  return 0;
}

LRESULT MonitorPage::OnListSort(WPARAM, LPARAM lParam) {
  if (m_closing || !m_list.m_hWnd) return 0;
  *reinterpret_cast<ListSort*>(lParam) = m_content.Sort();
  return 1;
}

LRESULT MonitorPage::OnListClock(WPARAM wParam, LPARAM) {
  if (m_closing || !m_list.m_hWnd) return 0;
  m_content.SetClock(static_cast<std::time_t>(wParam));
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
      case NM_CUSTOMDRAW: {
        const auto& draw = *reinterpret_cast<const NMLVCUSTOMDRAW*>(lParam);
        const LRESULT skip = m_firstColumns.OnCustomDraw(draw);
        if (skip & CDRF_SKIPDEFAULT) return CDRF_SKIPDEFAULT;
        return skip | m_paths.OnCustomDraw(draw);
      }
      case LVN_COLUMNCLICK:
        m_content.SortBy(reinterpret_cast<const NMLISTVIEW*>(lParam)->iSubItem);
        return 0;
      case LVN_KEYDOWN:
        if (reinterpret_cast<const NMLVKEYDOWN*>(lParam)->wVKey == 'C' &&
            (::GetKeyState(VK_CONTROL) & 0x8000) != 0) {
          CopySelection();
        }
        return 0;
      default:
        break;
    }
  }
  Default();
  return 0;
}

namespace {
enum MenuCommand : UINT { kActCommand = 1, kCopyCommand = 2 };
}

LRESULT MonitorPage::OnContextMenu(WPARAM wParam, LPARAM lParam) {
  if (reinterpret_cast<HWND>(wParam) != m_list.m_hWnd) {
    Default();
    return 0;
  }
  const UINT enabled = m_list.GetSelectedCount() > 0 ? MF_ENABLED : MF_GRAYED;
  CMenu menu;
  if (!menu.CreatePopupMenu()) return 0;
  if (m_spec.action) menu.AppendMenu(MF_STRING | enabled, kActCommand, m_spec.action->menuText);
  menu.AppendMenu(MF_STRING | enabled, kCopyCommand, "Copy");
  const POINT at = MenuPosition(lParam);
  switch (menu.TrackPopupMenuForCommand(TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, m_hWnd)) {
    case kActCommand: {
      // Copies of the rows selected now: a cycle may replace the page's rows while the question
      // is open.
      const std::vector<ListRow> chosen = m_content.SelectedRows();
      if (m_spec.action) m_spec.action->run(GetParentHwnd(), chosen);
      break;
    }
    case kCopyCommand:
      CopySelection();
      break;
    default:
      break;
  }
  return 0;
}

// From the keyboard the menu opens at the focused row, or at the list's corner without one.
POINT MonitorPage::MenuPosition(LPARAM lParam) const {
  POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  if (at.x != -1 || at.y != -1) return at;
  at = {0, 0};
  const int focused = m_list.GetNextItem(-1, LVNI_FOCUSED);
  RECT row{};
  if (focused >= 0 && m_list.GetItemRect(focused, &row, LVIR_LABEL)) at = {row.left, row.bottom};
  ::ClientToScreen(m_list.m_hWnd, &at);
  return at;
}

void MonitorPage::CopySelection() const {
  const std::vector<ListRow> shown = m_content.SelectedRows();
  if (shown.empty()) return;
  std::vector<const ListRow*> rows;
  for (const ListRow& row : shown) rows.push_back(&row);
  std::vector<std::u16string> titles;
  for (const ColumnSpec& column : m_spec.columns) titles.push_back(WidenAscii(column.title));
  CopyToClipboard(m_hWnd, CopyText(titles, rows));
}
