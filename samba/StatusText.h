#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "samba/SambaStatus.h"

// The text of `smbstatus -B -n`: sessions, tree connects, open files and byte-range locks, one
// line each, in time linear in their number. Its columns are separated by spaces, while share
// paths, file names and share names may hold spaces of their own; what makes each line
// unambiguous is said at each section's parser.
namespace samba {

struct ParsedText : ParsedStatus {
  std::size_t skippedLines = 0;  // lines of a section that have no reading (a name with a newline)
};

ParsedText ParseStatusText(std::string_view text, const std::vector<ShareConfig>& shares);

}  // namespace samba
