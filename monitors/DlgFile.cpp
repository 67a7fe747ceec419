#include "monitors/DlgFile.h"

#include "logs/LogFile.h"
#include "logs/LogLines.h"
#include "logs/LogStreams.h"
#include "logs/TimeText.h"
#include "monitors/CycleRules.h"
#include "monitors/FileTracker.h"
#include "monitors/ListFeed.h"
#include "monitors/NetEnumeration.h"
#include "monitors/RowTexts.h"
#include "res/resource.h"
#include "settings/DlgSetting.h"

namespace {
constexpr ColumnSpec kColumns[] = {{"File Path", 250, ColumnKind::Text, CellCut::Middle, CellClock::None},
                                   {"User Name", 150, ColumnKind::Text, CellCut::End, CellClock::None},
                                   {"Lock Count", 100, ColumnKind::Count, CellCut::End, CellClock::None},
                                   {"Permissions", 100, ColumnKind::Text, CellCut::End, CellClock::None}};
constexpr DWORD kPauseMilliseconds = 2000;

// `shown` are the rows the list shows (the worker and the page share them): those of the last
// cycle that handed rows over, which are those of the last cycle there was.
bool RefreshFiles(const ListFeed& feed, FileTracker& tracker, std::size_t& previousCount,
                  ListRows& shown, const std::vector<FileEntry>& files) {
  if (ShouldDeleteRows(previousCount, files.size())) {
    ListRows rows = FileRows(files);
    ListRows handed = rows;
    // Afterwards `rows` holds what the list showed before, which goes here, off the page's thread.
    if (!feed.HandOver(rows)) return false;
    shown = std::move(handed);
  }
  previousCount = files.size();
  const bool seen = tracker.SeeEach(files, [&](std::size_t i) {
    if (feed.Stopping()) return false;
    const FileEntry& file = files[i];
    WriteLogLine(g_sharedFileLog,
                 SharedFileStartedLine(CurrentTimestampText(), file.userName, file.path));
    return true;
  });
  if (!seen) return false;
  return tracker.Sweep([&](const FileRecordView& gone) {
    if (feed.Stopping()) return false;
    WriteLogLine(g_sharedFileLog,
                 SharedFileStoppedLine(CurrentTimestampText(), gone.userName, gone.path));
    return true;
  });
}

constexpr RowAction kCloseFile{"Close File...", &CloseFiles};
constexpr PageLog kLog{&g_sharedFileLog, kSharedFileLogPath, &DlgSetting::EnableSharedFileLog,
                      &SharedFileLogBanner, &SharedFileLogFooter};

// The page's worker: its one argument is the page's list control.
UINT FileWorker(LPVOID listControl) {
  const ListFeed feed(listControl);
  FileTracker tracker;
  std::size_t previousCount = 0;
  ListRows shown;
  return RunWorker(feed, kPauseMilliseconds, [&] {
    const Enumeration<FileEntry> files = EnumerateOpenFiles(shown);
    // A failed enumeration changes nothing: rows, records and the previous count stay. Nor
    // does finding the opens the list shows again: every record would be seen and none would
    // be new or go, and the rows would be the same.
    return !files.succeeded || files.unchanged ||
           RefreshFiles(feed, tracker, previousCount, shown, files.entries);
  });
}
}  // namespace

DlgFile::DlgFile()
    : MonitorPage({IDD_FILE, IDC_FILE_LIST, IDI_FILES_TAB, kColumns, &FileWorker, &kLog, &kCloseFile}) {}
