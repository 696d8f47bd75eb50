// A window manager on the test's display (openbox), and the requests that a pager, a tiling
// tool or the window manager's own keys make of it: move and size a window, make it full
// screen, minimise it, close it. The window manager carries each out; the program hears of it
// as of a user's Alt+drag or keyboard move, never through its own calls.
#pragma once

#include <wx/gdicmn.h>

#include <sys/types.h>

#include <optional>

namespace e2e_wm {

// openbox on $DISPLAY for as long as the object lives; Ready() once it manages the screen.
class WindowManager {
public:
    WindowManager();
    ~WindowManager();  // ended as a desktop ends it, so that it takes its marks off the screen
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    bool Ready() const { return ready_; }

private:
    pid_t pid_ = -1;
    bool ready_ = false;
};

// _NET_MOVERESIZE_WINDOW: the client window `window` to `rect` (its top-left corner and size).
bool MoveResize(unsigned long window, const wxRect& rect);
// _NET_WM_STATE: full screen.
bool FullScreen(unsigned long window);
// _NET_WM_STATE: maximised both ways (`on`), or no longer maximised.
bool Maximise(unsigned long window, bool on);
// WM_CHANGE_STATE: minimised.
bool Minimise(unsigned long window);
// _NET_CLOSE_WINDOW: the window manager's close (its title button, Alt+F4).
bool Close(unsigned long window);

// Where the display server has the client window `window` now, on the screen or not (a
// minimised window is unmapped, but has a place); none once it is gone.
std::optional<wxRect> Placed(unsigned long window);
// Whether the window manager has set `state` ("_NET_WM_STATE_FULLSCREEN") on `window`.
bool HasState(unsigned long window, const char* state);
// Whether the window manager offers `action` ("_NET_WM_ACTION_MAXIMIZE_HORZ") for `window`.
bool Allows(unsigned long window, const char* action);
// The least and greatest sizes the client window `window` asks of the window manager
// (WM_NORMAL_HINTS); each none where it asks none.
struct SizeHints {
    std::optional<wxSize> least, greatest;
};
SizeHints HintsOf(unsigned long window);
// The bounding box of the part of client window `window` that shows (its shape), in its own
// pixels; none where it cannot be asked.
std::optional<wxRect> ShapeOf(unsigned long window);
// The work area the window manager keeps free of its panels (_NET_WORKAREA of the first
// desktop); none where it says none.
std::optional<wxRect> WorkArea();
// A notice of the window's place and size, as a window manager sends one (a synthetic
// ConfigureNotify), telling `rect` whatever the window's real place.
bool NotifyPlace(unsigned long window, const wxRect& rect);
// The window manager's close as it reaches the window (WM_DELETE_WINDOW), sent to the window
// at once: it follows what was sent to the window before it, with nothing of the window
// manager's between.
bool AskToClose(unsigned long window);

}  // namespace e2e_wm
