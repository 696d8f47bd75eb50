// What the main window's control changes (IPMHostDialogControls.cpp) work out without a window.
#pragma once

#include <wx/gdicmn.h>

// Where a dialog of `size` goes so that it hides as little of `keep` as it can, wholly inside
// `area`: below `keep`, above it, right or left of it, whichever hides the least (in that order
// where they tie). The colour dialog goes so beside the photo: centred on the window, as the
// toolkit puts it, it hid the whole photo on a small screen, and its eyedropper picks from it.
wxPoint PlaceBeside(const wxRect& keep, const wxSize& size, const wxRect& area);
