#include "logs/NarrowText.h"

namespace {

constexpr bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
constexpr bool IsControl(char16_t unit) { return unit < 0x20 || unit == 0x7F; }

}  // namespace

std::string NarrowText(std::u16string_view text) {
  std::string narrow;
  narrow.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (IsControl(unit)) {
      narrow += '?';
      continue;
    }
    if (unit <= 0xFF) {
      narrow += static_cast<char>(static_cast<unsigned char>(unit));
      continue;
    }
    // One mark per character: a pair stands for a single character above the BMP.
    if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) ++i;
    narrow += '?';
  }
  return narrow;
}

std::string CountText(std::uint32_t n) { return std::to_string(static_cast<std::int32_t>(n)); }
