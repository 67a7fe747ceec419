// tallowfen-collector: reads the local Samba server about once a second and keeps the snapshot
// that Tallowfen's netapi32.dll adapter answers from. Runs as root.
#include <grp.h>
#include <signal.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "samba/collector/Collector.h"

namespace {

constexpr const char* kUsage =
    "usage: tallowfen-collector [--smb-conf FILE] [--snapshot FILE] [--group NAME]\n"
    "                           [--operators NAME] [--smbstatus PATH] [--testparm PATH]\n"
    "                           [--smbcontrol PATH] [--interval MS] [--once]\n"
    "  --smb-conf FILE   the Samba configuration to watch (default /etc/samba/smb.conf)\n"
    "  --snapshot FILE   where to keep the snapshot (default /run/tallowfen/snapshot)\n"
    "  --group NAME      the group that may read the snapshot (default tallowfen)\n"
    "  --operators NAME  the group that may ask for a Disconnect (default tallowfen-admin)\n"
    "  --smbstatus PATH  Samba's smbstatus, an absolute path (default: found in /usr/bin,\n"
    "                    /usr/sbin, /bin or /sbin)\n"
    "  --testparm PATH   Samba's testparm, likewise\n"
    "  --smbcontrol PATH Samba's smbcontrol, likewise\n"
    "  --interval MS     pause between two reads (default 1000)\n"
    "  --once            read once; exit code 0 when the snapshot was written\n";

void Say(const std::string& text) { std::fprintf(stderr, "tallowfen-collector: %s\n", text.c_str()); }

// Fills `options` as it goes, so after false some may already be set; main then prints the usage
// and returns 2. An option given twice keeps its last value.
bool ParseOptions(int argc, char** argv, CollectorOptions& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // An option that lacks its value matches no branch below and ends in the last one, reported as
    // incomplete.
    const bool hasValue = i + 1 < argc;
    if (arg == "--once") {
      options.once = true;
    } else if (arg == "--smb-conf" && hasValue) {
      options.smbConf = argv[++i];
    } else if (arg == "--snapshot" && hasValue) {
      options.snapshotPath = argv[++i];
    } else if (arg == "--group" && hasValue) {
      options.groupName = argv[++i];
    } else if (arg == "--operators" && hasValue) {
      options.operatorsGroup = argv[++i];
    } else if ((arg == "--smbstatus" || arg == "--testparm" || arg == "--smbcontrol") && hasValue) {
      const std::string path = argv[++i];
      if (path.empty() || path.front() != '/') {
        Say(std::string(arg) + " takes an absolute path");
        return false;
      }
      (arg == "--smbstatus" ? options.smbstatus : arg == "--testparm" ? options.testparm : options.smbcontrol) = path;
    } else if (arg == "--interval" && hasValue) {
      const std::string_view value = argv[++i];
      long ms = 0;
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), ms);
      // The whole text must be a number: "500ms" stops at 'm' and is refused, as are 9 and
      // 3600001.
      if (error != std::errc{} || end != value.data() + value.size() || ms < 10 || ms > 3600000) {
        Say("--interval takes milliseconds from 10 to 3600000");
        return false;
      }
      options.interval = std::chrono::milliseconds(ms);
    } else {
      Say(std::string("unknown or incomplete option ") + argv[i]);
      return false;
    }
  }
  return true;
}

// 0 stands for no good snapshot so far. The division drops part seconds: 2500 ms reads as 2 s.
std::string AgeText(std::int64_t lastGoodMs) {
  if (lastGoodMs == 0) return "no snapshot written yet";
  return "the last good snapshot is " + std::to_string((NowMs() - lastGoodMs) / 1000) +
         " s old, so Tallowfen's lists stand still";
}

}  // namespace

int main(int argc, char** argv) {
  CollectorOptions options;
  if (!ParseOptions(argc, argv, options)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // Stays 0, root's group, when the named group does not exist.
  gid_t readers = 0;
  if (const group* entry = ::getgrnam(options.groupName.c_str())) {
    readers = entry->gr_gid;
  } else {
    Say("no group \"" + options.groupName + "\": the snapshot is readable by root only");
  }

  // SIGTERM and SIGINT stay pending while a read runs and end the pause between reads.
  sigset_t stops;
  // sigtimedwait is meant for blocked signals; unblocked, they would by default end the process
  // even in the middle of a cycle. SIGHUP is treated like the other two.
  sigemptyset(&stops);
  sigaddset(&stops, SIGTERM);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGHUP);
  sigprocmask(SIG_BLOCK, &stops, nullptr);

  // Unlike `readers` this stays empty without the group. With --once the loop returns before
  // requests are handled, so the missing group is not reported then.
  std::optional<gid_t> operators;
  if (const group* entry = ::getgrnam(options.operatorsGroup.c_str())) {
    operators = entry->gr_gid;
  } else if (!options.once) {
    Say("no group \"" + options.operatorsGroup + "\": no one may ask for a Disconnect");
  }

  // smbstatus runs without TZ and prints the system's local time; the collector reads those
  // times, and writes them for opens it reads itself, in the same zone.
  ::unsetenv("TZ");
  ::tzset();

  Collector collector(options, readers, operators);
  std::string lastRequestProblem;
  // Differs from an empty text, so a first cycle that succeeds counts as a change and is reported
  // too.
  std::string lastProblem = "(none yet)";
  for (;;) {
    const std::string problem = collector.Cycle();
    // A problem that lasts unchanged is reported once, with the snapshot's age at that moment, and
    // a return to an empty text reports the recovery.
    if (problem != lastProblem) {
      if (problem.empty()) {
        Say("reading " + options.smbConf + " into " + options.snapshotPath);
      } else {
        Say("cannot read the Samba server: " + problem + "; " + AgeText(collector.LastGoodMs()));
      }
      lastProblem = problem;
    }
    for (const std::string& notice : collector.TakeNotices()) Say(notice);
    // The exit code follows the cycle's result alone; notices have been printed by now.
    if (options.once) return problem.empty() ? 0 : 1;
    // Compared with its own last text, so a lasting request problem is not repeated each cycle.
    // Its end passes silently.
    if (const std::string requestProblem = collector.HandleRequests(); requestProblem != lastRequestProblem) {
      if (!requestProblem.empty()) Say(requestProblem);
      lastRequestProblem = requestProblem;
    }
    const std::chrono::milliseconds wait = collector.PauseBeforeNextCycle();
    // Splits the pause for timespec, whose nanoseconds must stay below one second: 1500 ms becomes
    // 1 s and 500000000 ns.
    const timespec pause{static_cast<time_t>(wait.count() / 1000), static_cast<long>(wait.count() % 1000) * 1000000};
    siginfo_t info{};
    // A signal that arrived during the cycle is taken at once. When the time runs out the result
    // is -1 and the next cycle begins.
    const int stop = ::sigtimedwait(&stops, &info, &pause);
    if (stop > 0) {
      Say(std::string("stopped by ") + ::strsignal(stop));
      return 0;
    }
  }
}
