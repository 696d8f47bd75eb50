// Where a top-level window reopens: the rectangle it was left at, rescaled when the primary
// display changed size, kept on the screen and off the gaps between unequal monitors.
// The computation is a pure function of the stored keys and the displays, so it is tested
// without a display; reading, writing and measuring are thin layers around it.
#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <optional>
#include <vector>

class wxConfigBase;
class wxWindow;

namespace geometry {

// The keys as read from the store; a missing key is empty.
struct StoredGeometry {
    std::optional<int> x, y, width, height;
    std::optional<int> displayWidth, displayHeight;
};

struct Displays {
    wxSize primary;                // pixel size of the main screen
    std::vector<wxRect> monitors;  // every monitor, in screen coordinates
    // The bounding box of all monitors (the primary display's rectangle without monitors).
    wxRect ScreenArea() const;
};

// Reads the keys under `prefix`. "DialogState" true swaps in "DialogOWidth"/"DialogOHeight".
StoredGeometry Read(wxConfigBase& config, const wxString& prefix);
// Writes the rectangle and the primary display size; "DialogState" is written false only when
// it already exists.
void Write(wxConfigBase& config, const wxString& prefix, const wxRect& rect, const wxSize& primary);
// The displays of this session, from wxDisplay.
Displays Measure();

// The centred default: fractions at most 1 are parts of the primary display, otherwise pixels.
wxRect DefaultRect(const Displays& displays, const wxSize& minSize, double fractionWidth, double fractionHeight);
// The rectangle the window opens at.
wxRect Restore(const StoredGeometry& stored, const Displays& displays, const wxSize& minSize,
               double fractionWidth, double fractionHeight);

// The bounding box of the part of `rect` no monitor covers (empty when all is covered).
wxRect UncoveredBounds(const wxRect& rect, const std::vector<wxRect>& monitors);

// `rect` moved to lie inside `area`; where it is wider or higher than the area, cut down to it.
wxRect FitInside(const wxRect& rect, const wxRect& area);
// Where a window of `size` goes inside `area` so as to leave `other` (another window that must
// stay readable) uncovered: beside it, `gap` pixels from it, right then left, level with its
// middle; else below it, else above it, centred under or over it and as far from it as the area
// allows (a window that grows about its middle keeps clear of it longest). Where none of these
// leaves it uncovered, the one that covers least of it.
wxPoint PlaceClearOf(const wxRect& other, const wxSize& size, const wxRect& area, int gap);
// Where a dialog of `size` goes so that it hides as little of `keep` as it can, wholly inside
// `area`: right below `keep`, above it, right or left of it, centred on it, whichever hides the
// least (in that order where they tie). The colour dialog goes so beside the photo: centred on
// the window, as the toolkit puts it, it hid the whole photo on a small screen, and its
// eyedropper picks from it.
wxPoint PlaceBeside(const wxRect& keep, const wxSize& size, const wxRect& area);
// How a window shows as an event reaches it: normal, minimised, or maximised or full screen.
enum class Shown { Normal, Minimised, Enlarged };

// The rectangle a window is left at, as its own moves and sizes and the window manager's reach
// it (Alt+drag, its keys, tiling, a pager): never a maximised, minimised or full-screen one,
// for which the last normal rectangle stays. The window manager's changes come as moves and
// sizes in rounds of events, several to a round; the state that comes with one (maximised,
// full screen) shows in the window's state before or after its rectangle, in the same round or
// a later one, told by an event of its own or not at all. A rectangle is taken once its round
// has ended in the normal state, as the display server has it then (it holds the state before
// the toolkit tells it); one that turns out to be the state's own is given back. A state that
// comes with no rectangle of its own (a window already where the state puts it) gives back
// nothing. A minimised window's moves are no place the user left it at, until it shows again
// where they left it.
class KeptRect {
public:
    explicit KeptRect(const wxRect& rect = wxRect()) : kept_(rect) {}
    // The window's own move or size: taken at once, in the normal state.
    void SetByWindow(const wxRect& rect, Shown shown);
    // A move or size from outside, in the state the window is in as it comes. True for the first
    // of its round: the caller calls RoundEnded once the toolkit has handled the round's events.
    bool Moved(const wxRect& rect, Shown shown);
    void RoundEnded(Shown shown);
    // The toolkit told that the window became maximised or full screen.
    void StateEntered();
    // The window shows again, normal, after it was minimised, where the display server has it
    // (`rect`): its moves while minimised were passed over, yet it stands where they left it
    // (a pager's move) or where the window manager brings it back to.
    void ShownAgain(const wxRect& rect);
    // Brings the rectangle up to date as the window is saved, in the state it is in then, and
    // where the display server has its top-left corner then (`at`): a normal window is left
    // where it stands. The toolkit's notices of the place may be stale: as a window manager
    // places a new window, it may hand on a place the window had for a moment only, and none
    // once it is where it stays.
    void Settle(Shown shown, const std::optional<wxPoint>& at = std::nullopt);
    const wxRect& Kept() const { return kept_; }

private:
    // The window is seen maximised or full screen for the first time since it was normal;
    // `stateRect`: the rectangle it has in that state, where a move brought it.
    void EnterState(const std::optional<wxRect>& stateRect);

    wxRect kept_;                    // the rectangle taken last
    std::optional<wxRect> due_;      // this round's last rectangle, to be taken as it ends
    std::optional<wxRect> earlier_;  // this round's rectangle before that one
    std::optional<wxRect> undone_;   // given back as the state's own, unless a move in the state says otherwise
    bool inState_ = false;           // seen maximised or full screen since the last normal rectangle
};

// The work area (the display less the desktop's panels and docks) of the display that shows
// `window`, else (not shown yet) of the one that shows its parent, else of the primary display.
wxRect WorkArea(const wxWindow* window);
// The work area of the display that holds the point.
wxRect WorkAreaAt(const wxPoint& point);
// Where a dialog of `size` stands centred over `parent`'s client area, wholly inside the work
// area, with the client area where the display server has it (the place the toolkit last heard
// from a window manager may be stale); centred on the work area where the parent is not on the
// screen.
wxRect CentredOver(const wxWindow* parent, const wxSize& size);

}  // namespace geometry
