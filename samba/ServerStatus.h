#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "samba/FileIds.h"
#include "samba/Snapshot.h"

// What one read of the server found, before it becomes a snapshot: the same records whichever of
// smbstatus's outputs they came from, so both give the snapshot by one mapping.
namespace samba {

struct ShareConfig {
  std::string name;
  std::string comment;
  std::string path;
  bool operator==(const ShareConfig&) const = default;
};

struct StatusSession {
  std::uint64_t pid = 0;     // the smbd process serving the connection
  std::uint64_t uid = 0;
  std::string sessionId;     // empty when the output does not tell
  std::string machine;       // the client's name or address
  std::optional<std::string> userName;  // empty: the uid's account name
  std::string identity;      // what tells this session from every other of the server
};

struct StatusTreeConnect {
  std::string service;
  std::uint64_t pid = 0;
  std::string sessionId;     // empty: the output does not tell, so it counts for each session of pid
  std::optional<std::int64_t> connectedAt;
};

struct StatusOpen {
  std::uint64_t pid = 0;
  std::uint64_t uid = 0;
  std::uint32_t accessMask = 0;
  std::string path;          // the Linux path: share path and name
  std::optional<std::string> userName;
  std::string identity;      // what tells this open from every other open of the server
};

struct StatusLock {
  std::uint64_t pid = 0;
  std::string path;
};

struct ServerStatus {
  std::vector<StatusSession> sessions;  // logged-on sessions only
  std::vector<StatusTreeConnect> treeConnects;
  std::vector<StatusOpen> opens;
  std::vector<StatusLock> locks;
};

// uid -1 as smbstatus prints it unsigned: a session whose logon has not finished.
inline constexpr std::uint64_t kNoUid = 4294967295u;

// The account name of a uid, or nothing when it has none.
using UserNameOf = std::function<std::optional<std::string>(std::uint64_t uid)>;

// File and session ids come from `ids`, which keeps them across reads for the rows that stay.
// The snapshot's sessions are in the order of status.sessions.
Snapshot MapServerStatus(const ServerStatus& status, const std::vector<ShareConfig>& shares,
                         std::int64_t takenAtMs, RowIds& ids, const UserNameOf& userNameOf);

// "/srv/a b/c" -> "Z:\srv\a b\c"; an empty path stays empty. A backslash inside a name
// becomes U+FF3C (fullwidth reverse solidus), which no one takes for a separator.
std::string WindowsPath(std::string_view unixPath);

}  // namespace samba
