// The preview's tools: hand, arrow, loupe and the host's custom tool, the overlay objects they
// press and drag, the rubber band, cursors and the notifications to the parent windows.
#include <algorithm>
#include <cmath>

#include <wx/dc.h>

#include "core/NotificationEvent.h"
#include "preview/Navigator.h"
#include "preview/Preview.h"
#include "preview/PreviewArt.h"
#include "preview/PreviewSeparator.h"
#include "preview/PreviewTools.h"

namespace G = PreviewGeometry;
namespace T = PreviewTools;

// ---- Tool state ----

void Preview::SetTool(int tool) {
    tool_ = tool;
    UpdateToolCursor(0);
}

void Preview::SetCustomTool(const wxString& name, const wxImage& image1, const wxImage& image2, int hotX1, int hotY1,
                            int hotX2, int hotY2) {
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
    customName_ = name;
    customCursor1_ = cursor1;
    customCursor2_ = cursor2;
    cursorIndex_ = -2;  // the next update sets the cursor again
    SetTool(tool_ == T::kNone || tool_ == T::kNavigatorCustom ? T::kNavigatorCustom : T::kCustom);
}

void Preview::SetModifierKeys(int bits) {
    wheel_.Reset();
    keyModifiers_ = bits;
    UpdateToolCursor(bits);
    if (navigator_) navigator_->SetModifierKeys(bits);
}

void Preview::UpdateToolCursor(int modifiers) {
    const int tool = T::EffectiveTool(tool_, displayMode_, modifiers, buttonHeld_, effectiveTool_);
    const wxPoint mouse = lastMouse_;
    if (tool != effectiveTool_) {
        effectiveTool_ = tool;
        if (hovered_) {
            hovered_->OnMouseLeave(ClientToPane(mouse), ViewFor(modifiers), this);
            hovered_ = nullptr;
        }
    }
    if (!hovered_ && !buttonHeld_) Dispatch(Mouse::Motion, mouse, modifiers);
}

void Preview::RefreshHover() {
    const wxPoint mouse = lastMouse_;
    Dispatch(Mouse::Motion, mouse, 0);
    FollowOnNavigator(mouse);
}

bool Preview::AcceptsFocusFromKeyboard() const { return AcceptsFocus() && IsScrollable(); }

void Preview::SetCursorIndex(int index) {
    if (index == -1) {
        cursorIndex_ = -1;  // an overlay object sets its own
        return;
    }
    if (index == cursorIndex_) return;
    cursorIndex_ = index;
    if (index == T::kCursorCustomImage) SetCursor(customCursor1_);
    else if (index == T::kCursorCustomElsewhere) SetCursor(customCursor2_);
    else SetCursor(PreviewArt::ToolCursor(index));
    RefreshRect(wxRect(0, 0, 16, 16), false);
}

// ---- Geometry of the mouse ----

int Preview::PaneOf(wxPoint client) const {
    if (buttonHeld_) return pressPane_;
    if (!G::PanesSideBySide(viewMode_)) return 1;
    const int half = captions_ ? 1 : 0;
    if (G::PanesLeftRight(viewMode_, orientation_)) return client.x >= pane2_.x - half ? 2 : 1;
    return client.y >= pane2_.y - half ? 2 : 1;
}

wxPoint Preview::ClientToPane(wxPoint client) const {
    const wxRect& pane = PaneOf(client) == 2 ? pane2_ : pane1_;
    return client - pane.GetTopLeft();
}

wxPoint Preview::PaneToImage(wxPoint p) const {
    return wxPoint(visibleRect_.x + (p.x + scrollOffset_.x) * den_ / num_,
                   visibleRect_.y + (p.y + scrollOffset_.y) * den_ / num_);
}

wxPoint Preview::ImagePointOf(wxPoint client) const { return PaneToImage(ClientToPane(client)); }

int Preview::HitArea(wxPoint client) const {
    if (pane1_.Contains(client)) return kHitPane;
    if (G::PanesSideBySide(viewMode_)) {
        if (pane2_.Contains(client)) return kHitPane;
        if (toggle_.Contains(client)) return kHitToggle;
    }
    return wxRect(GetClientSize()).Contains(client) ? kHitClient : kHitOutside;
}

