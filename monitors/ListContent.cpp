#include "monitors/ListContent.h"

#include <algorithm>
#include <bitset>
#include <unordered_map>

#include "framework/CHeaderCtrl.h"
#include "logs/TimeText.h"
#include "monitors/ShownText.h"
#include "monitors/RowOrder.h"

namespace {
constexpr UINT kPlaceStates = LVIS_SELECTED | LVIS_FOCUSED;
// Up to so many records that moved are each looked for in a walk of their own.
constexpr std::size_t kFewMarks = 4;
// Measured under Wine: a paint of the list costs about 15 ms and 1 ms per row it covers.
constexpr int kBandRows = 8;
}  // namespace

bool ListContent::Replace(SortedRows& sorted) {
  if (sorted.rows == m_rows) return false;  // nothing changed: nothing to redraw
  const Place place = CapturePlace();
  const bool countChanged = sorted.rows.size() != m_rows.size();
  std::swap(m_rows, sorted.rows);
  // The worker sorted the rows for the sort it was told; a click since then sorts them here.
  if (sorted.sort == Sort()) {
    m_order.swap(sorted.order);
  } else {
    sorted.order.clear();
    Reorder();
  }
  // Setting the count makes the list lay out its scroll bars again, which costs some
  // milliseconds even for the same count: only a change is set.
  if (countChanged) {
    m_list.SetItemCountEx(static_cast<int>(m_rows.size()), LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
  }
  RestorePlace(place, true);
  // Bands still to paint start again from the top; otherwise the first is yet to be asked for.
  const bool painting = m_nextBand >= 0;
  m_nextBand = 0;
  return !painting;
}

bool ListContent::PaintNextBand() {
  if (m_nextBand < 0) return false;
  RECT client{};
  RECT top{};
  m_list.GetClientRect(&client);
  if (m_rows.empty() || !m_list.GetItemRect(std::max(0, m_list.GetTopIndex()), &top, LVIR_BOUNDS)) {
    m_list.Invalidate(false);
    m_nextBand = -1;
    return false;
  }
  const int rowHeight = std::max<int>(1, top.bottom - top.top);
  RECT band = client;
  if (m_nextBand > 0) band.top = top.top + m_nextBand * rowHeight;
  m_nextBand += kBandRows;
  // The last band reaches to the bottom, over the room where rows were before.
  const bool more = top.top + m_nextBand * rowHeight < client.bottom;
  if (more) band.bottom = top.top + m_nextBand * rowHeight;
  else m_nextBand = -1;
  m_list.InvalidateRect(band, false);
  m_list.UpdateWindow();
  return more;
}

// The list finds each selected row by walking its rows from the one before: asking no further
// than the selected count keeps it from walking a million rows past the last one.
ListContent::Place ListContent::CapturePlace() const {
  Place place;
  const int count = static_cast<int>(m_rows.size());
  if (count == 0) return place;
  const auto mark = [&](int index) { return Mark{m_rows.Identity(RowIndex(static_cast<std::size_t>(index))), index}; };
  const UINT selectedCount = m_list.GetSelectedCount();
  for (int i = -1; place.selected.size() < selectedCount;) {
    i = m_list.GetNextItem(i, LVNI_SELECTED);
    if (!ValidIndex(i)) break;
    place.selected.push_back(mark(i));
  }
  const int focused = m_list.GetNextItem(-1, LVNI_FOCUSED);
  if (ValidIndex(focused)) place.focused = mark(focused);
  place.topIndex = m_list.GetTopIndex();
  if (ValidIndex(place.topIndex)) place.top = mark(place.topIndex);
  return place;
}

std::vector<int> ListContent::Find(std::span<const Mark> marks) const {
  std::vector<int> found(marks.size(), -1);
  // Most records stay where they were.
  std::vector<std::size_t> moved;
  for (std::size_t m = 0; m < marks.size(); ++m) {
    const int at = marks[m].index;
    if (ValidIndex(at) && m_rows.HasIdentity(RowIndex(static_cast<std::size_t>(at)), marks[m].identity)) {
      found[m] = at;
    } else {
      moved.push_back(m);
    }
  }
  if (moved.empty()) return found;
  // The others are looked for in the rows' own order, in which a walk reads the memory in turn;
  // many of them through a table of their numbers, which a bit filter spares most rows.
  constexpr std::size_t kNone = SIZE_MAX;
  std::vector<std::size_t> rowOf(marks.size(), kNone);
  std::unordered_multimap<std::uint32_t, std::size_t> byNumber;
  std::bitset<1 << 16> numberBits;
  const auto bit = [](std::uint32_t number) { return (number * 0x9E3779B1u) >> 16; };
  if (moved.size() > kFewMarks) {
    for (const std::size_t m : moved) {
      byNumber.emplace(marks[m].identity.number, m);
      numberBits.set(bit(marks[m].identity.number));
    }
  }
  std::size_t left = moved.size();
  const auto consider = [&](std::size_t row, std::size_t m) {
    if (rowOf[m] == kNone && m_rows.HasIdentity(row, marks[m].identity)) {
      rowOf[m] = row;
      --left;
    }
  };
  for (std::size_t r = 0; r < m_rows.size() && left > 0; ++r) {
    if (byNumber.empty()) {
      for (const std::size_t m : moved) consider(r, m);
      continue;
    }
    const std::uint32_t number = m_rows.Number(r);
    if (!numberBits.test(bit(number))) continue;
    const auto [first, last] = byNumber.equal_range(number);
    for (auto it = first; it != last; ++it) consider(r, it->second);
  }
  if (left == moved.size()) return found;
  std::vector<std::uint32_t> shownOf;  // row index to shown index, for a sorted list
  if (!m_order.empty()) {
    shownOf.resize(m_order.size());
    for (std::size_t shown = 0; shown < m_order.size(); ++shown) {
      shownOf[m_order[shown]] = static_cast<std::uint32_t>(shown);
    }
  }
  for (const std::size_t m : moved) {
    if (rowOf[m] == kNone) continue;
    found[m] = static_cast<int>(m_order.empty() ? rowOf[m] : shownOf[rowOf[m]]);
  }
  return found;
}

void ListContent::RestorePlace(const Place& place, bool keepTop) const {
  std::vector<Mark> marks = place.selected;
  if (place.focused) marks.push_back(*place.focused);
  if (place.top) marks.push_back(*place.top);
  const std::vector<int> found = Find(marks);
  if (!place.selected.empty() || place.focused) m_list.SetItemState(-1, 0, kPlaceStates);
  for (std::size_t i = 0; i < place.selected.size(); ++i) {
    if (found[i] >= 0) m_list.SetItemState(found[i], LVIS_SELECTED, LVIS_SELECTED);
  }
  const int focused = place.focused ? found[place.selected.size()] : -1;
  if (focused >= 0) {
    m_list.SetItemState(focused, LVIS_FOCUSED, LVIS_FOCUSED);
    m_list.SetSelectionMark(focused);
  }
  if (m_rows.empty()) return;
  int wantedTop = 0;
  if (keepTop) {
    // The record that was on top stays there; when it went, the view stays where it was.
    const int top = place.top ? found.back() : -1;
    wantedTop = top >= 0 ? top : place.topIndex;
  } else if (focused >= 0) {
    m_list.EnsureVisible(focused, false);
    return;
  }
  const int currentTop = m_list.GetTopIndex();
  if (wantedTop == currentTop) return;
  RECT row{};
  if (!m_list.GetItemRect(0, &row, LVIR_BOUNDS)) return;
  m_list.Scroll(0, (wantedTop - currentTop) * (row.bottom - row.top));
}

void ListContent::Reorder() {
  if (m_sortColumn < 0) {
    m_order.clear();
    return;
  }
  const auto column = static_cast<std::size_t>(m_sortColumn);
  m_order = SortedOrder(m_rows, column, m_columns[column].kind, m_descending);
}

void ListContent::SortBy(int column) {
  if (column < 0 || static_cast<std::size_t>(column) >= m_columns.size()) return;
  const Place place = CapturePlace();
  m_descending = column == m_sortColumn && !m_descending;
  m_sortColumn = column;
  Reorder();
  ShowSortArrow();
  RestorePlace(place, false);
  m_list.Invalidate(false);
}

void ListContent::ShowSortArrow() const {
  const CHeaderCtrl header(m_list.GetHeaderCtrl());
  for (int i = 0, n = header.GetItemCount(); i < n; ++i) {
    HDITEMA item{};
    item.mask = HDI_FORMAT;
    if (!header.GetItem(i, &item)) continue;
    item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
    if (i == m_sortColumn) item.fmt |= m_descending ? HDF_SORTDOWN : HDF_SORTUP;
    header.SetItem(i, &item);
  }
}

ListSort ListContent::Sort() const {
  ListSort sort;
  if (m_sortColumn < 0) return sort;
  sort.column = m_sortColumn;
  sort.kind = m_columns[static_cast<std::size_t>(m_sortColumn)].kind;
  sort.descending = m_descending;
  return sort;
}

std::vector<ListRow> ListContent::SelectedRows() const {
  std::vector<ListRow> selected;
  const UINT selectedCount = m_list.GetSelectedCount();
  for (int i = -1; selected.size() < selectedCount;) {
    i = m_list.GetNextItem(i, LVNI_SELECTED);
    if (!ValidIndex(i)) break;
    const std::size_t row = RowIndex(static_cast<std::size_t>(i));
    ListRow shown = m_rows.Row(row);
    std::u16string made;
    for (std::size_t c = 0; c < shown.texts.size() && c < m_columns.size(); ++c) {
      if (m_columns[c].clock != CellClock::None) shown.texts[c] = ShownCell(row, static_cast<int>(c), made);
    }
    selected.push_back(std::move(shown));
  }
  return selected;
}

namespace {
bool WantsText(const LVITEMA& item) { return (item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0; }
bool WantsText(const LVITEMW& item) { return (item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0; }

// A cut text never ends in the first half of a surrogate pair.
std::size_t FittingLength(std::u16string_view text, int room) {
  std::size_t length = std::min(text.size(), static_cast<std::size_t>(room - 1));
  if (length > 0 && length < text.size() && text[length - 1] >= 0xD800 && text[length - 1] <= 0xDBFF) {
    --length;
  }
  return length;
}
}  // namespace

std::u16string_view ListContent::ShownCell(std::size_t row, int column, std::u16string& made) const {
  if (column < 0) return {};
  const auto at = static_cast<std::size_t>(column);
  const CellClock clock = at < m_columns.size() ? m_columns[at].clock : CellClock::None;
  if (clock == CellClock::None) return m_rows.Text(row, at);
  const std::int64_t value = m_rows.Value(row, at);
  if (clock == CellClock::Moment) {
    made = WidenAscii(TimestampText(static_cast<std::time_t>(value)));
  } else {
    // A clock set back before the start shows no time rather than a wrapped one.
    const std::int64_t seconds = std::max<std::int64_t>(0, m_clock + value);
    made = WidenAscii(DurationText(static_cast<std::uint32_t>(std::min<std::int64_t>(seconds, UINT32_MAX))));
  }
  return made;
}

void ListContent::SetClock(std::time_t now) {
  if (now == m_clock) return;
  m_clock = now;
  if (m_rows.empty()) return;
  // Only the times since a moment move with the clock. An owner-data list asks again only for
  // the cells it paints: the strip of such a column across the rows in view. The strip starts at
  // the top row, below the column headers, which would otherwise be painted again too, and one
  // pixel inside the column: a list paints every column that touches the area painted, and the
  // column on the left ends where this one begins. That pixel holds no text.
  RECT client{};
  m_list.GetClientRect(&client);
  const int top = std::max(0, m_list.GetTopIndex());
  for (std::size_t c = 0; c < m_columns.size(); ++c) {
    if (m_columns[c].clock != CellClock::Since) continue;
    RECT cell{};
    if (!m_list.GetSubItemRect(top, static_cast<int>(c), LVIR_BOUNDS, &cell)) {
      m_list.Invalidate(false);
      return;
    }
    m_list.InvalidateRect({cell.left + 1, cell.top, cell.right, client.bottom}, false);
  }
}

std::optional<std::u16string_view> ListContent::Text(int index, int column) const {
  if (!ValidIndex(index) || column < 0) return std::nullopt;
  return m_rows.Text(RowIndex(static_cast<std::size_t>(index)), static_cast<std::size_t>(column));
}

// The list asks in UTF-16 (it is set to Unicode notifications); an 8-bit request gets the text
// in the system's code page.
void ListContent::FillDisplayInfo(LVITEMA& item) const {
  if (!ValidIndex(item.iItem)) return;
  if (WantsText(item)) {
    std::u16string made;
    const std::u16string_view text = ShownCell(RowIndex(static_cast<std::size_t>(item.iItem)), item.iSubItem, made);
    const std::wstring wide(text.begin(), text.end());
    const int written = ::WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, item.pszText,
                                              item.cchTextMax, nullptr, nullptr);
    if (written == 0) item.pszText[item.cchTextMax - 1] = '\0';
  }
  // Every row shows the page icon, image 0.
  if (item.mask & LVIF_IMAGE) item.iImage = 0;
}

void ListContent::FillDisplayInfo(LVITEMW& item) const {
  if (!ValidIndex(item.iItem)) return;
  if (WantsText(item)) {
    std::u16string made;
    const std::u16string_view text = ShownCell(RowIndex(static_cast<std::size_t>(item.iItem)), item.iSubItem, made);
    const std::size_t length = FittingLength(text, item.cchTextMax);
    std::copy_n(text.begin(), length, item.pszText);
    item.pszText[length] = L'\0';
  }
  if (item.mask & LVIF_IMAGE) item.iImage = 0;
}
