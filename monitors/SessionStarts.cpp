#include "monitors/SessionStarts.h"

#include <algorithm>
#include <functional>

namespace {
std::time_t ObservedStart(const SessionEntry& session, std::time_t now) {
  return now - static_cast<std::time_t>(session.activeSeconds);
}

std::time_t Distance(std::time_t a, std::time_t b) { return a > b ? a - b : b - a; }
}  // namespace

// The nearer of the last observation and the start kept: the first follows a start that moves
// with the clock, the second an observation that wavers both ways.
std::time_t SessionStarts::Known::DistanceTo(std::time_t start) const {
  return std::min(Distance(observed, start), Distance(this->start, start));
}

std::size_t SessionStarts::PairHash::operator()(const PairView& key) const {
  const std::size_t client = std::hash<std::u16string_view>{}(key.client);
  return client ^ (std::hash<std::u16string_view>{}(key.user) * 0x9E3779B97F4A7C15ull);
}

std::vector<SessionSighting> SessionStarts::See(const std::vector<SessionEntry>& sessions,
                                                std::time_t now) {
  if (m_keptIsNewer) {
    for (std::size_t i = 0; i < m_places.size(); ++i) {
      m_places[i].pair->known[m_places[i].rank].observed = m_kept[i].observed;
    }
    m_keptIsNewer = false;
  }
  ++m_cycle;
  m_seen.clear();
  for (std::size_t i = 0; i < sessions.size(); ++i) {
    const SessionEntry& session = sessions[i];
    auto found = m_pairs.find(PairView{session.clientName, session.userName});
    if (found == m_pairs.end()) {
      found = m_pairs.try_emplace(PairKey{session.clientName, session.userName}).first;
    }
    Pair& pair = found->second;
    if (pair.cycle != m_cycle) {
      pair.cycle = m_cycle;
      pair.now.clear();
      m_seen.push_back(&pair);
    }
    pair.now.push_back(static_cast<std::uint32_t>(i));
  }
  std::vector<SessionSighting> sightings(sessions.size());
  for (Pair* pair : m_seen) Match(*pair, sessions, now, sightings);
  std::erase_if(m_pairs, [&](const auto& entry) { return entry.second.cycle != m_cycle; });
  // Match lists the pair's known sessions in the order of this cycle's.
  m_places.resize(sessions.size());
  m_kept.resize(sessions.size());
  m_shared.clear();
  for (Pair* pair : m_seen) {
    for (std::uint32_t k = 0; k < pair->now.size(); ++k) {
      m_places[pair->now[k]] = {pair, k};
      m_kept[pair->now[k]] = pair->known[k];
    }
    if (pair->now.size() > 1) m_shared.push_back(pair);
  }
  return sightings;
}

bool SessionStarts::SeeAgain(const std::vector<std::uint32_t>& activeSeconds, std::time_t now) {
  if (activeSeconds.size() != m_kept.size()) return false;
  const auto observed = [&](std::size_t i) { return now - static_cast<std::time_t>(activeSeconds[i]); };
  for (std::size_t i = 0; i < m_kept.size(); ++i) {
    // Within the jitter, the start is kept: a session alone in its pair keeps it and its serial.
    if (m_kept[i].DistanceTo(observed(i)) > kStartJitter) return false;
  }
  // Sessions sharing a pair keep theirs only when the nearest-start matching pairs each with
  // itself again; the matching reads the pair's own observations, brought up to date first.
  for (Pair* pair : m_shared) {
    for (std::size_t k = 0; k < pair->now.size(); ++k) pair->known[k].observed = m_kept[pair->now[k]].observed;
    const std::vector<std::size_t> matches =
        NearestKnown(*pair, [&](std::size_t k) { return observed(pair->now[k]); });
    for (std::size_t k = 0; k < matches.size(); ++k) {
      if (matches[k] != k) return false;
    }
  }
  for (std::size_t i = 0; i < m_kept.size(); ++i) m_kept[i].observed = observed(i);
  m_keptIsNewer = true;
  return true;
}

template <class Observed>
std::vector<std::size_t> SessionStarts::NearestKnown(const Pair& pair, Observed observed) {
  const std::size_t count = pair.now.size();
  std::vector<std::size_t> matchOf(count, kNone);
  std::vector<bool> taken(pair.known.size(), false);
  for (std::size_t k = 0; k < count; ++k) {
    const std::time_t start = observed(k);
    std::size_t nearest = kNone;
    for (std::size_t j = 0; j < pair.known.size(); ++j) {
      const std::time_t distance = pair.known[j].DistanceTo(start);
      if (taken[j] || distance > kStartJitter) continue;
      if (nearest == kNone || distance < pair.known[nearest].DistanceTo(start)) nearest = j;
    }
    if (nearest != kNone) {
      matchOf[k] = nearest;
      taken[nearest] = true;
    }
  }
  return matchOf;
}

void SessionStarts::Match(Pair& pair, const std::vector<SessionEntry>& sessions, std::time_t now,
                          std::vector<SessionSighting>& sightings) {
  const std::size_t count = pair.now.size();
  // Most clients hold one session, and the general matching below allocates: one and one is the
  // same session, whatever its start.
  if (count == 1 && pair.known.size() <= 1) {
    const std::time_t observed = ObservedStart(sessions[pair.now[0]], now);
    if (pair.known.empty()) {
      pair.known.push_back({m_nextSerial++, observed, observed});
    } else {
      Known& session = pair.known[0];
      if (session.DistanceTo(observed) > kStartJitter) session.start = observed;
      session.observed = observed;
    }
    sightings[pair.now[0]] = {pair.known[0].serial, pair.known[0].start};
    return;
  }
  // matchOf[k]: the known session that session k of the pair is, or kNone.
  std::vector<std::size_t> matchOf =
      NearestKnown(pair, [&](std::size_t k) { return ObservedStart(sessions[pair.now[k]], now); });
  std::vector<bool> taken(pair.known.size(), false);
  for (const std::size_t match : matchOf) {
    if (match != kNone) taken[match] = true;
  }
  // Those left over keep their order: the first left of this cycle is the first left of the last.
  std::size_t next = 0;
  for (std::size_t k = 0; k < count; ++k) {
    if (matchOf[k] != kNone) continue;
    while (next < taken.size() && taken[next]) ++next;
    if (next == taken.size()) break;
    matchOf[k] = next;
    taken[next] = true;
  }
  std::vector<Known> known;
  known.reserve(count);
  for (std::size_t k = 0; k < count; ++k) {
    const std::time_t observed = ObservedStart(sessions[pair.now[k]], now);
    Known session{0, observed, observed};
    if (matchOf[k] == kNone) {
      session.serial = m_nextSerial++;
    } else {
      const Known& earlier = pair.known[matchOf[k]];
      session.serial = earlier.serial;
      if (earlier.DistanceTo(observed) <= kStartJitter) session.start = earlier.start;
    }
    known.push_back(session);
    sightings[pair.now[k]] = {session.serial, session.start};
  }
  pair.known.swap(known);
}
