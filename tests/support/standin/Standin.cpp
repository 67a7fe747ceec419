// The stand-in netapi32.dll: the four enumeration functions the program imports, answering
// from a scenario (text set by an in-process test, or a file reread at every call), and the
// control exports through which a test reads back what it was asked.

#include <windows.h>
#include <lm.h>

#include <array>
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "Buffers.h"
#include "Files.h"
#include "Scenario.h"
#include "StandinControl.h"

using standin::Kind;
using standin::Scenario;

namespace {

// A scenario text and what it parsed to.
struct ParsedScenario {
  std::string text;
  std::shared_ptr<const Scenario> scenario;
};

// What the stand-in was told and asked. The three enumeration functions are called from three
// worker threads at once, so every member is guarded by `lock`.
struct StandinState {
  SRWLOCK lock = SRWLOCK_INIT;
  CONDITION_VARIABLE resetDone = CONDITION_VARIABLE_INIT;  // ends delays early
  std::uint64_t resets = 0;
  std::optional<std::string> scenarioText;  // set in-process; wins over the file
  std::optional<std::string> lastFileText;  // answers while the file cannot be opened
  std::array<StandinCallStats, standin::kKindCount> calls{};
  std::set<void*> outstanding;
  StandinStats totals{};
  std::string actions;  // one line per NetSessionDel or NetFileClose, as in the calls file
  std::array<ParsedScenario, standin::kAllRecords + 1> parsed;  // by the record kinds made
};

StandinState g_standin;

class Lock {
 public:
  Lock() { AcquireSRWLockExclusive(&g_standin.lock); }
  ~Lock() { ReleaseSRWLockExclusive(&g_standin.lock); }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;
};

std::wstring ScenarioPath() {
  return standin::EnvironmentValue(L"TALLOWFEN_STANDIN_SCENARIO")
      .value_or(standin::BesideModule(L"netapi32-scenario.txt"));
}

// No calls file unless asked for: set to a path, or to nothing or "1" for the file beside the DLL.
std::optional<std::wstring> CallsPath() {
  auto value = standin::EnvironmentValue(L"TALLOWFEN_STANDIN_CALLS");
  if (value && (value->empty() || *value == L"1")) {
    return standin::BesideModule(L"netapi32-calls.txt");
  }
  return value;
}

void LogCall(const std::optional<std::wstring>& path, const std::string& line) {
  if (path) standin::AppendLine(*path, line);
}

// Parsing makes every generated record, a million for the largest scenarios, and a driver's file
// rarely changes between calls: a text is parsed once per set of record kinds asked for, and
// the calls share the result until the text changes.
std::shared_ptr<const Scenario> Parsed(const std::string& text, unsigned recordKinds) {
  {
    Lock lock;
    const ParsedScenario& cached = g_standin.parsed[recordKinds & standin::kAllRecords];
    if (cached.scenario && cached.text == text) return cached.scenario;
  }
  auto scenario = std::make_shared<const Scenario>(standin::ParseScenario(text, recordKinds));
  Lock lock;
  ParsedScenario& cached = g_standin.parsed[recordKinds & standin::kAllRecords];
  cached.text = text;
  cached.scenario = scenario;
  return scenario;
}

// `text` is the in-process scenario as it stood when the call began, so a reset made while the
// call runs does not change what it answers.
// Only the records of `recordKinds` are made.
std::shared_ptr<const Scenario> CurrentScenario(const std::optional<std::string>& text,
                                                unsigned recordKinds) {
  if (text) return Parsed(*text, recordKinds);
  std::string content;
  switch (standin::ReadWholeFile(ScenarioPath(), content)) {
    case standin::ReadResult::Missing:
      return std::make_shared<const Scenario>();
    case standin::ReadResult::Read: {
      auto scenario = Parsed(content, recordKinds);
      Lock lock;
      g_standin.lastFileText = std::move(content);
      return scenario;
    }
    case standin::ReadResult::Unreadable:
      break;
  }
  std::optional<std::string> last;
  {
    Lock lock;
    last = g_standin.lastFileText;
  }
  return last ? Parsed(*last, recordKinds) : std::make_shared<const Scenario>();
}

// Sleeps out a scenario's delay; a StandinReset made since the call began (`resetsAtEntry` is
// the count seen when it was counted as inside) ends it early, even one made before the delay.
void Delay(DWORD milliseconds, std::uint64_t resetsAtEntry) {
  if (milliseconds == 0) return;
  Lock lock;
  const std::uint64_t resets = resetsAtEntry;
  const ULONGLONG deadline = GetTickCount64() + milliseconds;
  for (ULONGLONG now = GetTickCount64(); now < deadline && g_standin.resets == resets;
       now = GetTickCount64()) {
    SleepConditionVariableSRW(&g_standin.resetDone, &g_standin.lock,
                              static_cast<DWORD>(deadline - now), 0);
  }
}

std::pair<void*, std::size_t> Pack(Kind kind, const Scenario& scenario) {
  switch (kind) {
    case Kind::Session: {
      const auto now = static_cast<std::uint64_t>(std::time(nullptr));
      return {standin::PackSessions(scenario.sessions,
                                    [&](std::uint32_t timeSeconds) {
                                      return standin::ActiveSecondsAt(scenario, timeSeconds, now);
                                    }),
              scenario.sessions.size()};
    }
    case Kind::File:
      return {standin::PackFiles(scenario.files), scenario.files.size()};
    case Kind::Share:
      break;
  }
  return {standin::PackShares(scenario.shares), scenario.shares.size()};
}

std::string Describe(const char* name, LPCWSTR text) {
  std::string out = " ";
  out.append(name).append("=");
  if (text == nullptr) return out.append("null");
  return out.append(1, '"').append(standin::Utf8(text)).append(1, '"');
}

// One enumeration call, as the three functions share it.
struct Request {
  Kind kind;
  const char* function;
  DWORD level;
  DWORD supportedLevel;
  LPCWSTR server;
  std::optional<std::pair<const char*, LPCWSTR>> firstFilter;  // none for shares
  std::optional<LPCWSTR> user;                                  // none for shares
  LPBYTE* buffer;
  DWORD prefMaxLen;
  LPDWORD entriesRead;
  LPDWORD totalEntries;
  std::optional<DWORD_PTR> resumeIn;  // none when no resume handle was passed
};

std::string CallLine(const Request& r, NET_API_STATUS status, std::size_t entries) {
  std::string line = std::string(r.function) + " level=" + std::to_string(r.level);
  line += Describe("server", r.server);
  if (r.firstFilter) line += Describe(r.firstFilter->first, r.firstFilter->second);
  if (r.user) line += Describe("user", *r.user);
  line += " prefmax=" + std::to_string(r.prefMaxLen);
  line += " resume=" + (r.resumeIn ? std::to_string(*r.resumeIn) : std::string("null"));
  line += " status=" + std::to_string(status) + " entries=" + std::to_string(entries);
  return line;
}

NET_API_STATUS Enumerate(const Request& r) {
  StandinCallStats& stats = g_standin.calls[static_cast<std::size_t>(r.kind)];
  std::uint64_t resetsAtEntry = 0;
  std::optional<std::string> scenarioText;
  {
    Lock lock;
    resetsAtEntry = g_standin.resets;
    scenarioText = g_standin.scenarioText;
    ++stats.calls;
    ++stats.inside;
    stats.lastLevel = r.level;
    stats.lastPrefMaxLen = r.prefMaxLen;
    stats.lastServerNull = r.server == nullptr;
    stats.lastFirstFilterNull = !r.firstFilter || r.firstFilter->second == nullptr;
    stats.lastUserNull = !r.user || *r.user == nullptr;
    stats.lastResumeNull = !r.resumeIn;
    stats.lastResumeIn = static_cast<std::uint32_t>(r.resumeIn.value_or(0));
  }
  NET_API_STATUS status = NERR_Success;
  void* buffer = nullptr;
  std::size_t entries = 0;
  std::optional<std::uint32_t> ignoredLines;
  if (r.buffer == nullptr || r.entriesRead == nullptr || r.totalEntries == nullptr) {
    status = ERROR_INVALID_PARAMETER;
  } else if (r.level != r.supportedLevel) {
    status = ERROR_INVALID_LEVEL;
  } else {
    const std::shared_ptr<const Scenario> parsed =
        CurrentScenario(scenarioText, standin::RecordsOf(r.kind));
    const Scenario& scenario = *parsed;
    ignoredLines = scenario.ignoredLines;
    const standin::Behaviour& behaviour = scenario.of(r.kind);
    Delay(behaviour.delayMilliseconds, resetsAtEntry);
    status = behaviour.status;
    if (status == NERR_Success || status == ERROR_MORE_DATA) {
      std::tie(buffer, entries) = Pack(r.kind, scenario);
      if (buffer == nullptr && entries > 0) {
        status = ERROR_NOT_ENOUGH_MEMORY;
        entries = 0;
      }
    }
  }
  const auto callsPath = CallsPath();
  Lock lock;
  if (buffer != nullptr) {
    g_standin.outstanding.insert(buffer);
    ++g_standin.totals.buffersHandedOut;
  }
  if (ignoredLines) g_standin.totals.scenarioLinesIgnored = *ignoredLines;
  stats.lastStatus = status;
  stats.lastEntriesRead = static_cast<std::uint32_t>(entries);
  --stats.inside;
  if (r.buffer != nullptr) *r.buffer = static_cast<LPBYTE>(buffer);
  if (r.entriesRead != nullptr) *r.entriesRead = static_cast<DWORD>(entries);
  if (r.totalEntries != nullptr) {
    *r.totalEntries = static_cast<DWORD>(entries) + (status == ERROR_MORE_DATA ? 1 : 0);
  }
  LogCall(callsPath, CallLine(r, status, entries));
  return status;
}

// With ERROR_MORE_DATA the resume handle says where a further call would go on.
DWORD_PTR ResumeAfter(NET_API_STATUS status, LPDWORD entriesRead) {
  return status == ERROR_MORE_DATA && entriesRead != nullptr ? *entriesRead : 0;
}

}  // namespace

