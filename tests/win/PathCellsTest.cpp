// The path columns: a path too long for its column is cut in its middle, so the ends of two
// paths that differ only there stay apart on screen, and the whole path shows in a tooltip while
// the pointer rests on the cell. The list's styles are those of the template.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "monitors/DlgFile.h"
#include "monitors/DlgShare.h"
#include "res/resource.h"
#include "tests/win/support/PageTest.h"
#include "tests/win/support/Utf8.h"

namespace wintest {
namespace {

constexpr unsigned kWait = 15000;
const std::string kLongFolder = "C:\\srv\\samba\\projects\\2026\\quarterly-reports\\finance\\drafts\\";

// The pixels of a cell's text area as the list drew them on the screen.
std::vector<COLORREF> CellPixels(HWND list, int item, int column) {
  ::RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  RECT cell{};
  cell.top = column;
  cell.left = LVIR_LABEL;
  ::SendMessageW(list, LVM_GETSUBITEMRECT, item, reinterpret_cast<LPARAM>(&cell));
  std::vector<COLORREF> pixels;
  const HDC dc = ::GetDC(list);
  for (int y = cell.top + 1; y < cell.bottom - 1; ++y) {
    for (int x = cell.left + 1; x < cell.right - 1; ++x) pixels.push_back(::GetPixel(dc, x, y));
  }
  ::ReleaseDC(list, dc);
  return pixels;
}

struct Tip {
  bool visible = false;
  std::string text;
};

// The tooltip the page made for its list: a tooltip window of this thread that has the list as
// its tool.
Tip PageTip(HWND page, HWND list) {
  struct Search {
    TOOLINFOW tool{};
    HWND tip = nullptr;
  } search;
  search.tool.cbSize = TTTOOLINFOW_V2_SIZE;
  search.tool.hwnd = page;
  search.tool.uId = reinterpret_cast<UINT_PTR>(list);
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND window, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        wchar_t name[64] = {};
        ::GetClassNameW(window, name, 64);
        if (std::wstring(name) != TOOLTIPS_CLASSW) return TRUE;
        TOOLINFOW tool = s->tool;
        if (::SendMessageW(window, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool))) s->tip = window;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  Tip tip;
  if (!search.tip) return tip;
  tip.visible = ::IsWindowVisible(search.tip) != FALSE;
  std::wstring text(4096, L'\0');
  TOOLINFOW tool = search.tool;
  tool.lpszText = text.data();
  ::SendMessageW(search.tip, TTM_GETTEXTW, text.size(), reinterpret_cast<LPARAM>(&tool));
  text.resize(text.find(L'\0'));
  tip.text = Utf8(text);
  return tip;
}

// The pointer comes to rest on the middle of a cell.
void RestPointerOn(HWND list, int item, int column) {
  RECT cell{};
  cell.top = column;
  cell.left = LVIR_LABEL;
  ::SendMessageW(list, LVM_GETSUBITEMRECT, item, reinterpret_cast<LPARAM>(&cell));
  POINT at{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
  const LPARAM client = MAKELPARAM(at.x, at.y);
  ::ClientToScreen(list, &at);
  ::SetCursorPos(at.x, at.y);
  ::SendMessageW(list, WM_MOUSEMOVE, 0, client);
}

using FilePage = PageFixture<DlgFile, IDD_FILE, IDC_FILE_LIST>;
using SharePage = PageFixture<DlgShare, IDD_SHARE, IDC_SHARE_LIST>;

TEST_F(FilePage, ALongPathShowsItsEndAndTheWholePathInATooltip) {
  const std::string a = kLongFolder + "budget-\xCE\xA9-summary-A.xlsx";
  const std::string b = kLongFolder + "budget-\xCE\xA9-summary-B.xlsx";
  ASSERT_NO_FATAL_FAILURE(SetScenario("file\t1\t1\t0\t" + a + "\tann\nfile\t2\t1\t0\t" + b +
                                      "\tann\nfile\t3\t1\t0\tC:\\a.txt\tann\n"));
  ASSERT_TRUE(CreatePage());
  const HWND list = List();
  const LONG_PTR styles = ::GetWindowLongPtrW(list, GWL_STYLE);
  ASSERT_TRUE(WaitForRows(list, {{"C:\\a.txt", "ann", "0", "Read"}, {b, "ann", "0", "Read"},
                                 {a, "ann", "0", "Read"}},
                          kWait));
  EXPECT_EQ(::GetWindowLongPtrW(list, GWL_STYLE), styles);
  EXPECT_EQ(ExtendedStyle(list), static_cast<DWORD>(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT));

  // Cut at their ends, the two cells would look the same.
  EXPECT_NE(CellPixels(list, 1, 0), CellPixels(list, 2, 0)) << "the ends of the paths are not drawn";

  RestPointerOn(list, 1, 0);
  EXPECT_TRUE(PumpUntil([&] { return PageTip(m_page.m_hWnd, list).visible; }, kWait)) << "no tooltip";
  EXPECT_EQ(PageTip(m_page.m_hWnd, list).text, b);
  RestPointerOn(list, 2, 0);
  EXPECT_TRUE(PumpUntil([&] { return PageTip(m_page.m_hWnd, list).text == a; }, kWait));
  // A path that fits, and a column that is no path, have no tooltip.
  RestPointerOn(list, 0, 0);
  EXPECT_TRUE(PumpUntil([&] { return PageTip(m_page.m_hWnd, list).text.empty(); }, kWait));
  RestPointerOn(list, 1, 1);
  EXPECT_TRUE(PumpUntil([&] { return PageTip(m_page.m_hWnd, list).text.empty(); }, kWait));
  ::SetCursorPos(0, 0);
}

TEST_F(SharePage, ALongSharePathShowsItsEndAndTheWholePathInATooltip) {
  const std::string a = kLongFolder + "archive-A";
  const std::string b = kLongFolder + "archive-B";
  ASSERT_NO_FATAL_FAILURE(SetScenario("share\tb\t\t" + b + "\t0\nshare\ta\t\t" + a + "\t0\n"));
  ASSERT_TRUE(CreatePage());
  const HWND list = List();
  ASSERT_TRUE(PumpUntil([&] { return ItemCount(list) == 2; }, kWait));
  EXPECT_NE(CellPixels(list, 0, 2), CellPixels(list, 1, 2)) << "the ends of the paths are not drawn";
  RestPointerOn(list, 0, 2);
  EXPECT_TRUE(PumpUntil([&] { return PageTip(m_page.m_hWnd, list).visible; }, kWait)) << "no tooltip";
  EXPECT_EQ(PageTip(m_page.m_hWnd, list).text, a);
  ::SetCursorPos(0, 0);
}

}  // namespace
}  // namespace wintest
