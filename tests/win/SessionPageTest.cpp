// The sessions page in-process: its list read back through the list view's own messages, the
// alert messages its worker posts to the window above it, and the stop of that worker.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "monitors/SessionMessages.h"
#include "monitors/DlgSession.h"
#include "monitors/ListFeed.h"
#include "res/resource.h"
#include "tests/win/support/Files.h"
#include "tests/win/support/PageTest.h"
#include "tests/win/support/Watchdog.h"

namespace wintest {
namespace {

constexpr unsigned kCycleWait = 15000;

// The page with a look at its worker thread, which the stop test waits on.
class ObservedSessionPage : public DlgSession {
 public:
  HANDLE DuplicateWorkerHandle() const {
    HANDLE copy = nullptr;
    if (m_pWorker && m_pWorker->GetThreadHandle()) {
      ::DuplicateHandle(::GetCurrentProcess(), m_pWorker->GetThreadHandle(), ::GetCurrentProcess(), &copy,
                        SYNCHRONIZE, FALSE, 0);
    }
    return copy;
  }
};

using SessionPage = PageFixture<ObservedSessionPage, IDD_SESSION, IDC_SESSION_LIST>;

std::string LongName() {
  std::string name;
  for (int i = 0; i < 5000; ++i) name += static_cast<char>('a' + i % 26);
  return name;
}

TEST_F(SessionPage, ShowsSixColumnsAndEverySessionInReverseBufferOrder) {
  const std::string longName = LongName();
  // Names beyond Latin-1 keep every character on screen.
  ASSERT_NO_FATAL_FAILURE(SetScenario(
      "session\tHOSTA\talice\t3\t3725\t59\n"
      "session\t\xCE\xA9mega-\xC3\x9C\tbob\t0\t0\t0\n"
      "session\t" + longName + "\tcarol\t1\t360000\t3600\n"));
  ASSERT_TRUE(CreatePage());

  ExpectColumns(List(), {{"Remote Host", 100}, {"User Name", 100},   {"File Count", 70},
                         {"Start Time", 130},  {"Active Time", 100}, {"Idle Time", 100}});
  const auto images =
      reinterpret_cast<HIMAGELIST>(::SendMessageA(List(), LVM_GETIMAGELIST, LVSIL_SMALL, 0));
  ASSERT_NE(images, nullptr);
  EXPECT_EQ(::ImageList_GetImageCount(images), 1);

  const long long before = std::time(nullptr);
  ASSERT_TRUE(WaitForRows(List(),
                          {{longName, "carol", "1", "", "100h 00m 00s", "01h 00m 00s"},
                           {"\xCE\xA9mega-\xC3\x9C", "bob", "0", "", "00h 00m 00s", "00h 00m 00s"},
                           {"HOSTA", "alice", "3", "", "01h 02m 05s", "00h 00m 59s"}},
                          kCycleWait));
  const long long after = std::time(nullptr);

  // The start is the moment the active time lies before the cycle that made the row.
  const std::string start = ItemText(List(), 2, 3);
  ASSERT_EQ(start.size(), 20u) << start;
  const auto startMoment = ParseTimestamp(start);
  ASSERT_TRUE(startMoment) << start;
  EXPECT_GE(*startMoment, before - 3725 - 2) << start;
  EXPECT_LE(*startMoment, after - 3725 + 1) << start;
  const auto nowMoment = ParseTimestamp(ItemText(List(), 1, 3));
  ASSERT_TRUE(nowMoment) << ItemText(List(), 1, 3);
  EXPECT_GE(*nowMoment, before - 2);
  EXPECT_LE(*nowMoment, after + 1);
}

TEST_F(SessionPage, PostsOneAlertWhenSessionsAppearAndOneClearWhenTheyGo) {
  ASSERT_TRUE(CreatePage());
  ASSERT_TRUE(WaitCycles(StandinFunction::NetSessionEnum, 2, kCycleWait));
  EXPECT_TRUE(m_host.m_received.empty()) << "no session yet, so nothing to announce";
  EXPECT_EQ(ItemCount(List()), 0);

  ASSERT_NO_FATAL_FAILURE(SetScenario("session\tA\tu1\t0\t5\t0\nsession\tB\tu2\t0\t5\t0\n"));
  ASSERT_TRUE(WaitForRows(List(), {{"B", "u2", "0", "", "", "00h 00m 00s"},
                                   {"A", "u1", "0", "", "", "00h 00m 00s"}},
                          kCycleWait));
  ASSERT_TRUE(WaitCycles(StandinFunction::NetSessionEnum, 2, kCycleWait));
  ASSERT_EQ(m_host.m_received.size(), 1u) << "sessions that stay are announced once";
  EXPECT_EQ(m_host.m_received[0].message, WM_SESSION_ALERT);
  EXPECT_EQ(m_host.m_received[0].wParam, 0u);
  EXPECT_EQ(m_host.m_received[0].lParam, 0);

  ASSERT_NO_FATAL_FAILURE(SetScenario(""));
  ASSERT_TRUE(PumpUntil([&] { return ItemCount(List()) == 0; }, kCycleWait));
  ASSERT_TRUE(WaitCycles(StandinFunction::NetSessionEnum, 2, kCycleWait));
  ASSERT_EQ(m_host.m_received.size(), 2u);
  EXPECT_EQ(m_host.m_received[1].message, WM_SESSION_CLEAR);
  EXPECT_EQ(m_host.m_received[1].wParam, 0u);
  EXPECT_EQ(m_host.m_received[1].lParam, 0);
}

// A cycle whose sessions keep their count, numbers and starts is taken for the last one with
// the times run on; a name that changed all the same must reach the list, whether it grew by a
// suffix, lost its end or kept its length.
TEST_F(SessionPage, ANameThatChangesWhileTheTimesRunOnIsShown) {
  const std::string started = std::to_string(std::time(nullptr) - 100);
  struct Names {
    const char* host;
    const char* user;
  };
  const Names steps[] = {{"HOSTA", "bob"}, {"HOSTA", "bobby"}, {"HOST", "bobby"}, {"HOSU", "bobby"}};
  ASSERT_TRUE(CreatePage());
  for (const Names& names : steps) {
    ASSERT_NO_FATAL_FAILURE(SetScenario("session-times\tstarted\nsession\t" +
                                        std::string(names.host) + "\t" + names.user + "\t1\t" +
                                        started + "\t0\n"));
    EXPECT_TRUE(WaitForRows(List(), {{names.host, names.user, "1", "", "", "00h 00m 00s"}},
                            kCycleWait))
        << names.host << " " << names.user;
  }
}

// The user-interface thread destroys the page while the worker waits in the hand-over of a
// large cycle's rows: the stop must carry out the hand-over the worker waits on, the page must
// leave those rows alone, and the worker must see the stop and end before the page's window is
// gone.
TEST_F(SessionPage, StopsWhileItsWorkerWaitsInTheHandOverWithoutDeadlock) {
  ASSERT_NO_FATAL_FAILURE(SetScenario("sessions\t5000\tHOST\tuser\t1\t10\t0\n"));
  ASSERT_TRUE(CreatePage());
  const HANDLE worker = m_page.DuplicateWorkerHandle();
  ASSERT_NE(worker, nullptr);

  // Nothing is dispatched until the worker's rows wait to be taken.
  const ULONGLONG deadline = ::GetTickCount64() + 30000;
  while (HIWORD(::GetQueueStatus(QS_SENDMESSAGE)) == 0 && ::GetTickCount64() < deadline) {
    ::Sleep(5);
  }
  ASSERT_NE(HIWORD(::GetQueueStatus(QS_SENDMESSAGE)), 0) << "the worker sent nothing";
  {
    const Watchdog watchdog("destroying the sessions page during a hand-over", 60000);
    m_page.DestroyWindow();
  }
  EXPECT_EQ(m_page.m_hWnd, nullptr);
  EXPECT_EQ(m_page.Content().Count(), 0u) << "the page took rows while it was being destroyed";
  EXPECT_EQ(::WaitForSingleObject(worker, 0), WAIT_OBJECT_0)
      << "the worker still runs after its page is gone, so list operations can follow";
  ::CloseHandle(worker);
}

// The pixels of an area of the list, as it shows them.
std::vector<COLORREF> Pixels(HWND list, const RECT& area) {
  std::vector<COLORREF> pixels;
  const HDC dc = ::GetDC(list);
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) pixels.push_back(::GetPixel(dc, x, y));
  }
  ::ReleaseDC(list, dc);
  return pixels;
}

