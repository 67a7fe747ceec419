#pragma once
// The main window's tab control. It owns the three pages, creates their windows as children of
// the main window, lays them over its display area and shows the page of the selected tab.
#include <array>
#include <memory>

#include "framework/CDialog.h"
#include "framework/CTabCtrl.h"

class TabManager : public CTabCtrl {
 public:
  TabManager();
  ~TabManager() override;

  static const MessageMap& ThisMessageMap();
  const MessageMap& GetMessageMap() const override { return ThisMessageMap(); }

  // Creates the page windows; the settings must be loaded, since each page reads its option.
  void CreatePages();
  // Lays every page exactly over the display area, above the tab control, and shows only the
  // page of the selected tab.
  void ShowCurrentPage();

  CDialog* Page(int index) const;

 private:
  void OnSelchange(NMHDR* notification, LRESULT* result);

  std::array<int, 4> m_nPageIds{};
  int m_nPageCount = 0;
  std::array<std::unique_ptr<CDialog>, 4> m_pPages;
};
