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
#include <vector>

#include "framework/CListCtrl.h"
#include "monitors/ListRows.h"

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

  // Shows `rows` in place of the rows shown so far, which `rows` holds afterwards, so that they
  // are released by the caller.
  void Replace(ListRows& rows);

  // The moment the clock cells count to; a change repaints the rows in view.
  void SetClock(std::time_t now);

  // The list view's request for the text or image of one cell.
  void FillDisplayInfo(LVITEMA& item) const;
  void FillDisplayInfo(LVITEMW& item) const;

  // A click on a column's header: sorts by it, and the same column again reverses the order.
  void SortBy(int column);
  int SortColumn() const { return m_sortColumn; }
  bool SortDescending() const { return m_descending; }

  // The selected rows, top first.
  std::vector<const ListRow*> SelectedRows() const;
  std::size_t Count() const { return m_rows.size(); }
  const ListRow& Shown(std::size_t index) const {
    return m_rows[m_order.empty() ? index : m_order[index]];
  }
  // The row at a shown index, or null past the rows.
  const ListRow* RowAt(int index) const;
  // The stored text of a cell (empty for a clock cell), or null past the rows.
  const std::u16string* Text(int index, int column) const;
  // A copy of the row with its clock cells' texts as shown now.
  ListRow AsShown(const ListRow& row) const;

 private:
  // The records under the user's selection, focus and the top of the view, by identity.
  struct Place {
    std::vector<RowIdentity> selected;
    std::optional<RowIdentity> focused;
    std::optional<RowIdentity> top;
    int topIndex = 0;
  };
  Place CapturePlace() const;
  void RestorePlace(const Place& place, bool keepTop) const;
  void Reorder();
  void ShowSortArrow() const;
  // The cell's text as shown: the stored one, or the clock's in `made`.
  const std::u16string& ShownCell(const ListRow& row, int column, std::u16string& made) const;

  const CListCtrl& m_list;
  std::span<const ColumnSpec> m_columns;
  ListRows m_rows;
  std::vector<std::uint32_t> m_order;  // shown index to row index; empty: the rows' own order
  int m_sortColumn = -1;
  bool m_descending = false;
  std::time_t m_clock = 0;
};
