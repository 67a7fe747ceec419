#include "monitors/ListFeed.h"

ListFeed::ListFeed(LPVOID listControl)
    : m_list(*static_cast<const CListCtrl*>(listControl)),
      m_thread(*AfxGetThread()),
      m_mainWindow(::GetParent(::GetParent(m_list.m_hWnd))) {}

bool ListFeed::DeleteAllRows() const {
  if (Stopping()) return false;
  m_list.DeleteAllItems();
  return true;
}

bool ListFeed::InsertTopRow(const std::vector<std::string>& texts) const {
  if (texts.empty() || Stopping()) return false;
  m_list.InsertItem(0, texts[0].c_str());
  for (size_t column = 1; column < texts.size(); ++column) {
    if (Stopping()) return false;
    m_list.SetItemText(0, static_cast<int>(column), texts[column].c_str());
  }
  return true;
}

bool ListFeed::Post(UINT message) const {
  if (Stopping()) return false;
  ::PostMessageA(m_mainWindow, message, 0, 0);
  return true;
}
