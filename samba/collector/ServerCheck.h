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

// The smbd of a configuration is running when `<pid directory>/smbd.pid` names a live process
// whose name starts with "smbd". Returns an empty text when it runs, else why not.
// procRoot is "/proc" except in tests.
std::string SmbdProblem(const std::string& pidDirectory, const std::string& procRoot = "/proc");
