#pragma once

#include <cstdint>
#include <ctime>
#include <string>

// The 20-character local time used by the Start Time column and every log line,
// e.g. "Mar 05 09:07:03 2026": month first, no weekday, day always two digits.
std::string TimestampText(std::time_t moment);
std::string TimestampText(const std::tm& local);
std::string CurrentTimestampText();

// "%2.2dh %2.2dm %2.2ds" of a number of seconds; hours are not capped.
std::string DurationText(std::uint32_t seconds);
