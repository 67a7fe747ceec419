#pragma once
// What the page tests share: a host window standing in for the main window, the stand-in with an
// empty scenario, and the page's list control read back through its own messages.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/CDialog.h"
#include "tests/win/support/ListView.h"
#include "tests/win/support/Pump.h"
#include "tests/win/support/Standin.h"
#include "tests/win/support/TestHost.h"

namespace wintest {

class PageTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SetScenario(""));
    ASSERT_TRUE(m_host.Create());
  }
  void TearDown() override {
    m_host.DestroyWindow();
    ResetStandin();
  }

  // The page's list, found as the one control its template gives it.
  static HWND ListOf(const CDialog& page, int listId) { return ::GetDlgItem(page.m_hWnd, listId); }

  // Pumps until the list shows exactly these rows; an empty expected cell matches any text
  // (for the texts that follow the clock), so a row's last cell should be a fixed text: a row
  // is filled column by column. Prints what it saw when it gives up.
  static bool WaitForRows(HWND list, const std::vector<Row>& expected, unsigned timeoutMs) {
    std::vector<Row> seen;
    const bool matched = PumpUntil(
        [&] {
          seen = Rows(list);
          if (seen.size() != expected.size()) return false;
          for (size_t r = 0; r < seen.size(); ++r) {
            if (seen[r].size() != expected[r].size()) return false;
            for (size_t c = 0; c < seen[r].size(); ++c) {
              if (!expected[r][c].empty() && seen[r][c] != expected[r][c]) return false;
            }
          }
          return true;
        },
        timeoutMs);
    if (!matched) {
      std::string shown;
      for (const Row& row : seen) {
        for (const std::string& cell : row) shown.append("[").append(cell, 0, 40).append("]");
        shown += "\n";
      }
      ADD_FAILURE() << "the list did not show the expected rows; it shows " << seen.size()
                    << " rows:\n" << shown;
    }
    return matched;
  }

  // Every page's report list: these columns, titles and widths, left-aligned, with grid lines
  // and full-row selection.
  static void ExpectColumns(HWND list, const std::vector<std::pair<std::string, int>>& expected) {
    const std::vector<Column> columns = Columns(list);
    ASSERT_EQ(columns.size(), expected.size());
    for (size_t i = 0; i < columns.size(); ++i) {
      EXPECT_EQ(columns[i].title, expected[i].first) << "column " << i;
      EXPECT_EQ(columns[i].width, expected[i].second) << "column " << i;
      EXPECT_EQ(columns[i].format & LVCFMT_JUSTIFYMASK, LVCFMT_LEFT) << "column " << i;
    }
    EXPECT_EQ(ExtendedStyle(list), static_cast<DWORD>(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT));
  }

  TestHost m_host;
};

// One kind of page under test: the page over the host, destroyed before the host goes, and
// its list.
template <class Page, UINT TemplateId, int ListId>
class PageFixture : public PageTest {
 protected:
  void TearDown() override {
    if (m_page.m_hWnd) m_page.DestroyWindow();
    PageTest::TearDown();
  }
  // Creates the page (which starts its worker); false unless its list is there too.
  bool CreatePage() { return m_page.Create(TemplateId, &m_host) && List() != nullptr; }
  HWND List() const { return ListOf(m_page, ListId); }

  Page m_page;
};

}  // namespace wintest
