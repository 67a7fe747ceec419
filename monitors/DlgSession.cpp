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
#include "monitors/SessionStarts.h"
#include "monitors/SessionTracker.h"
#include "res/resource.h"
#include "settings/DlgSetting.h"

namespace {
constexpr ColumnSpec kColumns[] = {
    {"Remote Host", 100, ColumnKind::Text, CellCut::End, CellClock::None},
    {"User Name", 100, ColumnKind::Text, CellCut::End, CellClock::None},
    {"File Count", 70, ColumnKind::Count, CellCut::End, CellClock::None},
    {"Start Time", 130, ColumnKind::Time, CellCut::End, CellClock::Moment},
    {"Active Time", 100, ColumnKind::Duration, CellCut::End, CellClock::Since},
    {"Idle Time", 100, ColumnKind::Duration, CellCut::End, CellClock::None},
};
constexpr DWORD kPauseMilliseconds = 1000;

// What a session's row shows but its clock cells: its serial stands for its client and user.
struct ShownSession {
  SessionSighting sighting;
  std::uint32_t numOpens;
  std::uint32_t idleSeconds;
  bool operator==(const ShownSession&) const = default;
};

std::vector<ShownSession> ShownSessions(const std::vector<SessionEntry>& sessions,
                                        const std::vector<SessionSighting>& sightings) {
  std::vector<ShownSession> shown;
  shown.reserve(sessions.size());
  for (std::size_t i = 0; i < sessions.size(); ++i) {
    shown.push_back({sightings[i], sessions[i].numOpens, sessions[i].idleSeconds});
  }
  return shown;
}

// The worker's memory across cycles.
struct SessionCycles {
  SessionTracker tracker;
  SessionStarts starts;
  std::vector<ShownSession> shown;  // what the list shows, from the last hand-over
  std::vector<SessionEntry> last;   // the sessions of the last cycle there was
  std::size_t previousCount = 0;
};

// One successful cycle: the list's clock, rows when more than the times changed, alert
// messages, and the connected and disconnected lines. False when a stop came in the middle.
bool RefreshSessions(const ListFeed& feed, SessionCycles& cycles,
                     const std::vector<SessionEntry>& sessions) {
  SessionTracker& tracker = cycles.tracker;
  const SessionRefresh refresh = DecideSessionRefresh(cycles.previousCount, sessions.size());
  const std::time_t now = std::time(nullptr);
  const std::vector<SessionSighting> sightings = cycles.starts.See(sessions, now);
  if (!feed.SetClock(now)) return false;
  if (refresh.deleteRows) {
    std::vector<ShownSession> shown = ShownSessions(sessions, sightings);
    if (shown != cycles.shown) {
      ListRows rows = SessionRows(sessions, sightings);
      if (!feed.HandOver(rows)) return false;
      cycles.shown.swap(shown);
    }
  }
  if (refresh.postAlert && !feed.Post(WM_SESSION_ALERT)) return false;
  if (refresh.postClear && !feed.Post(WM_SESSION_CLEAR)) return false;
  const bool seen = tracker.SeeEach(sessions, [&](std::size_t i) {
    if (feed.Stopping()) return false;
    const SessionEntry& session = sessions[i];
    // The Start Time of the session's row: the same moment, the same text.
    const std::string start = TimestampText(sightings[i].start);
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
  cycles.previousCount = sessions.size();
  return true;
}

constexpr RowAction kDisconnect{"Disconnect...", &DisconnectSessions};
constexpr PageLog kLog{&g_sessionLog, kSessionLogPath, &DlgSetting::EnableSessionLog,
                      &SessionLogBanner, &SessionLogFooter};

// The sessions of the last cycle again, only their active times changed: when each keeps its
// serial and start, nothing but the list's clock moves, since every row, record and count is the
// same as the cycle before. Otherwise it is a cycle like any other.
bool RefreshSessionTimes(const ListFeed& feed, SessionCycles& cycles,
                         const std::vector<std::uint32_t>& activeSeconds) {
  const std::time_t now = std::time(nullptr);
  if (cycles.starts.SeeAgain(activeSeconds, now)) return feed.SetClock(now);
  std::vector<SessionEntry> sessions = cycles.last;
  for (std::size_t i = 0; i < sessions.size(); ++i) sessions[i].activeSeconds = activeSeconds[i];
  if (!RefreshSessions(feed, cycles, sessions)) return false;
  cycles.last.swap(sessions);
  return true;
}

// The page's worker: its one argument is the page's list control.
UINT SessionWorker(LPVOID listControl) {
  const ListFeed feed(listControl);
  SessionCycles cycles;
  return RunWorker(feed, kPauseMilliseconds, [&] {
    SessionEnumeration sessions = EnumerateSessions(cycles.last);
    // A failed enumeration changes nothing: rows, records, starts and the previous count stay.
    if (!sessions.succeeded) return true;
    if (sessions.unchanged) return RefreshSessionTimes(feed, cycles, sessions.activeSeconds);
    if (!RefreshSessions(feed, cycles, sessions.entries)) return false;
    cycles.last.swap(sessions.entries);
    return true;
  });
}
}  // namespace

DlgSession::DlgSession()
    : MonitorPage(
          {IDD_SESSION, IDC_SESSION_LIST, IDI_SESSIONS_TAB, kColumns, &SessionWorker, &kLog,
                    &kDisconnect}) {}