NET_API_STATUS WINAPI NetSessionEnum(LMSTR servername, LMSTR UncClientName, LMSTR username,
                                     DWORD level, LPBYTE* bufptr, DWORD prefmaxlen,
                                     LPDWORD entriesread, LPDWORD totalentries,
                                     LPDWORD resume_handle) {
  const Request request{Kind::Session,
                        "NetSessionEnum",
                        level,
                        2,
                        servername,
                        std::pair<const char*, LPCWSTR>("client", UncClientName),
                        username,
                        bufptr,
                        prefmaxlen,
                        entriesread,
                        totalentries,
                        resume_handle ? std::optional<DWORD_PTR>(*resume_handle) : std::nullopt};
  const NET_API_STATUS status = Enumerate(request);
  if (resume_handle != nullptr) {
    *resume_handle = static_cast<DWORD>(ResumeAfter(status, entriesread));
  }
  return status;
}

NET_API_STATUS WINAPI NetFileEnum(LMSTR servername, LMSTR basepath, LMSTR username, DWORD level,
                                  LPBYTE* bufptr, DWORD prefmaxlen, LPDWORD entriesread,
                                  LPDWORD totalentries, PDWORD_PTR resume_handle) {
  const Request request{Kind::File,
                        "NetFileEnum",
                        level,
                        3,
                        servername,
                        std::pair<const char*, LPCWSTR>("basepath", basepath),
                        username,
                        bufptr,
                        prefmaxlen,
                        entriesread,
                        totalentries,
                        resume_handle ? std::optional<DWORD_PTR>(*resume_handle) : std::nullopt};
  const NET_API_STATUS status = Enumerate(request);
  if (resume_handle != nullptr) *resume_handle = ResumeAfter(status, entriesread);
  return status;
}

