#include "logs/TimeText.h"

#include <array>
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

std::string TimestampText(std::time_t moment) {
  // The workers make timestamps concurrently, so only the re-entrant conversions are used.
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &moment);
#else
  localtime_r(&moment, &local);
#endif
  return TimestampText(local);
}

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
