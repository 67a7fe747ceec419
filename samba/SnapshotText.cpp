#include "samba/SnapshotText.h"

#include <vector>

#include "samba/Decimal.h"

namespace samba {
namespace {

constexpr std::string_view kMagic = "tallowfen-samba-snapshot";
constexpr std::string_view kVersion = "2";

void AppendEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default: out += c;
    }
  }
}

std::optional<std::string> Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i == text.size()) return std::nullopt;
    switch (text[i]) {
      case '\\': out += '\\'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case 'n': out += '\n'; break;
      default: return std::nullopt;
    }
  }
  return out;
}

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t tab = line.find('\t');
    fields.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return fields;
    line.remove_prefix(tab + 1);
  }
}

class Line {
 public:
  explicit Line(std::string& out) : m_out(out) {}
  Line& Word(std::string_view word) { return Separate(), m_out += word, *this; }
  Line& Text(std::string_view text) { return Separate(), AppendEscaped(m_out, text), *this; }
  Line& Number(std::int64_t number) { return Word(std::to_string(number)); }
  ~Line() { m_out += '\n'; }

 private:
  void Separate() {
    if (m_started) m_out += '\t';
    m_started = true;
  }
  std::string& m_out;
  bool m_started = false;
};

// Reads the fields of one record line; any field that does not parse makes it fail.
class Reader {
 public:
  explicit Reader(const std::vector<std::string_view>& fields) : m_fields(fields) {}
  std::string Text() {
    auto text = Unescape(Next());
    if (!text) m_ok = false;
    return text.value_or(std::string{});
  }
  template <class Number>
  Number Count() {
    auto number = ParseDecimal<Number>(Next());
    if (!number) m_ok = false;
    return number.value_or(0);
  }
  bool Ok() const { return m_ok && m_next == m_fields.size(); }

 private:
  std::string_view Next() {
    if (m_next >= m_fields.size()) {
      m_ok = false;
      return {};
    }
    return m_fields[m_next++];
  }
  const std::vector<std::string_view>& m_fields;
  std::size_t m_next = 1;
  bool m_ok = true;
};

}  // namespace

std::string FormatSnapshot(const Snapshot& snapshot) {
  std::string out;
  Line(out).Word(kMagic).Word(kVersion);
  Line(out).Word("taken").Number(snapshot.takenAtMs);
  for (const SnapshotSession& s : snapshot.sessions) {
    Line(out).Word("session").Text(s.clientName).Text(s.userName).Number(s.numOpens).Number(s.connectedAt).Number(s.id);
  }
  for (const SnapshotFile& f : snapshot.files) {
    Line(out).Word("file").Number(f.id).Number(f.permissions).Number(f.numLocks).Text(f.path).Text(f.userName);
  }
  for (const SnapshotShare& s : snapshot.shares) {
    Line(out).Word("share").Text(s.netName).Text(s.remark).Text(s.path).Number(s.currentUses);
  }
  Line(out).Word("end").Number(static_cast<std::int64_t>(snapshot.sessions.size() + snapshot.files.size() +
                                                         snapshot.shares.size()));
  return out;
}

std::optional<Snapshot> ParseSnapshot(std::string_view text) {
  Snapshot snapshot;
  bool haveTaken = false;
  bool ended = false;
  std::size_t lineNumber = 0;
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    if (newline == std::string_view::npos || ended) return std::nullopt;
    const std::vector<std::string_view> fields = Fields(text.substr(0, newline));
    text.remove_prefix(newline + 1);
    Reader read(fields);
    const std::string_view kind = fields[0];
    if (lineNumber++ == 0) {
      if (kind != kMagic || fields.size() != 2 || fields[1] != kVersion) return std::nullopt;
      continue;
    }
    if (kind == "taken" && !haveTaken) {
      snapshot.takenAtMs = read.Count<std::int64_t>();
      haveTaken = true;
    } else if (kind == "session") {
      SnapshotSession& s = snapshot.sessions.emplace_back();
      s.clientName = read.Text();
      s.userName = read.Text();
      s.numOpens = read.Count<std::uint32_t>();
      s.connectedAt = read.Count<std::int64_t>();
      s.id = read.Count<std::uint32_t>();
    } else if (kind == "file") {
      SnapshotFile& f = snapshot.files.emplace_back();
      f.id = read.Count<std::uint32_t>();
      f.permissions = read.Count<std::uint32_t>();
      f.numLocks = read.Count<std::uint32_t>();
      f.path = read.Text();
      f.userName = read.Text();
    } else if (kind == "share") {
      SnapshotShare& s = snapshot.shares.emplace_back();
      s.netName = read.Text();
      s.remark = read.Text();
      s.path = read.Text();
      s.currentUses = read.Count<std::uint32_t>();
    } else if (kind == "end") {
      const auto count = read.Count<std::size_t>();
      if (count != snapshot.sessions.size() + snapshot.files.size() + snapshot.shares.size()) {
        return std::nullopt;
      }
      ended = true;
    } else {
      return std::nullopt;
    }
    if (!read.Ok()) return std::nullopt;
  }
  if (!haveTaken || !ended) return std::nullopt;
  return snapshot;
}

bool IsFresh(const Snapshot& snapshot, std::int64_t nowMs) {
  const std::int64_t age = nowMs - snapshot.takenAtMs;
  return age <= kSnapshotMaxAgeMs && age >= -kSnapshotMaxAgeMs;
}

std::uint32_t SessionSeconds(const SnapshotSession& session, std::int64_t nowMs) {
  if (session.connectedAt <= 0) return 0;
  const std::int64_t seconds = nowMs / 1000 - session.connectedAt;
  if (seconds <= 0) return 0;
  return seconds > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<std::uint32_t>(seconds);
}

}  // namespace samba
