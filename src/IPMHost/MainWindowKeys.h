// The main window's key hook needs to know what has the focus: a combo box keeps Enter
// and Escape, a field keeps Delete and the letters, and once a key was pressed in it, Enter
// and Escape too, so Enter after a key in a value field never confirms the window.
#pragma once

#include "IPMHost/MainWindowCommands.h"

class wxKeyEvent;
class wxWindow;

// `focus` is the window with the keyboard focus (null for none), `window` the main window.
KeyFocus ClassifyKeyFocus(const wxWindow* focus, const wxWindow* window);
KeyPress KeyPressOf(const wxKeyEvent& event, KeyFocus focus, bool customTool);
