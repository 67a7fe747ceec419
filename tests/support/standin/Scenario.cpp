#include "Scenario.h"

#include <charconv>
#include <limits>

#include "samba/Utf16.h"

namespace standin {
namespace {

// Keeps a typo from asking for gigabytes; far above the 10,000 rows the list tests use.
constexpr std::uint32_t kMaxGenerated = 1'000'000;

// A field that is exactly this stands for a null string pointer.
constexpr std::string_view kNullField = "\\N";

std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    const auto tab = line.find('\t');
    fields.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return fields;
    line.remove_prefix(tab + 1);
  }
}

std::optional<std::uint32_t> Number(std::string_view field) {
  int base = 10;
  if (field.size() > 2 && field[0] == '0' && (field[1] == 'x' || field[1] == 'X')) {
    base = 16;
    field.remove_prefix(2);
  }
  std::uint64_t value = 0;
  const auto* end = field.data() + field.size();
  const auto [ptr, ec] = std::from_chars(field.data(), end, value, base);
  if (field.empty() || ec != std::errc{} || ptr != end ||
      value > std::numeric_limits<std::uint32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

// "\\u{HEX}" stands for the character U+HEX (one to six digits), so that a line can carry the
// characters that end a line or a field, and any other control character.
std::u16string ExpandEscapes(std::u16string text) {
  constexpr std::u16string_view kOpen = u"\\u{";
  for (std::size_t at = text.find(kOpen); at != std::u16string::npos; at = text.find(kOpen, at + 1)) {
    const std::size_t digits = at + kOpen.size();
    const std::size_t close = text.find(u'}', digits);
    if (close == std::u16string::npos || close == digits || close - digits > 6) continue;
    char32_t c = 0;
    bool ok = true;
    for (std::size_t i = digits; ok && i < close; ++i) {
      const char16_t d = text[i];
      const int value = d >= u'0' && d <= u'9'   ? d - u'0'
                        : d >= u'a' && d <= u'f' ? d - u'a' + 10
                        : d >= u'A' && d <= u'F' ? d - u'A' + 10
                                                 : -1;
      ok = value >= 0;
      c = (c << 4) | static_cast<char32_t>(value < 0 ? 0 : value);
    }
    if (!ok || c > 0x10FFFF) continue;
    std::u16string units;
    if (c >= 0x10000) {
      units = {static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)),
               static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF))};
    } else {
      units = {static_cast<char16_t>(c)};
    }
    text.replace(at, close + 1 - at, units);
  }
  return text;
}

Text TextField(std::string_view field) {
  if (field == kNullField) return std::nullopt;
  return ExpandEscapes(samba::Utf8ToUtf16(field));
}

std::optional<Kind> KindField(std::string_view field) {
  if (field == "session") return Kind::Session;
  if (field == "file") return Kind::File;
  if (field == "share") return Kind::Share;
  return std::nullopt;
}

// The optional numbers from field 4 on, into `numbers` (which holds their defaults); false when
// one of them is not a number.
template <std::size_t N>
bool TrailingNumbers(const std::vector<std::string_view>& f, std::uint32_t (&numbers)[N]) {
  for (std::size_t i = 4; i < f.size() && i - 4 < N; ++i) {
    const auto n = Number(f[i]);
    if (!n) return false;
    numbers[i - 4] = *n;
  }
  return true;
}

// Numbered text for the generating lines: prefix0, prefix1, ...
std::u16string Numbered(const Text& prefix, std::uint32_t i) {
  std::u16string text = prefix.value_or(u"");
  for (const char c : std::to_string(i)) text.push_back(static_cast<char16_t>(c));
  return text;
}

class LineParser {
 public:
  LineParser(Scenario& scenario, unsigned recordKinds)
      : m_scenario(scenario), m_recordKinds(recordKinds) {}

  bool parse(const std::vector<std::string_view>& f) {
    const std::string_view what = f[0];
    if (what == "session") return session(f);
    if (what == "sessions") return sessions(f);
    if (what == "file") return file(f);
    if (what == "files") return files(f);
    if (what == "share") return share(f);
    if (what == "shares") return shares(f);
    if (what == "status" || what == "delay") return behaviour(f);
    if (what == "session-times") return sessionTimes(f);
    if (what == "session-del-result") return result(f, m_scenario.sessionDelResult);
    if (what == "file-close-result") return result(f, m_scenario.fileCloseResult);
    return false;
  }

 private:
  bool session(const std::vector<std::string_view>& f) {
    if (f.size() != 6) return false;
    const auto opens = Number(f[3]), time = Number(f[4]), idle = Number(f[5]);
    if (!opens || !time || !idle) return false;
    if (Wanted(Kind::Session)) {
      m_scenario.sessions.push_back({TextField(f[1]), TextField(f[2]), *opens, *time, *idle});
    }
    return true;
  }

