#include "monitors/RowTexts.h"

#include <cstring>

#include "logs/NarrowText.h"
#include "logs/TimeText.h"
#include "monitors/CycleRules.h"

namespace {
constexpr std::size_t kFileColumns = 4;
constexpr std::size_t kLockCountColumn = 2;
}  // namespace

ListRows SessionRows(const std::vector<SessionEntry>& sessions,
                     const std::vector<SessionSighting>& sightings) {
  ListRowsBuilder rows(6, {2, 3, 4, 5}, 2, sessions.size());
  for (std::size_t i = sessions.size(); i-- > 0;) {
    const SessionEntry& session = sessions[i];
    const auto start = static_cast<std::int64_t>(sightings[i].start);
    rows.ShownName(session.clientName);
    rows.ShownName(session.userName);
    rows.Ascii(CountText(session.numOpens));
    rows.Text({});
    rows.Text({});
    rows.Ascii(DurationText(session.idleSeconds));
    rows.Text(session.clientName);
    rows.Text(session.userName);
    rows.EndRow({session.numOpens, start, -start, session.idleSeconds}, sightings[i].serial);
  }
  return rows.Finish();
}

ListRows FileRows(const std::vector<FileEntry>& files) {
  // A million opens make one block of texts, measured first.
  std::size_t units = 0;
  for (const FileEntry& file : files) {
    units += file.path.size() + file.userName.size() + CountText(file.numLocks).size() +
             std::strlen(PermissionText(file.permissions));
  }
  ListRowsBuilder rows(kFileColumns, {kLockCountColumn}, 0, files.size(), units);
  for (std::size_t i = files.size(); i-- > 0;) {
    const FileEntry& file = files[i];
    rows.ShownName(file.path);
    rows.ShownName(file.userName);
    rows.Ascii(CountText(file.numLocks));
    rows.Ascii(PermissionText(file.permissions));
    rows.EndRow({file.numLocks}, file.id);
  }
  return rows.Finish();
}

ListRows ShareRows(const std::vector<ShareEntry>& shares) {
  ListRowsBuilder rows(4, {3}, 1, shares.size());
  for (std::size_t i = shares.size(); i-- > 0;) {
    const ShareEntry& share = shares[i];
    rows.ShownName(share.netName);
    rows.ShownName(share.remark);
    rows.ShownName(share.path);
    rows.Ascii(CountText(share.currentUses));
    rows.Text(share.netName);
    rows.EndRow({share.currentUses}, 0);
  }
  return rows.Finish();
}

namespace {
bool Equal(std::u16string_view shown, std::string_view ascii) {
  return shown.size() == ascii.size() && std::equal(shown.begin(), shown.end(), ascii.begin());
}
}  // namespace

// The Lock Count's text follows from its value.
bool FileRowShows(const ListRows& rows, std::size_t row, const FileEntry& file) {
  return rows.Number(row) == file.id && rows.Value(row, kLockCountColumn) == file.numLocks &&
         rows.Text(row, 0) == file.path && rows.Text(row, 1) == file.userName &&
         Equal(rows.Text(row, 3), PermissionText(file.permissions));
}
