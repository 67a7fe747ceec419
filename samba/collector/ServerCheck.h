#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <sys/types.h>

// What tells a Samba configuration with a running server from one without: smbstatus itself
// cannot, since for a missing configuration or a stopped smbd it reads the default directories
// and prints an empty status with success.

// The identity and change time of a file, to notice when the configuration changed.
struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  bool operator==(const FileStamp& other) const;
};
std::optional<FileStamp> StampOf(const std::string& path);

// Where a configuration's smbd keeps what the collector looks at (from testparm).
struct ServerPaths {
  std::string configFile;
  std::string pidDirectory;
  std::string lockDirectory;
};

// One smbd process: a pid used again by a later process has another start time.
struct SmbdProcess {
  pid_t pid = 0;
  unsigned long long startTime = 0;  // in clock ticks after boot
  bool operator==(const SmbdProcess&) const = default;
};

// A live process as /proc tells it: its parent, start time and name.
struct ProcessInfo {
  SmbdProcess process;
  pid_t parent = 0;
  std::string name;
};
std::optional<ProcessInfo> ReadProcess(pid_t pid, const std::string& procRoot = "/proc");

struct SmbdCheck {
  std::optional<SmbdProcess> process;  // set when this configuration's smbd runs
  std::string problem;                 // else why not
};

// The smbd of a configuration runs when `<pid directory>/smbd.pid` names a live process whose
// name starts with "smbd", which was started with this configuration file (its -s or
// --configfile, or the built-in one without), and which has its messaging entry in this
// configuration's lock directory. A pid directory shared with another server thus fails.
// procRoot is "/proc" except in tests.
SmbdCheck FindSmbd(const ServerPaths& paths, const std::string& procRoot = "/proc");

// The configuration an smbd reads when its command line names none.
inline constexpr const char* kDefaultSmbConf = "/etc/samba/smb.conf";
