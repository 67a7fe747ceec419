#pragma once
// The list view control: one inline call per list-view message, each asserting that the window
// exists. Only the window's own thread calls them: the program's workers hand their rows to
// their page, which brings the list to them.
#include <commctrl.h>

#include "framework/CWnd.h"

class CImageList;

class CListCtrl : public CWnd {
 public:
  DWORD SetExtendedStyle(DWORD exStyle) const {
    return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, exStyle));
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
  // A Unicode list sends its parent the UTF-16 forms of its notifications (LVN_GETDISPINFOW).
  bool SetUnicodeFormat(bool unicode) const {
    SendMessage(LVM_SETUNICODEFORMAT, unicode ? TRUE : FALSE);
    return SendMessage(LVM_GETUNICODEFORMAT) != FALSE;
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

  // An owner-data list holds no rows: it asks its parent for what it shows, by index.
  bool SetItemCountEx(int count, DWORD flags) const {
    return SendMessage(LVM_SETITEMCOUNT, static_cast<WPARAM>(count), flags) != FALSE;
  }
  int GetNextItem(int start, UINT flags) const {
    return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(start), flags));
  }
  UINT GetSelectedCount() const { return static_cast<UINT>(SendMessage(LVM_GETSELECTEDCOUNT)); }
  // Index -1 sets the state of every row.
  bool SetItemState(int item, UINT state, UINT mask) const {
    LVITEMA lvItem{};
    lvItem.state = state;
    lvItem.stateMask = mask;
    return SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(item),
                       reinterpret_cast<LPARAM>(&lvItem)) != FALSE;
  }
  int SetSelectionMark(int item) const {
    return static_cast<int>(SendMessage(LVM_SETSELECTIONMARK, 0, item));
  }
  int GetTopIndex() const { return static_cast<int>(SendMessage(LVM_GETTOPINDEX)); }
  int GetCountPerPage() const { return static_cast<int>(SendMessage(LVM_GETCOUNTPERPAGE)); }
  bool GetItemRect(int item, RECT* rect, int code) const {
    rect->left = code;
    return SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(rect)) !=
           FALSE;
  }
  bool GetSubItemRect(int item, int subItem, int code, RECT* rect) const {
    rect->top = subItem;
    rect->left = code;
    return SendMessage(LVM_GETSUBITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(rect)) !=
           FALSE;
  }
  // In report view dy is in pixels, rounded to whole rows.
  bool Scroll(int dx, int dy) const { return SendMessage(LVM_SCROLL, dx, dy) != FALSE; }
  bool EnsureVisible(int item, bool partialOk) const {
    return SendMessage(LVM_ENSUREVISIBLE, static_cast<WPARAM>(item), partialOk ? TRUE : FALSE) !=
           FALSE;
  }
  HWND GetHeaderCtrl() const { return reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER)); }
  bool GetColumnText(int column, char* text, int room) const {
    LVCOLUMNA lvColumn{};
    lvColumn.mask = LVCF_TEXT;
    lvColumn.pszText = text;
    lvColumn.cchTextMax = room;
    return SendMessage(LVM_GETCOLUMNA, static_cast<WPARAM>(column),
                       reinterpret_cast<LPARAM>(&lvColumn)) != FALSE;
  }
};
