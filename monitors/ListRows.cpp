/*
 * Builds and reads a block of list rows in which the texts lie end to end and are found by their
 * end offsets. The builder appends a row's shown texts, then its identity texts, and EndRow closes
 * the row with its values and number; Finish hands the store over as read-only rows. Readers
 * compute a text's place from the row index, so each row must have the same number of texts.
 */
#include "monitors/ListRows.h"

#include <algorithm>
#include <cassert>
#include <iterator>
#include <stdexcept>

#include "monitors/ShownText.h"

RowIdentity ListRows::Identity(std::size_t row) const {
  RowIdentity identity;
  const std::size_t columns = m_store->columns;
  // Identity texts follow the shown ones: with 3 columns and 2 identity texts, row 1's first is
  // text 1 * 5 + 3 = 8, running from ends[7] to ends[8].
  if (m_store->identityTexts > 0) identity.first = Piece(row, columns);
  if (m_store->identityTexts > 1) identity.second = Piece(row, columns + 1);
  identity.number = m_store->numbers[row];
  return identity;
}

// Compares the number first and then views into the block, so no strings are copied. A text the
// rows don't keep counts as empty, just as Identity leaves it.
bool ListRows::HasIdentity(std::size_t row, const RowIdentity& identity) const {
  if (m_store->numbers[row] != identity.number) return false;
  const std::size_t columns = m_store->columns;
  const std::u16string_view first = m_store->identityTexts > 0 ? Piece(row, columns) : std::u16string_view{};
  const std::u16string_view second = m_store->identityTexts > 1 ? Piece(row, columns + 1) : std::u16string_view{};
  return first == identity.first && second == identity.second;
}

ListRow ListRows::Row(std::size_t row) const {
  ListRow copy;
  for (std::size_t c = 0; c < m_store->columns; ++c) {
    copy.texts.emplace_back(Text(row, c));
    copy.values.push_back(Value(row, c));
  }
  copy.identity = Identity(row);
  return copy;
}

bool ListRows::operator==(const ListRows& other) const {
  if (m_store == other.m_store) return true;
  if (size() != other.size()) return false;
  // Either store may be null here, so this must come before they are dereferenced.
  if (empty()) return true;
  const Store& a = *m_store;
  const Store& b = *other.m_store;
  // Texts first: rows that differ mostly differ in them, and early on.
  return a.columns == b.columns && a.identityTexts == b.identityTexts && a.valueSlots == b.valueSlots &&
         a.units == b.units && a.ends == b.ends && a.values == b.values && a.numbers == b.numbers;
}

ListRowsBuilder::ListRowsBuilder(std::size_t columns, std::initializer_list<std::size_t> valueColumns,
                                 std::size_t identityTexts, std::size_t rows, std::size_t units)
    : m_store(std::make_unique<ListRows::Store>()) {
  if (columns > ListRows::kMaxColumns || identityTexts > 2) throw std::invalid_argument("row layout");
  ListRows::Store& store = *m_store;
  store.columns = columns;
  store.identityTexts = identityTexts;
  store.valueCount = valueColumns.size();
  store.valueSlots.fill(-1);
  int slot = 0;
  for (const std::size_t column : valueColumns) {
    if (column >= columns) throw std::invalid_argument("value column");
    // Slots follow the order given: {2, 0} puts column 2 in slot 0 and column 0 in slot 1; the
    // others keep -1.
    store.valueSlots[column] = slot++;
  }
  store.units.reserve(units);
  store.ends.reserve(rows * (columns + identityTexts));
  store.values.reserve(rows * valueColumns.size());
  store.numbers.reserve(rows);
}

void ListRowsBuilder::EndText() {
  // Ends are 32-bit offsets, so a longer block would wrap them.
  if (m_store->units.size() > UINT32_MAX) throw std::length_error("row texts");
  m_store->ends.push_back(static_cast<std::uint32_t>(m_store->units.size()));
}

void ListRowsBuilder::Text(std::u16string_view text) {
  m_store->units.insert(m_store->units.end(), text.begin(), text.end());
  EndText();
}

void ListRowsBuilder::ShownName(std::u16string_view name) {
  std::transform(name.begin(), name.end(), std::back_inserter(m_store->units), ShownUnit);
  EndText();
}

void ListRowsBuilder::Ascii(std::string_view text) {
  m_store->units.insert(m_store->units.end(), text.begin(), text.end());
  EndText();
}

void ListRowsBuilder::EndRow(std::initializer_list<std::int64_t> values, std::uint32_t number) {
  ListRows::Store& store = *m_store;
  assert(values.size() == store.valueCount);
  assert(store.ends.size() == (store.numbers.size() + 1) * (store.columns + store.identityTexts));
  store.values.insert(store.values.end(), values.begin(), values.end());
  store.numbers.push_back(number);
}

ListRows ListRowsBuilder::Finish() {
  ListRows rows;
  rows.m_store = std::move(m_store);
  // The new store has no column layout, so further rows need a new builder.
  m_store = std::make_unique<ListRows::Store>();
  return rows;
}