NET_API_STATUS WINAPI NetShareEnum(LMSTR servername, DWORD level, LPBYTE* bufptr,
                                   DWORD prefmaxlen, LPDWORD entriesread, LPDWORD totalentries,
                                   LPDWORD resume_handle) {
  const Request request{Kind::Share,
                        "NetShareEnum",
                        level,
                        502,
                        servername,
                        std::nullopt,
                        std::nullopt,
                        bufptr,
                        prefmaxlen,
                        entriesread,
                        totalentries,
                        resume_handle ? std::optional<DWORD_PTR>(*resume_handle) : std::nullopt};
  const NET_API_STATUS status = Enumerate(request);
  if (resume_handle != nullptr) {
    *resume_handle = static_cast<DWORD>(ResumeAfter(status, entriesread));
  }
  return status;
}

namespace {

// The two calls that act on a record: they change nothing, record what they were asked and
// answer what the scenario says.
NET_API_STATUS Act(const std::string& request, std::uint32_t Scenario::*result) {
  std::optional<std::string> scenarioText;
  {
    Lock lock;
    scenarioText = g_standin.scenarioText;
  }
  const NET_API_STATUS status = (*CurrentScenario(scenarioText, 0)).*result;
  const std::string line = request + " status=" + std::to_string(status);
  const auto callsPath = CallsPath();
  Lock lock;
  g_standin.actions += line + "\n";
  LogCall(callsPath, line);
  return status;
}

}  // namespace

