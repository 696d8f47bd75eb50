// The window-free rules of the small controls: button looks, colour readouts, segment
// geometry, progress arithmetic and number-field input. The windows call these, and the
// tests check them without opening anything.
#pragma once

#include <wx/string.h>

#include "core/ColorExt.h"

namespace controls {

// Visual state of a button: 0 idle, 1 hover, 2 on, 3 pressed, 4 disabled, 5..9 the same
// five with the highlighted (default-button) look. A press whose pointer has left shows
// idle or on; an "on" button under the pointer shows pressed.
int ButtonVisualState(bool enabled, bool highlighted, bool hover, bool pressed, bool value);
// The states that show the pointer over the button.
inline bool IsHoverState(int state) { return state == 1 || state == 3 || state == 6 || state == 8; }
inline bool IsDisabledState(int state) { return state == 4 || state == 9; }

// The colour readout of a colour swatch, by colour model: RGB, CMYK (with the RGB below
// it), Gray, LAB (with the RGB below it), empty for any other model.
wxString ColourTooltip(const ColorExt& colour);

// A row of N image segments: left piece L wide, middle pieces M, right piece R, height H.
struct SegmentGeometry {
    int count = 1, left = 27, middle = 27, right = 27, height = 18;
    int SegmentX(int i) const { return i == 0 ? 0 : (i - 1) * middle + left; }
    int SegmentWidth(int i) const;
    int TotalWidth() const;
    // The segment under (x, y), or -1.
    int HitTest(int x, int y) const;
};
// Look of segment i: 3 selected-or-pressed under the pointer, 2 selected, 1 hovered, 0.
int SegmentState(int i, int selection, int pressed, int hover);

// The filled width of a progress bar `width` wide at `fraction` (truncated).
int ProgressFilledWidth(int width, double fraction);
// done / total; a total of 0 or less shows an empty bar rather than dividing by zero.
double ProgressFraction(int done, int total);

// Number fields. A text that is still being typed ("-", "+", "07", "-0") or that does not
// read as an integer is not reported; anything else is.
bool IsReportableNumber(const wxString& text);
// The integer a text reads as (leading blanks and a sign allowed, trailing text ignored);
// false when it does not read as one.
bool ReadInteger(const wxString& text, long* value);
// What a number field shows after editing: the placeholder stays, anything else becomes
// the integer it reads as (0 when none).
wxString RewriteNumber(const wxString& text, const wxString& placeholder);

}  // namespace controls