int Preview::HitTestTools(wxPoint client, PreviewChildObject** child) {
    *child = nullptr;
    const PreviewViewInfo view = ViewFor(0);
    const wxPoint p = ClientToPane(client);
    if (separatorActive_)
        if (PreviewSeparator* s = GetSeparator(); s && s->HitTest(p, view, s == active_)) {
            *child = s;
            return kHitSeparator;
        }
    if (imageOpen_) {
        for (PreviewChildObjectList* list : watched_) {
            PreviewChildIterator it, end;
            list->Begin(it);
            list->End(end);
            for (; it != end; ++it)
                if ((*it)->IsVisible() && (*it)->HitTest(p, view, *it == active_)) *child = *it;
        }
        if (*child) return kHitObject;
    }
    return HitArea(client);
}

int Preview::ModifiersOf(const wxMouseEvent& e) const {
    int bits = keyModifiers_ & T::kSpace;
    if (e.AltDown()) bits |= T::kAlt;
    if (e.ShiftDown()) bits |= T::kShift;
    if (e.ControlDown()) bits |= T::kControl;
    return bits;
}

PreviewViewInfo Preview::ViewFor(int modifiers) const {
    PreviewViewInfo v = MakeViewInfo(pane1_);
    v.factor = displayFactor_;
    v.modifiers = modifiers;
    return v;
}

// ---- Notifications ----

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
    int zoom[2] = {num_, den_};
    Notify(kNotifyZoom, displayMode_, zoom);
}

void Preview::FollowOnNavigator(wxPoint client) {
    if (!navigator_) return;
    navigator_->FollowPoint(this, HitArea(client) == kHitPane ? ImagePointOf(client) : wxPoint(-1, -1));
}

// ---- The mouse ----

void Preview::OnMouse(wxMouseEvent& e) {
    const int mods = ModifiersOf(e);
    const wxPoint pt = e.GetPosition();
    const wxEventType type = e.GetEventType();
    lastMouse_ = pt;
    if (type == wxEVT_LEFT_DOWN && !buttonHeld_) {
        UpdateToolCursor(mods);
        pressPoint_ = pt;
        pressPane_ = PaneOf(pt);
        pressCentre_ = GetViewCentre();
        pressAlt_ = mods & T::kAlt;
        pressShift_ = mods & T::kShift;
        pressHit_ = HitArea(pt);
        if (!HasCapture()) CaptureMouse();
        buttonHeld_ = leftDrag_ = true;
        Dispatch(Mouse::LeftDown, pt, mods);
        e.Skip();
    } else if (type == wxEVT_LEFT_UP && buttonHeld_ && leftDrag_) {
        Dispatch(Mouse::LeftUp, pt, mods);
        if (HasCapture()) ReleaseMouse();
        buttonHeld_ = leftDrag_ = false;
        UpdateToolCursor(mods);
        Dispatch(Mouse::Motion, pt, mods);
        FollowOnNavigator(pt);
    } else if (type == wxEVT_RIGHT_DOWN && !buttonHeld_) {
        PreviewChildObject* child = nullptr;
        if (HitTestTools(pt, &child) == kHitObject) {
            Dispatch(Mouse::RightDown, pt, mods);
        } else {
            if (!HasCapture()) CaptureMouse();
            buttonHeld_ = true;
            leftDrag_ = false;
            pressPane_ = PaneOf(pt);
            wxPoint image = ImagePointOf(pt);
            Notify(kNotifyRightDown, HitArea(pt) == kHitPane, &image);
        }
        e.Skip();
    } else if (type == wxEVT_RIGHT_UP && buttonHeld_ && !leftDrag_) {
        if (HasCapture()) ReleaseMouse();
        buttonHeld_ = false;
    } else if (type == wxEVT_MOTION) {
        mouseInside_ = wxRect(GetClientSize()).Contains(pt);
        if (!leftDrag_) UpdateToolCursor(mods);
        Dispatch(Mouse::Motion, pt, mods);
        if (navigator_ && (!buttonHeld_ || effectiveTool_ == T::kCustom)) FollowOnNavigator(pt);
    } else if (type == wxEVT_ENTER_WINDOW) {
        mouseInside_ = true;
        if (!leftDrag_) Refresh(false);
    } else if (type == wxEVT_LEAVE_WINDOW) {
        mouseInside_ = false;
        if (!leftDrag_) {
            if (navigator_) navigator_->FollowPoint(this, wxPoint(-1, -1));
            if (hovered_) hovered_->OnMouseLeave(ClientToPane(pt), ViewFor(mods), this);
            hovered_ = nullptr;
            Refresh(false);
        }
    } else if (type == wxEVT_LEFT_DCLICK) {
        if ((tool_ == T::kHand || tool_ == T::kArrow) && HitArea(pt) == kHitPane) {
            const wxPoint image = ImagePointOf(pt);
            if (displayMode_ == G::kFitZoom) ZoomActualPixels(image.x, image.y);
            else ZoomToFit();
        }
    } else if (type == wxEVT_MOUSEWHEEL) {
        if (!IsScrollable()) {
            e.ResumePropagation(65);
            e.Skip();
            return;
        }
        const int steps = wheel_.Add(e.GetWheelRotation(), std::max(1, e.GetWheelDelta()));
        if (steps == 0) return;
        const double step = den_ * (e.ShiftDown() ? 100.0 : 3.0) / num_;
        wxRealPoint c = GetViewCentre();
        if (e.ControlDown()) c.x -= steps * step;
        else c.y -= steps * step;
        ScrollTo(c.x, c.y, G::kAlignCentreH | G::kAlignCentreV);
    } else {
        e.Skip();
    }
}

