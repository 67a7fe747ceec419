#include "monitors/RowTexts.h"

#include "logs/NarrowText.h"
#include "logs/TimeText.h"
#include "monitors/CycleRules.h"
#include "monitors/ShownText.h"

std::vector<std::u16string> SessionRowTexts(const SessionEntry& session) {
  return {ShownText(session.clientName),
          ShownText(session.userName),
          WidenAscii(CountText(session.numOpens)),
          {},
          {},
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

ListRows SessionRows(const std::vector<SessionEntry>& sessions,
                     const std::vector<SessionSighting>& sightings) {
  ListRows rows(sessions.size());
  for (std::size_t i = 0; i < sessions.size(); ++i) {
    const SessionEntry& session = sessions[i];
    const auto start = static_cast<std::int64_t>(sightings[i].start);
    ListRow& row = rows[sessions.size() - 1 - i];
    row.texts = SessionRowTexts(session);
    row.values = {0, 0, session.numOpens, start, -start, session.idleSeconds};
    row.identity = {session.clientName, session.userName, sightings[i].serial};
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
