#include "samba/SambaStatus.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <nlohmann/json.hpp>

#include "samba/Decimal.h"

namespace samba {
namespace {

using nlohmann::json;

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Text members, or "" when absent or not text.
std::string TextOf(const json& object, const char* name) {
  if (!object.is_object()) return {};
  const auto it = object.find(name);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string{};
}

// Samba prints process ids as text and uids as numbers; either form is read.
std::optional<std::uint64_t> NumberOf(const json& object, const char* name) {
  if (!object.is_object()) return std::nullopt;
  const auto it = object.find(name);
  if (it == object.end()) return std::nullopt;
  if (it->is_number_unsigned()) return it->get<std::uint64_t>();
  if (it->is_number_integer()) {
    const auto value = it->get<std::int64_t>();
    return value < 0 ? std::nullopt : std::optional<std::uint64_t>(static_cast<std::uint64_t>(value));
  }
  if (it->is_string()) {
    const std::string text = it->get<std::string>();
    if (text.rfind("0x", 0) == 0) {
      std::uint64_t value = 0;
      const auto [end, error] = std::from_chars(text.data() + 2, text.data() + text.size(), value, 16);
      if (error == std::errc{} && end == text.data() + text.size() && text.size() > 2) return value;
      return std::nullopt;
    }
    return ParseDecimal<std::uint64_t>(text);
  }
  return std::nullopt;
}

std::optional<std::uint64_t> ProcessOf(const json& object) {
  if (!object.is_object()) return std::nullopt;
  const auto it = object.find("server_id");
  return it == object.end() ? std::nullopt : NumberOf(*it, "pid");
}

const json& MemberObject(const json& doc, const char* name) {
  static const json kEmpty = json::object();
  const auto it = doc.find(name);
  return it != doc.end() && it->is_object() ? *it : kEmpty;
}

}  // namespace

std::vector<ShareConfig> ParseTestparmShares(std::string_view text) {
  std::vector<ShareConfig> shares;
  bool inShare = false;
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    const std::string_view line = Trim(text.substr(0, newline));
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line.front() == '[' && line.back() == ']') {
      const std::string_view name = line.substr(1, line.size() - 2);
      inShare = Lower(name) != "global";
      if (inShare) shares.push_back({std::string(name), {}, {}});
      continue;
    }
    const std::size_t equals = line.find('=');
    if (!inShare || equals == std::string_view::npos) continue;
    const std::string key = Lower(Trim(line.substr(0, equals)));
    const std::string_view value = Trim(line.substr(equals + 1));
    if (key == "comment") shares.back().comment = value;
    if (key == "path") shares.back().path = value;
  }
  return shares;
}

std::optional<std::int64_t> ParseIsoTime(std::string_view text) {
  // YYYY-MM-DDTHH:MM:SS, then an optional fraction, then Z or an offset +HH:MM / +HHMM.
  if (text.size() < 19 || text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != ' ') ||
      text[13] != ':' || text[16] != ':') {
    return std::nullopt;
  }
  const auto year = ParseDecimal<int>(text.substr(0, 4));
  const auto month = ParseDecimal<int>(text.substr(5, 2));
  const auto day = ParseDecimal<int>(text.substr(8, 2));
  const auto hour = ParseDecimal<int>(text.substr(11, 2));
  const auto minute = ParseDecimal<int>(text.substr(14, 2));
  const auto second = ParseDecimal<int>(text.substr(17, 2));
  if (!year || !month || !day || !hour || !minute || !second || *month < 1 || *month > 12 ||
      *day < 1 || *day > 31 || *hour > 23 || *minute > 59 || *second > 60) {
    return std::nullopt;
  }
  std::string_view rest = text.substr(19);
  if (!rest.empty() && rest.front() == '.') {
    rest.remove_prefix(1);
    while (!rest.empty() && rest.front() >= '0' && rest.front() <= '9') rest.remove_prefix(1);
  }
  std::int64_t offset = 0;
  if (rest == "Z" || rest.empty()) {
    offset = 0;
  } else if (rest.front() == '+' || rest.front() == '-') {
    std::string digits;
    for (char c : rest.substr(1)) {
      if (c != ':') digits += c;
    }
    const auto hours = digits.size() == 4 ? ParseDecimal<int>(std::string_view(digits).substr(0, 2)) : std::nullopt;
    const auto minutes = digits.size() == 4 ? ParseDecimal<int>(std::string_view(digits).substr(2, 2)) : std::nullopt;
    if (!hours || !minutes) return std::nullopt;
    offset = (*hours * 60 + *minutes) * 60 * (rest.front() == '-' ? -1 : 1);
  } else {
    return std::nullopt;
  }
  std::tm parts{};
  parts.tm_year = *year - 1900;
  parts.tm_mon = *month - 1;
  parts.tm_mday = *day;
  parts.tm_hour = *hour;
  parts.tm_min = *minute;
  parts.tm_sec = *second;
  return static_cast<std::int64_t>(timegm(&parts)) - offset;
}

