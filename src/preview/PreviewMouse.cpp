// The preview's side of its tools: mouse events turned into the tool helper's calls, and the
// window's answers to the tools (PreviewToolHost): capture, cursors, hit tests of the
// separator and the overlay objects, notifications to the parent windows, the navigator.
#include <algorithm>

#include <wx/dc.h>

#include "core/NotificationEvent.h"
#include "preview/Preview.h"
#include "preview/PreviewArt.h"
#include "preview/PreviewFollower.h"
#include "preview/PreviewSeparator.h"

namespace G = PreviewGeometry;
namespace T = PreviewTools;

// ---- Tool state ----

void Preview::SetCustomTool(const wxString& name, const wxImage& image1, const wxImage& image2, int hotX1, int hotY1,
                            int hotX2, int hotY2) {
    // Order matters: the second hot spot falls back on the first after that has its own default.
    // With hotX1 = -1 and hotX2 = -1 both become 6; with hotX1 = 3 and hotX2 = -1 both are 3.
    if (hotX1 < 0) hotX1 = 6;
    if (hotY1 < 0) hotY1 = 6;
    if (hotX2 < 0) hotX2 = hotX1;
    if (hotY2 < 0) hotY2 = hotY1;
    auto make = [](wxImage image, int x, int y) {
        image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, x);
        image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, y);
        return wxCursor(image);
    };
    const wxCursor first = image1.IsOk() ? make(image1, hotX1, hotY1) : wxCursor(wxCURSOR_ARROW);
    const wxCursor second = image2.IsOk() ? make(image2, hotX2, hotY2) : wxCursor(wxCURSOR_ARROW);
    SetCustomToolCursors(name, first, second);
}

void Preview::SetCustomToolCursors(const wxString& name, const wxCursor& cursor1, const wxCursor& cursor2) {
    customCursor1_ = cursor1;
    customCursor2_ = cursor2;
    cursorIndex_ = -2;  // the next update sets the cursor again
    tools_.SetCustomTool(name);
}

void Preview::SetModifierKeys(int bits) {
    wheel_.Reset();
    tools_.SetModifierKeys(bits);
    if (navigator_) navigator_->SetModifierKeys(bits);
}

bool Preview::AcceptsFocusFromKeyboard() const { return AcceptsFocus() && IsScrollable(); }

int Preview::ModifiersOf(const wxMouseEvent& e) const {
    // A mouse event carries no flag for Space, so that bit comes from the tool helper; Alt, Shift
    // and Control are read from the event itself.
    int bits = tools_.GetKeyModifiers() & T::kSpace;
    if (e.AltDown()) bits |= T::kAlt;
    if (e.ShiftDown()) bits |= T::kShift;
    if (e.ControlDown()) bits |= T::kControl;
    return bits;
}

// ---- The tools' host ----

void Preview::HoldMouse(bool hold) {
    // wxWidgets wants captures and releases paired and asserts on a release without a capture, so
    // HasCapture makes repeated calls with the same value harmless.
    if (hold) {
        if (!HasCapture()) CaptureMouse();
    } else if (HasCapture()) {
        ReleaseMouse();
    }
}

void Preview::SetCursorIndex(int index) {
    if (index == T::kCursorNone) {
        // Recorded without touching the window's cursor: the next real index then differs from the
        // stored one and is set, even if it was the one shown before the object.
        cursorIndex_ = T::kCursorNone;  // an overlay object sets its own
        return;
    }
    // Called on every hover, so an unchanged index stops here. New pictures under the same index
    // would stop here too, which is why SetCustomToolCursors overwrites cursorIndex_ first.
    if (index == cursorIndex_) return;
    cursorIndex_ = index;
    if (index == T::kCursorCustomImage) SetCursor(customCursor1_);
    else if (index == T::kCursorCustomElsewhere) SetCursor(customCursor2_);
    else SetCursor(PreviewArt::ToolCursor(index));
    RefreshRect(wxRect(0, 0, 16, 16), false);
}

void Preview::HoverToggle(int hit) {
    if (view_.SideBySide() && deco_.SetToggleHovered(hit == kHitToggle)) RefreshRect(view_.toggle, false);
}

// The separator wins over the other objects, and these over the plain areas of HitArea. `child` is
// set exactly when the answer is kHitSeparator or kHitObject, so callers may use it unchecked for
// those two and must expect null otherwise.
int Preview::HitTestTools(wxPoint client, PreviewChildObject** child) {
    *child = nullptr;
    const PreviewViewInfo view = view_.MouseInfo(0);
    const wxPoint p = ClientToPane(client);
    if (separatorActive_)
        if (PreviewSeparator* s = GetSeparator(); s && s->HitTest(p, view, s == GetActiveChild())) {
            *child = s;
            return kHitSeparator;
        }
    if (imageOpen_) {
        // The search does not stop at the first hit: a later object, or one in a later list,
        // replaces an earlier one.
        for (PreviewChildObjectList* list : watched_) {
            PreviewChildIterator it, end;
            list->Begin(it);
            list->End(end);
            for (; it != end; ++it)
                if ((*it)->IsVisible() && (*it)->HitTest(p, view, *it == GetActiveChild())) *child = *it;
        }
        if (*child) return kHitObject;
    }
    return HitArea(client);
}

// Returns after the handlers have run, so they can also answer through `data`:
// PreviewObjectTool::DragObject reads back the object slot it sent with kNotifyDuplicate.
void Preview::Notify(int code, long extra, void* data, const wxString& text) {
    NotificationEvent event(EVT_NOTIFICATION, GetId());
    event.SetEventObject(this);
    event.SetInt(code);
    event.SetExtraLong(extra);
    event.SetClientData(data);
    event.SetString(text);
    // At once: `data` points at the caller's locals.
    ProcessWindowEvent(event);
}

