#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

// A worker's memory of what it saw in earlier cycles: records in creation order (a new one
// goes to the end, any one can go), with a hash index beside them, so that a lookup costs
// O(1) and a sweep O(known) while the lines and their order stay those of a walk over the
// records from first to last.
//
// A cycle over a million records is bound by memory, not by work: each lookup that misses the
// caches costs more than the hashing and comparing together. So a record is kept as its texts
// in one contiguous block (each text after its length), its seen mark as one byte in a vector
// of its own, and the index as an open-addressing table whose slots hold the hash, the record's
// position and where its texts begin. A lookup then reads one slot, one run of texts and one
// byte; Expect starts those reads for a key a few lookups ahead, so that they overlap. Records
// are made from their texts only when they go.
//
// A record that goes leaves an empty place, so the others keep their positions and their
// order; once the empty places outnumber the records, the block is closed up and the index
// built anew, which costs O(1) per removal over time.
//
// How many lookups ahead KnownRecords::Expect is best told of a key.
inline constexpr std::size_t kExpectAhead = 16;

// Traits gives kTexts (the texts a record keeps), kKeyTexts (how many of them, from the first,
// are its key), Hash (of a Key) and Make(texts), the record that goes.
template <class Record, class Traits>
class KnownRecords {
 public:
  static constexpr std::size_t kTexts = Traits::kTexts;
  static constexpr std::size_t kKeyTexts = Traits::kKeyTexts;
  using Texts = std::array<std::u16string_view, kTexts>;
  using Key = std::array<std::u16string_view, kKeyTexts>;
  static_assert(kKeyTexts >= 1 && kKeyTexts <= kTexts);

  KnownRecords() = default;
  KnownRecords(const KnownRecords&) = delete;
  KnownRecords& operator=(const KnownRecords&) = delete;
  KnownRecords(KnownRecords&&) noexcept = default;
  KnownRecords& operator=(KnownRecords&&) noexcept = default;

