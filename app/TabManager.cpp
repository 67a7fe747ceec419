#include "app/TabManager.h"

#include "monitors/DlgFile.h"
#include "monitors/DlgSession.h"
#include "monitors/DlgShare.h"
#include "res/resource.h"

TabManager::TabManager() {
  m_nPageIds[0] = IDD_SESSION;
  m_nPageIds[1] = IDD_FILE;
  m_nPageIds[2] = IDD_SHARE;
  m_pPages[0] = std::make_unique<DlgSession>();
  m_pPages[1] = std::make_unique<DlgFile>();
  m_pPages[2] = std::make_unique<DlgShare>();
  m_nPageCount = 3;
}

TabManager::~TabManager() = default;

const MessageMap& TabManager::ThisMessageMap() {
  using Map = MessageMapFor<TabManager, CTabCtrl>;
  static constexpr MessageEntry entries[] = {
      Map::OnNotifyReflect<&TabManager::OnSelchange>(TCN_SELCHANGE)};
  return Map::Chain(entries);
}

CDialog* TabManager::Page(int index) const {
  return index >= 0 && index < m_nPageCount ? m_pPages[static_cast<size_t>(index)].get() : nullptr;
}

void TabManager::CreatePages() {
  for (int i = 0; i < m_nPageCount; ++i) {
    Page(i)->Create(static_cast<UINT>(m_nPageIds[static_cast<size_t>(i)]), GetParent());
  }
}

void TabManager::ShowCurrentPage() {
  // With no valid selection no page is shown, and no index outside the pages is read.
  CDialog* current = Page(GetCurSel());
  if (current && current->m_hWnd) current->ShowWindow(SW_HIDE);

  RECT pageArea;
  GetClientRect(&pageArea);
  AdjustRect(false, &pageArea);
  RECT windowRect;
  GetWindowRect(&windowRect);
  ::MapWindowPoints(HWND_DESKTOP, GetParentHwnd(), reinterpret_cast<POINT*>(&windowRect), 2);
  ::OffsetRect(&pageArea, windowRect.left, windowRect.top);
  const int width = pageArea.right - pageArea.left;
  const int height = pageArea.bottom - pageArea.top;

  for (int i = 0; i < m_nPageCount; ++i) {
    if (CDialog* page = Page(i); page->m_hWnd) {
      page->SetWindowPos(HWND_TOP, pageArea.left, pageArea.top, width, height, SWP_HIDEWINDOW);
    }
  }
  if (current && current->m_hWnd) {
    current->SetWindowPos(HWND_TOP, pageArea.left, pageArea.top, width, height, SWP_SHOWWINDOW);
    current->ShowWindow(SW_SHOW);
  }
}

void TabManager::OnSelchange(NMHDR*, LRESULT* result) {
  ShowCurrentPage();
  *result = 0;
}
