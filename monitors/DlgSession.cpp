#include "monitors/DlgSession.h"

#include "monitors/SessionMessages.h"
#include "logs/LogFile.h"
#include "logs/LogLines.h"
#include "logs/LogStreams.h"
#include "logs/TimeText.h"
#include "monitors/CycleRules.h"
#include "monitors/ListFeed.h"
#include "monitors/NetEnumeration.h"
#include "monitors/RowTexts.h"
#include "monitors/SessionTracker.h"
#include "res/resource.h"
#include "settings/DlgSetting.h"

namespace {
constexpr ColumnSpec kColumns[] = {
    {"Remote Host", 100, ColumnKind::Text, CellCut::End},      {"User Name", 100, ColumnKind::Text, CellCut::End},
    {"File Count", 70, ColumnKind::Count, CellCut::End},       {"Start Time", 130, ColumnKind::Time, CellCut::End},
    {"Active Time", 100, ColumnKind::Duration, CellCut::End},  {"Idle Time", 100, ColumnKind::Duration, CellCut::End},
};
constexpr DWORD kPauseMilliseconds = 1000;

// One successful cycle: rows, alert messages, and the connected and disconnected lines.
// False when a stop came in the middle.
bool RefreshSessions(const ListFeed& feed, SessionTracker& tracker, std::size_t& previousCount,
                     const std::vector<SessionEntry>& sessions) {
  const SessionRefresh refresh = DecideSessionRefresh(previousCount, sessions.size());
  const std::time_t now = std::time(nullptr);
  if (refresh.deleteRows) {
    ListRows rows = SessionRows(sessions, now);
    if (!feed.HandOver(rows)) return false;
  }
  if (refresh.postAlert && !feed.Post(WM_SESSION_ALERT)) return false;
  if (refresh.postClear && !feed.Post(WM_SESSION_CLEAR)) return false;
  const bool seen = tracker.SeeEach(sessions, [&](std::size_t i) {
    if (feed.Stopping()) return false;
    const SessionEntry& session = sessions[i];
    // The Start Time of the session's row: the same moment, the same text.
    const std::string start = TimestampText(now - static_cast<std::time_t>(session.activeSeconds));
    WriteLogLine(g_sessionLog, SessionConnectedLine(start, session.userName, session.clientName));
    return true;
  });
  if (!seen) return false;
  const bool swept = tracker.Sweep([&](const SessionRecordView& gone) {
    if (feed.Stopping()) return false;
    WriteLogLine(g_sessionLog,
                 SessionDisconnectedLine(CurrentTimestampText(), gone.userName, gone.clientName));
    return true;
  });
  if (!swept) return false;
  previousCount = sessions.size();
  return true;
}

constexpr RowAction kDisconnect{"Disconnect...", &DisconnectSessions};
constexpr PageLog kLog{&g_sessionLog, kSessionLogPath, &DlgSetting::EnableSessionLog,
                      &SessionLogBanner, &SessionLogFooter};

// The page's worker: its one argument is the page's list control.
UINT SessionWorker(LPVOID listControl) {
  const ListFeed feed(listControl);
  SessionTracker tracker;
  std::size_t previousCount = 0;
  return RunWorker(feed, kPauseMilliseconds, [&] {
    const Enumeration<SessionEntry> sessions = EnumerateSessions();
    // A failed enumeration changes nothing: rows, records and the previous count stay.
    return !sessions.succeeded || RefreshSessions(feed, tracker, previousCount, sessions.entries);
  });
}
}  // namespace

DlgSession::DlgSession()
    : MonitorPage(
          {IDD_SESSION, IDC_SESSION_LIST, IDI_SESSIONS_TAB, kColumns, &SessionWorker, &kLog,
                    &kDisconnect}) {}
