// A tool of the preview (hand, arrow, loupe, the host's custom tool) and the small host it
// works through. The tool helper hands each mouse event of the left button to the tool in
// effect as a press, drag, release or hover, tells it when the modifier keys change, and
// lets it draw over the panes; the tool reads the view, hit-tests, moves the view and
// notifies the parent windows only through the host, so it runs without a window.
#pragma once

#include <memory>

#include <wx/gdicmn.h>
#include <wx/string.h>

#include "preview/PreviewChildObject.h"
#include "preview/PreviewRubberBand.h"
#include "preview/PreviewViewState.h"

class wxDC;
class wxWindow;

// The last press of the left button, kept until the next one.
struct PreviewPress {
    wxPoint point;      // client coordinates
    int pane = 1;       // the pane it fell in, by position
    int hit = 0;        // PreviewTools::Hit of the area there
    wxRealPoint centre;  // the view centre then, image coordinates
    bool alt = false, shift = false;
};

// The mouse as every tool sees it: the button held, the press, the overlay objects under the
// pointer and last selected, and the rubber band of the arrow and the loupe.
struct PreviewMouseState {
    bool held = false;      // a button is held (and the mouse captured)
    bool leftDrag = false;  // the held button is the left one
    PreviewPress press;
    PreviewChildObject* hovered = nullptr;  // under the pointer, or being dragged
    PreviewChildObject* active = nullptr;   // last clicked and selected
    PreviewRubberBand band;

    // The pane point of a client point: while a button is held, in the pane of the press.
    wxPoint PanePoint(const PreviewViewState& view, wxPoint client) const {
        return client - view.Pane(held ? press.pane : view.PaneAt(client)).GetTopLeft();
    }
};

// What a tool may ask of the preview it works in.
class PreviewToolHost {
public:
    virtual const PreviewViewState& View() const = 0;
    // The area under a client point (PreviewTools::Hit); and the tools' full hit test: the
    // separator, then the overlay objects (the last one hit wins), then the area. `child`
    // gets the object hit.
    virtual int HitArea(wxPoint client) const = 0;
    virtual int HitTestTools(wxPoint client, PreviewChildObject** child) = 0;
    // The window the overlay objects set their cursors and tips on; may be null.
    virtual wxWindow* ObjectWindow() = 0;

    virtual void HoldMouse(bool hold) = 0;  // capture the mouse while a button is held, or let go
    virtual void SetCursorIndex(int index) = 0;  // PreviewTools::Cursor
    virtual void HoverToggle(int hit) = 0;  // the orientation toggle lights up under the pointer
    // A notification to the parent windows (PreviewTools::NotifyCode), handled before this
    // returns: `data` may point at the caller's locals.
    virtual void Notify(int code, long extra, void* data, const wxString& text = wxString()) = 0;
    // The image point under the pointer for the navigator that follows; (-1, -1) none.
    virtual void FollowImagePoint(wxPoint image) = 0;

    virtual void CentreOn(double x, double y) = 0;  // scrolls the view to centre the image point
    virtual void ZoomStep(bool in, double x, double y) = 0;
    virtual void ToggleSideBySideOrientation() = 0;
    virtual void UpdateVisibleTiles() = 0;
    virtual void RepaintAll() = 0;
    virtual void Repaint(const wxRect& client) = 0;

protected:
    ~PreviewToolHost() = default;
};

class PreviewTool {
public:
    PreviewTool(PreviewToolHost& host, PreviewMouseState& mouse) : host_(host), mouse_(mouse) {}
    virtual ~PreviewTool() = default;
    PreviewTool(const PreviewTool&) = delete;
    PreviewTool& operator=(const PreviewTool&) = delete;

    // The left button went down (the press is stored and the mouse held), moved while held,
    // or came up (the button flags still set).
    virtual void Press(wxPoint client, int modifiers) = 0;
    virtual void Drag(wxPoint client, int modifiers) = 0;
    virtual void Release(wxPoint client, int modifiers) = 0;
    // The pointer moved with the left button up: hover, cursor.
    virtual void Hover(wxPoint client, int modifiers) = 0;
    // The right button went down on an overlay object.
    virtual void RightPress(wxPoint, int) {}
    // The modifier keys changed with the pointer at `client` and nothing held or hovered:
    // the cursor follows the keys as it follows a move.
    virtual void Key(wxPoint client, int modifiers) { Hover(client, modifiers); }
    // Draws what the tool shows over pane 1 or 2 (pane coordinates).
    virtual void Draw(wxDC&, int) const {}

protected:
    const PreviewViewState& View() const { return host_.View(); }
    wxPoint PanePoint(wxPoint client) const { return mouse_.PanePoint(View(), client); }
    // The press point in its pane's coordinates.
    wxPoint PressInPane() const;
    PreviewViewInfo Info(int modifiers) const { return View().MouseInfo(modifiers); }
    // The rubber band from a press on a pane: started past the threshold, then stretched to
    // the pointer.
    void StretchBand(wxPoint client);
    void DrawBand(wxDC& dc, int pane) const;

    PreviewToolHost& host_;
    PreviewMouseState& mouse_;
};

// The tools, each in a file of its own. The custom tool's notifications carry `name`, which
// stays the caller's.
std::unique_ptr<PreviewTool> MakeHandTool(PreviewToolHost& host, PreviewMouseState& mouse);
std::unique_ptr<PreviewTool> MakeArrowTool(PreviewToolHost& host, PreviewMouseState& mouse);
std::unique_ptr<PreviewTool> MakeLoupeTool(PreviewToolHost& host, PreviewMouseState& mouse);
std::unique_ptr<PreviewTool> MakeCustomTool(PreviewToolHost& host, PreviewMouseState& mouse, const wxString& name);
