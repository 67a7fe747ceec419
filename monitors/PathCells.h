#pragma once
// The path columns of a page's list. A path too long for its column shows its beginning and its
// end with an ellipsis between them (the part that names the file stays in view), and while the
// pointer rests on such a cut cell a tooltip shows the whole path. The list keeps its styles:
// the drawing answers the list's custom-draw notifications, and the tooltip is the page's own.
#include <windows.h>
#include <commctrl.h>

#include <span>
#include <string>
#include <string_view>

#include "framework/Handle.h"
#include "monitors/ListContent.h"

class PathCells {
 public:
  PathCells(const ListContent& content, std::span<const ColumnSpec> columns)
      : m_content(content), m_columns(columns) {}
  ~PathCells() { Detach(); }
  PathCells(const PathCells&) = delete;
  PathCells& operator=(const PathCells&) = delete;

  // Once the list exists: makes the tooltip and follows the pointer over the list.
  void Attach(HWND page, HWND list);
  // Before the list goes.
  void Detach();

  // The answer to the list's NM_CUSTOMDRAW.
  LRESULT OnCustomDraw(const NMLVCUSTOMDRAW& draw) const;

 private:
  static LRESULT CALLBACK ListProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam,
                                        UINT_PTR id, DWORD_PTR self);
  void OnPointer(UINT message, WPARAM wParam, LPARAM lParam);
  void ShowTipFor(int item, int column);
  bool IsPathColumn(int column) const;
  // Where the list draws the cell's text, and whether the text is wider than that.
  bool TextRect(int item, int column, RECT& rect) const;
  bool IsCut(HDC dc, std::u16string_view text, const RECT& rect) const;
  void DrawCut(HDC dc, int item, std::u16string_view text, const RECT& rect) const;

  const ListContent& m_content;
  std::span<const ColumnSpec> m_columns;
  HWND m_list = nullptr;
  WindowHandle m_tooltip;
  int m_tipItem = -1;
  int m_tipColumn = -1;
};
