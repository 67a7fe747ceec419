#pragma once
// What a page's owner-data list shows: the rows of the last cycle, kept on the user-interface
// thread and handed to the list view by index when it asks for them. A new cycle's rows replace
// the old ones in one step; the selected rows, the focused row and the top visible row stay on
// the same records, and the user's sort order holds.
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/CListCtrl.h"
#include "monitors/ListRows.h"
#include "monitors/RowOrder.h"

// Where a text too long for its column is cut: at its end, or in its middle, so that a path
// keeps both its beginning and the name at its end in view.
enum class CellCut { End, Middle };

// A cell whose text follows the clock is made when the list shows it, from the row's value of
// its column: a Moment cell shows that value, a moment, as a timestamp; a Since cell holds minus
// a moment (so that it sorts as the time since it does) and shows the time from that moment to
// the list's clock, the moment of the worker's last cycle. Their stored texts are empty, so a
// cycle in which only the clock moved changes no row.
enum class CellClock { None, Moment, Since };

struct ColumnSpec {
  const char* title;
  int width;  // pixels
  ColumnKind kind;
  CellCut cut;
  CellClock clock;
};

class ListContent {
 public:
  ListContent(const CListCtrl& list, std::span<const ColumnSpec> columns)
      : m_list(list), m_columns(columns) {}

  // Shows `sorted.rows` in place of the rows shown so far, in `sorted.order` when it was made for
  // the list's sort. Afterwards `sorted` holds the rows and order shown before, so that they are
  // released by the caller, off this thread. True when the rows in view are to be painted anew
  // from now on, by PaintNextBand; false when nothing changed or bands are already being painted.
  bool Replace(SortedRows& sorted);

  // Paints the next band of the rows in view after a Replace; true while bands remain, which the
  // caller paints from its message loop, so that messages are answered between them. The list
  // paints a band of rows in some milliseconds under Wine, all the rows in view at once for longer
  // than the thread may be away.
  bool PaintNextBand();
  bool Painting() const { return m_nextBand >= 0; }

  // The moment the clock cells count to; a change repaints the rows in view.
  void SetClock(std::time_t now);

  // The list view's request for the text or image of one cell.
  void FillDisplayInfo(LVITEMA& item) const;
  void FillDisplayInfo(LVITEMW& item) const;

  // A click on a column's header: sorts by it, and the same column again reverses the order.
  void SortBy(int column);
  int SortColumn() const { return m_sortColumn; }
  bool SortDescending() const { return m_descending; }
  ListSort Sort() const;

  // The selected rows, top first, each as shown now (its clock cells' texts made).
  std::vector<ListRow> SelectedRows() const;
  std::size_t Count() const { return m_rows.size(); }
  // The stored text of a cell (empty for a clock cell), or none past the rows.
  std::optional<std::u16string_view> Text(int index, int column) const;

 private:
  // A record under the user's selection, focus or the top of the view, and where it was shown.
  struct Mark {
    RowIdentity identity;
    int index = -1;
  };
  struct Place {
    std::vector<Mark> selected;
    std::optional<Mark> focused;
    std::optional<Mark> top;
    int topIndex = 0;
  };
  Place CapturePlace() const;
  void RestorePlace(const Place& place, bool keepTop) const;
  // The shown index of each mark's record now, or -1 for one that went.
  std::vector<int> Find(std::span<const Mark> marks) const;
  std::size_t RowIndex(std::size_t shown) const { return m_order.empty() ? shown : m_order[shown]; }
  bool ValidIndex(int index) const { return index >= 0 && static_cast<std::size_t>(index) < m_rows.size(); }
  void Reorder();
  void ShowSortArrow() const;
  // The cell's text as shown: the stored one, or the clock's in `made`.
  std::u16string_view ShownCell(std::size_t row, int column, std::u16string& made) const;

  const CListCtrl& m_list;
  std::span<const ColumnSpec> m_columns;
  ListRows m_rows;
  std::vector<std::uint32_t> m_order;  // shown index to row index; empty: the rows' own order
  int m_sortColumn = -1;
  bool m_descending = false;
  std::time_t m_clock = 0;
  int m_nextBand = -1;  // the first row in view, counted from the top, still to paint; -1: none
};
