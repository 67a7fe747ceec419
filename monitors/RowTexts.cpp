#include "monitors/RowTexts.h"

#include "logs/NarrowText.h"
#include "logs/TimeText.h"
#include "monitors/CycleRules.h"

std::vector<std::string> SessionRowTexts(const SessionEntry& session, std::time_t now) {
  return {NarrowText(session.clientName),
          NarrowText(session.userName),
          CountText(session.numOpens),
          TimestampText(now - static_cast<std::time_t>(session.activeSeconds)),
          DurationText(session.activeSeconds),
          DurationText(session.idleSeconds)};
}

std::vector<std::string> FileRowTexts(const FileEntry& file) {
  return {NarrowText(file.path), NarrowText(file.userName), CountText(file.numLocks),
          PermissionText(file.permissions)};
}

std::vector<std::string> ShareRowTexts(const ShareEntry& share) {
  return {NarrowText(share.netName), NarrowText(share.remark), NarrowText(share.path),
          CountText(share.currentUses)};
}
