// samba_database_bench <lock directory> [reads]: the time the collector takes to read the open
// files from smbd's databases there (libtdb's read of locking.tdb and brlock.tdb and their
// records' reading), as it does between full reads. Prints figures; run as root.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "samba/collector/OpenFileDatabases.h"

namespace {

double Seconds(clockid_t clock) {
  timespec now{};
  ::clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: samba_database_bench <lock directory> [reads]\n", stderr);
    return 2;
  }
  const std::string lockDirectory = argv[1];
  const int reads = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
  std::vector<double> wall, cpu;
  std::size_t opens = 0, locks = 0;
  for (int i = 0; i < reads; ++i) {
    const double began = Seconds(CLOCK_MONOTONIC), beganCpu = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    const DatabaseRead read = ReadOpenFileDatabases(lockDirectory);
    if (!read.records) {
      if (read.changedWhileRead) continue;
      std::fprintf(stderr, "samba_database_bench: %s\n", read.error.c_str());
      return 1;
    }
    std::map<std::uint64_t, bool> live;
    const auto isLive = [&](const samba::ServerId& id) {
      const auto known = live.find(id.pid);
      return known != live.end() ? known->second : (live[id.pid] = SmbdProcessIsLive(id, lockDirectory));
    };
    const samba::OpenFilesRead files = samba::ReadOpenFiles(*read.records, isLive, AsctimeText);
    if (!files.files) {
      std::fprintf(stderr, "samba_database_bench: %s\n", files.error.c_str());
      return 1;
    }
    wall.push_back(Seconds(CLOCK_MONOTONIC) - began);
    cpu.push_back(Seconds(CLOCK_PROCESS_CPUTIME_ID) - beganCpu);
    opens = files.files->opens.size();
    locks = files.files->locks.size();
  }
  if (wall.empty()) {
    std::fputs("samba_database_bench: the databases changed during every read\n", stderr);
    return 1;
  }
  std::sort(wall.begin(), wall.end());
  std::sort(cpu.begin(), cpu.end());
  std::printf("one read of the open-file databases, %zu opens and %zu locks: median %.2f ms, best %.2f ms "
              "(CPU median %.2f ms; %zu reads)\n",
              opens, locks, wall[wall.size() / 2] * 1000, wall.front() * 1000, cpu[cpu.size() / 2] * 1000, wall.size());
  return 0;
}
