#include "samba/StatusText.h"

#include <ctime>
#include <unordered_map>

#include "samba/Decimal.h"

namespace samba {
namespace {

struct Token {
  std::string_view text;
  std::size_t begin;  // offset in the line
};

// Columns are padded with spaces only; a TAB belongs to the name it is in.
std::vector<Token> Tokens(std::string_view line) {
  std::vector<Token> tokens;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t begin = line.find_first_not_of(' ', at);
    if (begin == std::string_view::npos) break;
    std::size_t end = line.find(' ', begin);
    if (end == std::string_view::npos) end = line.size();
    tokens.push_back({line.substr(begin, end - begin), begin});
    at = end;
  }
  return tokens;
}

std::string_view TrimSpaces(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A process as smbstatus prints a server id: "pid", or "vnn:pid" in a cluster.
std::optional<std::uint64_t> ProcessOf(std::string_view text) {
  const std::size_t colon = text.rfind(':');
  return ParseDecimal<std::uint64_t>(colon == std::string_view::npos ? text : text.substr(colon + 1));
}

std::optional<int> MonthOf(std::string_view name) {
  static constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (int i = 0; i < 12; ++i) {
    if (kMonths[i] == name) return i;
  }
  return std::nullopt;
}

// "Sat Dec 19 03:46:40 2026 UTC": smbstatus prints its own local time with the zone's name.
// Any zone but UTC (or GMT) is taken as the collector's local time, which is the same zone
// when both run with the same settings.
std::optional<std::int64_t> ParseConnectTime(const Token* t) {
  const auto month = MonthOf(t[1].text);
  const auto day = ParseDecimal<int>(t[2].text);
  const auto year = ParseDecimal<int>(t[4].text);
  const std::string_view clock = t[3].text;
  if (!month || !day || !year || clock.size() != 8 || clock[2] != ':' || clock[5] != ':') return std::nullopt;
  const auto hour = ParseDecimal<int>(clock.substr(0, 2));
  const auto minute = ParseDecimal<int>(clock.substr(3, 2));
  const auto second = ParseDecimal<int>(clock.substr(6, 2));
  if (!hour || !minute || !second) return std::nullopt;
  std::tm parts{};
  parts.tm_year = *year - 1900;
  parts.tm_mon = *month;
  parts.tm_mday = *day;
  parts.tm_hour = *hour;
  parts.tm_min = *minute;
  parts.tm_sec = *second;
  if (t[5].text == "UTC" || t[5].text == "GMT") return static_cast<std::int64_t>(timegm(&parts));
  parts.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&parts));
}

// "PID Username Group Machine Protocol Encryption Signing" with -n: uid and gid are numbers,
// the machine is followed by "(ipv4:address:port)", and the last three columns have no spaces.
std::optional<StatusSession> ParseSessionLine(std::string_view line) {
  const std::vector<Token> t = Tokens(line);
  if (t.size() < 7) return std::nullopt;
  const auto pid = ProcessOf(t[0].text);
  const auto uid = ParseDecimal<std::uint64_t>(t[1].text);
  if (!pid || !uid || !ParseDecimal<std::uint64_t>(t[2].text)) return std::nullopt;
  const Token& protocol = t[t.size() - 3];
  const std::size_t from = t[2].begin + t[2].text.size();
  const std::string_view machine = TrimSpaces(line.substr(from, protocol.begin - from));
  const std::size_t host = machine.rfind(" (");
  if (host == std::string_view::npos || machine.back() != ')') return std::nullopt;
  StatusSession session;
  session.pid = *pid;
  session.uid = *uid;
  session.machine = std::string(TrimSpaces(machine.substr(0, host)));
  session.identity = std::to_string(session.pid) + "/" + std::to_string(session.uid) + "/" + session.machine;
  return session;
}

// "Service pid Machine Connected-at Encryption Signing": the time is six words and the last
// two columns have no spaces, so counted from the end the service is what stands before the
// pid, however many spaces its name holds.
std::optional<StatusTreeConnect> ParseTreeConnectLine(std::string_view line) {
  const std::vector<Token> t = Tokens(line);
  if (t.size() < 11) return std::nullopt;
  const Token* time = &t[t.size() - 8];
  const Token& pidToken = t[t.size() - 10];
  const auto pid = ProcessOf(pidToken.text);
  const auto at = ParseConnectTime(time);
  if (!pid || !at) return std::nullopt;
  return StatusTreeConnect{std::string(TrimSpaces(line.substr(0, pidToken.begin))), *pid, {}, at};
}

