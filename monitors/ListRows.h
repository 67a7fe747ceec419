#pragma once
// One cycle's rows as a page's list shows them: the cell texts, the values the columns sort by,
// and the identity of the record each row stands for, by which the list keeps its selection,
// focus and scroll position from one cycle to the next and acts on the record.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// How a column sorts: texts without regard to letter case, the others by their value.
enum class ColumnKind { Text, Count, Duration, Time };

// A session is its client and user name and the serial the worker gave it when it first saw it
// (see SessionStarts); an open file is its id; a share is its name.
struct RowIdentity {
  std::u16string first;   // client name, share name
  std::u16string second;  // user name
  std::uint32_t number = 0;  // open id, or the session's serial
  bool operator==(const RowIdentity&) const = default;
};

struct RowIdentityHash {
  std::size_t operator()(const RowIdentity& identity) const {
    const std::size_t first = std::hash<std::u16string>{}(identity.first);
    const std::size_t second = std::hash<std::u16string>{}(identity.second);
    return first ^ (second * 0x9E3779B97F4A7C15ull) ^ (identity.number * 0xC2B2AE3D27D4EB4Full);
  }
};

// One row on its own, as an action or the clipboard takes it from the list.
struct ListRow {
  std::vector<std::u16string> texts;  // one per column, as shown
  std::vector<std::int64_t> values;   // one per column: what a Count, Duration or Time column sorts by
  RowIdentity identity;
  bool operator==(const ListRow&) const = default;
};

// A cycle's rows, stored for a list of a million: every text of every row in one block, each
// row's texts found by where they end in it, values kept only for the columns that sort by value,
// and of the identity only what the page needs. They are made once, by a ListRowsBuilder, and
// never changed, so copies share one store: the worker that made them and the page that shows
// them hold them once, and whichever lets go last frees them.
class ListRows {
 public:
  static constexpr std::size_t kMaxColumns = 8;

  ListRows() = default;

  std::size_t size() const { return m_store ? m_store->numbers.size() : 0; }
  bool empty() const { return size() == 0; }

  // The shown text of a cell; empty past the columns.
  std::u16string_view Text(std::size_t row, std::size_t column) const {
    return column < m_store->columns ? Piece(row, column) : std::u16string_view{};
  }
  // What a Count, Duration or Time column sorts by; 0 for the others.
  std::int64_t Value(std::size_t row, std::size_t column) const {
    const int slot = column < kMaxColumns ? m_store->valueSlots[column] : -1;
    return slot < 0 ? 0 : m_store->values[row * m_store->valueCount + static_cast<std::size_t>(slot)];
  }
  RowIdentity Identity(std::size_t row) const;
  std::uint32_t Number(std::size_t row) const { return m_store->numbers[row]; }
  bool HasIdentity(std::size_t row, const RowIdentity& identity) const;
  // A copy of the row on its own.
  ListRow Row(std::size_t row) const;

  // Same rows, texts, values and identities.
  bool operator==(const ListRows& other) const;

 private:
  friend class ListRowsBuilder;
  struct Store {
    std::size_t columns = 0;
    std::size_t identityTexts = 0;  // after the shown texts: the identity's first, then second
    std::size_t valueCount = 0;
    std::array<int, kMaxColumns> valueSlots{};  // per column: its place among a row's values, or -1
    std::vector<char16_t> units;          // every text, one after the other
    std::vector<std::uint32_t> ends;      // per row, per text: where it ends in `units`
    std::vector<std::int64_t> values;     // per row, valueCount of them
    std::vector<std::uint32_t> numbers;   // per row: the identity's number
  };
  std::u16string_view Piece(std::size_t row, std::size_t text) const {
    const std::size_t at = row * (m_store->columns + m_store->identityTexts) + text;
    const std::size_t begin = at == 0 ? 0 : m_store->ends[at - 1];
    return {m_store->units.data() + begin, m_store->ends[at] - begin};
  }

  std::shared_ptr<const Store> m_store;
};

// Makes a cycle's rows one after the other, in the order the list shows them unsorted: for each
// row its shown texts, column by column, then its identity's texts, then EndRow.
class ListRowsBuilder {
 public:
  // `valueColumns`: the columns that sort by value, in the order EndRow takes their values.
  // `identityTexts`: how many of the identity's texts the rows keep (none, the first, or both).
  // `units`: the length of all texts together, when known: the block is then made once.
  ListRowsBuilder(std::size_t columns, std::initializer_list<std::size_t> valueColumns,
                  std::size_t identityTexts, std::size_t rows, std::size_t units = 0);

  // A text as it is.
  void Text(std::u16string_view text);
  // A name or path as the user sees it (see ShownText).
  void ShownName(std::u16string_view name);
  // A text the program makes itself, in ASCII.
  void Ascii(std::string_view text);
  void EndRow(std::initializer_list<std::int64_t> values, std::uint32_t number);

  ListRows Finish();

 private:
  void EndText();

  std::unique_ptr<ListRows::Store> m_store;
};
