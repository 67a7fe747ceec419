#include <gtest/gtest.h>

#include "ui/ButtonLayout.h"

namespace {

// A 100 x 24 button whose item rectangle is its client area.
PaintRequest Request() {
  PaintRequest request;
  request.item = {0, 0, 100, 24};
  request.clientWidth = 100;
  request.clientHeight = 24;
  return request;
}

PaintRequest WithIcon(PaintRequest request, int width, int height) {
  request.hasIcon = true;
  request.iconWidth = width;
  request.iconHeight = height;
  return request;
}

PaintRequest WithCaption(PaintRequest request, int width, int height) {
  request.hasCaption = true;
  request.captionWidth = width;
  request.captionHeight = height;
  return request;
}

ButtonPlacement Manual(LayoutPoint icon, LayoutPoint caption) {
  ButtonPlacement placement;
  placement.manual = true;
  placement.iconPosition = icon;
  placement.captionPosition = caption;
  return placement;
}

TEST(ButtonLayout, CentringRoundsTowardNegativeInfinity) {
  EXPECT_EQ(CentredCoordinate(kCentred, 100, 20), 40);
  EXPECT_EQ(CentredCoordinate(kCentred, 25, 10), 7);
  EXPECT_EQ(CentredCoordinate(kCentred, 10, 13), -2);
  EXPECT_EQ(CentredCoordinate(5, 10, 13), 5);
}

TEST(ButtonLayout, AutomaticPlacement) {
  const ButtonPlacement automatic;
  // Empty caption: the icon centred both ways.
  PaintPlan plan = PlanButtonPaint(automatic, WithIcon(Request(), 20, 20));
  EXPECT_TRUE(plan.drawIcon);
  EXPECT_FALSE(plan.drawCaption);
  EXPECT_EQ(plan.iconAt, (LayoutPoint{40, 2}));

  // No icon: the caption centred, one pixel above its vertical centre.
  plan = PlanButtonPaint(automatic, WithCaption(Request(), 30, 13));
  EXPECT_EQ(plan.captionAt, (LayoutPoint{35, 4}));

  // Both: icon 4 from the left and centred vertically; caption centred in the space right of
  // icon and gap, one pixel up.
  plan = PlanButtonPaint(automatic, WithCaption(WithIcon(Request(), 20, 20), 30, 13));
  EXPECT_EQ(plan.iconAt, (LayoutPoint{4, 2}));
  EXPECT_EQ(plan.captionAt, (LayoutPoint{32 + (100 - 32 - 30) / 2, 4}));

  // A caption too wide for that space starts right after icon and gap.
  plan = PlanButtonPaint(automatic, WithCaption(WithIcon(Request(), 20, 20), 90, 13));
  EXPECT_EQ(plan.captionAt.x, 32);
}

TEST(ButtonLayout, ManualPlacementCentresOnlyTheAxesGivenAsMinusOne) {
  const PaintRequest request = WithCaption(WithIcon(Request(), 20, 20), 30, 13);
  PaintPlan plan = PlanButtonPaint(Manual({10, 3}, {45, 6}), request);
  EXPECT_EQ(plan.iconAt, (LayoutPoint{10, 3}));
  EXPECT_EQ(plan.captionAt, (LayoutPoint{45, 6}));

  plan = PlanButtonPaint(Manual({kCentred, 3}, {45, kCentred}), request);
  EXPECT_EQ(plan.iconAt, (LayoutPoint{40, 3}));
  EXPECT_EQ(plan.captionAt, (LayoutPoint{45, 4}));  // centred vertically, so one pixel up

  plan = PlanButtonPaint(Manual({10, kCentred}, {45, 6}), request);
  EXPECT_EQ(plan.iconAt, (LayoutPoint{10, 2}));  // an icon is not lifted
}

TEST(ButtonLayout, PressedMovesIconAndCaptionOnePixelRightAndDown) {
  PaintRequest request = WithCaption(WithIcon(Request(), 20, 20), 30, 13);
  request.pressed = true;
  const PaintPlan plan = PlanButtonPaint(Manual({10, 3}, {45, 6}), request);
  EXPECT_TRUE(plan.pushed);
  EXPECT_EQ(plan.iconAt, (LayoutPoint{11, 4}));
  EXPECT_EQ(plan.captionAt, (LayoutPoint{46, 7}));
}

TEST(ButtonLayout, FocusRectangle) {
  struct Case {
    bool focusOnly, focused, previousFocused, disabled;
    bool drawn;
  };
  const Case cases[] = {
      {false, true, true, false, true},    // full repaint wipes it, so it is drawn again
      {false, false, false, false, false},
      {true, true, false, false, true},    // gains the focus
      {true, false, true, false, true},    // loses it: drawn again, which removes it
      {true, true, true, false, false},
      {false, true, false, true, false},   // disabled: never
      {true, false, true, true, false},
  };
  for (const Case& c : cases) {
    PaintRequest request = Request();
    request.focusOnly = c.focusOnly;
    request.focused = c.focused;
    request.previousFocused = c.previousFocused;
    request.disabled = c.disabled;
    const PaintPlan plan = PlanButtonPaint(ButtonPlacement{}, request);
    EXPECT_EQ(plan.drawFocus, c.drawn) << c.focusOnly << c.focused << c.previousFocused << c.disabled;
    EXPECT_EQ(plan.repaintFace, !c.focusOnly);
  }

  struct Inset {
    int width, height, inset;
  };
  for (const Inset& i : {Inset{100, 24, 3}, Inset{100, 12, 3}, Inset{10, 40, 2}, Inset{7, 7, 1},
                         Inset{3, 30, 0}}) {
    PaintRequest request = Request();
    request.item = {5, 5, 5 + i.width, 5 + i.height};
    request.focused = true;
    const PaintPlan plan = PlanButtonPaint(ButtonPlacement{}, request);
    EXPECT_EQ(plan.focus, (LayoutRect{5 + i.inset, 5 + i.inset, 5 + i.width - i.inset,
                                      5 + i.height - i.inset}))
        << i.width << "x" << i.height;
  }
}

}  // namespace