void Preview::OnMouseCaptureLost(wxMouseCaptureLostEvent&) {
    if (hovered_) hovered_->OnLeftUp(pressPoint_, ViewFor(0), this, hovered_ == active_);
    SetCursorIndex(-1);
    buttonHeld_ = leftDrag_ = false;
    band_ = false;
    RepaintImageArea();
}

void Preview::EndDrag() {
    if (HasCapture()) ReleaseMouse();
    buttonHeld_ = leftDrag_ = false;
    band_ = false;
    duplicatePending_ = false;
}

void Preview::Dispatch(Mouse kind, wxPoint client, int modifiers) {
    switch (effectiveTool_) {
        case T::kHand: HandTool(kind, client, modifiers, false); break;
        case T::kArrow: HandTool(kind, client, modifiers, true); break;
        case T::kLoupe: LoupeTool(kind, client, modifiers); break;
        case T::kCustom:
        case T::kNavigatorCustom: CustomTool(kind, client, modifiers); break;
        default: break;
    }
}

void Preview::HoverToggle(int hit) {
    if (!G::PanesSideBySide(viewMode_)) return;
    const bool over = hit == kHitToggle;
    if (over == toggleHovered_) return;
    toggleHovered_ = over;
    RefreshRect(toggle_, false);
}

void Preview::HoverObjects(wxPoint client, const PreviewViewInfo& view, bool arrowOnPanes) {
    PreviewChildObject* before = hovered_;
    PreviewChildObject* child = nullptr;
    const int hit = HitTestTools(client, &child);
    HoverToggle(hit);
    const wxPoint p = ClientToPane(client);
    if (before && before != child) before->OnMouseLeave(p, view, this);
    hovered_ = child;
    switch (hit) {
        case kHitPane: SetCursorIndex(!arrowOnPanes && IsScrollable() ? T::kCursorOpenHand : T::kCursorArrow); break;
        case kHitObject:
        case kHitSeparator:
            SetCursorIndex(T::kCursorNone);
            if (child == before) child->OnMouseMove(p, view, this, child == active_);
            else child->OnMouseEnter(p, view, this, child == active_);
            break;
        case kHitClient:
        case kHitToggle: SetCursorIndex(T::kCursorArrow); break;
        default: break;
    }
}

void Preview::DragObject(wxPoint client, const PreviewViewInfo& view) {
    const wxPoint p = ClientToPane(client);
    if (duplicatePending_) {
        duplicatePending_ = false;
        PreviewChildObject* object = hovered_;
        Notify(kNotifyDuplicate, 0, &object);
        if (object && object != hovered_ && hovered_) {
            const wxPoint press = pressPoint_ - (pressPane_ == 2 ? pane2_ : pane1_).GetTopLeft();
            hovered_->OnMouseLeave(p, view, this);
            hovered_ = object;
            object->OnMouseEnter(press, view, this, object == active_);
            object->OnLeftDown(press, view, this, object == active_);
        }
        if (!hovered_) return;  // removed by the handler
    }
    if (!shiftMove_) {
        hovered_->OnDrag(p, view, this);
    } else {
        wxPoint d((client.x - pressPoint_.x) * den_ / num_, (client.y - pressPoint_.y) * den_ / num_);
        Notify(kNotifyMoveSelected, 0, &d);
        Refresh(false);
    }
}

