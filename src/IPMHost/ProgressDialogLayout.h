// Where the batch dialog's parts go: the progress line and bar, and under a message the
// wrapped text with OK, or Retry and Skip. Plain arithmetic of the sizes the dialog asks
// for, never of what the toolkit reports back: a window manager that frames the dialog may
// report a passing size of a pixel or two, and a layout taken from it would stay that small.
#pragma once

#include <wx/gdicmn.h>

namespace progresslayout {

inline constexpr int kWidth = 330;       // the design width
inline constexpr int kBaseHeight = 102;  // the height without a message
inline constexpr int kMargin = 23;
inline constexpr int kBarHeight = 19;
inline constexpr int kButtonGap = 15;

// The parts' sizes as the controls want them.
struct Parts {
    int textWidth = 0;  // the widest progress line the run will show
    wxSize ok, retry;   // the buttons' best sizes (Skip takes Retry's)
};

// The width that holds the progress line and the buttons between the margins; never less
// than the design width.
int Width(const Parts& parts);
// The height with a message of `messageHeight` pixels (0: none) above the buttons.
int Height(const Parts& parts, int messageHeight);
// The highest message a dialog at most `screenHeight` pixels high holds (0 when none fits).
int MessageRoom(const Parts& parts, int screenHeight);

struct Layout {
    wxRect bar, message, ok, retry, skip;
    int wrap = 0;  // the width the message is wrapped to
};
// The parts' rectangles in a dialog of `size`; with `message` the message and the buttons
// are placed too.
Layout Place(const wxSize& size, const Parts& parts, bool message, int messageHeight);

}  // namespace progresslayout
