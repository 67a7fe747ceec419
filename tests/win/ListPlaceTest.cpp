// The pages' lists across cycles: exactly the rows the refresh rules give, the user's selection,
// focus and scroll position kept on the same records, and sorting by a column.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "monitors/DlgFile.h"
#include "monitors/DlgSession.h"
#include "res/resource.h"
#include "tests/win/support/PageTest.h"

namespace wintest {
namespace {

constexpr unsigned kCycleWait = 15000;

std::vector<int> Selected(HWND list) {
  std::vector<int> rows;
  for (int i = ListView_GetNextItem(list, -1, LVNI_SELECTED); i >= 0;
       i = ListView_GetNextItem(list, i, LVNI_SELECTED)) {
    rows.push_back(i);
  }
  return rows;
}

std::vector<std::string> Column(HWND list, int column) {
  std::vector<std::string> cells;
  for (int r = 0, n = ItemCount(list); r < n; ++r) cells.push_back(ItemText(list, r, column));
  return cells;
}

// A left click on the column's header, as the mouse gives it.
void ClickHeader(HWND list, int column) {
  const HWND header = ListView_GetHeader(list);
  RECT item{};
  ASSERT_TRUE(::SendMessageA(header, HDM_GETITEMRECT, column, reinterpret_cast<LPARAM>(&item)));
  const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
  ::SendMessageA(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::SendMessageA(header, WM_LBUTTONUP, 0, at);
}

// The sort arrow of each column: 'u' up, 'd' down, '-' none.
std::string Arrows(HWND list) {
  const HWND header = ListView_GetHeader(list);
  std::string arrows;
  for (int i = 0, n = static_cast<int>(::SendMessageA(header, HDM_GETITEMCOUNT, 0, 0)); i < n; ++i) {
    HDITEMA item{};
    item.mask = HDI_FORMAT;
    ::SendMessageA(header, HDM_GETITEMA, i, reinterpret_cast<LPARAM>(&item));
    arrows += (item.fmt & HDF_SORTUP) ? 'u' : (item.fmt & HDF_SORTDOWN) ? 'd' : '-';
  }
  return arrows;
}

class ListPlace : public PageTest {
 protected:
  void TearDown() override {
    if (m_sessions.m_hWnd) m_sessions.DestroyWindow();
    if (m_files.m_hWnd) m_files.DestroyWindow();
    PageTest::TearDown();
  }
  HWND SessionList() const { return ListOf(m_sessions, IDC_SESSION_LIST); }
  HWND FileList() const { return ListOf(m_files, IDC_FILE_LIST); }

  DlgSession m_sessions;
  DlgFile m_files;
};

std::string FileLine(int id, const std::string& path, const std::string& user, int locks) {
  return "file\t" + std::to_string(id) + "\t1\t" + std::to_string(locks) + "\t" + path + "\t" +
         user + "\n";
}

TEST_F(ListPlace, FileListHoldsExactlyEachCyclesRowsAsRecordsComeGoAndMove) {
  ASSERT_NO_FATAL_FAILURE(SetScenario(FileLine(1, "C:\\a", "ann", 1) + FileLine(2, "C:\\b", "bob", 2) +
                                      FileLine(3, "C:\\c", "cid", 3)));
  ASSERT_TRUE(m_files.Create(IDD_FILE, &m_host));
  ASSERT_TRUE(WaitForRows(FileList(), {{"C:\\c", "cid", "3", "Read"},
                                       {"C:\\b", "bob", "2", "Read"},
                                       {"C:\\a", "ann", "1", "Read"}},
                          kCycleWait));
  // b goes, d comes in the middle, a moves to the end and its lock count changes.
  ASSERT_NO_FATAL_FAILURE(SetScenario(FileLine(3, "C:\\c", "cid", 3) + FileLine(4, "C:\\d", "dan", 4) +
                                      FileLine(1, "C:\\a", "ann", 9)));
  ASSERT_TRUE(WaitForRows(FileList(), {{"C:\\a", "ann", "9", "Read"},
                                       {"C:\\d", "dan", "4", "Read"},
                                       {"C:\\c", "cid", "3", "Read"}},
                          kCycleWait));
  ASSERT_NO_FATAL_FAILURE(SetScenario(""));
  ASSERT_TRUE(WaitForRows(FileList(), {}, kCycleWait));
}

// Ten cycles in which a session comes on top each time (moving every other row down), others
// go, and every active time changes: the selected and focused records stay selected and
// focused, the record on top of the view stays on top, and a selected record that went is no
// longer selected when it comes back.
TEST_F(ListPlace, SelectionFocusAndScrollStayOnTheirRecordsForTenChangingCycles) {
  auto scenario = [](int cycle) {
    std::string text;
    for (int i = 0; i < 100; ++i) {
      if (i < cycle) continue;  // the oldest sessions go one by one
      if (i == 80 && cycle >= 3 && cycle < 6) continue;  // a selected session goes for a while
      char line[64];
      std::snprintf(line, sizeof line, "session\tH%03d\tuser\t0\t%d\t0\n", i, 100 + cycle);
      text += line;
    }
    for (int k = 1; k <= cycle; ++k) {
      char line[64];
      std::snprintf(line, sizeof line, "session\tN%d\tuser\t0\t5\t0\n", k);
      text += line;
    }
    return text;
  };
  ASSERT_NO_FATAL_FAILURE(SetScenario(scenario(0)));
  ASSERT_TRUE(m_sessions.Create(IDD_SESSION, &m_host));
  const HWND list = SessionList();
  ASSERT_TRUE(PumpUntil([&] { return ItemCount(list) == 100; }, kCycleWait));
  auto indexOf = [&](const std::string& host) {
    const std::vector<std::string> hosts = Column(list, 0);
    for (size_t i = 0; i < hosts.size(); ++i) {
      if (hosts[i] == host) return static_cast<int>(i);
    }
    return -1;
  };
  for (const char* host : {"H050", "H080", "H020"}) {
    ListView_SetItemState(list, indexOf(host), LVIS_SELECTED, LVIS_SELECTED);
  }
  ListView_SetItemState(list, indexOf("H050"), LVIS_FOCUSED, LVIS_FOCUSED);
  RECT row{};
  ListView_GetItemRect(list, 0, &row, LVIR_BOUNDS);
  // Setting the focus may have scrolled the focused row into view.
  ListView_Scroll(list, 0, (indexOf("H070") - ListView_GetTopIndex(list)) * (row.bottom - row.top));
  ASSERT_EQ(ListView_GetTopIndex(list), indexOf("H070"));

  for (int cycle = 1; cycle <= 10; ++cycle) {
    ASSERT_NO_FATAL_FAILURE(SetScenario(scenario(cycle)));
    char newest[16];
    std::snprintf(newest, sizeof newest, "N%d", cycle);
    ASSERT_TRUE(PumpUntil([&] { return ItemText(list, 0, 0) == newest; }, kCycleWait))
        << "cycle " << cycle;
    std::set<std::string> selected;
    for (int i : Selected(list)) selected.insert(ItemText(list, i, 0));
    const std::set<std::string> expected =
        cycle < 3 ? std::set<std::string>{"H020", "H050", "H080"} : std::set<std::string>{"H020", "H050"};
    EXPECT_EQ(selected, expected) << "cycle " << cycle;
    const int focused = ListView_GetNextItem(list, -1, LVNI_FOCUSED);
    EXPECT_EQ(focused >= 0 ? ItemText(list, focused, 0) : "", "H050") << "cycle " << cycle;
    EXPECT_EQ(ItemText(list, ListView_GetTopIndex(list), 0), "H070") << "cycle " << cycle;
  }
}

// Three sessions of one client and user, whose active times grow with the clock as a server's
// do. The earliest goes: the selection stays on the sessions it was on, and the one that left
// takes its part of it along; the rows that stay keep their Start Time while their Active Time
// grows.
TEST_F(ListPlace, SelectionStaysOnItsSessionsWhenAnEarlierOneOfTheSamePairGoes) {
  const long long now = std::time(nullptr);
  auto session = [&](int opens, long long secondsAgo) {
    return "session\tHOST\tann\t" + std::to_string(opens) + "\t" + std::to_string(now - secondsAgo) +
           "\t0\n";
  };
  const std::string times = "session-times\tstarted\n";
  ASSERT_NO_FATAL_FAILURE(SetScenario(times + session(1, 900) + session(2, 600) + session(3, 60)));
  ASSERT_TRUE(m_sessions.Create(IDD_SESSION, &m_host));
  const HWND list = SessionList();
  ASSERT_TRUE(PumpUntil([&] { return ItemCount(list) == 3; }, kCycleWait));
  ASSERT_EQ(Column(list, 2), (std::vector<std::string>{"3", "2", "1"}));
  ListView_SetItemState(list, 0, LVIS_SELECTED, LVIS_SELECTED);
  ListView_SetItemState(list, 2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  const std::string start = ItemText(list, 0, 3);
  const std::string active = ItemText(list, 0, 4);

  ASSERT_NO_FATAL_FAILURE(SetScenario(times + session(2, 600) + session(3, 60)));
  ASSERT_TRUE(PumpUntil([&] { return ItemCount(list) == 2; }, kCycleWait));
  std::vector<std::string> selected;
  for (int i : Selected(list)) selected.push_back(ItemText(list, i, 2));
  EXPECT_EQ(selected, std::vector<std::string>{"3"}) << "the selection moved to another session";
  EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_FOCUSED), -1) << "the focus stays with none";

  ASSERT_TRUE(PumpUntil([&] { return ItemText(list, 0, 4) != active; }, kCycleWait))
      << "the Active Time stayed " << active;
  EXPECT_EQ(ItemText(list, 0, 3), start);
}

// Texts sort without regard to case, counts and durations by value, start times by time; a
// second click reverses; equal cells keep today's order; the sort holds for the next cycle.
TEST_F(ListPlace, SortsByEachKindOfColumnAndHoldsTheSortAcrossCycles) {
  const std::string sessions =
      "session\tbeta\tu1\t3\t0\t356400\n"           // started now; idle 99 hours
      "session\tAlpha\tu2\t10\t3456000\t5\n"        // started 40 days ago
      "session\talpha\tu3\t2\t25920000\t360000\n"   // started 300 days ago; idle 100 hours
      "session\tGamma\tu4\t10\t60\t0\n";
  ASSERT_NO_FATAL_FAILURE(SetScenario(sessions));
  ASSERT_TRUE(m_sessions.Create(IDD_SESSION, &m_host));
  const HWND list = SessionList();
  ASSERT_TRUE(PumpUntil([&] { return ItemCount(list) == 4; }, kCycleWait));
  EXPECT_EQ(Column(list, 1), (std::vector<std::string>{"u4", "u3", "u2", "u1"}));
  EXPECT_EQ(Arrows(list), "------");

  struct Case {
    int column;
    std::vector<std::string> users;  // top first
    std::string arrows;
  };
  const Case cases[] = {
      {0, {"u3", "u2", "u1", "u4"}, "u-----"},  // alpha, Alpha (today's order), beta, Gamma
      {0, {"u4", "u1", "u3", "u2"}, "d-----"},  // reversed; equal names still in today's order
      {2, {"u3", "u1", "u4", "u2"}, "--u---"},  // 2, 3, 10, 10
      {3, {"u3", "u2", "u4", "u1"}, "---u--"},  // the oldest start first, across months
      {5, {"u4", "u2", "u1", "u3"}, "-----u"},  // 0 s, 5 s, 99 h, 100 h
      {5, {"u3", "u1", "u2", "u4"}, "-----d"},
      {4, {"u1", "u4", "u2", "u3"}, "----u-"},
  };
  for (const Case& c : cases) {
    ClickHeader(list, c.column);
    EXPECT_EQ(Column(list, 1), c.users) << "after a click on column " << c.column;
    EXPECT_EQ(Arrows(list), c.arrows) << "after a click on column " << c.column;
  }

  ASSERT_NO_FATAL_FAILURE(SetScenario(sessions + "session\tdelta\tu5\t1\t30\t0\n"));
  ASSERT_TRUE(PumpUntil([&] { return ItemCount(list) == 5; }, kCycleWait));
  EXPECT_EQ(Column(list, 1), (std::vector<std::string>{"u1", "u5", "u4", "u2", "u3"}));
  EXPECT_EQ(Arrows(list), "----u-");
}

}  // namespace
}  // namespace wintest
