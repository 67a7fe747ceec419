#pragma once
// Where the image button puts its icon, its caption and its focus rectangle: the whole geometry
// of one paint, decided from what the paint request says and what the button holds.

struct LayoutPoint {
  int x = 0;
  int y = 0;
  bool operator==(const LayoutPoint&) const = default;
};

struct LayoutRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const LayoutRect&) const = default;
};

// A coordinate of -1 centres on that axis: (client - size) halved, rounding toward negative
// infinity, so something larger than the client area gets a negative coordinate.
inline constexpr int kCentred = -1;
int CentredCoordinate(int position, int clientExtent, int itemExtent);

struct ButtonPlacement {
  bool manual = false;               // either position setter switches to manual for good
  LayoutPoint iconPosition{kCentred, kCentred};  // used in manual mode only
  LayoutPoint captionPosition{kCentred, kCentred};
  int iconMargin = 4;                // automatic mode: item rectangle's left edge to the icon
  int iconGap = 8;                   // automatic mode: icon's right edge to the caption's area
};

struct PaintRequest {
  LayoutRect item;                   // the item rectangle of the request
  int clientWidth = 0;
  int clientHeight = 0;
  bool focusOnly = false;            // the item action is exactly a focus change
  bool pressed = false;
  bool disabled = false;
  bool focused = false;              // the focus bit of this request's item state
  bool previousFocused = false;      // the focus bit of the previous paint's item state
  bool hasIcon = false;
  int iconWidth = 0;
  int iconHeight = 0;
  bool hasCaption = false;
  int captionWidth = 0;              // the caption's extent as stored, "&" included
  int captionHeight = 0;
};

struct PaintPlan {
  bool repaintFace = false;          // face, icon and caption; false for a focus-only request
  bool pushed = false;
  bool drawIcon = false;
  LayoutPoint iconAt;
  bool drawCaption = false;
  LayoutPoint captionAt;
  bool drawFocus = false;            // drawn by inversion: a second drawing removes it
  LayoutRect focus;
};

PaintPlan PlanButtonPaint(const ButtonPlacement& placement, const PaintRequest& request);