  // sessions  count  clientPrefix  [user  [numOpens  [timeSeconds  [idleSeconds]]]]
  bool sessions(const std::vector<std::string_view>& f) {
    if (f.size() < 3 || f.size() > 7) return false;
    const auto count = Number(f[1]);
    std::uint32_t numbers[3] = {0, 0, 0};
    if (!TrailingNumbers(f, numbers)) return false;
    if (!count || *count > kMaxGenerated) return false;
    const Text prefix = TextField(f[2]);
    const Text user = f.size() > 3 ? TextField(f[3]) : Text(u"user");
    for (std::uint32_t i = 0; Wanted(Kind::Session) && i < *count; ++i) {
      m_scenario.sessions.push_back({Numbered(prefix, i), user, numbers[0], numbers[1], numbers[2]});
    }
    return true;
  }

  bool file(const std::vector<std::string_view>& f) {
    if (f.size() != 6) return false;
    const auto id = Number(f[1]), permissions = Number(f[2]), locks = Number(f[3]);
    if (!id || !permissions || !locks) return false;
    if (Wanted(Kind::File)) {
      m_scenario.files.push_back({*id, *permissions, *locks, TextField(f[4]), TextField(f[5])});
    }
    return true;
  }

  // files  count  pathPrefix  [user  [permissions  [numLocks]]]; ids run from 1
  bool files(const std::vector<std::string_view>& f) {
    if (f.size() < 3 || f.size() > 6) return false;
    const auto count = Number(f[1]);
    std::uint32_t numbers[2] = {1, 0};
    if (!TrailingNumbers(f, numbers)) return false;
    if (!count || *count > kMaxGenerated) return false;
    const Text prefix = TextField(f[2]);
    const Text user = f.size() > 3 ? TextField(f[3]) : Text(u"user");
    for (std::uint32_t i = 0; Wanted(Kind::File) && i < *count; ++i) {
      m_scenario.files.push_back({i + 1, numbers[0], numbers[1], Numbered(prefix, i), user});
    }
    return true;
  }

  bool share(const std::vector<std::string_view>& f) {
    if (f.size() != 5) return false;
    const auto uses = Number(f[4]);
    if (!uses) return false;
    if (Wanted(Kind::Share)) {
      m_scenario.shares.push_back({TextField(f[1]), TextField(f[2]), TextField(f[3]), *uses});
    }
    return true;
  }

  // shares  count  netnamePrefix  [remark  [path  [currentUses]]]
  bool shares(const std::vector<std::string_view>& f) {
    if (f.size() < 3 || f.size() > 6) return false;
    const auto count = Number(f[1]);
    std::uint32_t uses = 0;
    if (f.size() > 5) {
      const auto n = Number(f[5]);
      if (!n) return false;
      uses = *n;
    }
    if (!count || *count > kMaxGenerated) return false;
    const Text prefix = TextField(f[2]);
    const Text remark = f.size() > 3 ? TextField(f[3]) : Text(u"");
    const Text path = f.size() > 4 ? TextField(f[4]) : Text(u"C:\\share");
    for (std::uint32_t i = 0; Wanted(Kind::Share) && i < *count; ++i) {
      m_scenario.shares.push_back({Numbered(prefix, i), remark, path, uses});
    }
    return true;
  }

  bool behaviour(const std::vector<std::string_view>& f) {
    if (f.size() != 3) return false;
    const auto kind = KindField(f[1]);
    const auto value = Number(f[2]);
    if (!kind || !value) return false;
    Behaviour& b = m_scenario.behaviour[static_cast<std::size_t>(*kind)];
    (f[0] == "status" ? b.status : b.delayMilliseconds) = *value;
    return true;
  }

  // session-times  active|started
  bool sessionTimes(const std::vector<std::string_view>& f) {
    if (f.size() != 2 || (f[1] != "active" && f[1] != "started")) return false;
    m_scenario.sessionTimesAreStarts = f[1] == "started";
    return true;
  }

  bool result(const std::vector<std::string_view>& f, std::uint32_t& out) {
    if (f.size() != 2) return false;
    const auto value = Number(f[1]);
    if (!value) return false;
    out = *value;
    return true;
  }

  bool Wanted(Kind kind) const { return (m_recordKinds & RecordsOf(kind)) != 0; }

  Scenario& m_scenario;
  unsigned m_recordKinds;
};

}  // namespace

Scenario ParseScenario(std::string_view utf8, unsigned recordKinds) {
  Scenario scenario;
  if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);
  LineParser parser(scenario, recordKinds);
  for (auto newline = utf8.find('\n'); newline != std::string_view::npos;
       newline = utf8.find('\n')) {
    std::string_view line = utf8.substr(0, newline);
    utf8.remove_prefix(newline + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    if (!parser.parse(SplitTabs(line))) ++scenario.ignoredLines;
  }
  return scenario;
}

std::uint32_t ActiveSecondsAt(const Scenario& scenario, std::uint32_t timeSeconds, std::uint64_t now) {
  if (!scenario.sessionTimesAreStarts) return timeSeconds;
  return now > timeSeconds ? static_cast<std::uint32_t>(now - timeSeconds) : 0;
}

}  // namespace standin