// Samba's configuration collapses every run of blanks in a value into one space, so a share
// path never holds the three spaces that smbstatus puts between the path and the name; a path
// of the configuration is tried first all the same.
std::optional<std::size_t> SharePathLength(std::string_view pathAndName,
                                           const std::vector<std::string>& sharePaths) {
  std::optional<std::size_t> best;
  for (const std::string& path : sharePaths) {
    if (pathAndName.size() > path.size() + 3 && pathAndName.compare(0, path.size(), path) == 0 &&
        pathAndName.substr(path.size(), 3) == "   " && (!best || path.size() > *best)) {
      best = path.size();
    }
  }
  if (best) return best;
  const std::size_t gap = pathAndName.find("   ");
  return gap == std::string_view::npos || gap == 0 ? std::nullopt : std::optional<std::size_t>(gap);
}

struct TextOpen {
  StatusOpen open;
  std::string_view sharePath;
  std::string_view name;
};

// "Pid User(ID) DenyMode Access R/W Oplock SharePath   Name   Time": six columns without
// spaces, then the share path and the name, each followed by three spaces, and a time of
// exactly 24 characters ("Sat Dec 19 03:49:25 2026"); a name may hold anything but a newline.
std::optional<TextOpen> ParseOpenLine(std::string_view line, const std::vector<std::string>& sharePaths) {
  constexpr std::size_t kTimeLength = 24;
  const std::vector<Token> t = Tokens(line);
  if (t.size() < 8) return std::nullopt;
  const auto pid = ProcessOf(t[0].text);
  const auto uid = ParseDecimal<std::uint64_t>(t[1].text);
  const std::string_view access = t[3].text;
  if (!pid || !uid || access.size() < 3 || access.substr(0, 2) != "0x") return std::nullopt;
  std::uint32_t mask = 0;
  const auto [end, error] = std::from_chars(access.data() + 2, access.data() + access.size(), mask, 16);
  if (error != std::errc{} || end != access.data() + access.size()) return std::nullopt;

  const std::size_t restBegin = line.find_first_not_of(' ', t[5].begin + t[5].text.size());
  if (restBegin == std::string_view::npos) return std::nullopt;
  const std::string_view rest = line.substr(restBegin);
  // At the least "/p   n   " and the time.
  constexpr std::size_t kShortest = 2 + 3 + 1 + 3 + kTimeLength;
  if (rest.size() < kShortest || rest.substr(rest.size() - kTimeLength - 3, 3) != "   ") return std::nullopt;
  const std::string_view when = rest.substr(rest.size() - kTimeLength);
  const std::string_view pathAndName = rest.substr(0, rest.size() - kTimeLength - 3);
  const auto pathLength = SharePathLength(pathAndName, sharePaths);
  if (!pathLength) return std::nullopt;

  TextOpen parsed;
  parsed.sharePath = pathAndName.substr(0, *pathLength);
  parsed.name = pathAndName.substr(*pathLength + 3);
  StatusOpen& open = parsed.open;
  open.pid = *pid;
  open.uid = *uid;
  open.accessMask = mask;
  open.path = std::string(parsed.sharePath) + "/" + std::string(parsed.name);
  open.identity = std::to_string(open.pid) + "/" + std::to_string(open.uid) + "/" + std::string(access) + "/" +
                  std::string(when) + "/" + open.path;
  return parsed;
}

// printf's "%-24s": the text, then spaces up to 24 bytes.
void AppendPadded(std::string& out, std::string_view text) {
  out += text;
  if (text.size() < 24) out.append(24 - text.size(), ' ');
}

std::string LockColumns(std::string_view pid, std::string_view sharePath, std::string_view name) {
  std::string key(pid);
  key += ' ';
  AppendPadded(key, sharePath);
  key += ' ';
  AppendPadded(key, name);
  return key;
}

