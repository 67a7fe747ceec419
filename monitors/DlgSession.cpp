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
    {"Remote Host", 100}, {"User Name", 100},   {"File Count", 70},
    {"Start Time", 130},  {"Active Time", 100}, {"Idle Time", 100},
};
constexpr DWORD kPauseMilliseconds = 1000;

// One successful cycle: rows, alert messages, and the connected and disconnected lines.
// False when a stop came in the middle.
bool RefreshSessions(const ListFeed& feed, SessionTracker& tracker, std::size_t& previousCount,
                     const std::vector<SessionEntry>& sessions) {
  const SessionRefresh refresh = DecideSessionRefresh(previousCount, sessions.size());
  if (refresh.deleteRows && !feed.DeleteAllRows()) return false;
  if (refresh.postAlert && !feed.Post(WM_SESSION_ALERT)) return false;
  if (refresh.postClear && !feed.Post(WM_SESSION_CLEAR)) return false;
  for (const SessionEntry& session : sessions) {
    const std::vector<std::string> texts = SessionRowTexts(session, std::time(nullptr));
    if (!feed.InsertTopRow(texts)) return false;
    if (tracker.See(session.clientName, session.userName)) {
      if (feed.Stopping()) return false;
      WriteLogLine(g_sessionLog, SessionConnectedLine(texts[kSessionStartTimeColumn],
                                                      session.userName, session.clientName));
    }
  }
  for (const SessionRecord& gone : tracker.Sweep()) {
    if (feed.Stopping()) return false;
    WriteLogLine(g_sessionLog,
                 SessionDisconnectedLine(CurrentTimestampText(), gone.userName, gone.clientName));
  }
  previousCount = sessions.size();
  return true;
}

constexpr PageLog kLog{&g_sessionLog, kSessionLogPath, &DlgSetting::EnableSessionLog,
                      &SessionLogBanner, &SessionLogFooter};
}  // namespace

DlgSession::DlgSession()
    : MonitorPage(
          {IDD_SESSION, IDC_SESSION_LIST, IDI_SESSIONS_TAB, kColumns, &SessionWorker, &kLog}) {}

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