// Paints only `area` of a list covered with a colour it never draws, and reads the area back.
std::vector<COLORREF> PaintOnly(HWND list, const RECT& area) {
  RECT client{};
  ::GetClientRect(list, &client);
  const HDC dc = ::GetDC(list);
  const HBRUSH garbage = ::CreateSolidBrush(RGB(255, 0, 255));
  ::FillRect(dc, &client, garbage);
  ::DeleteObject(garbage);
  ::ReleaseDC(list, dc);
  ::ValidateRect(list, nullptr);
  ::InvalidateRect(list, &area, TRUE);
  ::UpdateWindow(list);
  return Pixels(list, area);
}

// A paint of part of the list draws there what a paint of all of it draws, whether the part
// holds the rows' first column (the list skips it where it lies outside), part of it, or none:
// the Active Time strip a clock tick repaints, across a selected row and the focused one.
TEST_F(SessionPage, APaintOfPartOfTheListDrawsThereWhatAWholePaintDraws) {
  ASSERT_NO_FATAL_FAILURE(SetScenario(
      "session\tHOSTA\talice\t3\t3725\t59\nsession\tHOSTB\tbob\t0\t5\t0\n"
      "session\tHOSTC\tcarol\t1\t60\t0\n"));
  ASSERT_TRUE(CreatePage());
  const HWND list = List();
  ASSERT_TRUE(PumpUntil([&] { return ItemCount(list) == 3; }, kCycleWait));
  ::SetFocus(list);
  ASSERT_EQ(::GetFocus(), list);
  LVITEMW state{};
  state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
  ::SendMessageW(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state));
  state.stateMask = state.state = LVIS_SELECTED;
  ::SendMessageW(list, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&state));
  // Wider than the list, so that it scrolls sideways.
  ::SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, 700);
  RECT client{};
  ::GetClientRect(list, &client);
  for (const int scrolled : {0, 40}) {
    ::SendMessageW(list, LVM_SCROLL, scrolled, 0);
    ::RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    auto columnEdges = [&](int column) {
      RECT cell{};
      cell.top = column;
      cell.left = LVIR_BOUNDS;
      ::SendMessageW(list, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&cell));
      return cell;
    };
    const RECT activeTime = columnEdges(4);
    const RECT userName = columnEdges(1);
    const RECT areas[] = {
        {activeTime.left, client.top, activeTime.right, client.bottom},
        {userName.left - 20, client.top, userName.left + 20, client.bottom},
        {userName.left + 5, client.top, userName.right, client.bottom},
    };
    // A whole paint draws the first column: its text on row 0 (not selected).
    RECT firstCell{};
    firstCell.left = LVIR_LABEL;
    ::SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&firstCell));
    // Where "HOSTA" is drawn, within the grid lines.
    firstCell = {std::max(firstCell.left, client.left) + 1, firstCell.top + 1,
                 std::max(firstCell.left, client.left) + 40, firstCell.bottom - 2};
    const std::vector<COLORREF> first = Pixels(list, firstCell);
    EXPECT_NE(std::count(first.begin(), first.end(), first.front()), static_cast<long>(first.size()))
        << "the first column shows no text";
    for (const RECT& area : areas) {
      if (area.right <= area.left) continue;
      const std::vector<COLORREF> part = PaintOnly(list, area);
      ::RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
      EXPECT_EQ(part, Pixels(list, area))
          << "scrolled by " << scrolled << ", area " << area.left << " to " << area.right;
    }
  }
}

