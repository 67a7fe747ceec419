#pragma once
// The blinking of the window icon and of the tray icon: every tick shows the blank icon after
// the flashing one, and the flashing one after anything else.
template <class Icon>
constexpr Icon NextBlinkIcon(Icon shownLast, Icon flashing, Icon blank) {
  return shownLast == flashing ? blank : flashing;
}
