#include "samba/SnapshotText.h"

#include <algorithm>
#include <array>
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

// The kinds of line, each with its number of fields (the kind word included).
enum class Kind { kSession, kFile, kShare, kTaken, kEnd, kUnknown };

constexpr std::size_t kSessionFields = 6, kFileFields = 6, kShareFields = 5, kTakenFields = 2, kEndFields = 2;

// Only the first word is looked at, and no further than the line's first TAB.
Kind KindOf(std::string_view line) {
  const std::string_view word = line.substr(0, line.find('\t'));
  if (word == "session") return Kind::kSession;
  if (word == "file") return Kind::kFile;
  if (word == "share") return Kind::kShare;
  if (word == "taken") return Kind::kTaken;
  if (word == "end") return Kind::kEnd;
  return Kind::kUnknown;
}

// Exactly N fields, or none: a line is never split further than its kind has fields.
template <std::size_t N>
std::optional<std::array<std::string_view, N>> Split(std::string_view line) {
  std::array<std::string_view, N> fields;
  for (std::size_t i = 0; i + 1 < N; ++i) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return std::nullopt;
    fields[i] = line.substr(0, tab);
    line.remove_prefix(tab + 1);
  }
  if (line.find('\t') != std::string_view::npos) return std::nullopt;
  fields[N - 1] = line;
  return fields;
}

// The lines of a text that ends in LF, each without its LF.
class Lines {
 public:
  explicit Lines(std::string_view text) : m_rest(text) {}
  bool Next(std::string_view& line) {
    if (m_rest.empty()) return false;
    const std::size_t newline = m_rest.find('\n');
    line = m_rest.substr(0, newline);
    m_rest.remove_prefix(newline + 1);
    return true;
  }

 private:
  std::string_view m_rest;
};

struct RecordCounts {
  std::size_t sessions = 0, files = 0, shares = 0;
};