// A clock tick repaints the Active Time strip of the rows in view, and neither the other columns
// nor the column headers above the rows. The strip begins a pixel inside its column, so that the
// column ending there is not painted too.
TEST_F(SessionPage, AClockTickInvalidatesTheActiveTimeStripBelowTheHeadersOnly) {
  ASSERT_NO_FATAL_FAILURE(SetScenario("session\tHOSTA\talice\t3\t3725\t59\nsession\tHOSTB\tbob\t0\t5\t0\n"));
  ASSERT_TRUE(CreatePage());
  const HWND list = List();
  ASSERT_TRUE(PumpUntil([&] { return ItemCount(list) == 2; }, kCycleWait));
  const HWND header = reinterpret_cast<HWND>(::SendMessageW(list, LVM_GETHEADER, 0, 0));
  ASSERT_NE(header, nullptr);
  RECT activeTime{};
  activeTime.top = 4;
  activeTime.left = LVIR_BOUNDS;
  ASSERT_TRUE(::SendMessageW(list, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&activeTime)));
  RECT client{};
  ::GetClientRect(list, &client);
  ::UpdateWindow(list);
  ::ValidateRect(list, nullptr);
  ::ValidateRect(header, nullptr);

  ::SendMessageA(m_page.m_hWnd, kListClockMessage, static_cast<WPARAM>(std::time(nullptr) + 100), 0);

  RECT headerUpdate{};
  EXPECT_FALSE(::GetUpdateRect(header, &headerUpdate, FALSE)) << "the column headers are painted again";
  RECT update{};
  ASSERT_TRUE(::GetUpdateRect(list, &update, FALSE)) << "nothing is to be painted";
  EXPECT_EQ(update.left, activeTime.left + 1);
  EXPECT_EQ(update.right, activeTime.right);
  EXPECT_EQ(update.top, activeTime.top);
  EXPECT_EQ(update.bottom, client.bottom);

  // What the tick repaints leaves the list as a paint of all of it shows it, new times included.
  ::UpdateWindow(list);
  const std::vector<COLORREF> ticked = Pixels(list, client);
  ::RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  EXPECT_EQ(ticked, Pixels(list, client));
}

}  // namespace
}  // namespace wintest
