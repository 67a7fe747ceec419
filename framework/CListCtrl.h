#pragma once
// The list view control: one inline call per list-view message. Workers call these from their
// own thread; each is a message the window's own thread carries out.
#include <commctrl.h>

#include "framework/CWnd.h"

class CImageList;

class CListCtrl : public CWnd {
 public:
  DWORD SetExtendedStyle(DWORD exStyle) const {
    return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, exStyle));
  }
  DWORD GetExtendedStyle() const {
    return static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE));
  }
  int InsertColumn(int column, const char* heading, int format, int width) const {
    LVCOLUMNA lvColumn{};
    lvColumn.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH | LVCF_SUBITEM;
    lvColumn.fmt = format;
    lvColumn.cx = width;
    lvColumn.pszText = const_cast<char*>(heading);
    lvColumn.iSubItem = column;
    return static_cast<int>(
        SendMessage(LVM_INSERTCOLUMNA, column, reinterpret_cast<LPARAM>(&lvColumn)));
  }
  HIMAGELIST SetImageList(HIMAGELIST images, int which) const {
    return reinterpret_cast<HIMAGELIST>(
        SendMessage(LVM_SETIMAGELIST, which, reinterpret_cast<LPARAM>(images)));
  }
  bool DeleteAllItems() const { return SendMessage(LVM_DELETEALLITEMS) != FALSE; }
  // Inserts a row with the text of its first column only.
  int InsertItem(int item, const char* text) const {
    LVITEMA lvItem{};
    lvItem.mask = LVIF_TEXT;
    lvItem.iItem = item;
    lvItem.pszText = const_cast<char*>(text);
    return static_cast<int>(SendMessage(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&lvItem)));
  }
  bool SetItemText(int item, int subItem, const char* text) const {
    LVITEMA lvItem{};
    lvItem.iSubItem = subItem;
    lvItem.pszText = const_cast<char*>(text);
    return SendMessage(LVM_SETITEMTEXTA, item, reinterpret_cast<LPARAM>(&lvItem)) != FALSE;
  }
  int GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
};
