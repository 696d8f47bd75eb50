// The desktop's settings that GTK's own controls follow, read where our controls need them, so
// that ours follow the same settings: a user who turned one off in the desktop's preferences
// (or in ~/.config/gtk-3.0/settings.ini) gets the same behaviour from our windows.
// Each call reads the toolkit's live value: the desktop may change one while the program runs.
// Before the toolkit has started (unit tests without a display) each answers GTK 3's default.
#pragma once

namespace DesktopSettings {

// gtk-primary-button-warps-slider: a primary click in a scroll bar's trough puts the handle
// there (and it follows the drag); the middle button and Shift+primary then page toward the
// pointer. Off: the other way round. GTK 3's default: on.
bool PrimaryButtonWarpsSlider();

// gtk-enable-primary-paste: a middle click pastes the X primary selection. Default: on.
bool PrimaryPasteEnabled();

// gtk-cursor-blink, gtk-cursor-blink-time (a whole on-off cycle, ms) and
// gtk-cursor-blink-timeout (seconds of no typing after which the caret stops blinking).
// Defaults: on, 1200 ms, 10 s.
bool CursorBlinks();
int CursorBlinkTimeMs();
int CursorBlinkTimeoutS();

// gtk-double-click-time (ms): the longest gap between the two presses of a double click.
// Default: 400 ms.
int DoubleClickTimeMs();
// gtk-double-click-distance (pixels): how far apart its presses may be. Default: 5.
int DoubleClickDistance();

// The resolution GTK draws its own text at, in dots per inch of a logical pixel: gtk-xft-dpi (the
// desktop's text size, Xft.dpi) times GDK_DPI_SCALE. 96 before the toolkit has a display.
double TextResolution();

// How much larger than at 96 dpi the desktop asks its text to be: TextResolution() / 96, at least
// 1. Our layouts' texts are already as small as they read, so a resolution below 96 leaves them
// as designed: at GDK_SCALE=2 with GDK_DPI_SCALE=0.5 the window scale doubles everything of ours,
// texts and pictures alike, and an X server that gives no Xft.dpi of 192 would halve our text.
double TextScale();

}  // namespace DesktopSettings
