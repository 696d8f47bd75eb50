// Helpers for tests that open real windows under a (virtual) display.
#pragma once

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include "support/PumpUntil.h"

#include <functional>
#include <string>
#include <vector>

namespace tlv::test {

// Runs `start` once, right after the toolkit starts and before any test (skins and other
// process-wide pictures are built there). Call it from a static object in the test file.
struct GuiStartHook {
    explicit GuiStartHook(std::function<void()> start);
};
void RunGuiStartHooks();

// Dispatches what is pending now, repaints included.
void PumpPending();

// The pixels a window shows on the screen now (after its pending paints), read back
// from the display server. An empty image when the window is not shown, or when the server
// never showed it at the toolkit's size or it was never painted (those waits hung).
wxImage CaptureWindow(wxWindow* window);
// The same without asking for a repaint first: only what the window's own invalidations
// repainted is fresh, so a stale picture left behind by a move or resize shows.
wxImage CaptureAsShown(wxWindow* window);
// What the screen shows in `rect` now (cut to the screen), whoever's windows they are: a
// window with the tooltip or popup it raised outside itself.
wxImage CaptureScreen(const wxRect& rect);
// Where the display server shows this process's top-level windows titled `title` now:
// their screen rectangles, framed by a window manager or not (those not shown left out).
// The toolkit's own idea of a window's rectangle may be ahead of the server's or behind it.
std::vector<wxRect> ServerRects(const wxString& title);
// Whether the display server shows the top-level `window` at the rectangle the toolkit
// gives it now.
bool ServerShowsAtItsRect(wxTopLevelWindow* window);
// Saves CaptureWindow(window) (or `image`) as <build>/screenshots/<name>.png and answers
// the path; the folder is made when missing.
std::string SaveScreenshot(wxWindow* window, const std::string& name);
std::string SaveScreenshot(const wxImage& image, const std::string& name);
// A bitmap with alpha drawn over a checkerboard and scaled up `zoom` times, for looking at.
wxImage OverChecker(const wxBitmap& bitmap, int zoom = 1);

// Destroys the top-level windows a test left open, so the next test starts clean.
void DestroyLeftoverWindows();

// Moves the pointer to `at` (screen pixels) on the display server (the toolkit's simulator, with
// no window of the toolkit's, fails a check of GTK's).
void MovePointer(const wxPoint& at);

// Puts the pointer where a new display has it, in the middle of the screen, and answers once
// the server has it there: each test starts so, wherever the test before it on the same
// display left the pointer (without a window manager the keyboard follows the pointer, and
// a window that never gets it never becomes the active one).
void PointerToTheStart();

}  // namespace tlv::test