// The whole layout, checked before any record is stored: the size, every line's length and
// kind, the header, the time and the end line with its count (read first of all).
std::optional<RecordCounts> CheckLayout(std::string_view text) {
  if (text.empty() || text.size() > kMaxSnapshotBytes || text.back() != '\n') return std::nullopt;
  const auto lineCount = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  if (lineCount < 3) return std::nullopt;
  const std::string_view body = text.substr(0, text.size() - 1);
  const auto endFields = Split<kEndFields>(body.substr(body.rfind('\n') + 1));
  if (!endFields || (*endFields)[0] != "end") return std::nullopt;
  const auto endCount = ParseDecimal<std::size_t>((*endFields)[1]);
  if (!endCount || *endCount != lineCount - 3 || *endCount > kMaxRecords) return std::nullopt;

  RecordCounts counts;
  Lines lines(text);
  std::string_view line;
  for (std::size_t index = 0; lines.Next(line); ++index) {
    if (line.size() >= kMaxLineBytes) return std::nullopt;
    const Kind kind = KindOf(line);
    if (index == 0) {
      const auto header = Split<2>(line);
      if (!header || (*header)[0] != kMagic || (*header)[1] != kVersion) return std::nullopt;
    } else if (index == 1) {
      if (kind != Kind::kTaken) return std::nullopt;
    } else if (index + 1 == lineCount) {
      if (kind != Kind::kEnd) return std::nullopt;
    } else if (kind == Kind::kSession) {
      ++counts.sessions;
    } else if (kind == Kind::kFile) {
      ++counts.files;
    } else if (kind == Kind::kShare) {
      ++counts.shares;
    } else {
      return std::nullopt;
    }
  }
  return counts;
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

// Reads the fields of one record line after its kind word; any field that does not parse
// makes it fail.
template <std::size_t N>
class Reader {
 public:
  explicit Reader(const std::array<std::string_view, N>& fields) : m_fields(fields) {}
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
  bool Ok() const { return m_ok && m_next == N; }

 private:
  std::string_view Next() {
    if (m_next >= N) {
      m_ok = false;
      return {};
    }
    return m_fields[m_next++];
  }
  const std::array<std::string_view, N>& m_fields;
  std::size_t m_next = 1;
  bool m_ok = true;
};

template <std::size_t N, class Fill>
bool ReadRecord(std::string_view line, Fill fill) {
  const auto fields = Split<N>(line);
  if (!fields) return false;
  Reader<N> read(*fields);
  fill(read);
  return read.Ok();
}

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

bool WithinReadLimits(std::string_view text) {
  if (text.size() > kMaxSnapshotBytes) return false;
  std::size_t lines = 0;
  Lines all(text);
  std::string_view line;
  while (all.Next(line)) {
    if (line.size() >= kMaxLineBytes) return false;
    ++lines;
  }
  return lines >= 3 && lines - 3 <= kMaxRecords;
}

std::optional<Snapshot> ParseSnapshot(std::string_view text) {
  const std::optional<RecordCounts> counts = CheckLayout(text);
  if (!counts) return std::nullopt;
  Snapshot snapshot;
  snapshot.sessions.reserve(counts->sessions);
  snapshot.files.reserve(counts->files);
  snapshot.shares.reserve(counts->shares);
  Lines lines(text);
  std::string_view line;
  lines.Next(line);  // the header, checked already
  for (std::size_t index = 1; lines.Next(line); ++index) {
    bool ok = false;
    switch (KindOf(line)) {
      case Kind::kTaken:
        ok = ReadRecord<kTakenFields>(line, [&](auto& read) { snapshot.takenAtMs = read.template Count<std::int64_t>(); });
        break;
      case Kind::kSession:
        ok = ReadRecord<kSessionFields>(line, [&](auto& read) {
          SnapshotSession& s = snapshot.sessions.emplace_back();
          s.clientName = read.Text();
          s.userName = read.Text();
          s.numOpens = read.template Count<std::uint32_t>();
          s.connectedAt = read.template Count<std::int64_t>();
          s.id = read.template Count<std::uint32_t>();
        });
        break;
      case Kind::kFile:
        ok = ReadRecord<kFileFields>(line, [&](auto& read) {
          SnapshotFile& f = snapshot.files.emplace_back();
          f.id = read.template Count<std::uint32_t>();
          f.permissions = read.template Count<std::uint32_t>();
          f.numLocks = read.template Count<std::uint32_t>();
          f.path = read.Text();
          f.userName = read.Text();
        });
        break;
      case Kind::kShare:
        ok = ReadRecord<kShareFields>(line, [&](auto& read) {
          SnapshotShare& s = snapshot.shares.emplace_back();
          s.netName = read.Text();
          s.remark = read.Text();
          s.path = read.Text();
          s.currentUses = read.template Count<std::uint32_t>();
        });
        break;
      case Kind::kEnd:
        ok = true;  // its count was checked with the layout
        break;
      case Kind::kUnknown:
        break;
    }
    if (!ok) return std::nullopt;
  }
  return snapshot;
}

bool IsFresh(const Snapshot& snapshot, std::int64_t nowMs) {
  // The distance between two times as an unsigned number, which cannot overflow.
  const auto now = static_cast<std::uint64_t>(nowMs);
  const auto taken = static_cast<std::uint64_t>(snapshot.takenAtMs);
  const std::uint64_t distance = nowMs >= snapshot.takenAtMs ? now - taken : taken - now;
  return distance <= static_cast<std::uint64_t>(kSnapshotMaxAgeMs);
}

std::uint32_t SessionSeconds(const SnapshotSession& session, std::int64_t nowMs) {
  const std::int64_t nowSeconds = nowMs / 1000;
  if (session.connectedAt <= 0 || session.connectedAt >= nowSeconds) return 0;
  const std::int64_t seconds = nowSeconds - session.connectedAt;
  return seconds > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<std::uint32_t>(seconds);
}

}  // namespace samba