NET_API_STATUS WINAPI NetSessionDel(LMSTR servername, LMSTR UncClientName, LMSTR username) {
  return Act(std::string("NetSessionDel") + Describe("server", servername) +
                 Describe("client", UncClientName) + Describe("user", username),
             &Scenario::sessionDelResult);
}

NET_API_STATUS WINAPI NetFileClose(LMSTR servername, DWORD fileid) {
  return Act(std::string("NetFileClose") + Describe("server", servername) +
                 " id=" + std::to_string(fileid),
             &Scenario::fileCloseResult);
}

NET_API_STATUS WINAPI NetApiBufferFree(LPVOID Buffer) {
  const auto callsPath = CallsPath();
  Lock lock;
  if (Buffer == nullptr) {
    ++g_standin.totals.freesOfNull;
    LogCall(callsPath, "NetApiBufferFree null");
    return NERR_Success;
  }
  const auto found = g_standin.outstanding.find(Buffer);
  if (found == g_standin.outstanding.end()) {
    ++g_standin.totals.freesOfUnknown;
    LogCall(callsPath, "NetApiBufferFree unknown");
    return ERROR_INVALID_PARAMETER;
  }
  g_standin.outstanding.erase(found);
  ++g_standin.totals.buffersFreed;
  standin::FreeBuffer(Buffer);
  LogCall(callsPath, "NetApiBufferFree");
  return NERR_Success;
}

extern "C" {

void WINAPI StandinSetScenario(const char* utf8Text) {
  Lock lock;
  if (utf8Text == nullptr) {
    g_standin.scenarioText.reset();
  } else {
    g_standin.scenarioText = utf8Text;
  }
}

void WINAPI StandinReset() {
  {
    Lock lock;
    g_standin.scenarioText.reset();
    g_standin.lastFileText.reset();
    for (StandinCallStats& stats : g_standin.calls) {
      const std::uint32_t inside = stats.inside;  // calls still running finish on their own
      stats = StandinCallStats{};
      stats.inside = inside;
    }
    g_standin.totals = StandinStats{};
    g_standin.actions.clear();
    ++g_standin.resets;
  }
  WakeAllConditionVariable(&g_standin.resetDone);
}

int WINAPI StandinGetCallStats(int function, StandinCallStats* out) {
  if (function < 0 || function >= static_cast<int>(standin::kKindCount) || out == nullptr) {
    return 0;
  }
  Lock lock;
  *out = g_standin.calls[static_cast<std::size_t>(function)];
  return 1;
}

int WINAPI StandinGetActions(char* out, int size) {
  Lock lock;
  const int needed = static_cast<int>(g_standin.actions.size()) + 1;
  if (out == nullptr || size < needed) return needed;
  g_standin.actions.copy(out, g_standin.actions.size());
  out[g_standin.actions.size()] = '\0';
  return needed;
}

void WINAPI StandinGetStats(StandinStats* out) {
  if (out == nullptr) return;
  Lock lock;
  *out = g_standin.totals;
  out->buffersOutstanding = static_cast<std::uint32_t>(g_standin.outstanding.size());
}

}  // extern "C"
