/*
 * Keeps a snapshot file of a Samba server current by running Samba's tools and, where permitted,
 * reading smbd's databases directly. A cycle refreshes the configuration, finds smbd, takes the
 * change signal and then chooses a full read, a read of the open files, a renewed time or a wait.
 * Both kinds of read end in Publish, which writes the file and stores the result in m_reading. The
 * next cycle compares against that state, and Disconnect looks its sessions up there. An empty
 * m_reading forces a full read, so steps that find the old data invalid reset it.
 */
#include "samba/collector/Collector.h"

#include <pwd.h>
#include <unistd.h>

#include <ctime>

#include "samba/SnapshotText.h"
#include "samba/StatusText.h"
#include "samba/collector/ChildProcess.h"
#include "samba/collector/SnapshotWriter.h"

namespace {

constexpr std::chrono::milliseconds kToolTimeout{15000};
// The adapter waits 5 s for an answer, and the read before acting comes first.
constexpr std::chrono::milliseconds kActTimeout{3000};

std::string FirstLine(const std::string& text) {
  const std::size_t end = text.find('\n');
  // Without a newline, end is npos and substr returns the whole text.
  return text.substr(0, end);
}

std::string ToolFailure(const std::string& tool, const ChildResult& run) {
  if (!run.started) return run.error;
  // The 15 s is spelled out in the text, so it has to follow kToolTimeout, which the runs reported
  // here use.
  if (run.timedOut) return tool + " did not answer within 15 s";
  if (!run.error.empty()) return run.error;
  std::string why = tool + " failed (exit code " + std::to_string(run.exitCode) + ")";
  const std::string detail = FirstLine(run.err);
  return detail.empty() ? why : why + ": " + detail;
}

std::optional<std::string> AccountName(std::uint64_t uid) {
  passwd entry{};
  passwd* found = nullptr;
  char buffer[16384];
  // getpwuid_r returns 0 with found left null when the uid has no entry, so both tests are needed;
  // a failed lookup and an unknown uid give the same nullopt.
  if (::getpwuid_r(static_cast<uid_t>(uid), &entry, buffer, sizeof buffer, &found) != 0 || found == nullptr) {
    return std::nullopt;
  }
  return std::string(found->pw_name);
}

// The snapshot's second line is its time.
void SetTaken(std::string& snapshotText, std::int64_t takenAtMs) {
  const std::size_t begin = snapshotText.find('\n') + 1;
  const std::size_t end = snapshotText.find('\n', begin);
  // Only the text between the two newlines is replaced, so the line break after the time and the
  // rows below it stay as they are.
  snapshotText.replace(begin, end - begin, "taken\t" + std::to_string(takenAtMs));
}

}  // namespace

std::int64_t NowMs() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  // Whole milliseconds, rounded down: 12 s and 345678901 ns give 12345.
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

Collector::Collector(CollectorOptions options, gid_t group, std::optional<gid_t> operators)
    : m_options(std::move(options)), m_group(group) {
  m_paths.configFile = m_options.smbConf;
  if (operators) {
    const std::size_t slash = m_options.snapshotPath.rfind('/');
    // The request folder sits beside the snapshot: /run/tallowfen/snapshot gives
    // /run/tallowfen/requests, and a bare file name gives ./requests.
    const std::string folder = slash == std::string::npos ? "." : m_options.snapshotPath.substr(0, slash);
    m_requests.emplace(folder + "/requests", *operators);
  }
}

// Runs testparm three times, for the shares and the two directories, but only when the file's
// stamp differs from the one last read successfully. Paths, shares and stamp are stored together
// at the end, so a failure halfway keeps the old set and the next cycle tries again.
std::string Collector::ReadConfiguration() {
  const std::optional<FileStamp> stamp = StampOf(m_options.smbConf);
  if (!stamp) {
    m_configStamp.reset();
    return "the configuration " + m_options.smbConf + " does not exist";
  }
  if (m_configStamp && *m_configStamp == *stamp) return {};
  // The stored reading was made with the old shares and paths; without it the next read has to be
  // a full one.
  m_reading.reset();

  const ChildResult shares = RunProgram({m_options.testparm, "-s", m_options.smbConf}, ToolEnvironment(), kToolTimeout);
  if (!shares.Succeeded()) return ToolFailure("testparm", shares);
  std::string directories[2];
  const char* names[2] = {"pid directory", "lock directory"};
  for (int i = 0; i < 2; ++i) {
    const ChildResult run = RunProgram({m_options.testparm, "-s", std::string("--parameter-name=") + names[i], m_options.smbConf},
                                       ToolEnvironment(), kToolTimeout);
    if (!run.Succeeded()) return ToolFailure("testparm", run);
    directories[i] = FirstLine(run.out);
    if (directories[i].empty()) return "testparm named no " + std::string(names[i]) + " for " + m_options.smbConf;
  }
  m_paths.pidDirectory = directories[0];
  m_paths.lockDirectory = directories[1];
  m_shares = samba::ParseTestparmShares(shares.out);
  // This is the stamp taken before testparm ran, so an edit made in the meantime still differs at
  // the next cycle and is read then.
  m_configStamp = stamp;
  return {};
}

