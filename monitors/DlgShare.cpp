#include "monitors/DlgShare.h"

#include "monitors/ListFeed.h"
#include "monitors/NetEnumeration.h"
#include "monitors/RowTexts.h"
#include "res/resource.h"

namespace {
constexpr ColumnSpec kColumns[] = {
    {"Share Name", 150}, {"Description", 150}, {"File Path", 200}, {"Connections", 98}};
constexpr DWORD kPauseMilliseconds = 10000;

// Every successful cycle rebuilds the list, so a machine that stops sharing anything shows
// an empty list rather than the shares of the last cycle that had some.
bool RefreshShares(const ListFeed& feed, const std::vector<ShareEntry>& shares) {
  if (!feed.DeleteAllRows()) return false;
  for (const ShareEntry& share : shares) {
    if (!feed.InsertTopRow(ShareRowTexts(share))) return false;
  }
  return true;
}
}  // namespace

DlgShare::DlgShare()
    : MonitorPage({IDD_SHARE, IDC_SHARE_LIST, IDI_SHARES_TAB, kColumns, &ShareWorker, nullptr}) {}

UINT ShareWorker(LPVOID listControl) {
  const ListFeed feed(listControl);
  return RunWorker(feed, kPauseMilliseconds, [&] {
    const Enumeration<ShareEntry> shares = EnumerateShares();
    return !shares.succeeded || RefreshShares(feed, shares.entries);
  });
}