void Preview::NotifyZoom() {
    // Numerator first, then denominator: DecodePreviewNotice reads the two integers in this order.
    int zoom[2] = {view_.zoom.num, view_.zoom.den};
    Notify(kNotifyZoom, view_.displayMode, zoom);
}

void Preview::FollowImagePoint(wxPoint image) {
    if (navigator_) navigator_->FollowPoint(this, image);
}

void Preview::CentreOn(double x, double y) { ScrollTo(x, y, G::kAlignCentreH | G::kAlignCentreV); }

// ---- The mouse ----

void Preview::OnMouse(wxMouseEvent& e) {
    const int mods = ModifiersOf(e);
    const wxPoint pt = e.GetPosition();
    const wxEventType type = e.GetEventType();
    tools_.Track(pt);
    if (type == wxEVT_LEFT_DOWN) {
        tools_.LeftDown(pt, mods);
        // Skipped even though the tool took the press, so that wxWidgets still does its default
        // handling, such as giving the window the focus.
        e.Skip();
    } else if (type == wxEVT_LEFT_UP) {
        if (!tools_.LeftUp(pt, mods)) e.Skip();
    } else if (type == wxEVT_RIGHT_DOWN) {
        tools_.RightDown(pt, mods);
        e.Skip();
    } else if (type == wxEVT_RIGHT_UP) {
        if (!tools_.RightUp()) e.Skip();
    } else if (type == wxEVT_MOTION) {
        // While the mouse is captured, motion also arrives from outside the window, so the
        // position is tested instead of taken as inside.
        mouseInside_ = wxRect(GetClientSize()).Contains(pt);
        tools_.Motion(pt, mods);
    } else if (type == wxEVT_ENTER_WINDOW) {
        mouseInside_ = true;
        if (!tools_.GetState().leftDrag) Refresh(false);
    } else if (type == wxEVT_LEAVE_WINDOW) {
        mouseInside_ = false;
        // A drag may run outside the window; the tool is told of the leave only when no left drag
        // is under way, so the drag keeps its state.
        if (!tools_.GetState().leftDrag) {
            tools_.Leave(pt, mods);
            Refresh(false);
        }
    } else if (type == wxEVT_LEFT_DCLICK) {
        const int tool = tools_.GetTool();
        if ((tool == T::kHand || tool == T::kArrow) && HitArea(pt) == kHitPane) {
            const wxPoint image = PaneToImage(ClientToPane(pt));
            // Toggles between fitting the image and actual pixels around the clicked point; any
            // other display mode goes to fit first.
            if (view_.displayMode == G::kFitZoom) ZoomActualPixels(image.x, image.y);
            else ZoomToFit();
        } else {
            // Elsewhere a double click means nothing of its own: its second press is a press
            // (the loupe zooms in twice for two quick clicks).
            tools_.LeftDown(pt, mods);
            e.Skip();
        }
    } else if (type == wxEVT_MOUSEWHEEL) {
        if (!IsScrollable()) {
            // Mouse events do not travel to parent windows by default. Raising the propagation
            // level and skipping lets a parent scroll when this view has nothing to scroll.
            e.ResumePropagation(65);
            e.Skip();
            return;
        }
        // The lower bound keeps a zero delta away from the step count. No full step yet means
        // nothing to scroll.
        const int steps = wheel_.Add(e.GetWheelRotation(), std::max(1, e.GetWheelDelta()));
        if (steps == 0) return;
        // The step is in image pixels, so the picture moves equally far on the display at each
        // zoom: at 2:1 it is 3 * 1 / 2 = 1.5 image pixels, with Shift 50.
        const double step = view_.zoom.den * (e.ShiftDown() ? 100.0 : 3.0) / view_.zoom.num;
        wxRealPoint c = GetViewCentre();
        // A positive rotation, the wheel turned away from the user, moves the centre up, or left
        // with Control.
        if (e.ControlDown()) c.x -= steps * step;
        else c.y -= steps * step;
        ScrollTo(c.x, c.y, G::kAlignCentreH | G::kAlignCentreV);
    } else {
        e.Skip();
    }
}

// wxWidgets requires a window that captures the mouse to handle this event; the capture is already
// gone when it arrives.
void Preview::OnMouseCaptureLost(wxMouseCaptureLostEvent&) { tools_.CaptureLost(); }

// ---- The loupe's marker ----

void Preview::DrawMarker(wxDC& dc) {
    // At 1:1: a white-rimmed black cross with its centre left free.
    if (view_.zoom != Zoom{1, 1} || marker_ == wxPoint(-1, -1) || !view_.visibleRect.Contains(marker_)) return;
    const wxPoint m = view_.ImageToPane(marker_);
    dc.SetPen(wxPen(*wxWHITE));
    // With m at (20, 20) the white strokes lie on rows and columns 19 and 21, and the black arms
    // then run between them on row and column 20.
    for (const int sx : {-1, 1})
        for (const int sy : {-1, 1}) {
            dc.DrawLine(m.x + sx * 5, m.y + sy, m.x + sx, m.y + sy);
            dc.DrawLine(m.x + sx, m.y + sy * 5, m.x + sx, m.y + sy);
        }
    dc.SetPen(wxPen(*wxBLACK));
    for (const int sgn : {-1, 1}) {
        dc.DrawLine(m.x + sgn * 5, m.y, m.x + sgn, m.y);
        dc.DrawLine(m.x, m.y + sgn * 5, m.x, m.y + sgn);
    }
}