std::string Collector::Cycle() {
  if (::geteuid() != 0) return "not running as root (smbstatus lists sessions and files to root only)";
  if (std::string problem = ReadConfiguration(); !problem.empty()) return problem;
  const SmbdCheck before = FindSmbd(m_paths);
  if (!before.process) {
    m_reading.reset();
    return before.problem + " for " + m_options.smbConf;
  }
  CheckVersion(*before.process);
  // The signal is taken before the read: a change while the read runs shows at the next cycle.
  ChangeSignal signal = ReadChangeSignal(m_paths.lockDirectory);
  const std::int64_t now = NowMs();
  m_readWaitsMs = 0;
  // A reading of another smbd process says nothing about this one, so after a restart the cycle
  // goes straight to the full read.
  if (m_reading && m_reading->smbd == *before.process) {
    using Moved = ReadState::Moved;
    // The cases run from narrow to wide: an equal signal means nothing moved, equal others means
    // that only the open-file numbers differ, and anything else may touch sessions or tree
    // connects, which the databases read here do not supply.
    const Moved moved = signal == m_reading->signal                 ? Moved::Nothing
                        : signal.others == m_reading->signal.others ? Moved::OpenFiles
                                                                    : Moved::More;
    ReadDecision decision = DecideRead({m_reading->fullReadMs, moved, m_databases.Usable()}, now, m_options.interval);
    if (decision.step == ReadDecision::Step::ReadOpenFiles) {
      // The signal is passed as a copy because a nullopt may lead on to FullRead, which needs it
      // too. The decision is then made again with the databases marked unusable, so the pace of
      // full reads still applies.
      if (std::optional<std::string> done = ReadOpenFiles(*before.process, signal)) return *done;
      decision = DecideRead({m_reading->fullReadMs, moved, false}, now, m_options.interval);
    }
    if (decision.step == ReadDecision::Step::Renew) return Renew(now);
    if (decision.step == ReadDecision::Step::Wait) {
      // Neither the stored signal nor the file is touched, so the change still shows at the next
      // cycle.
      m_readWaitsMs = decision.waitMs;
      return {};
    }
  }
  return FullRead(*before.process, std::move(signal));
}

// The databases' layouts are those of one Samba release; its version is asked once for each
// smbd process (an upgrade restarts smbd).
void Collector::CheckVersion(const SmbdProcess& smbd) {
  if (m_versionCheckedFor && *m_versionCheckedFor == smbd) return;
  // Noted before the version is asked, so a failing smbstatus -V is not repeated each cycle for
  // the same process.
  m_versionCheckedFor = smbd;
  const ChildResult version = RunProgram({m_options.smbstatus, "-V"}, ToolEnvironment(), kToolTimeout);
  m_databases.NewServer(m_paths.lockDirectory, version.Succeeded() ? version.out : std::string("(smbstatus -V failed)"));
}

std::chrono::milliseconds Collector::PauseBeforeNextCycle() const {
  // With an interval of 1000 ms, a wait of 300 gives a pause of 300, while a wait of 1500 gives
  // 1000, so smbd is still checked in between.
  if (m_readWaitsMs > 0 && m_readWaitsMs < m_options.interval.count()) return std::chrono::milliseconds(m_readWaitsMs);
  return m_options.interval;
}

// Needs a stored reading. Its fullReadMs stays as it was, so renewing the time does not put off
// the next full read.
std::string Collector::Renew(std::int64_t nowMs) {
  SetTaken(m_reading->snapshotText, nowMs);
  if (std::string problem = WriteSnapshotFile(m_options.snapshotPath, m_reading->snapshotText, m_group);
      !problem.empty()) {
    return problem;
  }
  m_lastGoodMs = nowMs;
  return {};
}

std::string Collector::FullRead(const SmbdProcess& smbd, ChangeSignal signal) {
  // Dropped before anything can fail: each error return below leaves no reading, and the next
  // cycle reads fully again.
  m_reading.reset();
  // Taken before smbstatus starts, so the snapshot never claims to be newer than its data.
  const std::int64_t takenAt = NowMs();
  const ChildResult status =
      RunProgram({m_options.smbstatus, "-s", m_options.smbConf, "-B", "-n"}, ToolEnvironment(), kToolTimeout);
  if (!status.Succeeded()) return ToolFailure("smbstatus", status);
  // An smbd that ended while smbstatus ran leaves a status with no one in it.
  const SmbdCheck after = FindSmbd(m_paths);
  if (!after.process || *after.process != smbd) {
    return "smbd ended while the server was read" + (after.problem.empty() ? std::string() : " (" + after.problem + ")");
  }
  samba::ParsedText parsed = samba::ParseStatusText(status.out, m_shares);
  if (!parsed.status) return parsed.error;
  // Has to come before the signal and the status are moved into the reading below.
  m_databases.Check({parsed.status->opens, parsed.status->locks}, signal);

  Reading reading{smbd, std::move(signal), takenAt, std::move(*parsed.status), {}, {}};
  std::string problem = Publish(std::move(reading), takenAt);
  if (problem.empty()) ++m_fullReads;
  return problem;
}

