#include "framework/SystemErrorText.h"

#include <iterator>

namespace {
constexpr DWORD kNetErrorFirst = 2100;  // NERR_BASE
constexpr DWORD kNetErrorLast = 2999;   // MAX_NERR

std::u16string Format(DWORD flags, const void* source, DWORD code) {
  wchar_t text[1024] = {};
  const DWORD length = ::FormatMessageW(flags | FORMAT_MESSAGE_IGNORE_INSERTS, source, code, 0, text,
                                        static_cast<DWORD>(std::size(text)), nullptr);
  std::u16string result(text, text + length);
  while (!result.empty() && (result.back() == u'\r' || result.back() == u'\n' || result.back() == u' ')) {
    result.pop_back();
  }
  return result;
}
}  // namespace

std::u16string SystemErrorText(DWORD code) {
  std::u16string text;
  if (code >= kNetErrorFirst && code <= kNetErrorLast) {
    const HMODULE messages = ::LoadLibraryExA("netmsg.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (messages) {
      text = Format(FORMAT_MESSAGE_FROM_HMODULE, messages, code);
      ::FreeLibrary(messages);
    }
  }
  if (text.empty()) text = Format(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, code);
  if (text.empty()) {
    const std::string number = std::to_string(code);
    text = u"Error " + std::u16string(number.begin(), number.end()) + u".";
  }
  return text;
}
