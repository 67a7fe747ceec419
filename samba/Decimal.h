#pragma once

#include <charconv>
#include <optional>
#include <string_view>

namespace samba {

// The whole of text as a decimal number of that type; nothing else (no sign for an unsigned
// type, no blanks, no empty text).
template <class Number>
std::optional<Number> ParseDecimal(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

}  // namespace samba
