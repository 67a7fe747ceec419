#pragma once

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

// A worker's memory of what it saw in earlier cycles: records in creation order (a new one
// goes to the end, any one can go), with a hash index beside them, so that a lookup costs
// O(1) and a sweep O(known) while the lines and their order stay those of a walk over the
// records from first to last.
//
// Both live in contiguous storage: the records in one vector, the index as an open-addressing
// table of (hash, position) pairs. A cycle then walks memory in order instead of chasing a node
// per record, which keeps its time proportional to the records up to millions of them. A record
// that goes leaves an empty place, so the others keep their positions and their order; once the
// empty places outnumber the records, the vector is closed up and the index built anew, which
// costs O(1) per removal over time.
//
// Traits gives Key (cheap to copy, may view into a Record's strings), KeyOf(record) and Hash.
template <class Record, class Traits>
class KnownRecords {
 public:
  using Key = typename Traits::Key;

  KnownRecords() = default;
  KnownRecords(const KnownRecords&) = delete;
  KnownRecords& operator=(const KnownRecords&) = delete;
  KnownRecords(KnownRecords&&) noexcept = default;
  KnownRecords& operator=(KnownRecords&&) noexcept = default;

  // Marks the record with this key seen. With none, appends make() already marked and
  // returns true: the record is new in this cycle.
  template <class Make>
  bool See(const Key& key, Make&& make) {
    // An enumeration tends to list what it listed the cycle before in the same order, which is
    // the order the records were made in: try the place after the last one seen first, so such
    // a cycle walks the records in storage order without hashing at all.
    if (m_next < m_places.size()) {
      if (auto& record = m_places[m_next].record; record && Traits::KeyOf(*record) == key) {
        record->seen = true;
        ++m_next;
        return false;
      }
    }
    const std::size_t hash = typename Traits::Hash{}(key);
    if (m_slots.empty()) Rebuild(kMinimumSlots);
    const std::size_t mask = m_slots.size() - 1;
    std::size_t slot = hash & mask;
    std::size_t reusable = kNone;
    for (; m_slots[slot].position != kEmpty; slot = (slot + 1) & mask) {
      const Slot& candidate = m_slots[slot];
      if (candidate.position == kRemoved) {
        if (reusable == kNone) reusable = slot;
        continue;
      }
      if (candidate.hash == hash) {
        Record& record = *m_places[candidate.position].record;
        if (Traits::KeyOf(record) == key) {
          record.seen = true;
          m_next = candidate.position + 1;
          return false;
        }
      }
    }
    m_places.push_back(Place{std::forward<Make>(make)(), hash});
    m_places.back().record->seen = true;
    ++m_count;
    if (reusable != kNone) {
      slot = reusable;
    } else {
      ++m_slotsInUse;
    }
    m_slots[slot] = {hash, m_places.size() - 1};
    m_next = m_places.size();
    if (TooFull(m_slotsInUse, m_slots.size())) Rebuild(SlotsFor(m_count));
    return true;
  }

  // Clears the marks of the records seen in this cycle; removes the others and returns
  // them in creation order.
  std::vector<Record> Sweep() {
    std::vector<Record> gone;
    for (std::size_t position = 0; position < m_places.size(); ++position) {
      Place& place = m_places[position];
      if (!place.record) continue;
      if (place.record->seen) {
        place.record->seen = false;
        continue;
      }
      gone.push_back(std::move(*place.record));
      place.record.reset();
      m_slots[SlotOf(place.hash, position)].position = kRemoved;
      --m_count;
    }
    if (m_places.size() - m_count > m_count) CloseUp();
    m_next = 0;
    return gone;
  }

  std::size_t Count() const { return m_count; }

 private:
  static constexpr std::size_t kEmpty = static_cast<std::size_t>(-1);
  static constexpr std::size_t kRemoved = static_cast<std::size_t>(-2);
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  static constexpr std::size_t kMinimumSlots = 16;

  // A record's place in creation order; empty once the record has gone.
  struct Place {
    std::optional<Record> record;
    std::size_t hash = 0;
  };
  struct Slot {
    std::size_t hash = 0;
    std::size_t position = kEmpty;  // in m_places, or kEmpty, or kRemoved
  };

  // At most half the slots in use (removed ones included), so a probe ends after a step or two.
  static bool TooFull(std::size_t used, std::size_t slots) { return used * 2 > slots; }

  static std::size_t SlotsFor(std::size_t records) {
    std::size_t slots = kMinimumSlots;
    while (TooFull(records, slots)) slots *= 2;
    return slots;
  }

  std::size_t SlotOf(std::size_t hash, std::size_t position) const {
    const std::size_t mask = m_slots.size() - 1;
    std::size_t slot = hash & mask;
    while (m_slots[slot].position != position) slot = (slot + 1) & mask;
    return slot;
  }

  // Drops the empty places, keeping the records' order, and indexes the new positions.
  void CloseUp() {
    std::size_t kept = 0;
    for (std::size_t position = 0; position < m_places.size(); ++position) {
      if (!m_places[position].record) continue;
      if (kept != position) m_places[kept] = std::move(m_places[position]);
      ++kept;
    }
    m_places.resize(kept);
    if (m_places.capacity() / 4 > kept) m_places.shrink_to_fit();  // after a peak, give it back
    Rebuild(SlotsFor(m_count));
  }

  // A table of the given power-of-two size holding the position of every record there is.
  void Rebuild(std::size_t slots) {
    std::vector<Slot>(slots).swap(m_slots);
    const std::size_t mask = slots - 1;
    for (std::size_t position = 0; position < m_places.size(); ++position) {
      const Place& place = m_places[position];
      if (!place.record) continue;
      std::size_t slot = place.hash & mask;
      while (m_slots[slot].position != kEmpty) slot = (slot + 1) & mask;
      m_slots[slot] = {place.hash, position};
    }
    m_slotsInUse = m_count;
  }

  std::vector<Place> m_places;  // creation order
  std::vector<Slot> m_slots;    // open addressing with linear probing; size a power of 2
  std::size_t m_count = 0;        // records there are
  std::size_t m_slotsInUse = 0;   // slots that are not empty, removed ones included
  std::size_t m_next = 0;         // the place after the one seen last in this cycle
};