void Preview::HandTool(Mouse kind, wxPoint client, int modifiers, bool arrow) {
    const PreviewViewInfo view = ViewFor(modifiers);
    const wxPoint p = ClientToPane(client);
    PreviewSeparator* separator = GetSeparator();
    switch (kind) {
        case Mouse::LeftDown: {
            PreviewChildObject* child = nullptr;
            const int hit = HitTestTools(client, &child);
            if (hovered_ && hovered_ != child) hovered_->OnMouseLeave(p, view, this);
            hovered_ = child;
            band_ = false;
            shiftMove_ = false;
            switch (hit) {
                case kHitPane:
                    if (!arrow) {
                        if (viewMode_ == 1) {
                            UpdateVisibleTiles();
                            RepaintImageArea();
                        }
                        SetCursorIndex(IsScrollable() ? T::kCursorClosedHand : T::kCursorArrow);
                    }
                    break;
                case kHitSeparator:
                    SetCursorIndex(T::kCursorNone);
                    child->OnLeftDown(p, view, this, child == active_);
                    break;
                case kHitClient: SetCursorIndex(T::kCursorArrow); break;
                case kHitObject:
                    if (!pressShift_ || pressAlt_) {
                        SetCursorIndex(T::kCursorNone);
                        child->OnLeftDown(p, view, this, child == active_);
                    } else {
                        shiftMove_ = true;
                        active_ = nullptr;
                        const wxPoint at = child->GetPosition();
                        wxRect rect(at.x, at.y, 0, 0);
                        Notify(kNotifyRectSelect, 2, &rect);
                        Refresh(false);
                    }
                    break;
                case kHitToggle: ToggleSideBySideOrientation(); break;
                default: break;
            }
            duplicatePending_ = pressAlt_ && hovered_ && hovered_ != separator;
            break;
        }
        case Mouse::LeftUp:
            if (!hovered_) {
                if (arrow) {
                    active_ = nullptr;
                    if (band_) {
                        const wxPoint a = PaneToImage(pressPoint_ - (pressPane_ == 2 ? pane2_ : pane1_).GetTopLeft());
                        const wxPoint b = PaneToImage(p);
                        wxRect rect(a, b);
                        Notify(kNotifyRectSelect, (pressAlt_ ? 1 : 0) | (pressShift_ ? 2 : 0), &rect);
                    } else {
                        Notify(kNotifyDeselectAll, 0, nullptr);
                    }
                    band_ = false;
                    Refresh(false);
                } else if (viewMode_ == 1) {
                    RepaintImageArea();
                }
            } else if (!shiftMove_) {
                hovered_->OnLeftUp(p, view, this, hovered_ == active_);
            }
            shiftMove_ = false;
            duplicatePending_ = false;
            if (!arrow) Notify(kNotifyHandUp, 0, nullptr);
            break;
        case Mouse::RightDown: {
            PreviewChildObject* child = nullptr;
            const int hit = HitTestTools(client, &child);
            if (hit == kHitObject && !(modifiers & (T::kShift | T::kAlt))) {
                SetCursorIndex(T::kCursorNone);
                child->OnRightDown(p, view, this, child == active_);
            }
            break;
        }
        case Mouse::Motion:
            if (!leftDrag_) {
                HoverObjects(client, view, arrow);
            } else if (hovered_) {
                DragObject(client, view);
            } else if (arrow) {
                if (pressHit_ == kHitPane && !band_ && T::BeyondBandThreshold(pressPoint_, client)) {
                    band_ = true;
                    bandRect_ = wxRect();
                }
                if (band_) UpdateRubberBand(client);
            } else if (pressHit_ == kHitPane) {
                const double dx = client.x - pressPoint_.x, dy = client.y - pressPoint_.y;
                double x, y;
                if (displayMode_ == G::kFreeZoom) {
                    x = pressCentre_.x - std::trunc(dx * den_ / num_ / displayFactor_ + 0.5);
                    y = pressCentre_.y - std::trunc(dy * den_ / num_ / displayFactor_ + 0.5);
                } else {
                    x = pressCentre_.x - dx * den_ / num_;
                    y = pressCentre_.y - dy * den_ / num_;
                }
                ScrollTo(x, y, G::kAlignCentreH | G::kAlignCentreV);
            }
            break;
    }
}

void Preview::UpdateRubberBand(wxPoint client) {
    const wxRect& pane = pressPane_ == 2 ? pane2_ : pane1_;
    const wxPoint a = pressPoint_ - pane.GetTopLeft();
    wxPoint b = client - pane.GetTopLeft();
    b.x = std::clamp(b.x, 0, std::max(0, pane.width - 1));
    b.y = std::clamp(b.y, 0, std::max(0, pane.height - 1));
    SetCursorIndex(T::RubberBandCursor(a, b));
    const wxRect old = bandRect_;
    bandRect_ = wxRect(a, b);
    wxRect dirty = old.IsEmpty() ? bandRect_ : old.Union(bandRect_);
    dirty.Inflate(1, 1);
    RefreshRect(wxRect(dirty.GetTopLeft() + pane.GetTopLeft(), dirty.GetSize()), false);
}

