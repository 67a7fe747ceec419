#pragma once

#include <cstdio>

// One process-wide stream per log, null while that log is closed. Each belongs to one page:
// the user-interface thread writes the banner before the page's worker starts and the
// footer after it has stopped; in between only that worker writes.
extern std::FILE* g_sessionLog;
extern std::FILE* g_sharedFileLog;

inline constexpr char kSessionLogPath[] = "C:\\Tallowfen_Session.log";
inline constexpr char kSharedFileLogPath[] = "C:\\Tallowfen_SharedFile.log";
