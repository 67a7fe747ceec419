#include "ui/COrbekButton.h"

#include "framework/CWinApp.h"

COrbekButton::~COrbekButton() {
  // The icon goes first; the window base destroys the window afterwards.
  m_icon.Reset();
}

const MessageMap& COrbekButton::ThisMessageMap() {
  return MessageMapFor<COrbekButton, CButton>::Chain({});
}

bool COrbekButton::SetIcon(UINT resourceId, int cx, int cy) {
  m_icon.Reset(static_cast<HICON>(::LoadImageA(AfxGetResourceHandle(),
                                               MAKEINTRESOURCEA(LOWORD(resourceId)), IMAGE_ICON,
                                               cx, cy, LR_DEFAULTCOLOR)));
  if (!m_icon) return false;
  m_iconWidth = cx;
  m_iconHeight = cy;
  RequestRepaint();
  return true;
}

POINT COrbekButton::SetIconPos(int x, int y) {
  const POINT previous{m_placement.iconPosition.x, m_placement.iconPosition.y};
  m_placement.manual = true;
  m_placement.iconPosition = {x, y};
  RequestRepaint();
  return previous;
}

POINT COrbekButton::SetTextPos(int x, int y) {
  const POINT previous{m_placement.captionPosition.x, m_placement.captionPosition.y};
  m_placement.manual = true;
  m_placement.captionPosition = {x, y};
  RequestRepaint();
  return previous;
}

void COrbekButton::RequestRepaint() {
  if (m_hWnd) Invalidate();
}

void COrbekButton::DrawItem(DRAWITEMSTRUCT* item) {
  const std::string caption = GetWindowText();
  RECT client;
  GetClientRect(&client);
  SIZE extent{};
  if (!caption.empty()) {
    ::GetTextExtentPoint32A(item->hDC, caption.c_str(), static_cast<int>(caption.size()), &extent);
  }

  PaintRequest request;
  request.item = {item->rcItem.left, item->rcItem.top, item->rcItem.right, item->rcItem.bottom};
  request.clientWidth = client.right - client.left;
  request.clientHeight = client.bottom - client.top;
  request.focusOnly = item->itemAction == ODA_FOCUS;
  request.pressed = (item->itemState & ODS_SELECTED) != 0;
  request.disabled = (item->itemState & ODS_DISABLED) != 0;
  request.focused = (item->itemState & ODS_FOCUS) != 0;
  request.previousFocused = (m_previousState & ODS_FOCUS) != 0;
  request.hasIcon = static_cast<bool>(m_icon);
  request.iconWidth = m_iconWidth;
  request.iconHeight = m_iconHeight;
  request.hasCaption = !caption.empty();
  request.captionWidth = extent.cx;
  request.captionHeight = extent.cy;
  const PaintPlan plan = PlanButtonPaint(m_placement, request);

  const UINT drawStyle = request.disabled ? DSS_DISABLED : 0;
  if (plan.repaintFace) {
    RECT face = item->rcItem;
    ::DrawFrameControl(item->hDC, &face, DFC_BUTTON,
                       DFCS_BUTTONPUSH | (plan.pushed ? DFCS_PUSHED : 0));
  }
  if (plan.drawIcon) {
    ::DrawStateA(item->hDC, nullptr, nullptr, reinterpret_cast<LPARAM>(m_icon.Get()), 0,
                 plan.iconAt.x, plan.iconAt.y, m_iconWidth, m_iconHeight, DST_ICON | drawStyle);
  }
  if (plan.drawCaption) {
    ::SetBkMode(item->hDC, TRANSPARENT);
    ::DrawStateA(item->hDC, nullptr, nullptr, reinterpret_cast<LPARAM>(caption.c_str()),
                 static_cast<WPARAM>(caption.size()), plan.captionAt.x, plan.captionAt.y, 0, 0,
                 DST_PREFIXTEXT | drawStyle);
  }
  if (plan.drawFocus) {
    const RECT focus{plan.focus.left, plan.focus.top, plan.focus.right, plan.focus.bottom};
    ::DrawFocusRect(item->hDC, &focus);
  }
  m_previousState = item->itemState;
}
