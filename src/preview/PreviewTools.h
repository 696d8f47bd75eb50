// The preview's tools, the modifier keys that switch between them, their cursors, hit results
// and notifications, as plain numbers and functions.
#pragma once

#include <iterator>

#include <wx/gdicmn.h>

namespace PreviewTools {

// The tools a preview can be given.
enum Tool : int { kNone = 0, kHand = 1, kArrow = 2, kLoupe = 3, kCustom = 4, kNavigatorCustom = 5 };

// The tool bar's tool buttons in their order: a button's index is its id in the bar and what
// the settings store as "Tool".
inline constexpr Tool kToolButtons[] = {kArrow, kLoupe, kHand};
inline constexpr int kToolButtonCount = 3;
static_assert(std::size(kToolButtons) == kToolButtonCount);
// The index of a tool's button; -1 for a tool without one.
int ToolButton(int tool);

// Modifier bits, from mouse events and from the keyboard state.
enum Modifier : int { kAlt = 1, kShift = 2, kControl = 4, kSpace = 8 };

// Hit results of a client point: 0 outside, 1 client outside the panes, 2 a pane, 3 an overlay
// object, 4 the separator, 6 the orientation toggle.
enum Hit : int { kHitOutside = 0, kHitClient = 1, kHitPane = 2, kHitObject = 3, kHitSeparator = 4, kHitToggle = 6 };

// Notifications to the parent windows (NotificationEvent with the preview's id, int = code),
// processed at once: the client data of several codes points at locals of the call.
// PreviewNotice decodes what each code carries.
enum NotifyCode : int {
    kNotifyZoom = 1,
    kNotifyDeselectAll = 2,
    kNotifyRectSelect = 3,
    kNotifyCustomDown = 4,
    kNotifyCustomDrag = 5,
    kNotifyCustomUp = 6,
    kNotifyDuplicate = 7,
    kNotifyMoveSelected = 8,
    kNotifyRightDown = 9,
    kNotifyHandUp = 10,
};

// Cursor indexes: -1 none (an overlay object sets its own), 0 the standard arrow, 1 open hand,
// 2 closed hand, 3 and 4 the diagonal double arrows, 5 and 6 the magnifiers, 7 and 8 the
// custom tool's over the image and elsewhere.
enum Cursor : int {
    kCursorNone = -1,
    kCursorArrow = 0,
    kCursorOpenHand,
    kCursorClosedHand,
    kCursorDiagonalDown,
    kCursorDiagonalUp,
    kCursorZoomIn,
    kCursorZoomOut,
    kCursorCustomImage,
    kCursorCustomElsewhere,
};

// The tool the mouse acts with. While a button is held the keys change nothing: the tool of
// the press (`current`) stays until the release.
int EffectiveTool(int tool, int displayMode, int modifiers, bool buttonHeld, int current);

// The rubber band's cursor: the down-right arrow when b lies down-right or up-left of a.
int RubberBandCursor(wxPoint a, wxPoint b);

// A rubber band starts once the pointer moved more than 4 pixels from the press.
inline bool BeyondBandThreshold(wxPoint press, wxPoint p) {
    const int dx = p.x - press.x, dy = p.y - press.y;
    return dx * dx + dy * dy > 16;
}

}  // namespace PreviewTools
