#pragma once

#include <cstdio>

// One process-wide pointer per log, null while that log is closed: the stream that one page
// owns, published for that page's worker. The user-interface thread writes the banner before
// the worker starts and the footer after it has stopped; in between only that worker writes.
extern std::FILE* g_sessionLog;
extern std::FILE* g_sharedFileLog;

inline constexpr char kSessionLogPath[] = "C:\\Tallowfen_Session.log";
inline constexpr char kSharedFileLogPath[] = "C:\\Tallowfen_SharedFile.log";
