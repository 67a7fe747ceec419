#include <gtest/gtest.h>

#include "ui/BlinkRules.h"

namespace {
enum Icon { kAlert, kBlank, kNormal };

TEST(BlinkRules, AlternatesFlashingAndBlankStartingWithBlank) {
  Icon shown = kAlert;  // an alert begins showing the alert icon
  const Icon expected[] = {kBlank, kAlert, kBlank, kAlert};
  for (Icon next : expected) {
    shown = NextBlinkIcon(shown, kAlert, kBlank);
    EXPECT_EQ(shown, next);
  }
  // Anything but the flashing icon is followed by the flashing one.
  EXPECT_EQ(NextBlinkIcon(kNormal, kAlert, kBlank), kAlert);
}
}  // namespace
