// The accessed-files and shared-resources pages: their columns and the texts of their rows.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "monitors/DlgFile.h"
#include "monitors/DlgShare.h"
#include "res/resource.h"
#include "tests/win/support/PageTest.h"

namespace wintest {
namespace {

using FilePage = PageFixture<DlgFile, IDD_FILE, IDC_FILE_LIST>;

// Only the write bit (2) makes "Read/Write"; read alone, create alone (4) or nothing is "Read".
TEST_F(FilePage, ShowsFourColumnsAndThePermissionTextOfEachOpen) {
  ASSERT_NO_FATAL_FAILURE(SetScenario(
      "file\t1\t3\t2\tC:\\share\\rw.txt\talice\n"
      "file\t2\t1\t0\tC:\\share\\r.txt\tbob\n"
      "file\t3\t4\t0\tC:\\share\\c.txt\tcarol\n"
      "file\t4\t0\t7\tC:\\share\\none.txt\tdave\n"
      "file\t5\t2\t1\tC:\\share\\w.txt\terin\n"));
  ASSERT_TRUE(CreatePage());
  const HWND list = List();
  ExpectColumns(list, {{"File Path", 250}, {"User Name", 150}, {"Lock Count", 100},
                       {"Permissions", 100}});
  EXPECT_TRUE(WaitForRows(list, {{"C:\\share\\w.txt", "erin", "1", "Read/Write"},
                     {"C:\\share\\none.txt", "dave", "7", "Read"},
                     {"C:\\share\\c.txt", "carol", "0", "Read"},
                     {"C:\\share\\r.txt", "bob", "0", "Read"},
                     {"C:\\share\\rw.txt", "alice", "2", "Read/Write"}},
              15000));
}

using SharePage = PageFixture<DlgShare, IDD_SHARE, IDC_SHARE_LIST>;

TEST_F(SharePage, ShowsFourColumnsAndSharesInReverseOrderWithEmptyDescriptions) {
  ASSERT_NO_FATAL_FAILURE(SetScenario(
      "share\tADMIN$\tRemote Admin\tC:\\windows\t0\n"
      "share\tdocs\t\tC:\\docs\t3\n"
      "share\tnoremark\t\\N\tC:\\none\t12\n"));
  ASSERT_TRUE(CreatePage());
  ExpectColumns(List(), {{"Share Name", 150}, {"Description", 150}, {"File Path", 200},
                         {"Connections", 98}});
  ASSERT_TRUE(WaitForRows(List(), {{"noremark", "", "C:\\none", "12"},
                                   {"docs", "", "C:\\docs", "3"},
                                   {"ADMIN$", "Remote Admin", "C:\\windows", "0"}},
                          15000));
  EXPECT_EQ(ItemText(List(), 0, 1), "") << "a null remark";
  EXPECT_EQ(ItemText(List(), 1, 1), "") << "an empty remark";
}

// The share worker pauses ten seconds between cycles, so this test waits two of them: a
// failed enumeration keeps the rows, a successful one without any share empties the list.
TEST_F(SharePage, FailedEnumerationKeepsTheRowsAndOneWithoutSharesEmptiesTheList) {
  ASSERT_NO_FATAL_FAILURE(SetScenario("share\tdocs\tDocuments\tC:\\docs\t1\n"));
  ASSERT_TRUE(CreatePage());
  ASSERT_TRUE(WaitForRows(List(), {{"docs", "Documents", "C:\\docs", "1"}}, 15000));

  const unsigned calls = Calls(StandinFunction::NetShareEnum);
  ASSERT_NO_FATAL_FAILURE(SetScenario("share\tdocs\tDocuments\tC:\\docs\t1\nstatus\tshare\t5\n"));
  ASSERT_TRUE(PumpUntil(
      [&] {
        const StandinCallStats stats = CallStats(StandinFunction::NetShareEnum);
        return stats.calls > calls && stats.inside == 0 && stats.lastStatus == 5;
      },
      25000));
  // After a failed call the worker makes no list operation; whatever it sent is done by now.
  DrainMessages();
  EXPECT_EQ(ItemCount(List()), 1);

  ASSERT_NO_FATAL_FAILURE(SetScenario(""));
  EXPECT_TRUE(PumpUntil([&] { return ItemCount(List()) == 0; }, 25000))
      << "a successful enumeration without shares leaves the old rows";
}

}  // namespace
}  // namespace wintest
