#pragma once
// The tab control: one inline call per tab-control message.
#include <commctrl.h>

#include "framework/CWnd.h"

class CTabCtrl : public CWnd {
 public:
  // Inserts an item with the fields the mask names (text, image, item data).
  int InsertItem(UINT mask, int item, const char* text, int image = 0, LPARAM data = 0) {
    TCITEMA tcItem{};
    tcItem.mask = mask;
    tcItem.pszText = const_cast<char*>(text);
    tcItem.iImage = image;
    tcItem.lParam = data;
    return static_cast<int>(SendMessage(TCM_INSERTITEMA, item, reinterpret_cast<LPARAM>(&tcItem)));
  }
  bool SetItem(int item, const TCITEMA& tcItem) {
    return SendMessage(TCM_SETITEMA, item, reinterpret_cast<LPARAM>(&tcItem)) != FALSE;
  }
  int GetCurSel() const { return static_cast<int>(SendMessage(TCM_GETCURSEL)); }
  int SetCurSel(int item) { return static_cast<int>(SendMessage(TCM_SETCURSEL, item)); }
  // With larger false, turns a window rectangle into the display area below the tabs.
  void AdjustRect(bool larger, RECT* rect) const {
    SendMessage(TCM_ADJUSTRECT, larger ? TRUE : FALSE, reinterpret_cast<LPARAM>(rect));
  }
  HIMAGELIST SetImageList(HIMAGELIST images) {
    return reinterpret_cast<HIMAGELIST>(
        SendMessage(TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images)));
  }
};
