#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "samba/ServerStatus.h"

// From what Samba's own tools print: the share sections of `testparm -s`, and the JSON of
// `smbstatus --json -B --resolve-uids`, which is what the text reading is checked against (its
// size grows with the square of the open files, so the collector does not read it).
namespace samba {

// Every section of testparm's output but [global], in the order of the configuration.
std::vector<ShareConfig> ParseTestparmShares(std::string_view text);

struct ParsedStatus {
  std::optional<ServerStatus> status;  // set when the output was a full status
  std::string error;                   // why not, for the collector's message
};

// The output smbstatus gives to anyone but root has no session list: that is a failure,
// never a server without sessions.
ParsedStatus ParseStatusJson(std::string_view smbstatusJson);

struct StatusResult {
  std::optional<Snapshot> snapshot;
  std::string error;
};
StatusResult MapStatus(std::string_view smbstatusJson, const std::vector<ShareConfig>& shares,
                       std::int64_t takenAtMs, RowIds& ids);

// "2026-12-18T21:07:44.736177+00:00" (or +0000, or Z) -> seconds since 1970.
std::optional<std::int64_t> ParseIsoTime(std::string_view text);

}  // namespace samba
