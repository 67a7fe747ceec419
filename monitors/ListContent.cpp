#include "monitors/ListContent.h"

#include <algorithm>
#include <unordered_map>

#include "framework/CHeaderCtrl.h"
#include "logs/TimeText.h"
#include "monitors/ShownText.h"
#include "monitors/RowOrder.h"

namespace {
constexpr UINT kPlaceStates = LVIS_SELECTED | LVIS_FOCUSED;

// Finds the shown index of each record: a few by a scan, many through a table.
class ShownIndex {
 public:
  ShownIndex(const ListContent& content, std::size_t lookups) : m_content(content) {
    if (lookups <= 4) return;
    m_table.reserve(content.Count());
    for (std::size_t i = 0; i < content.Count(); ++i) {
      m_table.emplace(content.Shown(i).identity, static_cast<int>(i));
    }
  }
  int Find(const RowIdentity& identity) const {
    if (!m_table.empty()) {
      const auto found = m_table.find(identity);
      return found == m_table.end() ? -1 : found->second;
    }
    for (std::size_t i = 0; i < m_content.Count(); ++i) {
      if (m_content.Shown(i).identity == identity) return static_cast<int>(i);
    }
    return -1;
  }

 private:
  const ListContent& m_content;
  std::unordered_map<RowIdentity, int, RowIdentityHash> m_table;
};
}  // namespace

