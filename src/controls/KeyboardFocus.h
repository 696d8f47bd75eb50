// Tab and Shift+Tab across a whole window, in the order its controls were made, visiting
// only the controls that take the keyboard focus from the keyboard. The toolkit's own Tab
// traversal on GTK neither sees the navigation events our controls send nor asks
// AcceptsFocusFromKeyboard: it goes by widget position and stops at any window a click
// could focus (buttons, labels, empty panels), none of which shows that it has the focus.
#pragma once

#include <vector>

class wxKeyEvent;
class wxWindow;

namespace controls {

// The windows under `top` that Tab visits, in order: shown, enabled, not top-level, taking
// the focus from the keyboard, and not a container of such windows (the container's own
// children are visited instead). Panels are containers even when empty.
std::vector<wxWindow*> TabOrder(wxWindow* top);

// Gives the keyboard focus, as a Tab key does, to the control after (`forward`) or before
// `from` in its top-level window's Tab order, wrapping round at either end; from a window
// outside that order it goes to the first (or last) control. False when there is no other
// control to go to.
bool MoveKeyboardFocus(wxWindow* from, bool forward);

// Whether a shortcut of `from`'s window takes `key` (the toolkit looks for one in `from` and
// its parents, up to its top-level window, before `from` has the key).
bool IsShortcutKey(wxWindow* from, const wxKeyEvent& key);

// The main key a keypad key stands for (Num Lock off): its arrows and page keys do what the
// main ones do. Any other key is itself.
int MainKeyCode(int keyCode);

}  // namespace controls
