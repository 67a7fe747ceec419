#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One picture of a Samba server as the collector takes it and the adapter answers from it.
// Texts are UTF-8; paths are already Windows paths on drive Z: (the Linux root under Wine).
namespace samba {

struct SnapshotSession {
  std::string clientName;
  std::string userName;
  std::uint32_t numOpens = 0;
  std::int64_t connectedAt = 0;  // seconds since 1970 of its first tree connect; 0: none yet
  std::uint32_t id = 0;          // the collector's own, named by a Disconnect request
  bool operator==(const SnapshotSession&) const = default;
};

struct SnapshotFile {
  std::uint32_t id = 0;
  std::uint32_t permissions = 0;  // PERM_FILE_READ 1, PERM_FILE_WRITE 2
  std::uint32_t numLocks = 0;
  std::string path;
  std::string userName;
  bool operator==(const SnapshotFile&) const = default;
};

struct SnapshotShare {
  std::string netName;
  std::string remark;
  std::string path;
  std::uint32_t currentUses = 0;
  bool operator==(const SnapshotShare&) const = default;
};

struct Snapshot {
  std::int64_t takenAtMs = 0;  // milliseconds since 1970, when the collector last read the server or found it unchanged
  std::vector<SnapshotSession> sessions;
  std::vector<SnapshotFile> files;
  std::vector<SnapshotShare> shares;
  bool operator==(const Snapshot&) const = default;
};

inline constexpr std::uint32_t kPermFileRead = 1;
inline constexpr std::uint32_t kPermFileWrite = 2;

}  // namespace samba
