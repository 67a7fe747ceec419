#pragma once

#include <string>
#include <string_view>

namespace samba {

// UTF-8 to UTF-16, characters above U+FFFF as surrogate pairs. A byte sequence that is not
// UTF-8 (Samba passes through whatever bytes a file name has) becomes U+FFFD, so a name is
// never cut short.
std::u16string Utf8ToUtf16(std::string_view text);

}  // namespace samba
