#pragma once

#include <cstdint>
#include <ctime>
#include <string>

// The 20-character local time used by the Start Time column and every log line,
// e.g. "Mar 05 09:07:03 2026": month first, no weekday, day always two digits.
std::string TimestampText(std::time_t moment);
std::string TimestampText(const std::tm& local);
std::string CurrentTimestampText();

// A conversion of a moment to local time; false when it refuses the moment.
using LocalTimeConversion = bool (*)(std::time_t moment, std::tm& local);
// The C library's conversion (re-entrant: the workers make timestamps concurrently).
bool LibraryLocalTime(std::time_t moment, std::tm& local);
// The text of moment in the local time that convert gives. A moment that convert refuses
// shows as the earliest later moment it accepts, so the text keeps its 20 characters.
std::string TimestampText(std::time_t moment, LocalTimeConversion convert);

// "%2.2dh %2.2dm %2.2ds" of a number of seconds; hours are not capped.
std::string DurationText(std::uint32_t seconds);
