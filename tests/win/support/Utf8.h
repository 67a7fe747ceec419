#pragma once
// The tests compare what a window shows as UTF-8: it holds every character, and the tests'
// expected texts are written as UTF-8 literals.
#include <string>
#include <string_view>

namespace wintest {

std::string Utf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view text);

}  // namespace wintest
