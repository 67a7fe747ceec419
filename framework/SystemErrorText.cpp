#include "framework/SystemErrorText.h"

namespace {
constexpr DWORD kNetErrorFirst = 2100;  // NERR_BASE
constexpr DWORD kNetErrorLast = 2999;   // MAX_NERR

std::string Format(DWORD flags, const void* source, DWORD code) {
  char text[1024] = {};
  const DWORD length = ::FormatMessageA(flags | FORMAT_MESSAGE_IGNORE_INSERTS, source, code, 0,
                                        text, sizeof text, nullptr);
  std::string result(text, length);
  while (!result.empty() && (result.back() == '\r' || result.back() == '\n' || result.back() == ' ')) {
    result.pop_back();
  }
  return result;
}
}  // namespace

std::string SystemErrorText(DWORD code) {
  std::string text;
  if (code >= kNetErrorFirst && code <= kNetErrorLast) {
    const HMODULE messages = ::LoadLibraryExA("netmsg.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (messages) {
      text = Format(FORMAT_MESSAGE_FROM_HMODULE, messages, code);
      ::FreeLibrary(messages);
    }
  }
  if (text.empty()) text = Format(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, code);
  if (text.empty()) text = "Error " + std::to_string(code) + ".";
  return text;
}