  // Marks the record whose key is the first kKeyTexts of these texts seen. With none, keeps
  // one of these texts, already marked, and returns true: the record is new in this cycle.
  bool See(const Texts& texts) {
    const Key key = KeyOf(texts);
    // An enumeration tends to list what it listed the cycle before in the same order, which is
    // the order the records were made in: try the place after the last one seen first, so such
    // a cycle walks the records in storage order without hashing at all.
    // Out of order, that place is one more miss of the caches: it is tried only while the
    // lookups follow the records, or have just found two neighbours one after the other.
    if (m_inOrder && m_next < m_places.size() && m_marks[m_next] != kGone &&
        Matches(m_places[m_next].offset, key)) {
      m_marks[m_next] = kSeen;
      ++m_next;
      return false;
    }
    const std::uint32_t hash = HashOf(key);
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
      if (candidate.hash == hash && Matches(candidate.offset, key)) {
        m_marks[candidate.position] = kSeen;
        m_inOrder = candidate.position == m_next;
        m_next = candidate.position + 1;
        return false;
      }
    }
    const std::size_t offset = Append(texts);
    m_places.push_back({offset, hash});
    m_marks.push_back(kSeen);
    ++m_count;
    if (reusable != kNone) {
      slot = reusable;
    } else {
      ++m_slotsInUse;
    }
    m_slots[slot] = {hash, static_cast<std::uint32_t>(m_places.size() - 1), offset};
    m_next = m_places.size();
    m_inOrder = false;  // the next one is likely new too, or found through the index
    if (TooFull(m_slotsInUse, m_slots.size())) Rebuild(SlotsFor(m_count));
    return true;
  }

  // Says that a lookup of this key follows a few lookups from now. While the cycle follows the
  // order of the records, nothing is needed and nothing is done.
  void Expect(const Key& key) {
    if (m_inOrder || m_slots.empty()) return;
    const std::uint32_t hash = HashOf(key);
    const std::size_t mask = m_slots.size() - 1;
    __builtin_prefetch(&m_slots[hash & mask]);
    // The key expected half the distance ago has its slot in the cache by now: start reading
    // the texts and the mark it points to.
    m_expected[m_expectedCount % kExpectAhead] = hash;
    ++m_expectedCount;
    if (m_expectedCount > kExpectAhead / 2) {
      const std::uint32_t earlier =
          m_expected[(m_expectedCount - 1 - kExpectAhead / 2) % kExpectAhead];
      const Slot& slot = m_slots[earlier & mask];
      if (slot.position < m_places.size()) {
        __builtin_prefetch(m_text.data() + slot.offset);
        __builtin_prefetch(m_marks.data() + slot.position);
      }
    }
  }

  // Clears the marks of the records seen in this cycle; removes the others and returns
  // them in creation order.
  std::vector<Record> Sweep() {
    std::vector<Record> gone;
    Sweep([&](const Texts& texts) { gone.push_back(Traits::Make(texts)); });
    return gone;
  }

  // The same, handing each record that goes to onGone(texts) as it goes; the texts are valid
  // during the call. No record is made: a cycle in which a million go allocates nothing.
  template <class OnGone>
  void Sweep(OnGone&& onGone) {
    std::vector<std::uint32_t>& goneAt = m_goneAt;
    goneAt.clear();
    for (std::size_t position = 0; position < m_marks.size(); ++position) {
      std::uint8_t& mark = m_marks[position];
      if (mark == kSeen) {
        mark = kUnseen;
      } else if (mark == kUnseen) {
        goneAt.push_back(static_cast<std::uint32_t>(position));
      }
    }
    const std::size_t mask = m_slots.empty() ? 0 : m_slots.size() - 1;
    for (std::size_t i = 0; i < goneAt.size(); ++i) {
      if (i + kExpectAhead < goneAt.size()) {
        __builtin_prefetch(&m_slots[m_places[goneAt[i + kExpectAhead]].hash & mask]);
      }
      const std::uint32_t position = goneAt[i];
      const Place& place = m_places[position];
      onGone(TextsAt(place.offset));
      m_marks[position] = kGone;
      m_slots[SlotOf(place.hash, position)].position = kRemoved;
      --m_count;
    }
    if (m_places.size() - m_count > m_count) CloseUp();
    m_next = 0;
    m_inOrder = true;
  }

  std::size_t Count() const { return m_count; }

 private:
  static constexpr std::uint32_t kEmpty = static_cast<std::uint32_t>(-1);
  static constexpr std::uint32_t kRemoved = static_cast<std::uint32_t>(-2);
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  static constexpr std::size_t kMinimumSlots = 16;
  static constexpr std::uint8_t kUnseen = 0;
  static constexpr std::uint8_t kSeen = 1;
  static constexpr std::uint8_t kGone = 2;  // an empty place

  // A record's place in creation order: where its texts begin, and its hash.
  struct Place {
    std::size_t offset;
    std::uint32_t hash;
  };
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t position = kEmpty;  // in m_places, or kEmpty, or kRemoved
    std::size_t offset = 0;           // of the record's texts
  };

  static Key KeyOf(const Texts& texts) {
    Key key;
    for (std::size_t i = 0; i < kKeyTexts; ++i) key[i] = texts[i];
    return key;
  }
  static std::uint32_t HashOf(const Key& key) {
    const std::size_t hash = typename Traits::Hash{}(key);
    return static_cast<std::uint32_t>(hash ^ (hash >> 32));
  }

  // Each text as its length in two units, low half first, then its units.
  std::size_t Append(const Texts& texts) {
    const std::size_t offset = m_text.size();
    for (const std::u16string_view text : texts) {
      const auto length = static_cast<std::uint32_t>(text.size());
      m_text.push_back(static_cast<char16_t>(length & 0xFFFF));
      m_text.push_back(static_cast<char16_t>(length >> 16));
      m_text.insert(m_text.end(), text.begin(), text.end());
    }
    return offset;
  }
  std::u16string_view TextAt(std::size_t* offset) const {
    const char16_t* units = m_text.data() + *offset;
    const std::size_t length = std::size_t{units[0]} | (std::size_t{units[1]} << 16);
    *offset += 2 + length;
    return {units + 2, length};
  }
  Texts TextsAt(std::size_t offset) const {
    Texts texts;
    for (std::u16string_view& text : texts) text = TextAt(&offset);
    return texts;
  }
  // Unit by unit, as a whole block: the character traits' comparison goes one unit at a time.
  bool Matches(std::size_t offset, const Key& key) const {
    for (const std::u16string_view part : key) {
      const std::u16string_view kept = TextAt(&offset);
      if (kept.size() != part.size() ||
          std::memcmp(kept.data(), part.data(), part.size() * sizeof(char16_t)) != 0) {
        return false;
      }
    }
    return true;
  }
  std::size_t TextsLength(std::size_t offset) const {
    const std::size_t start = offset;
    for (std::size_t i = 0; i < kTexts; ++i) TextAt(&offset);
    return offset - start;
  }

  // At most half the slots in use (removed ones included), so a probe ends after a step or two.
  static bool TooFull(std::size_t used, std::size_t slots) { return used * 2 > slots; }

  static std::size_t SlotsFor(std::size_t records) {
    std::size_t slots = kMinimumSlots;
    while (TooFull(records, slots)) slots *= 2;
    return slots;
  }

  std::size_t SlotOf(std::uint32_t hash, std::uint32_t position) const {
    const std::size_t mask = m_slots.size() - 1;
    std::size_t slot = hash & mask;
    while (m_slots[slot].position != position) slot = (slot + 1) & mask;
    return slot;
  }

  // Drops the empty places and their texts, keeping the records' order, and indexes the new
  // positions. Everything moves towards the front within its own storage: the memory stays
  // with the tracker for the next cycle instead of going back to the system and being fetched
  // again page by page.
  void CloseUp() {
    std::size_t kept = 0;
    std::size_t textEnd = 0;
    for (std::size_t position = 0; position < m_places.size(); ++position) {
      if (m_marks[position] == kGone) continue;
      const std::size_t offset = m_places[position].offset;
      const std::size_t length = TextsLength(offset);
      if (offset != textEnd) {
        std::memmove(m_text.data() + textEnd, m_text.data() + offset, length * sizeof(char16_t));
      }
      m_places[kept] = {textEnd, m_places[position].hash};
      m_marks[kept] = m_marks[position];
      textEnd += length;
      ++kept;
    }
    m_text.resize(textEnd);
    m_places.resize(kept);
    m_marks.resize(kept);
    // After a peak, give the memory back.
    if (m_places.capacity() / 4 > kept) {
      m_places.shrink_to_fit();
      m_marks.shrink_to_fit();
      m_text.shrink_to_fit();
    }
    Rebuild(SlotsFor(m_count));
  }

  // A table of the given power-of-two size holding every record there is.
  void Rebuild(std::size_t slots) {
    if (slots < m_slots.size() / 4) std::vector<Slot>().swap(m_slots);  // after a peak
    m_slots.assign(slots, Slot{});
    const std::size_t mask = slots - 1;
    for (std::size_t position = 0; position < m_places.size(); ++position) {
      if (position + kExpectAhead < m_places.size()) {
        __builtin_prefetch(&m_slots[m_places[position + kExpectAhead].hash & mask], 1);
      }
      if (m_marks[position] == kGone) continue;
      const Place& place = m_places[position];
      std::size_t slot = place.hash & mask;
      while (m_slots[slot].position != kEmpty) slot = (slot + 1) & mask;
      m_slots[slot] = {place.hash, static_cast<std::uint32_t>(position), place.offset};
    }
    m_slotsInUse = m_count;
  }

  std::vector<char16_t> m_text;       // every record's texts, in creation order
  std::vector<Place> m_places;        // creation order
  std::vector<std::uint8_t> m_marks;  // one per place: unseen, seen, or gone
  std::vector<Slot> m_slots;          // open addressing with linear probing; size a power of 2
  std::size_t m_count = 0;            // records there are
  std::size_t m_slotsInUse = 0;       // slots that are not empty, removed ones included
  std::size_t m_next = 0;             // the place after the one seen last in this cycle
  bool m_inOrder = true;              // the lookups follow the records' order
  std::array<std::uint32_t, kExpectAhead> m_expected{};  // hashes of the keys expected last
  std::size_t m_expectedCount = 0;
  std::vector<std::uint32_t> m_goneAt;  // the sweep's, kept for the next one
};
