#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What one enumeration call of the stand-in returns, as parsed from scenario text. Plain C++:
// the Windows side turns it into the system's buffer layouts. The format is described in
// README.md beside this file.
namespace standin {

enum class Kind : std::size_t { Session = 0, File = 1, Share = 2 };
inline constexpr std::size_t kKindCount = 3;

// A string field of a record; std::nullopt is handed out as a null pointer.
using Text = std::optional<std::u16string>;

struct SessionRecord {
  Text client;
  Text user;
  std::uint32_t numOpens = 0;
  std::uint32_t timeSeconds = 0;
  std::uint32_t idleSeconds = 0;
};

struct FileRecord {
  std::uint32_t id = 0;
  std::uint32_t permissions = 0;
  std::uint32_t numLocks = 0;
  Text path;
  Text user;
};

struct ShareRecord {
  Text netname;
  Text remark;
  Text path;
  std::uint32_t currentUses = 0;
};

struct Behaviour {
  std::uint32_t status = 0;  // NERR_Success unless the scenario asks otherwise
  std::uint32_t delayMilliseconds = 0;
};

struct Scenario {
  std::vector<SessionRecord> sessions;
  std::vector<FileRecord> files;
  std::vector<ShareRecord> shares;
  std::array<Behaviour, kKindCount> behaviour{};
  // The sessions' timeSeconds are their start moments (seconds since 1970, UTC) rather than
  // fixed active times: each call then hands out the seconds from the start to the call.
  bool sessionTimesAreStarts = false;
  std::uint32_t sessionDelResult = 0;  // what NetSessionDel answers
  std::uint32_t fileCloseResult = 0;   // what NetFileClose answers
  std::uint32_t ignoredLines = 0;  // lines that are neither blank, comments nor well formed

  const Behaviour& of(Kind kind) const { return behaviour[static_cast<std::size_t>(kind)]; }
};

inline constexpr unsigned RecordsOf(Kind kind) { return 1u << static_cast<std::size_t>(kind); }
inline constexpr unsigned kAllRecords = 7;

// Every line counts only once its line break is there: an unterminated last line is taken for a
// write still in progress and ignored (it is not counted in ignoredLines). Only the records of the
// kinds in `recordKinds` are made; the other records' lines are checked all the same, so that a
// call does not build thousands of records that it does not hand out.
Scenario ParseScenario(std::string_view utf8, unsigned recordKinds = kAllRecords);

// The active time a session's timeSeconds gives at the moment `now` (seconds since 1970, UTC):
// as it is, or, with sessionTimesAreStarts, the seconds since that start (0 before it).
std::uint32_t ActiveSecondsAt(const Scenario& scenario, std::uint32_t timeSeconds, std::uint64_t now);

}  // namespace standin
