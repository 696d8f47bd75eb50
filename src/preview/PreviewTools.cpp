/*
 * Decides from the selected tool, display mode and modifier keys which tool the mouse acts with,
 * and maps tools to buttons and rubber bands to cursors.
 */
#include "preview/PreviewTools.h"

#include "preview/PreviewGeometry.h"

namespace PreviewTools {

int EffectiveTool(int tool, int displayMode, int modifiers, bool buttonHeld, int current) {
    const bool fitted = displayMode == PreviewGeometry::kFitZoom;
    if (tool == kNone) return fitted ? kArrow : kHand;
    if (buttonHeld) return current;
    const bool space = modifiers & kSpace, control = modifiers & kControl;
    switch (tool) {
        case kCustom:
            return space && !fitted ? kHand : kCustom;
        case kNavigatorCustom:
            if (fitted) return kArrow;
            return space ? kHand : kCustom;
        case kHand:
        case kArrow:
        case kLoupe:
            // Both keys together are tested first, because the single tests below would match them
            // too.
            if (space && control) return kLoupe;
            if (space) return kHand;
            if (control) return kArrow;
            return tool;
        default:
            return tool;
    }
}

int ToolButton(int tool) {
    for (int i = 0; i < kToolButtonCount; ++i)
        if (kToolButtons[i] == tool) return i;
    return -1;
}

int RubberBandCursor(wxPoint a, wxPoint b) {
    // Strict on both axes: a purely vertical or horizontal band gets the diagonal-up cursor.
    const bool sameWay = (b.x > a.x && b.y > a.y) || (b.x < a.x && b.y < a.y);
    return sameWay ? kCursorDiagonalDown : kCursorDiagonalUp;
}

}  // namespace PreviewTools
