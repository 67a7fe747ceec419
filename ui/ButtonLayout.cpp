#include "ui/ButtonLayout.h"

#include <algorithm>

int CentredCoordinate(int position, int clientExtent, int itemExtent) {
  if (position != kCentred) return position;
  return (clientExtent - itemExtent) >> 1;
}

namespace {
LayoutRect FocusRect(const LayoutRect& item) {
  const int smaller = std::min(item.right - item.left, item.bottom - item.top);
  const int inset = std::min(3, smaller / 4);
  return {item.left + inset, item.top + inset, item.right - inset, item.bottom - inset};
}
}  // namespace

PaintPlan PlanButtonPaint(const ButtonPlacement& placement, const PaintRequest& request) {
  PaintPlan plan;
  const int offset = request.pressed ? 1 : 0;
  if (!request.focusOnly) {
    plan.repaintFace = true;
    plan.pushed = request.pressed;
    if (request.hasIcon) {
      LayoutPoint at = placement.manual ? placement.iconPosition
                       : request.hasCaption
                           ? LayoutPoint{request.item.left + placement.iconMargin, kCentred}
                           : LayoutPoint{kCentred, kCentred};
      at.x = CentredCoordinate(at.x, request.clientWidth, request.iconWidth);
      at.y = CentredCoordinate(at.y, request.clientHeight, request.iconHeight);
      plan.drawIcon = true;
      plan.iconAt = {at.x + offset, at.y + offset};
    }
    if (request.hasCaption) {
      LayoutPoint at;
      if (placement.manual) {
        at = placement.captionPosition;
      } else if (!request.hasIcon) {
        at = {kCentred, kCentred};
      } else {
        const int besideIcon = placement.iconMargin + request.iconWidth + placement.iconGap;
        at = {besideIcon + std::max(0, request.clientWidth - besideIcon - request.captionWidth) / 2,
              kCentred};
      }
      // A caption centred vertically sits one pixel higher than its exact centre.
      const int lift = at.y == kCentred ? 1 : 0;
      at.x = CentredCoordinate(at.x, request.clientWidth, request.captionWidth);
      at.y = CentredCoordinate(at.y, request.clientHeight, request.captionHeight);
      plan.drawCaption = true;
      plan.captionAt = {at.x + offset, at.y + offset - lift};
    }
  }
  const bool focusChanged = request.focused != request.previousFocused;
  if (!request.disabled && (focusChanged || (!request.focusOnly && request.focused))) {
    plan.drawFocus = true;
    plan.focus = FocusRect(request.item);
  }
  return plan;
}
