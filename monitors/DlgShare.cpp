#include "monitors/DlgShare.h"

#include "monitors/ListFeed.h"
#include "monitors/NetEnumeration.h"
#include "monitors/RowTexts.h"
#include "res/resource.h"

namespace {
constexpr ColumnSpec kColumns[] = {{"Share Name", 150, ColumnKind::Text, CellCut::End, CellClock::None},
                                   {"Description", 150, ColumnKind::Text, CellCut::End, CellClock::None},
                                   {"File Path", 200, ColumnKind::Text, CellCut::Middle, CellClock::None},
                                   {"Connections", 98, ColumnKind::Count, CellCut::End, CellClock::None}};
constexpr DWORD kPauseMilliseconds = 10000;

// Every successful cycle rebuilds the list, so a machine that stops sharing anything shows
// an empty list rather than the shares of the last cycle that had some.
bool RefreshShares(const ListFeed& feed, const std::vector<ShareEntry>& shares) {
  ListRows rows = ShareRows(shares);
  return feed.HandOver(rows);
}

// The page's worker: its one argument is the page's list control.
UINT ShareWorker(LPVOID listControl) {
  const ListFeed feed(listControl);
  return RunWorker(feed, kPauseMilliseconds, [&] {
    const Enumeration<ShareEntry> shares = EnumerateShares();
    return !shares.succeeded || RefreshShares(feed, shares.entries);
  });
}
}  // namespace

DlgShare::DlgShare()
    : MonitorPage({IDD_SHARE, IDC_SHARE_LIST, IDI_SHARES_TAB, kColumns, &ShareWorker, nullptr,
                   nullptr}) {}