std::optional<std::string> Collector::ReadOpenFiles(const SmbdProcess& smbd, ChangeSignal signal) {
  const std::int64_t takenAt = NowMs();
  std::optional<samba::OpenFiles> files = m_databases.Read();
  if (!files) return std::nullopt;
  const SmbdCheck after = FindSmbd(m_paths);
  if (!after.process || *after.process != smbd) {
    m_reading.reset();
    return "smbd ended while the server was read" + (after.problem.empty() ? std::string() : " (" + after.problem + ")");
  }
  // Works on a copy of the stored reading and replaces its signal, opens and locks. Sessions, tree
  // connects and fullReadMs carry over, so the age of the last full read keeps counting.
  Reading reading = *m_reading;
  reading.signal = std::move(signal);
  reading.status.opens = std::move(files->opens);
  reading.status.locks = std::move(files->locks);
  return Publish(std::move(reading), takenAt);
}

// Writes the snapshot of a reading and keeps the reading; the session ids' processes are
// looked up for a full read, and stay as they were for a read of the open files only.
std::string Collector::Publish(Reading reading, std::int64_t takenAt) {
  const samba::Snapshot snapshot = samba::MapServerStatus(reading.status, m_shares, takenAt, m_ids, AccountName);
  reading.snapshotText = samba::FormatSnapshot(snapshot);
  // Checked before the write, so a text that is too large does not replace the last good file.
  if (!samba::WithinReadLimits(reading.snapshotText)) {
    m_reading.reset();
    return "the server's status is larger than the adapter reads (samba/README.md)";
  }
  if (reading.sessionProcesses.empty()) {
    // Row i of the snapshot is paired with row i of the status, which relies on MapServerStatus
    // keeping the order of the sessions. A process that has already ended gets no entry, and
    // Disconnect then answers "gone" for that session.
    for (std::size_t i = 0; i < snapshot.sessions.size(); ++i) {
      const pid_t pid = static_cast<pid_t>(reading.status.sessions[i].pid);
      if (const auto process = ReadProcess(pid)) reading.sessionProcesses.emplace(snapshot.sessions[i].id, process->process);
    }
  }
  if (std::string problem = WriteSnapshotFile(m_options.snapshotPath, reading.snapshotText, m_group); !problem.empty()) {
    m_reading.reset();
    return problem;
  }
  m_reading = std::move(reading);
  m_lastGoodMs = takenAt;
  return {};
}

std::string Collector::HandleRequests() {
  if (!m_requests) return {};
  if (std::string problem = m_requests->Open(); !problem.empty()) return problem;
  for (const Request& request : m_requests->Take()) m_requests->Answer(request.name, Disconnect(request));
  return {};
}

// Acts only on a session of the collector's own snapshot that a fresh read still shows served by
// the same child of this configuration's smbd, and only with fixed arguments.
std::string Collector::Disconnect(const Request& request) {
  constexpr std::int64_t kAnswerWithinMs = 5000;
  // The cheap tests come first, so a refused, stale or unknown request costs no run of smbstatus.
  if (!m_requests->IsOperator(request.owner) || !request.sessionId) return "refused";
  // A request written at 10000 is still taken at 15000 and is stale from 15001 on.
  if (NowMs() - request.writtenMs > kAnswerWithinMs) return "stale";
  if (!m_reading || m_reading->sessionProcesses.count(*request.sessionId) == 0) return "gone";
  // A copy, because FullRead below resets m_reading and a reference into it would dangle.
  const SmbdProcess named = m_reading->sessionProcesses.at(*request.sessionId);

  const SmbdCheck smbd = FindSmbd(m_paths);
  if (!smbd.process) return "failed";
  if (!FullRead(*smbd.process, ReadChangeSignal(m_paths.lockDirectory)).empty()) return "failed";
  // FullRead returned an empty text, so Publish has set m_reading again. The whole process record
  // is compared and not just the pid, and the lookup relies on m_ids giving the session the same
  // id in both reads.
  const auto now = m_reading->sessionProcesses.find(*request.sessionId);
  if (now == m_reading->sessionProcesses.end() || now->second != named) return "gone";
  const std::optional<ProcessInfo> child = ReadProcess(named.pid);
  // The target must be a direct child of the main smbd and not that process itself, whose shutdown
  // would end the service for everyone.
  if (!child || child->process != named || child->parent != smbd.process->pid ||
      named.pid == smbd.process->pid || child->name.rfind("smbd", 0) != 0) {
    return "refused";
  }
  const ChildResult run =
      RunProgram({m_options.smbcontrol, "-s", m_options.smbConf, std::to_string(named.pid), "shutdown"},
                 ToolEnvironment(), kActTimeout);
  return run.Succeeded() ? "done" : "failed";
}