// "Pid dev:inode R/W start size SharePath Name": the path and the name are padded to 24 bytes
// and separated by one space, which leaves a path with spaces ambiguous on its own; a lock is
// held through an open of the same process, so the line is matched against exactly how that
// process's opens would be printed.
class LockMatcher {
 public:
  explicit LockMatcher(const std::vector<TextOpen>& opens) {
    m_paths.reserve(opens.size());
    for (const TextOpen& open : opens) {
      m_paths.emplace(LockColumns(std::to_string(open.open.pid), open.sharePath, open.name), open.open.path);
    }
  }

  std::optional<StatusLock> Parse(std::string_view line) const {
    const std::vector<Token> t = Tokens(line);
    if (t.size() < 7) return std::nullopt;
    const auto pid = ProcessOf(t[0].text);
    if (!pid || !ParseDecimal<std::uint64_t>(t[3].text) || !ParseDecimal<std::uint64_t>(t[4].text)) return std::nullopt;
    const std::string_view columns = line.substr(t[5].begin);
    std::string key = std::to_string(*pid);
    key += ' ';
    key += columns;
    const auto found = m_paths.find(key);
    if (found == m_paths.end()) return std::nullopt;
    return StatusLock{*pid, found->second};
  }

 private:
  std::unordered_map<std::string, std::string> m_paths;
};

enum class Section { kNone, kSessions, kTreeConnects, kOpens, kLocks };

bool StartsWith(std::string_view line, std::string_view prefix) { return line.substr(0, prefix.size()) == prefix; }

}  // namespace

ParsedText ParseStatusText(std::string_view text, const std::vector<ShareConfig>& shares) {
  std::vector<std::string> sharePaths;
  for (const ShareConfig& share : shares) {
    std::string path = share.path;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (!path.empty()) sharePaths.push_back(std::move(path));
  }

  ParsedText result;
  ServerStatus status;
  std::vector<TextOpen> opens;
  std::vector<std::string_view> lockLines;
  bool version = false, sessionHeader = false, treeConnectHeader = false;
  Section section = Section::kNone;
  bool underHeader = false;  // the line of dashes under a header has been passed
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    const std::string_view line = text.substr(0, newline);
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);

    if (StartsWith(line, "Samba version ")) {
      version = true;
      continue;
    }
    if (section == Section::kNone || line.empty()) {
      section = Section::kNone;
      if (StartsWith(line, "PID ")) {
        section = Section::kSessions;
        sessionHeader = true;
      } else if (StartsWith(line, "Service ")) {
        section = Section::kTreeConnects;
        treeConnectHeader = true;
      } else if (StartsWith(line, "Locked files:")) {
        section = Section::kOpens;
      } else if (StartsWith(line, "Byte range locks:")) {
        section = Section::kLocks;
      }
      underHeader = false;
      continue;
    }
    if (!underHeader) {
      underHeader = StartsWith(line, "---");
      continue;
    }
    bool read = true;
    switch (section) {
      case Section::kSessions:
        if (auto session = ParseSessionLine(line)) {
          if (session->uid != kNoUid) status.sessions.push_back(std::move(*session));
        } else {
          read = false;
        }
        break;
      case Section::kTreeConnects:
        if (auto tcon = ParseTreeConnectLine(line)) status.treeConnects.push_back(std::move(*tcon));
        else read = false;
        break;
      case Section::kOpens:
        if (auto open = ParseOpenLine(line, sharePaths)) opens.push_back(std::move(*open));
        else read = false;
        break;
      case Section::kLocks:
        lockLines.push_back(line);
        break;
      case Section::kNone:
        break;
    }
    if (!read) ++result.skippedLines;
  }
  if (!version || !sessionHeader || !treeConnectHeader) {
    result.error = "smbstatus printed no session list (it lists sessions to root only)";
    return result;
  }
  if (!lockLines.empty()) {
    const LockMatcher matcher(opens);
    for (std::string_view line : lockLines) {
      if (auto lock = matcher.Parse(line)) status.locks.push_back(std::move(*lock));
      else ++result.skippedLines;
    }
  }
  status.opens.reserve(opens.size());
  for (TextOpen& open : opens) status.opens.push_back(std::move(open.open));
  result.status = std::move(status);
  return result;
}

}  // namespace samba
