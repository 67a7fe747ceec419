#include "monitors/RowTexts.h"

#include <unordered_map>

#include "logs/NarrowText.h"
#include "logs/TimeText.h"
#include "monitors/CycleRules.h"
#include "monitors/ShownText.h"

std::vector<std::u16string> SessionRowTexts(const SessionEntry& session, std::time_t now) {
  return {ShownText(session.clientName),
          ShownText(session.userName),
          WidenAscii(CountText(session.numOpens)),
          WidenAscii(TimestampText(now - static_cast<std::time_t>(session.activeSeconds))),
          WidenAscii(DurationText(session.activeSeconds)),
          WidenAscii(DurationText(session.idleSeconds))};
}

std::vector<std::u16string> FileRowTexts(const FileEntry& file) {
  return {ShownText(file.path), ShownText(file.userName), WidenAscii(CountText(file.numLocks)),
          WidenAscii(PermissionText(file.permissions))};
}

std::vector<std::u16string> ShareRowTexts(const ShareEntry& share) {
  return {ShownText(share.netName), ShownText(share.remark), ShownText(share.path),
          WidenAscii(CountText(share.currentUses))};
}

ListRows SessionRows(const std::vector<SessionEntry>& sessions, std::time_t now) {
  ListRows rows(sessions.size());
  std::unordered_map<RowIdentity, std::uint32_t, RowIdentityHash> seen;
  for (std::size_t i = 0; i < sessions.size(); ++i) {
    const SessionEntry& session = sessions[i];
    ListRow& row = rows[sessions.size() - 1 - i];
    row.texts = SessionRowTexts(session, now);
    row.values = {0, 0, session.numOpens,
                  static_cast<std::int64_t>(now) - static_cast<std::int64_t>(session.activeSeconds),
                  session.activeSeconds, session.idleSeconds};
    row.identity = {session.clientName, session.userName, 0};
    row.identity.number = seen[row.identity]++;
  }
  return rows;
}

ListRows FileRows(const std::vector<FileEntry>& files) {
  ListRows rows(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    const FileEntry& file = files[i];
    ListRow& row = rows[files.size() - 1 - i];
    row.texts = FileRowTexts(file);
    row.values = {0, 0, file.numLocks, 0};
    row.identity = {{}, {}, file.id};
  }
  return rows;
}

ListRows ShareRows(const std::vector<ShareEntry>& shares) {
  ListRows rows(shares.size());
  for (std::size_t i = 0; i < shares.size(); ++i) {
    const ShareEntry& share = shares[i];
    ListRow& row = rows[shares.size() - 1 - i];
    row.texts = ShareRowTexts(share);
    row.values = {0, 0, 0, share.currentUses};
    row.identity = {share.netName, {}, 0};
  }
  return rows;
}
