#include "monitors/PathCells.h"

#include <windowsx.h>

#include <optional>
#include <string>
#include <string_view>

namespace {
constexpr UINT_PTR kSubclassId = 1;
// The list's own gap between a cell's edge and its text: the first column's text follows the
// icon closely, the others start a little further in.
constexpr int kFirstColumnGap = 2;
constexpr int kGap = 6;
constexpr UINT kTextFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT;

std::wstring Wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

COLORREF ListColor(HWND list, UINT message, int fallback) {
  const auto color = static_cast<COLORREF>(::SendMessageW(list, message, 0, 0));
  return color == CLR_NONE || color == CLR_DEFAULT ? ::GetSysColor(fallback) : color;
}

// A font selected into a device context for as long as it lives.
class SelectedFont {
 public:
  SelectedFont(HDC dc, HWND list)
      : m_dc(dc), m_old(::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(list, WM_GETFONT, 0, 0)))) {}
  ~SelectedFont() { ::SelectObject(m_dc, m_old); }
  SelectedFont(const SelectedFont&) = delete;
  SelectedFont& operator=(const SelectedFont&) = delete;

 private:
  HDC m_dc;
  HGDIOBJ m_old;
};
}  // namespace

void PathCells::Attach(HWND page, HWND list) {
  bool anyPath = false;
  for (const ColumnSpec& column : m_columns) anyPath = anyPath || column.cut == CellCut::Middle;
  if (!anyPath) return;
  m_list = list;
  m_tooltip.Reset(::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                    WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, page, nullptr,
                                    ::GetModuleHandleW(nullptr), nullptr));
  if (!m_tooltip) return;
  TOOLINFOW tool{};
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.uFlags = TTF_IDISHWND;
  tool.hwnd = page;
  tool.uId = reinterpret_cast<UINT_PTR>(list);
  tool.lpszText = const_cast<wchar_t*>(L"");
  ::SendMessageW(m_tooltip.Get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  // A long path without blanks stays on one line; one with blanks wraps at the screen's width.
  ::SendMessageW(m_tooltip.Get(), TTM_SETMAXTIPWIDTH, 0, ::GetSystemMetrics(SM_CXSCREEN));
  ::SetWindowSubclass(list, &PathCells::ListProcedure, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
}

void PathCells::Detach() {
  if (m_list && m_tooltip) ::RemoveWindowSubclass(m_list, &PathCells::ListProcedure, kSubclassId);
  m_tooltip.Reset();
  m_list = nullptr;
}

LRESULT CALLBACK PathCells::ListProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR, DWORD_PTR self) {
  if ((message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_MOUSELEAVE) {
    reinterpret_cast<PathCells*>(self)->OnPointer(message, wParam, lParam);
  }
  if (message == WM_NCDESTROY) ::RemoveWindowSubclass(list, &PathCells::ListProcedure, kSubclassId);
  return ::DefSubclassProc(list, message, wParam, lParam);
}

// The tooltip sees the pointer move over the list; a move onto another cell gives it that
// cell's text, or none when the cell shows its whole text.
void PathCells::OnPointer(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MOUSEMOVE) {
    LVHITTESTINFO hit{};
    hit.pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ::SendMessageW(m_list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    const bool onText = hit.iItem >= 0 && (hit.flags & LVHT_ONITEM) != 0;
    ShowTipFor(onText ? hit.iItem : -1, onText ? hit.iSubItem : -1);
  } else if (message == WM_MOUSELEAVE) {
    ShowTipFor(-1, -1);
  }
  MSG relayed{m_list, message, wParam, lParam, static_cast<DWORD>(::GetMessageTime()), {}};
  ::GetCursorPos(&relayed.pt);
  ::SendMessageW(m_tooltip.Get(), TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
}

void PathCells::ShowTipFor(int item, int column) {
  if (item == m_tipItem && column == m_tipColumn) return;
  m_tipItem = item;
  m_tipColumn = column;
  std::wstring tip;
  const std::optional<std::u16string_view> text =
      IsPathColumn(column) ? m_content.Text(item, column) : std::nullopt;
  RECT rect{};
  if (text && TextRect(item, column, rect)) {
    const HDC dc = ::GetDC(m_list);
    {
      const SelectedFont font(dc, m_list);
      if (IsCut(dc, *text, rect)) tip = Wide(*text);
    }
    ::ReleaseDC(m_list, dc);
  }
  ::SendMessageW(m_tooltip.Get(), TTM_POP, 0, 0);
  TOOLINFOW tool{};
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.hwnd = ::GetParent(m_list);
  tool.uId = reinterpret_cast<UINT_PTR>(m_list);
  tool.lpszText = tip.data();
  ::SendMessageW(m_tooltip.Get(), TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

bool PathCells::IsPathColumn(int column) const {
  return column >= 0 && static_cast<std::size_t>(column) < m_columns.size() &&
         m_columns[static_cast<std::size_t>(column)].cut == CellCut::Middle;
}

bool PathCells::TextRect(int item, int column, RECT& rect) const {
  rect = {};
  rect.top = column;
  rect.left = LVIR_LABEL;
  if (!::SendMessageW(m_list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&rect))) {
    return false;
  }
  rect.left += column == 0 ? kFirstColumnGap : kGap;
  rect.right -= kGap;
  return true;
}

bool PathCells::IsCut(HDC dc, std::u16string_view text, const RECT& rect) const {
  const std::wstring wide = Wide(text);
  SIZE size{};
  ::GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
  return size.cx > rect.right - rect.left;
}

LRESULT PathCells::OnCustomDraw(const NMLVCUSTOMDRAW& draw) const {
  switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      return m_list ? CDRF_NOTIFYITEMDRAW : CDRF_DODEFAULT;
    case CDDS_ITEMPREPAINT:
      return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
      // The list draws the cell as always; a cut path is drawn again over its text.
      return IsPathColumn(draw.iSubItem) ? CDRF_NOTIFYPOSTPAINT : CDRF_DODEFAULT;
    case CDDS_ITEMPOSTPAINT | CDDS_SUBITEM: {
      const int item = static_cast<int>(draw.nmcd.dwItemSpec);
      const std::optional<std::u16string_view> text =
          IsPathColumn(draw.iSubItem) ? m_content.Text(item, draw.iSubItem) : std::nullopt;
      RECT rect{};
      if (!text || !TextRect(item, draw.iSubItem, rect)) return CDRF_DODEFAULT;
      const SelectedFont font(draw.nmcd.hdc, m_list);
      if (IsCut(draw.nmcd.hdc, *text, rect)) DrawCut(draw.nmcd.hdc, item, *text, rect);
      return CDRF_DODEFAULT;
    }
    default:
      return CDRF_DODEFAULT;
  }
}

// Covers the text the list drew, cut at its end, with the path cut in its middle, in the colours
// the list gave the row.
void PathCells::DrawCut(HDC dc, int item, std::u16string_view text, const RECT& rect) const {
  const bool selected =
      (::SendMessageW(m_list, LVM_GETITEMSTATE, static_cast<WPARAM>(item), LVIS_SELECTED) & LVIS_SELECTED) != 0;
  const bool highlighted = selected && ::GetFocus() == m_list;
  const COLORREF background =
      highlighted ? ::GetSysColor(COLOR_HIGHLIGHT) : ListColor(m_list, LVM_GETTEXTBKCOLOR, COLOR_WINDOW);
  const COLORREF foreground =
      highlighted ? ::GetSysColor(COLOR_HIGHLIGHTTEXT) : ListColor(m_list, LVM_GETTEXTCOLOR, COLOR_WINDOWTEXT);
  RECT cover = rect;
  cover.right += kGap - 1;  // the list's own ellipsis may reach into the gap
  cover.bottom -= 1;        // the grid line stays
  const HBRUSH brush = ::CreateSolidBrush(background);
  ::FillRect(dc, &cover, brush);
  ::DeleteObject(brush);
  const int oldMode = ::SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColor = ::SetTextColor(dc, foreground);
  std::wstring wide = Wide(text);
  RECT textRect = rect;
  ::DrawTextW(dc, wide.data(), static_cast<int>(wide.size()), &textRect, kTextFormat | DT_PATH_ELLIPSIS);
  ::SetTextColor(dc, oldColor);
  ::SetBkMode(dc, oldMode);
}
