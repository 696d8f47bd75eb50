// The one search for windows on the X server that every test uses: a process's visible
// windows, by the process id they carry (_NET_WM_PID) and optionally by exact title, with
// their rectangles as the server has them. The whole window tree is walked, so a window
// manager's frames are looked through. Other clients open and close windows while the walk
// goes on (the program under test among them): a window destroyed before the walk asked
// about it is taken as not matching, and the walk goes on past it.
#pragma once

#include <optional>
#include <string>
#include <vector>

// Xlib's Display, declared without Xlib's header: its macros (None, Status, Bool ...) would
// break the files that include this one.
struct _XDisplay;

namespace tlv::test {

struct ShownWindow {
    unsigned long id = 0;  // the X window id
    unsigned long pid = 0;  // its _NET_WM_PID, 0 when it carries none
    std::string title;      // its UTF-8 name, else its plain one
    // On the screen, as xdotool's getwindowgeometry gives it: a child of the root window at
    // its own position, one inside a frame where the server translates its origin to.
    int x = 0, y = 0, width = 0, height = 0;
    bool underRoot = false;  // a child of the root window: no frame around it
};

struct WindowSearch {
    bool connected = false;            // false: no display could be opened, nothing was searched
    std::vector<ShownWindow> windows;  // in the tree's order: depth first, bottom of each stack first
    // The X errors the walk met, each a request about a window destroyed while the walk asked
    // about it; one window gone may give several (its attributes, its process id, its title).
    int vanished = 0;
};

// The viewable windows under the root window of `display` that carry process id `pid` (any
// process's when 0) and are titled `title` (any title when none is given).
WindowSearch FindWindows(_XDisplay* display, unsigned long pid, const std::optional<std::string>& title = std::nullopt);
// The same on a connection of its own to $DISPLAY.
WindowSearch FindWindows(unsigned long pid, const std::optional<std::string>& title = std::nullopt);

}  // namespace tlv::test
