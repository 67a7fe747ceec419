#include "logs/LogStreams.h"

std::FILE* g_sessionLog = nullptr;
std::FILE* g_sharedFileLog = nullptr;
