#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "samba/Snapshot.h"

// From what Samba's own tools print to a snapshot: the JSON of
// `smbstatus --json -B --resolve-uids` and the share sections of `testparm -s`.
namespace samba {

struct ShareConfig {
  std::string name;
  std::string comment;
  std::string path;
  bool operator==(const ShareConfig&) const = default;
};

// Every section of testparm's output but [global], in the order of the configuration.
std::vector<ShareConfig> ParseTestparmShares(std::string_view text);

struct StatusResult {
  std::optional<Snapshot> snapshot;  // set when the output was a full status
  std::string error;                 // why not, for the collector's message
};

// The output smbstatus gives to anyone but root has no session list: that is a failure,
// never a server without sessions.
StatusResult MapStatus(std::string_view smbstatusJson, const std::vector<ShareConfig>& shares,
                       std::int64_t takenAtMs);

// "/srv/a b/c" -> "Z:\srv\a b\c"; an empty path stays empty. A backslash inside a name
// becomes U+FF3C (fullwidth reverse solidus), which no one takes for a separator.
std::string WindowsPath(std::string_view unixPath);

// "2026-12-18T21:07:44.736177+00:00" (or +0000, or Z) -> seconds since 1970.
std::optional<std::int64_t> ParseIsoTime(std::string_view text);

}  // namespace samba
