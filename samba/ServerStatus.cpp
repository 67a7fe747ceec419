#include "samba/ServerStatus.h"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace samba {
namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

struct SessionKey {
  std::uint64_t pid;
  std::uint64_t uid;
  auto operator<=>(const SessionKey&) const = default;
};

std::string NameOf(std::uint64_t uid, const UserNameOf& userNameOf) {
  std::optional<std::string> name = userNameOf ? userNameOf(uid) : std::nullopt;
  return name ? *name : std::to_string(uid);
}

// Opens that no output tells apart (the same process, user, access, path and second) are
// numbered in the order the server lists them, which is the order it opened them.
template <class Row>
std::vector<std::string> DistinctIdentities(const std::vector<Row>& rows) {
  std::unordered_map<std::string, std::size_t> seen;
  std::vector<std::string> identities;
  identities.reserve(rows.size());
  for (const Row& row : rows) {
    const std::size_t repeat = seen[row.identity]++;
    identities.push_back(repeat == 0 ? row.identity : row.identity + "#" + std::to_string(repeat));
  }
  return identities;
}

}  // namespace

std::string WindowsPath(std::string_view unixPath) {
  if (unixPath.empty()) return {};
  // A Linux name may hold a backslash; shown as one it would read as a folder separator, and
  // the file named a\b would share a row with the file b in the folder a. The byte 0x5C is
  // never part of a longer UTF-8 sequence, so it can be swapped on its own.
  constexpr std::string_view kFullwidthBackslash = "\xEF\xBC\xBC";  // U+FF3C
  std::string out = "Z:";
  if (unixPath.front() != '/') out += '\\';
  for (char c : unixPath) {
    if (c == '/') {
      out += '\\';
    } else if (c == '\\') {
      out += kFullwidthBackslash;
    } else {
      out += c;
    }
  }
  return out;
}

Snapshot MapServerStatus(const ServerStatus& status, const std::vector<ShareConfig>& shares,
                         std::int64_t takenAtMs, RowIds& ids, const UserNameOf& userNameOf) {
  // Tree connects: the first of each session (or of each process, where the output names no
  // session), and the number per share.
  std::map<std::string, std::int64_t> firstBySession;
  std::map<std::uint64_t, std::int64_t> firstByProcess;
  std::map<std::string, std::uint32_t> connectsPerShare;
  for (const StatusTreeConnect& tcon : status.treeConnects) {
    ++connectsPerShare[Lower(tcon.service)];
    if (!tcon.connectedAt) continue;
    const auto earliest = [&](auto& map, const auto& key) {
      const auto [it, inserted] = map.emplace(key, *tcon.connectedAt);
      if (!inserted) it->second = std::min(it->second, *tcon.connectedAt);
    };
    if (tcon.sessionId.empty()) earliest(firstByProcess, tcon.pid);
    else earliest(firstBySession, tcon.sessionId);
  }

  std::map<std::pair<std::string, std::uint64_t>, std::uint32_t> locks;
  for (const StatusLock& lock : status.locks) ++locks[{lock.path, lock.pid}];

  std::map<SessionKey, std::uint32_t> opensPerSession;
  for (const StatusOpen& open : status.opens) ++opensPerSession[{open.pid, open.uid}];

  Snapshot snapshot;
  snapshot.takenAtMs = takenAtMs;
  std::map<SessionKey, std::string> sessionUsers;
  const std::vector<std::uint32_t> sessionIds = ids.sessions.Assign(DistinctIdentities(status.sessions));
  for (std::size_t i = 0; i < status.sessions.size(); ++i) {
    const StatusSession& session = status.sessions[i];
    SnapshotSession& s = snapshot.sessions.emplace_back();
    s.id = sessionIds[i];
    s.clientName = session.machine;
    s.userName = session.userName ? *session.userName : NameOf(session.uid, userNameOf);
    const SessionKey key{session.pid, session.uid};
    const auto count = opensPerSession.find(key);
    s.numOpens = count == opensPerSession.end() ? 0 : count->second;
    sessionUsers.emplace(key, s.userName);
    if (const auto bySession = firstBySession.find(session.sessionId);
        !session.sessionId.empty() && bySession != firstBySession.end()) {
      s.connectedAt = bySession->second;
    } else if (const auto byProcess = firstByProcess.find(session.pid); byProcess != firstByProcess.end()) {
      s.connectedAt = byProcess->second;
    }
  }

  const std::vector<std::uint32_t> fileIds = ids.files.Assign(DistinctIdentities(status.opens));
  constexpr std::uint32_t kReadData = 0x1, kWriteData = 0x2, kAppendData = 0x4;
  for (std::size_t i = 0; i < status.opens.size(); ++i) {
    const StatusOpen& open = status.opens[i];
    SnapshotFile& f = snapshot.files.emplace_back();
    f.id = fileIds[i];
    f.permissions = ((open.accessMask & kReadData) ? kPermFileRead : 0) |
                    ((open.accessMask & (kWriteData | kAppendData)) ? kPermFileWrite : 0);
    const auto held = locks.find({open.path, open.pid});
    f.numLocks = held == locks.end() ? 0 : held->second;
    f.path = WindowsPath(open.path);
    if (open.userName && !open.userName->empty()) {
      f.userName = *open.userName;
    } else if (const auto user = sessionUsers.find({open.pid, open.uid}); user != sessionUsers.end()) {
      f.userName = user->second;
    } else {
      f.userName = NameOf(open.uid, userNameOf);
    }
  }

  for (const ShareConfig& share : shares) {
    const auto uses = connectsPerShare.find(Lower(share.name));
    snapshot.shares.push_back({share.name, share.comment, WindowsPath(share.path),
                               uses == connectsPerShare.end() ? 0 : uses->second});
  }
  return snapshot;
}

}  // namespace samba