ParsedStatus ParseStatusJson(std::string_view smbstatusJson) {
  const json doc = json::parse(smbstatusJson, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return {std::nullopt, "smbstatus printed no valid JSON"};
  const auto sessionsIt = doc.find("sessions");
  const auto tconsIt = doc.find("tcons");
  if (sessionsIt == doc.end() || !sessionsIt->is_object() || tconsIt == doc.end() || !tconsIt->is_object()) {
    return {std::nullopt, "smbstatus printed no session list (it lists sessions to root only)"};
  }
  ServerStatus status;
  for (const auto& [id, tcon] : tconsIt->items()) {
    status.treeConnects.push_back({TextOf(tcon, "service"), ProcessOf(tcon).value_or(0),
                                   TextOf(tcon, "session_id"), ParseIsoTime(TextOf(tcon, "connected_at"))});
  }
  for (const auto& [path, entry] : MemberObject(doc, "byte_range_locks").items()) {
    const auto list = entry.find("locks");
    if (list == entry.end() || !list->is_array()) continue;
    for (const json& lock : *list) {
      if (const auto pid = ProcessOf(lock)) status.locks.push_back({*pid, path});
    }
  }
  for (const auto& [path, file] : MemberObject(doc, "open_files").items()) {
    for (const auto& [key, open] : MemberObject(file, "opens").items()) {
      const auto pid = ProcessOf(open);
      const auto uid = NumberOf(open, "uid");
      if (!pid || !uid) continue;
      const auto mask = NumberOf(open.value("access_mask", json::object()), "hex");
      const std::string user = TextOf(open, "username");
      const auto& server = open.value("server_id", json::object());
      status.opens.push_back({*pid, *uid, static_cast<std::uint32_t>(mask.value_or(0)), path,
                              user.empty() ? std::nullopt : std::optional<std::string>(user),
                              std::to_string(*pid) + "/" + TextOf(server, "unique_id") + "/" +
                                  TextOf(open, "share_file_id")});
    }
  }
  for (const auto& [id, session] : sessionsIt->items()) {
    // A session still logging on has no uid yet (-1) and a placeholder for a user name.
    const auto pid = ProcessOf(session);
    const auto uid = NumberOf(session, "uid");
    if (!pid || !uid || *uid == kNoUid) continue;
    std::string sessionId = TextOf(session, "session_id");
    if (sessionId.empty()) sessionId = id;
    status.sessions.push_back({*pid, *uid, sessionId, TextOf(session, "remote_machine"),
                               TextOf(session, "username"),
                               std::to_string(*pid) + "/" + TextOf(session.value("server_id", json::object()), "unique_id") +
                                   "/" + sessionId});
  }
  return {std::move(status), {}};
}

StatusResult MapStatus(std::string_view smbstatusJson, const std::vector<ShareConfig>& shares,
                       std::int64_t takenAtMs, RowIds& ids) {
  ParsedStatus parsed = ParseStatusJson(smbstatusJson);
  if (!parsed.status) return {std::nullopt, parsed.error};
  return {MapServerStatus(*parsed.status, shares, takenAtMs, ids, nullptr), {}};
}

}  // namespace samba