void Preview::LoupeTool(Mouse kind, wxPoint client, int modifiers) {
    const PreviewViewInfo view = ViewFor(modifiers);
    const wxPoint p = ClientToPane(client);
    switch (kind) {
        case Mouse::LeftDown:
            band_ = false;
            if (HitArea(client) == kHitToggle) ToggleSideBySideOrientation();
            break;
        case Mouse::LeftUp: {
            hovered_ = nullptr;
            const int hit = HitArea(client);
            if (hit == kHitPane || band_) {
                const wxPoint press = pressPoint_ - (pressPane_ == 2 ? pane2_ : pane1_).GetTopLeft();
                const wxRealPoint at = band_ ? wxRealPoint((press.x + p.x) / 2.0, (press.y + p.y) / 2.0)
                                             : wxRealPoint(p.x, p.y);
                const double x = visibleRect_.x + (at.x + scrollOffset_.x) * den_ / num_;
                const double y = visibleRect_.y + (at.y + scrollOffset_.y) * den_ / num_;
                const bool in = band_ || !pressAlt_;
                band_ = false;
                ZoomStep(in, x, y);
            } else if (hit == kHitClient) {
                SetCursorIndex(T::kCursorArrow);
            }
            band_ = false;
            Refresh(false);
            break;
        }
        case Mouse::RightDown: break;
        case Mouse::Motion:
            if (!leftDrag_) {
                if (hovered_) hovered_->OnMouseLeave(p, view, this);
                hovered_ = nullptr;
                const int hit = HitArea(client);
                HoverToggle(hit);
                if (hit == kHitPane) SetCursorIndex(modifiers & T::kAlt ? T::kCursorZoomOut : T::kCursorZoomIn);
                else SetCursorIndex(T::kCursorArrow);
            } else if (!pressAlt_) {
                if (pressHit_ == kHitPane && !band_ && T::BeyondBandThreshold(pressPoint_, client)) {
                    band_ = true;
                    bandRect_ = wxRect();
                }
                if (band_) UpdateRubberBand(client);
            }
            break;
    }
}

void Preview::CustomTool(Mouse kind, wxPoint client, int modifiers) {
    const PreviewViewInfo view = ViewFor(modifiers);
    const wxPoint p = ClientToPane(client);
    const int hit = HitArea(client);
    int code = 0;
    switch (kind) {
        case Mouse::LeftDown:
            if (hovered_) hovered_->OnMouseLeave(p, view, this);
            hovered_ = nullptr;
            code = kNotifyCustomDown;
            if (hit == kHitToggle) ToggleSideBySideOrientation();
            break;
        case Mouse::LeftUp:
            if (hovered_) hovered_->OnLeftUp(p, view, this, true);
            code = kNotifyCustomUp;
            break;
        case Mouse::RightDown: break;
        case Mouse::Motion:
            if (!leftDrag_) {
                if (hovered_) hovered_->OnMouseLeave(p, view, this);
                hovered_ = nullptr;
                HoverToggle(hit);
                if (hit == kHitPane) SetCursorIndex(T::kCursorCustomImage);
                else if (hit != kHitOutside) SetCursorIndex(T::kCursorCustomElsewhere);
            } else {
                code = kNotifyCustomDrag;
                if (hovered_) hovered_->OnDrag(p, view, this);
            }
            break;
    }
    if (code == 0) return;
    const double f = displayFactor_ > 0 ? displayFactor_ : 1.0;
    wxPoint image(visibleRect_.x + static_cast<int>((p.x + scrollOffset_.x) * den_ / num_ / f),
                  visibleRect_.y + static_cast<int>((p.y + scrollOffset_.y) * den_ / num_ / f));
    band_ = false;
    Notify(code, hit == kHitPane, &image, customName_);
}

// ---- Drawing of the band and the loupe's marker ----

void Preview::DrawRubberBandAndMarker(wxDC& dc, bool firstPane) {
    if (band_ && !bandRect_.IsEmpty() && (pressPane_ == 2) != firstPane) {
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.SetPen(wxPen(*wxWHITE, 1, wxPENSTYLE_DOT));
        dc.DrawRectangle(bandRect_);
    }
    // The loupe's marker at 1:1: a white-rimmed black cross with its centre left free.
    if (firstPane && num_ == 1 && den_ == 1 && marker_ != wxPoint(-1, -1) && visibleRect_.Contains(marker_)) {
        const wxPoint m = G::ImageToPane(marker_, visibleRect_, scrollOffset_, {num_, den_}, displayMode_,
                                         displayFactor_);
        dc.SetPen(wxPen(*wxWHITE));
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
}