void ListContent::Replace(ListRows& rows) {
  if (rows == m_rows) return;  // nothing changed: nothing to redraw
  const Place place = CapturePlace();
  const bool countChanged = rows.size() != m_rows.size();
  m_rows.swap(rows);
  Reorder();
  // Setting the count makes the list lay out its scroll bars again, which costs some
  // milliseconds even for the same count: only a change is set.
  if (countChanged) {
    m_list.SetItemCountEx(static_cast<int>(m_rows.size()), LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
  }
  RestorePlace(place, true);
  m_list.Invalidate(false);
}

ListContent::Place ListContent::CapturePlace() const {
  Place place;
  const int count = static_cast<int>(m_rows.size());
  if (count == 0) return place;
  for (int i = m_list.GetNextItem(-1, LVNI_SELECTED); i >= 0 && i < count;
       i = m_list.GetNextItem(i, LVNI_SELECTED)) {
    place.selected.push_back(Shown(static_cast<std::size_t>(i)).identity);
  }
  const int focused = m_list.GetNextItem(-1, LVNI_FOCUSED);
  if (focused >= 0 && focused < count) place.focused = Shown(static_cast<std::size_t>(focused)).identity;
  place.topIndex = m_list.GetTopIndex();
  if (place.topIndex >= 0 && place.topIndex < count) {
    place.top = Shown(static_cast<std::size_t>(place.topIndex)).identity;
  }
  return place;
}

void ListContent::RestorePlace(const Place& place, bool keepTop) const {
  const ShownIndex index(*this, place.selected.size() + 2);
  if (!place.selected.empty() || place.focused) m_list.SetItemState(-1, 0, kPlaceStates);
  for (const RowIdentity& identity : place.selected) {
    const int at = index.Find(identity);
    if (at >= 0) m_list.SetItemState(at, LVIS_SELECTED, LVIS_SELECTED);
  }
  const int focused = place.focused ? index.Find(*place.focused) : -1;
  if (focused >= 0) {
    m_list.SetItemState(focused, LVIS_FOCUSED, LVIS_FOCUSED);
    m_list.SetSelectionMark(focused);
  }
  if (m_rows.empty()) return;
  int wantedTop = 0;
  if (keepTop) {
    // The record that was on top stays there; when it went, the view stays where it was.
    const int top = place.top ? index.Find(*place.top) : -1;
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

std::vector<const ListRow*> ListContent::SelectedRows() const {
  std::vector<const ListRow*> selected;
  const int count = static_cast<int>(m_rows.size());
  for (int i = m_list.GetNextItem(-1, LVNI_SELECTED); i >= 0 && i < count;
       i = m_list.GetNextItem(i, LVNI_SELECTED)) {
    selected.push_back(&Shown(static_cast<std::size_t>(i)));
  }
  return selected;
}

namespace {
const std::u16string& CellText(const ListRow& row, int column) {
  static const std::u16string empty;
  const auto at = static_cast<std::size_t>(column);
  return column >= 0 && at < row.texts.size() ? row.texts[at] : empty;
}

bool WantsText(const LVITEMA& item) { return (item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0; }
bool WantsText(const LVITEMW& item) { return (item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0; }

// A cut text never ends in the first half of a surrogate pair.
std::size_t FittingLength(const std::u16string& text, int room) {
  std::size_t length = std::min(text.size(), static_cast<std::size_t>(room - 1));
  if (length > 0 && length < text.size() && text[length - 1] >= 0xD800 && text[length - 1] <= 0xDBFF) {
    --length;
  }
  return length;
}
}  // namespace

const std::u16string& ListContent::ShownCell(const ListRow& row, int column,
                                             std::u16string& made) const {
  const auto at = static_cast<std::size_t>(column);
  const CellClock clock = column >= 0 && at < m_columns.size() ? m_columns[at].clock : CellClock::None;
  if (clock == CellClock::None || at >= row.values.size()) return CellText(row, column);
  if (clock == CellClock::Moment) {
    made = WidenAscii(TimestampText(static_cast<std::time_t>(row.values[at])));
  } else {
    // A clock set back before the start shows no time rather than a wrapped one.
    const std::int64_t seconds = std::max<std::int64_t>(0, m_clock + row.values[at]);
    made = WidenAscii(DurationText(static_cast<std::uint32_t>(std::min<std::int64_t>(seconds, UINT32_MAX))));
  }
  return made;
}

void ListContent::SetClock(std::time_t now) {
  if (now == m_clock) return;
  m_clock = now;
  if (m_rows.empty()) return;
  // Only the times since a moment move with the clock. An owner-data list asks again only for
  // the cells it paints: the strip of such a column across the rows in view.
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
    m_list.InvalidateRect({cell.left, client.top, cell.right, client.bottom}, false);
  }
}

ListRow ListContent::AsShown(const ListRow& row) const {
  ListRow shown = row;
  std::u16string made;
  for (std::size_t c = 0; c < shown.texts.size() && c < m_columns.size(); ++c) {
    if (m_columns[c].clock != CellClock::None) shown.texts[c] = ShownCell(row, static_cast<int>(c), made);
  }
  return shown;
}

const ListRow* ListContent::RowAt(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= m_rows.size()) return nullptr;
  return &Shown(static_cast<std::size_t>(index));
}

const std::u16string* ListContent::Text(int index, int column) const {
  const ListRow* row = RowAt(index);
  return row ? &CellText(*row, column) : nullptr;
}

// The list asks in UTF-16 (it is set to Unicode notifications); an 8-bit request gets the text
// in the system's code page.
void ListContent::FillDisplayInfo(LVITEMA& item) const {
  const ListRow* row = RowAt(item.iItem);
  if (!row) return;
  if (WantsText(item)) {
    std::u16string made;
    const std::u16string& text = ShownCell(*row, item.iSubItem, made);
    const std::wstring wide(text.begin(), text.end());
    const int written = ::WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, item.pszText,
                                              item.cchTextMax, nullptr, nullptr);
    if (written == 0) item.pszText[item.cchTextMax - 1] = '\0';
  }
  // Every row shows the page icon, image 0.
  if (item.mask & LVIF_IMAGE) item.iImage = 0;
}

void ListContent::FillDisplayInfo(LVITEMW& item) const {
  const ListRow* row = RowAt(item.iItem);
  if (!row) return;
  if (WantsText(item)) {
    std::u16string made;
    const std::u16string& text = ShownCell(*row, item.iSubItem, made);
    const std::size_t length = FittingLength(text, item.cchTextMax);
    std::copy_n(text.begin(), length, item.pszText);
    item.pszText[length] = L'\0';
  }
  if (item.mask & LVIF_IMAGE) item.iImage = 0;
}
