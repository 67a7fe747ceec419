#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "samba/SambaStatus.h"
#include "samba/collector/SambaTools.h"
#include "samba/collector/ServerCheck.h"

struct CollectorOptions {
  std::string smbConf = "/etc/samba/smb.conf";
  std::string smbstatus = SystemToolPath("smbstatus");
  std::string testparm = SystemToolPath("testparm");
  std::string snapshotPath = "/run/tallowfen/snapshot";
  std::string groupName = "tallowfen";
  std::chrono::milliseconds interval{1000};
  bool once = false;
};

// One read of the server per Cycle: the configuration's shares (again only when the file
// changed), a check that its smbd runs, smbstatus, and the snapshot written. A failed read
// leaves the last good snapshot as it was, so its age tells the adapter the lists are old.
class Collector {
 public:
  Collector(CollectorOptions options, gid_t group);
  // An empty text when the snapshot was written, else why the read failed.
  std::string Cycle();
  std::int64_t LastGoodMs() const { return m_lastGoodMs; }

 private:
  std::string ReadConfiguration();

  CollectorOptions m_options;
  gid_t m_group;
  std::optional<FileStamp> m_configStamp;
  std::vector<samba::ShareConfig> m_shares;
  std::string m_pidDirectory;
  std::int64_t m_lastGoodMs = 0;
};

std::int64_t NowMs();
