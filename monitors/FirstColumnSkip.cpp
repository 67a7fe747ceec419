#include "monitors/FirstColumnSkip.h"

LRESULT FirstColumnSkip::OnCustomDraw(const NMLVCUSTOMDRAW& draw) {
  switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT: {
      RECT painted{};
      const HWND list = draw.nmcd.hdr.hwndFrom;
      RECT row{};
      row.left = LVIR_BOUNDS;
      const auto top = static_cast<WPARAM>(::SendMessageW(list, LVM_GETTOPINDEX, 0, 0));
      if (::GetClipBox(draw.nmcd.hdc, &painted) == ERROR ||
          !::SendMessageW(list, LVM_GETITEMRECT, top, reinterpret_cast<LPARAM>(&row))) {
        // Nothing known of the paint: every first column is drawn.
        m_paintLeft = m_columnLeft = 0;
        m_paintRight = m_columnRight = 1;
        return CDRF_NOTIFYITEMDRAW;
      }
      m_paintLeft = painted.left;
      m_paintRight = painted.right;
      m_columnLeft = row.left;
      m_columnRight = row.left + static_cast<int>(::SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0));
      return CDRF_NOTIFYITEMDRAW;
    }
    case CDDS_ITEMPREPAINT:
      m_skipRow = (draw.nmcd.uItemState & CDIS_FOCUS) == 0 &&
                  (m_columnRight <= m_paintLeft || m_columnLeft >= m_paintRight);
      return m_skipRow ? CDRF_NOTIFYSUBITEMDRAW : CDRF_DODEFAULT;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
      return m_skipRow && draw.iSubItem == 0 ? CDRF_SKIPDEFAULT : CDRF_DODEFAULT;
    default:
      return CDRF_DODEFAULT;
  }
}
