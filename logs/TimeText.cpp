#include "logs/TimeText.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string_view>

namespace {

constexpr std::array<std::string_view, 12> kMonths = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// At least two digits with a leading zero, as "%2.2d" prints a number; more when the
// number needs them (hours, years), never cut.
void AppendPadded(std::string& text, long long value) {
  if (value < 0) {
    text += '-';
    value = -value;
  }
  if (value < 10) text += '0';
  text += std::to_string(value);
}

std::string_view MonthName(int month) {
  if (month < 0 || month >= static_cast<int>(kMonths.size())) return "???";
  return kMonths[static_cast<std::size_t>(month)];
}

}  // namespace

std::string TimestampText(const std::tm& local) {
  std::string text;
  text.reserve(20);
  text += MonthName(local.tm_mon);
  text += ' ';
  AppendPadded(text, local.tm_mday);
  text += ' ';
  AppendPadded(text, local.tm_hour);
  text += ':';
  AppendPadded(text, local.tm_min);
  text += ':';
  AppendPadded(text, local.tm_sec);
  text += ' ';
  text += std::to_string(1900LL + local.tm_year);
  return text;
}

bool LibraryLocalTime(std::time_t moment, std::tm& local) {
#ifdef _WIN32
  return localtime_s(&local, &moment) == 0;
#else
  return localtime_r(&moment, &local) != nullptr;
#endif
}

namespace {

// The earliest moment after refused that convert accepts. A session time from a faulty
// server can put a start before 1970, which the Windows C library refuses, and in a zone west
// of UTC it also refuses the first hours after 1970 (their local time would lie before it).
// So the epoch is tried first, then later moments in growing steps; the boundary between the
// last refused and the first accepted one is then halved down to the second.
std::optional<std::time_t> EarliestAcceptedAfter(std::time_t refused,
                                                 LocalTimeConversion convert) {
  constexpr int kMostSteps = 48;  // 2^48 seconds reach far beyond any zone's offset
  std::tm scratch{};
  std::time_t low = refused;
  std::time_t high = std::max<std::time_t>(refused, -1) + 1;
  std::time_t step = 1;
  for (int tries = 0; !convert(high, scratch); ++tries) {
    if (tries == kMostSteps || high > std::numeric_limits<std::time_t>::max() - step) {
      return std::nullopt;
    }
    low = high;
    high += step;
    step *= 2;
  }
  while (high - low > 1) {
    const std::time_t middle = low + (high - low) / 2;
    if (convert(middle, scratch)) {
      high = middle;
    } else {
      low = middle;
    }
  }
  return high;
}

}  // namespace

std::string TimestampText(std::time_t moment, LocalTimeConversion convert) {
  std::tm local{};
  if (convert(moment, local)) return TimestampText(local);
  if (const auto earliest = EarliestAcceptedAfter(moment, convert);
      earliest && convert(*earliest, local)) {
    return TimestampText(local);
  }
  // A conversion that accepts nothing at all: the epoch as written in UTC.
  local = std::tm{};
  local.tm_year = 70;
  local.tm_mday = 1;
  return TimestampText(local);
}

std::string TimestampText(std::time_t moment) { return TimestampText(moment, &LibraryLocalTime); }

std::string CurrentTimestampText() { return TimestampText(std::time(nullptr)); }

std::string DurationText(std::uint32_t seconds) {
  std::string text;
  AppendPadded(text, seconds / 3600);
  text += "h ";
  AppendPadded(text, (seconds / 60) % 60);
  text += "m ";
  AppendPadded(text, seconds % 60);
  text += 's';
  return text;
}
