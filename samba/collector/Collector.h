#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>
#include <unordered_map>
#include <vector>

#include "samba/SambaStatus.h"
#include "samba/collector/ChangeSignal.h"
#include "samba/collector/DatabaseReader.h"
#include "samba/collector/ReadSchedule.h"
#include "samba/collector/Requests.h"
#include "samba/collector/SambaTools.h"
#include "samba/collector/ServerCheck.h"

struct CollectorOptions {
  std::string smbConf = "/etc/samba/smb.conf";
  std::string smbstatus = SystemToolPath("smbstatus");
  std::string testparm = SystemToolPath("testparm");
  std::string smbcontrol = SystemToolPath("smbcontrol");
  std::string snapshotPath = "/run/tallowfen/snapshot";
  std::string groupName = "tallowfen";
  std::string operatorsGroup = "tallowfen-admin";
  std::chrono::milliseconds interval{1000};
  bool once = false;
};

// Reads the server fully only when its change signal moved, or when the last full read is
// older than kFullReadEvery, at the pace of ReadSchedule; every other Cycle only checks that the
// same smbd still runs and renews the snapshot's time, so the adapter can tell a quiet server
// from a stopped collector. Where only opens, closes and locks moved, it reads them from smbd's
// databases (DatabaseReader) and keeps the sessions and tree connects of the last full read. A
// change waiting for its read leaves the snapshot's time as it was. A read counts only when the
// same smbd process ran before and after it. A failed read leaves the last good snapshot as it
// was, so its age tells the adapter the lists are old.
class Collector {
 public:
  // Without an operators group (nullopt) no Disconnect request is taken.
  Collector(CollectorOptions options, gid_t group, std::optional<gid_t> operators = std::nullopt);
  // An empty text when the snapshot was written or a change waits for its read, else why the
  // read failed.
  std::string Cycle();
  // The pause before the next Cycle: the check period, or less when a change waits for its read.
  std::chrono::milliseconds PauseBeforeNextCycle() const;
  std::int64_t LastGoodMs() const { return m_lastGoodMs; }
  std::uint64_t FullReads() const { return m_fullReads; }
  // What the collector has to say besides failures (how it reads the open files), once each.
  std::vector<std::string> TakeNotices() { return m_databases.TakeNotices(); }
  // Answers the Disconnect requests waiting; an empty text, else why none can be taken.
  std::string HandleRequests();

 private:
  struct Reading {
    SmbdProcess smbd;
    ChangeSignal signal;
    std::int64_t fullReadMs = 0;
    samba::ServerStatus status;  // as last written: the full read's, with newer open files
    std::string snapshotText;  // as last written, its time line renewed on each write
    std::unordered_map<std::uint32_t, SmbdProcess> sessionProcesses;  // by session id
  };

  std::string ReadConfiguration();
  void CheckVersion(const SmbdProcess& smbd);
  std::string FullRead(const SmbdProcess& smbd, ChangeSignal signal);
  // Empty when the open files were read from the databases, nullopt when smbstatus must read.
  std::optional<std::string> ReadOpenFiles(const SmbdProcess& smbd, ChangeSignal signal);
  std::string Publish(Reading reading, std::int64_t takenAt);
  std::string Renew(std::int64_t nowMs);
  std::string Disconnect(const Request& request);

  CollectorOptions m_options;
  gid_t m_group;
  std::optional<FileStamp> m_configStamp;
  std::vector<samba::ShareConfig> m_shares;
  ServerPaths m_paths;
  samba::RowIds m_ids;
  std::optional<Reading> m_reading;
  DatabaseReader m_databases;
  std::optional<SmbdProcess> m_versionCheckedFor;
  std::optional<RequestBox> m_requests;
  std::int64_t m_lastGoodMs = 0;
  std::int64_t m_readWaitsMs = 0;  // how long a change waits for its read, 0 when none does
  std::uint64_t m_fullReads = 0;
};

std::int64_t NowMs();
