#include "samba/collector/Collector.h"

#include <unistd.h>

#include <ctime>

#include "samba/SnapshotText.h"
#include "samba/collector/ChildProcess.h"
#include "samba/collector/SnapshotWriter.h"

namespace {

constexpr std::chrono::milliseconds kToolTimeout{15000};

std::string FirstLine(const std::string& text) {
  const std::size_t end = text.find('\n');
  return text.substr(0, end);
}

std::string ToolFailure(const std::string& tool, const ChildResult& run) {
  if (!run.started) return run.error;
  if (run.timedOut) return tool + " did not answer within 15 s";
  if (!run.error.empty()) return run.error;
  std::string why = tool + " failed (exit code " + std::to_string(run.exitCode) + ")";
  const std::string detail = FirstLine(run.err);
  return detail.empty() ? why : why + ": " + detail;
}

}  // namespace

std::int64_t NowMs() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

Collector::Collector(CollectorOptions options, gid_t group) : m_options(std::move(options)), m_group(group) {}

std::string Collector::ReadConfiguration() {
  const std::optional<FileStamp> stamp = StampOf(m_options.smbConf);
  if (!stamp) {
    m_configStamp.reset();
    return "the configuration " + m_options.smbConf + " does not exist";
  }
  if (m_configStamp && *m_configStamp == *stamp) return {};

  const ChildResult shares = RunProgram({m_options.testparm, "-s", m_options.smbConf}, ToolEnvironment(), kToolTimeout);
  if (!shares.Succeeded()) return ToolFailure("testparm", shares);
  const ChildResult pidDirectory = RunProgram(
      {m_options.testparm, "-s", "--parameter-name=pid directory", m_options.smbConf}, ToolEnvironment(), kToolTimeout);
  if (!pidDirectory.Succeeded()) return ToolFailure("testparm", pidDirectory);
  m_pidDirectory = FirstLine(pidDirectory.out);
  if (m_pidDirectory.empty()) return "testparm named no pid directory for " + m_options.smbConf;
  m_shares = samba::ParseTestparmShares(shares.out);
  m_configStamp = stamp;
  return {};
}

std::string Collector::Cycle() {
  if (::geteuid() != 0) return "not running as root (smbstatus lists sessions and files to root only)";
  if (std::string problem = ReadConfiguration(); !problem.empty()) return problem;
  if (std::string problem = SmbdProblem(m_pidDirectory); !problem.empty()) {
    return problem + " for " + m_options.smbConf;
  }

  const std::int64_t takenAt = NowMs();
  const ChildResult status = RunProgram({m_options.smbstatus, "-s", m_options.smbConf, "--json", "-B", "--resolve-uids"},
                                        ToolEnvironment(), kToolTimeout);
  if (!status.Succeeded()) return ToolFailure("smbstatus", status);
  const samba::StatusResult mapped = samba::MapStatus(status.out, m_shares, takenAt);
  if (!mapped.snapshot) return mapped.error;
  const std::string text = samba::FormatSnapshot(*mapped.snapshot);
  if (!samba::WithinReadLimits(text)) return "the server's status is larger than the adapter reads (samba/README.md)";
  if (std::string problem = WriteSnapshotFile(m_options.snapshotPath, text, m_group); !problem.empty()) return problem;
  m_lastGoodMs = takenAt;
  return {};
}
