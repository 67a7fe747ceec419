#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <vector>

// A worker's memory of what it saw in earlier cycles: records in creation order (a new one
// goes to the end, any one can go), with a hash index beside them, so that a lookup costs
// O(1) and a sweep O(known) while the lines and their order stay those of a walk over the
// records from first to last.
//
// A cycle over a million records is bound by memory, not by work: each lookup that misses the
// caches costs more than the hashing and comparing together. So the records live in one
// contiguous block, each as a small header (its seen mark, its hash, its length) followed by
// its texts, and the index is an open-addressing table of 8-byte slots: a part of the hash and
// where the record begins. A lookup reads one slot and one run of the block, and nothing else;
// a sweep walks the block from front to back. SeeEach hashes each key once, a few entries
// ahead, and starts reading its slot and then its record early, so that the misses overlap.
// Records are made from their texts only when they go.
//
// A record that goes leaves a gap, so the others keep their order; once the gaps outnumber the
// records, the block is closed up and the index built anew, which costs O(1) per removal over
// time. When most records go at once, the index is not touched record by record at all: it is
// built anew from what stays.
//
// How many entries ahead of a lookup SeeEach hashes its key.
inline constexpr std::size_t kExpectAhead = 16;

// A hash of a text for the index, continuing from seed (which another text's hash may be): the
// library's is a call per text that mixes 8 bytes a step; this one is inline and takes 16 bytes
// a step in one wide multiply, which matters when a cycle hashes a million keys.
inline std::uint64_t HashOfUnits(std::u16string_view text, std::uint64_t seed = 0) {
  constexpr std::uint64_t kOdd1 = 0xa0761d6478bd642full;
  constexpr std::uint64_t kOdd2 = 0xe7037ed1a0b428dbull;
  constexpr std::uint64_t kOdd3 = 0x8ebc6af09c88c6e3ull;
  const auto mix = [](std::uint64_t a, std::uint64_t b) {
    __extension__ using Wide = unsigned __int128;
    const Wide product = static_cast<Wide>(a) * b;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
  };
  const auto bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size() * sizeof(char16_t);
  const auto load = [&](std::size_t at, std::size_t width) {
    std::uint64_t value = 0;
    std::memcpy(&value, bytes + at, width);
    return value;
  };
  std::uint64_t hash = seed ^ mix(size ^ kOdd1, kOdd2);
  std::uint64_t a = 0;
  std::uint64_t b = 0;
  if (size > 16) {
    std::size_t at = 0;
    for (; size - at > 16; at += 16) hash = mix(load(at, 8) ^ kOdd1, load(at + 8, 8) ^ hash);
    a = load(size - 16, 8);  // the last 16 bytes, which may overlap the step before
    b = load(size - 8, 8);
  } else if (size >= 8) {
    a = load(0, 8);
    b = load(size - 8, 8);
  } else if (size >= 4) {
    a = load(0, 4);
    b = load(size - 4, 4);
  } else if (size > 0) {
    a = load(0, size);
  }
  return mix(mix(a ^ kOdd1, b ^ hash) ^ kOdd3, size ^ kOdd2);
}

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
  bool See(const Texts& texts) { return See(texts, kNoHash); }

  // See for each of count entries in turn, textsOf(i) giving the texts of entry i; onNew(i)
  // follows each that is new. Once onNew returns false, no entry after it is seen and the
  // result is false.
  template <class TextsOf, class OnNew>
  bool SeeEach(std::size_t count, TextsOf&& textsOf, OnNew&& onNew) {
    std::array<std::uint64_t, kExpectAhead> hashes;  // of entry i at i % kExpectAhead
    hashes.fill(kNoHash);
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint64_t hash = hashes[i % kExpectAhead];
      // While the entries follow the records' order, no entry needs its hash.
      if (i + kExpectAhead < count) {
        std::uint64_t& ahead = hashes[(i + kExpectAhead) % kExpectAhead];
        ahead = kNoHash;
        if (!m_inOrder && !m_slots.empty()) {
          const std::uint32_t hash = HashOf(KeyOf(textsOf(i + kExpectAhead)));
          ahead = hash;
          __builtin_prefetch(&m_slots[hash & (m_slots.size() - 1)]);
        }
      }
      // The slot of the entry hashed half the distance ago is in the cache by now: start
      // reading the record it points to.
      if (i + kExpectAhead / 2 < count) {
        const std::uint64_t half = hashes[(i + kExpectAhead / 2) % kExpectAhead];
        if (half != kNoHash && !m_slots.empty()) {
          const Slot& slot = m_slots[half & (m_slots.size() - 1)];
          if (slot.hash == static_cast<std::uint32_t>(half) && slot.start < m_block.size()) {
            __builtin_prefetch(m_block.data() + slot.start, 1);
            __builtin_prefetch(m_block.data() + slot.start + 32, 1);
          }
        }
      }
      if (See(textsOf(i), hash) && !onNew(i)) return false;
    }
    return true;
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
    const std::size_t goneNow = m_count - m_seen;
    // Once the gaps would outnumber the records, the one walk over the block also closes it
    // up and indexes what stays, rather than emptying the slots of what goes one by one.
    const bool closeUp = goneNow > 0 && m_gaps + goneNow >= m_seen;
    PendingRemovals removals;
    std::vector<std::uint64_t> kept;  // each kept record's hash and start, when closing up
    if (closeUp) kept.reserve(m_seen);
    // When closing up, the records kept so far end at `end` once moved; the last run of them
    // that lay side by side waits to move in one piece, so that records that all stay, or that
    // all came in this cycle, move at the speed of a copy. A run moves once it is a few pages
    // long, while the walk has just read it into the cache, rather than read again from memory.
    std::size_t end = 0;
    std::size_t runFrom = 0;
    std::size_t runLength = 0;
    const auto moveRun = [&] {
      if (runLength > 0 && runFrom != end - runLength) {
        std::memmove(m_block.data() + end - runLength, m_block.data() + runFrom,
                     runLength * sizeof(char16_t));
      }
      runLength = 0;
    };
    for (std::size_t start = 0; start < m_block.size();) {
      const std::size_t length = LengthAt(start);
      char16_t& mark = m_block[start];
      if (mark == kSeen) {
        mark = kUnseen;
        if (closeUp) {
          if (runLength > 0 && (runFrom + runLength != start || runLength >= kRunUnits)) {
            moveRun();
          }
          if (runLength == 0) runFrom = start;
          runLength += length;
          kept.push_back(std::uint64_t{HashAt(start)} << 32 | end);
          end += length;
        }
      } else if (mark == kUnseen) {
        onGone(TextsAt(start));
        // Closing up writes over it anyway: leaving it untouched spares writing the block back.
        if (!closeUp) {
          mark = kGone;
          removals.Add(*this, start);
        }
      }
      start += length;
    }
    if (closeUp) {
      moveRun();
      m_block.resize(end);
      // After a peak, give the memory back.
      if (m_block.capacity() / 4 > end) m_block.shrink_to_fit();
      Index(SlotsFor(m_seen), kept);
      m_gaps = 0;
    } else {
      removals.Finish(*this);
      m_gaps += goneNow;
    }
    m_count = m_seen;
    m_seen = 0;
    m_next = 0;
    m_inOrder = true;
  }

  std::size_t Count() const { return m_count; }

 private:
  static constexpr std::uint32_t kEmpty = static_cast<std::uint32_t>(-1);
  static constexpr std::uint32_t kRemoved = static_cast<std::uint32_t>(-2);
  static constexpr std::size_t kLargestStart = kRemoved - 1;
  static constexpr std::uint64_t kNoHash = static_cast<std::uint64_t>(-1);
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  static constexpr std::size_t kMinimumSlots = 16;
  static constexpr char16_t kUnseen = 0;
  static constexpr char16_t kSeen = 1;
  static constexpr char16_t kGone = 2;  // a gap
  // The longest run of kept records the closing sweep moves in one piece: 16 KiB.
  static constexpr std::size_t kRunUnits = 8192;
  // A record's header: its mark, its hash in two units, its length with the header in two.
  static constexpr std::size_t kHeader = 5;

  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t start = kEmpty;  // of the record in the block, or kEmpty, or kRemoved
  };

  // Slots to empty, each a few records after its slot was asked into the cache.
  class PendingRemovals {
   public:
    void Add(KnownRecords& known, std::size_t start) {
      known.PrefetchSlot(known.HashAt(start));
      std::size_t& place = m_starts[m_added % kExpectAhead];
      if (m_added >= kExpectAhead) known.RemoveSlot(place);
      place = start;
      ++m_added;
    }
    void Finish(KnownRecords& known) {
      const std::size_t waiting = m_added < kExpectAhead ? m_added : kExpectAhead;
      for (std::size_t i = m_added - waiting; i < m_added; ++i) {
        known.RemoveSlot(m_starts[i % kExpectAhead]);
      }
      m_added = 0;
    }

   private:
    std::array<std::size_t, kExpectAhead> m_starts{};
    std::size_t m_added = 0;
  };

  bool See(const Texts& texts, std::uint64_t knownHash) {
    const Key key = KeyOf(texts);
    // An enumeration tends to list what it listed the cycle before in the same order, which is
    // the order the records were made in: try the record after the last one seen first, so such
    // a cycle walks the block in order without hashing at all.
    // Out of order, that record is one more miss of the caches: it is tried only while the
    // lookups follow the records, or have just found two neighbours one after the other.
    if (m_inOrder && m_next < m_block.size() && m_block[m_next] != kGone && Matches(m_next, key)) {
      Mark(m_next);
      m_next += LengthAt(m_next);
      return false;
    }
    const std::uint32_t hash =
        knownHash == kNoHash ? HashOf(key) : static_cast<std::uint32_t>(knownHash);
    if (m_slots.empty()) Rebuild(kMinimumSlots);
    const std::size_t mask = m_slots.size() - 1;
    std::size_t slot = hash & mask;
    std::size_t reusable = kNone;
    for (; m_slots[slot].start != kEmpty; slot = (slot + 1) & mask) {
      const Slot& candidate = m_slots[slot];
      if (candidate.start == kRemoved) {
        if (reusable == kNone) reusable = slot;
        continue;
      }
      if (candidate.hash == hash && Matches(candidate.start, key)) {
        Mark(candidate.start);
        m_inOrder = candidate.start == m_next;
        m_next = candidate.start + LengthAt(candidate.start);
        return false;
      }
    }
    const std::size_t start = Append(texts, hash);
    ++m_count;
    ++m_seen;
    if (reusable != kNone) {
      slot = reusable;
    } else {
      ++m_slotsInUse;
    }
    m_slots[slot] = {hash, static_cast<std::uint32_t>(start)};
    m_next = m_block.size();
    m_inOrder = false;  // the next one is likely new too, or found through the index
    if (TooFull(m_slotsInUse, m_slots.size())) Rebuild(SlotsFor(m_count));
    return true;
  }

  void Mark(std::size_t start) {
    char16_t& mark = m_block[start];
    if (mark == kUnseen) ++m_seen;  // a second session of one client finds it seen
    mark = kSeen;
  }

  static Key KeyOf(const Texts& texts) {
    Key key;
    for (std::size_t i = 0; i < kKeyTexts; ++i) key[i] = texts[i];
    return key;
  }
  static std::uint32_t HashOf(const Key& key) {
    const std::size_t hash = typename Traits::Hash{}(key);
    return static_cast<std::uint32_t>(hash ^ (hash >> 32));
  }

  static std::uint32_t Read32(const char16_t* units) {
    return std::uint32_t{units[0]} | (std::uint32_t{units[1]} << 16);
  }
  static char16_t* Put32(char16_t* units, std::uint32_t value) {
    units[0] = static_cast<char16_t>(value & 0xFFFF);
    units[1] = static_cast<char16_t>(value >> 16);
    return units + 2;
  }
  std::uint32_t HashAt(std::size_t start) const { return Read32(m_block.data() + start + 1); }
  std::size_t LengthAt(std::size_t start) const { return Read32(m_block.data() + start + 3); }

  // The header, then each text as its length in two units, low half first, then its units.
  std::size_t Append(const Texts& texts, std::uint32_t hash) {
    std::size_t length = kHeader;
    for (const std::u16string_view text : texts) length += 2 + text.size();
    const std::size_t start = m_block.size();
    // Slots name a record's start in 32 bits.
    if (start > kLargestStart || length > kLargestStart - start) {
      throw std::length_error("KnownRecords: more texts than the index can name");
    }
    m_block.resize(start + length);
    char16_t* units = m_block.data() + start;
    *units++ = kSeen;
    units = Put32(units, hash);
    units = Put32(units, static_cast<std::uint32_t>(length));
    for (const std::u16string_view text : texts) {
      units = Put32(units, static_cast<std::uint32_t>(text.size()));
      std::memcpy(units, text.data(), text.size() * sizeof(char16_t));
      units += text.size();
    }
    return start;
  }
  std::u16string_view TextAt(std::size_t* offset) const {
    const char16_t* units = m_block.data() + *offset;
    const std::size_t length = Read32(units);
    *offset += 2 + length;
    return {units + 2, length};
  }
  Texts TextsAt(std::size_t start) const {
    Texts texts;
    std::size_t offset = start + kHeader;
    for (std::u16string_view& text : texts) text = TextAt(&offset);
    return texts;
  }
  // Unit by unit, as a whole block: the character traits' comparison goes one unit at a time.
  bool Matches(std::size_t start, const Key& key) const {
    std::size_t offset = start + kHeader;
    for (const std::u16string_view part : key) {
      const std::u16string_view kept = TextAt(&offset);
      if (kept.size() != part.size() ||
          std::memcmp(kept.data(), part.data(), part.size() * sizeof(char16_t)) != 0) {
        return false;
      }
    }
    return true;
  }

  // At most half the slots in use (removed ones included), so a probe ends after a step or two.
  static bool TooFull(std::size_t used, std::size_t slots) { return used * 2 > slots; }

  // A quarter full: as many records again, as when every one is new in a cycle, fit without
  // building the index anew in the middle of the cycle.
  static std::size_t SlotsFor(std::size_t records) {
    std::size_t slots = kMinimumSlots;
    while (records * 4 > slots) slots *= 2;
    return slots;
  }

  void PrefetchSlot(std::uint32_t hash) const {
    __builtin_prefetch(&m_slots[hash & (m_slots.size() - 1)], 1);
  }
  void RemoveSlot(std::size_t start) {
    const std::size_t mask = m_slots.size() - 1;
    std::size_t slot = HashAt(start) & mask;
    while (m_slots[slot].start != start) slot = (slot + 1) & mask;
    m_slots[slot].start = kRemoved;
  }

  // The table at the given power-of-two size, every slot empty.
  void EmptyIndex(std::size_t slots) {
    if (slots < m_slots.size() / 4) std::vector<Slot>().swap(m_slots);  // after a peak
    m_slots.assign(slots, Slot{});
  }

  // A table of the given power-of-two size holding every record there is.
  void Rebuild(std::size_t slots) {
    std::vector<std::uint64_t> records;
    records.reserve(m_count);
    for (std::size_t start = 0; start < m_block.size(); start += LengthAt(start)) {
      if (m_block[start] != kGone) records.push_back(std::uint64_t{HashAt(start)} << 32 | start);
    }
    Index(slots, records);
  }

  // A table of the given power-of-two size holding these records (each its hash in the high
  // half, its start in the low one). Inserted in the order of the block, each record would be
  // a miss of the caches in a table larger than they are; so they are first put in order of
  // the part of the table they go to, and the table is then filled from front to back.
  void Index(std::size_t slots, std::vector<std::uint64_t>& records) {
    EmptyIndex(slots);
    m_slotsInUse = records.size();
    const std::size_t mask = slots - 1;
    const auto insert = [&](std::uint64_t record) {
      const auto hash = static_cast<std::uint32_t>(record >> 32);
      std::size_t slot = hash & mask;
      while (m_slots[slot].start != kEmpty) slot = (slot + 1) & mask;
      m_slots[slot] = {hash, static_cast<std::uint32_t>(record)};
    };
    constexpr std::size_t kPartSlots = 1024;  // 8 KiB of the table: a part stays in the cache
    if (slots <= kPartSlots || records.size() < kPartSlots) {
      for (const std::uint64_t record : records) insert(record);
      return;
    }
    const std::size_t parts = slots / kPartSlots;
    std::vector<std::uint32_t> firstOfPart(parts + 1, 0);
    const auto partOf = [&](std::uint64_t record) {
      return (static_cast<std::uint32_t>(record >> 32) & mask) / kPartSlots;
    };
    for (const std::uint64_t record : records) ++firstOfPart[partOf(record) + 1];
    for (std::size_t part = 0; part < parts; ++part) firstOfPart[part + 1] += firstOfPart[part];
    std::vector<std::uint64_t> inOrder(records.size());
    for (const std::uint64_t record : records) inOrder[firstOfPart[partOf(record)]++] = record;
    std::vector<std::uint64_t>().swap(records);
    for (const std::uint64_t record : inOrder) insert(record);
  }

  std::vector<char16_t> m_block;  // every record, in creation order, gaps included
  std::vector<Slot> m_slots;      // open addressing with linear probing; size a power of 2
  std::size_t m_count = 0;        // records there are
  std::size_t m_seen = 0;         // records seen in this cycle, new ones included
  std::size_t m_gaps = 0;         // records gone whose place is still in the block
  std::size_t m_slotsInUse = 0;   // slots that are not empty, removed ones included
  std::size_t m_next = 0;         // the start of the record after the one seen last
  bool m_inOrder = true;          // the lookups follow the records' order
};
