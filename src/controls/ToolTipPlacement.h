// The toolkit's tooltips, kept inside the work area of their screen. On X11, GTK places a
// tooltip for the size it had before it took its new text: moving from one control's
// tooltip straight to another's, a longer text ran past the screen's edge (the main
// window's OK button at 1024 pixels); where one fits, GTK sets it flush with the edge. The
// tooltip's own text wraps at a width of its own.
#pragma once

#include <wx/gdicmn.h>

namespace controls {

// Where a window `shown` is moved so that it lies inside `area`: moved the least, its left
// and top edges kept inside where it is larger than the area.
wxRect PlaceInside(const wxRect& shown, const wxRect& area);

// A tooltip keeps this many pixels from the work area's edges: one flush with the screen's edge
// reads as cut off.
inline constexpr int kToolTipMargin = 4;

// From now on, every tooltip the display server shows placed or sized anew is moved inside the
// work area of the display it stands on, kToolTipMargin from its edges. Once per process,
// after the toolkit started; nothing where the display server places tooltips itself (Wayland).
void KeepToolTipsInWorkArea();

}  // namespace controls
