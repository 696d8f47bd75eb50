/*
 * Draws and edits one channel's curve at a time inside a box surrounded by margins. OnMouse turns
 * pointer positions into box coordinates and changes the points of the current SplineChannel. It
 * then calls NotifyCurveChanged, which recomputes the coefficients and queues an event to the
 * parent, before the repaint evaluates the curve. SetValue and GetValue reach the channels by
 * dotted parameter names, including channels that are not current. Mouse and drawing go through
 * currentChannel_, so until AddChannel is called the mouse does nothing and only the grid is
 * drawn.
 */
#include "dialogs/SplineControl.h"

#include <wx/dcbuffer.h>

#include <algorithm>
#include <cmath>

#include "controls/Localization.h"
#include "controls/MouseEvents.h"
#include "controls/SkinArt.h"
#include "core/NotificationEvent.h"

namespace {
// The position here is the channel index, so channels must be added in this order: a pushed "red"
// goes to index 1, whatever name the second AddChannel was given.
const char* const kChannelNames[4] = {"luminance", "red", "green", "blue"};

// "a.red.curvePointCount" is cut to "a.red" and then to "red". "red.curvePointCount" gives "red"
// too, and a name without a dot gives an empty string.
wxString PartBeforeLast(const wxString& name) {
    const wxString head = name.BeforeLast('.');
    return head.AfterLast('.');
}

// The number between the first "[" and the next "]", or -1.
long BracketIndex(const wxString& name) {
    // For "p[12]" the brackets are at 1 and 4, so Mid(2, 2) yields "12". Empty or non-numeric
    // brackets fail in ToLong and give -1; a negative number is returned as it is, so callers must
    // reject anything below 1.
    const int open = name.Find('[');
    if (open == wxNOT_FOUND) return -1;
    const int close = name.find(']', open);
    if (close == static_cast<int>(wxString::npos)) return -1;
    long n = -1;
    if (!name.Mid(open + 1, close - open - 1).ToLong(&n)) return -1;
    return n;
}
}  // namespace

SplineControl::SplineControl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& boxSize, long,
                             const wxValidator& validator, int marginX, int marginY)
    : box_(boxSize), margin_(marginX, marginY) {
    // wxAutoBufferedPaintDC in OnPaint requires this style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // A 100 by 100 box with margins of 10 makes a 120 by 120 window. Equal minimum and maximum
    // sizes keep sizers from stretching it, as the box size is also the curve's coordinate range.
    const wxSize size(boxSize.x + 2 * marginX, boxSize.y + 2 * marginY);
    wxControl::Create(parent, id, pos, size, wxBORDER_NONE, validator, "SplineControl");
    SetMinSize(size);
    SetMaxSize(size);
    // Masks become alpha once here: a masked bitmap is converted again on every draw.
    const auto withAlpha = [](PictureName name) {
        wxImage image = SkinArt::Image(name);
        image.InitAlpha();
        return wxBitmap(image);
    };
    // Index 0 is the plain marker and index 1 the selected one; Draw indexes these arrays with a
    // bool.
    for (int s = 0; s < 2; ++s) {
        knob_[s] = withAlpha(pictures::SplineControl::knob(s));
        narrow_[s] = withAlpha(pictures::SplineControl::narrow(s));
    }
    // The second press of a double click is a press: two quick clicks add or take two points.
    controls::BindClickMouseEvents(this, &SplineControl::OnMouse, this);
    Bind(wxEVT_PAINT, &SplineControl::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    // wxWidgets asserts if a window loses the mouse capture without handling this event. Nothing
    // needs resetting, because OnMouse reads the drag from each event's button state and the
    // curve's selection.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [](wxMouseCaptureLostEvent&) {});
}

SplineControl::~SplineControl() = default;

void SplineControl::AddChannel(const wxString& name) {
    channels_.push_back(std::make_unique<SplineChannel>(name, 0.0, box_.y));
    // The first channel becomes current by itself; so does channel 0 if a channel is added after
    // SelectChannel(-1).
    if (currentChannel_ < 0) currentChannel_ = 0;
}

// Gives null for an index out of range, -1 included, which is how GetCurrentCurve tells that no
// channel is selected. The control keeps ownership.
SplineChannel* SplineControl::GetChannelCurve(int i) const {
    return i >= 0 && i < GetChannelCount() ? channels_[std::size_t(i)].get() : nullptr;
}

void SplineControl::SelectChannel(int i) {
    if (i == currentChannel_) return;
    // Any negative index deselects, while one past the end leaves the current channel: with four
    // channels, 4 changes nothing.
    if (i < GetChannelCount()) currentChannel_ = i < 0 ? -1 : i;
    Refresh(false);
}

void SplineControl::SetGridFlags(uint16_t vertical, uint16_t horizontal) {
    verticalGrid_ = vertical;
    horizontalGrid_ = horizontal;
    Refresh(false);
}

int SplineControl::AddPoint(int x, int y, int flag) {
    SplineChannel* curve = GetCurrentCurve();
    if (!curve) return 0;
    int index = 0;
    if (!(maxPoints_ > 0 && static_cast<unsigned>(curve->GetPointCount()) >= maxPoints_))
        index = curve->InsertPoint(x, y, flag, true, true);
    NotifyCurveChanged(-1, true);
    return index;
}

void SplineControl::GetCurveTable(int channel, int n, double* table, double* min, double* max) const {
    const SplineChannel* curve = GetChannelCurve(channel);
    // On these early returns the table and the range are left untouched, so the caller must not
    // read them unless it has set them itself.
    if (!curve || !table || n < 2) return;
    curve->SampleTable(n, table, min, max, box_.x, box_.y);
}

// Neither recomputes nor announces; the caller does that, as OnMouse does once at its end.
void SplineControl::DeleteSelectedPoint(bool keepSelection) {
    SplineChannel* curve = GetCurrentCurve();
    if (!curve) return;
    // A limit of 0 means none. With a minimum of 2, a curve of three points loses one and a curve
    // of two keeps both.
    if (minPoints_ > 0 && static_cast<unsigned>(curve->GetPointCount()) <= minPoints_) return;
    curve->DeleteSelectedPoint(keepSelection);
}

void SplineControl::MoveSelectedPoint(int x, int y) {
    SplineChannel* curve = GetCurrentCurve();
    if (!curve) return;
    if (curve->MoveSelectedPoint(x, y)) NotifyCurveChanged(-1, true);
}

// A negative `channel` stands for the current one in the event. Recomputing always concerns the
// current curve, so SetValue computes its own channel's coefficients first and passes false.
void SplineControl::NotifyCurveChanged(int channel, bool recompute) {
    SplineChannel* curve = GetCurrentCurve();
    if (recompute && curve) curve->ComputeCoefficients();
    wxWindow* parent = GetParent();
    if (!parent) return;
    auto* event = new NotificationEvent(EVT_NOTIFICATION, GetId());
    event->SetEventObject(this);
    event->SetString(curveName_);
    event->SetInt(channel < 0 ? currentChannel_ : channel);
    // The queue takes ownership of the event and the parent handles it later, so it sees the curve
    // as it is by then.
    wxQueueEvent(parent->GetEventHandler(), event);
}

void SplineControl::SetCursorKind(wxStockCursor cursor) {
    // Mouse moves arrive in quick succession; a cursor is built only when the kind changes.
    if (cursor == cursor_) return;
    cursor_ = cursor;
    SetCursor(wxCursor(cursor));
}

void SplineControl::OnMouse(wxMouseEvent& event) {
    SplineChannel* curve = GetCurrentCurve();
    if (!curve) return;
    // Both ends of the box are valid. With a margin of 10 and a box of 100, a pointer at 115 gives
    // 105 and is held at 100, so a drag outside the box slides along its edge.
    const int x = std::clamp(event.GetX() - margin_.x, 0, box_.x);
    const int y = std::clamp(event.GetY() - margin_.y, 0, box_.y);
    bool changed = false;
    if (event.LeftDown()) {
        const int hit = curve->HitTest(x, y, 10, false);
        if (hit >= 0) {
            curve->SetSelectedIndex(hit);
            if (event.AltDown()) {
                DeleteSelectedPoint(true);
            } else {
                // A copy, taken before the move, since moving may change which point sits at index
                // `hit`.
                const SplinePoint before = *curve->GetPoint(hit);
                curve->MoveSelectedPoint(x, y);  // announced once, below
                // A press beyond a neighbour re-sorts the points: keep the pressed point
                // selected, wherever it now sits.
                for (int i = 0; i < curve->GetPointCount(); ++i) {
                    const SplinePoint* p = curve->GetPoint(i);
                    // A free point is looked for at the pointer's x and y, a fixed one at its old
                    // place, and any other at its old x with the pointer's y.
                    const double wantX = before.flag == kSplinePointFree ? x : before.x;
                    if (p->flag == before.flag && p->x == wantX &&
                        (before.flag == kSplinePointFixed ? p->y == before.y : p->y == y)) {
                        curve->SetSelectedIndex(i);
                        break;
                    }
                }
            }
            changed = true;
        } else if (!event.AltDown() && curve->IsXFree(x)) {
            if (maxPoints_ > 0 && static_cast<unsigned>(curve->GetPointCount()) >= maxPoints_) {
                // Full: a click on empty space neither selects nor announces anything.
                curve->SetSelectedIndex(-1);
            } else {
                // Inserted here rather than through AddPoint so that the change is announced once.
                curve->SetSelectedIndex(curve->InsertPoint(x, y, kSplinePointFree, true, true));
                changed = true;
            }
        }
    } else if (event.LeftIsDown() && event.Dragging() && curve->GetSelectedIndex() >= 0) {
        // A position the curve refuses for the selected point deletes it, unless the count is
        // already down to minPoints_.
        if (curve->CanMoveSelectedTo(x)) {
            curve->MoveSelectedPoint(x, y);
        } else {
            DeleteSelectedPoint(false);
            SetCursorKind(wxCURSOR_ARROW);
        }
        changed = true;
    }
    if (changed) {
        // Refresh only marks the window for painting, so the coefficients recomputed on the next
        // line are ready when OnPaint runs.
        Refresh(false);
        NotifyCurveChanged(-1, true);
    }
    wxStockCursor cursor = wxCURSOR_ARROW;
    // Chosen after the edits, so that it reflects the selection they left; with the button up it
    // is the arrow.
    if (event.LeftIsDown() && curve->GetSelectedIndex() >= 0) {
        switch (curve->GetSelectedFlag()) {
            case kSplinePointFree: cursor = wxCURSOR_SIZING; break;
            case kSplinePointVertical: cursor = wxCURSOR_SIZENS; break;
            case kSplinePointFixed: cursor = wxCURSOR_NO_ENTRY; break;
            default: break;
        }
    }
    SetCursorKind(cursor);
}

void SplineControl::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    Draw(dc);
}

void SplineControl::Draw(wxDC& dc) {
    const wxSize size = GetSize();
    const int W = size.x, H = size.y;
    const int left = margin_.x, right = margin_.x + box_.x, top = margin_.y, bottom = margin_.y + box_.y;
    dc.SetPen(wxPen(background_));
    dc.SetBrush(wxBrush(background_));
    dc.DrawRectangle(0, 0, W, H);

    // Grid levels from the finest up; each level's odd multiples of its step.
    const struct {
        int flag, divisions;
    } levels[3] = {{8, 16}, {4, 8}, {2, 4}};
    // With a box 160 wide and `left` at 10, the last level (d = 4) draws at 50 and 130; flag 1
    // adds the middle line below. Coarser levels come later and so lie on top where lines cross.
    for (int l = 0; l < 3; ++l) {
        dc.SetPen(wxPen(lines_[3 - l]));
        const int d = levels[l].divisions;
        if (verticalGrid_ & levels[l].flag)
            for (int k = 0; 2 * k + 1 < d; ++k) {
                const double x = left + (2.0 * k + 1) * box_.x / d;
                if (x >= right) break;
                dc.DrawLine(static_cast<int>(x), top, static_cast<int>(x), bottom);
            }
        if (horizontalGrid_ & levels[l].flag)
            for (int k = 0; 2 * k + 1 < d; ++k) {
                const double y = top + (2.0 * k + 1) * box_.y / d;
                if (y >= bottom) break;
                dc.DrawLine(left, static_cast<int>(y), right, static_cast<int>(y));
            }
    }
    dc.SetPen(wxPen(lines_[0]));
    if (verticalGrid_ & 1) dc.DrawLine(W / 2, top, W / 2, bottom);
    if (horizontalGrid_ & 1) dc.DrawLine(left, H / 2, right, H / 2);
    dc.SetPen(wxPen(border_));
    dc.DrawLine(left, top, right, top);
    dc.DrawLine(right, top, right, bottom);
    dc.DrawLine(right, bottom, left, bottom);
    dc.DrawLine(left, bottom, left, top);

    const SplineChannel* curve = GetCurrentCurve();
    if (!curve) return;
    // The extra pixel takes in the right and bottom border lines; curve values outside the box are
    // cut off.
    dc.SetClippingRegion(left, top, box_.x + 1, box_.y + 1);
    if (curve->IsValid() && curve->GetPointCount() > 0) {
        // One vertex per pixel column, both edges included: a box of 100 takes 101.
        std::vector<wxPoint> line(std::size_t(box_.x) + 1);
        for (int x = 0; x <= box_.x; ++x)
            line[std::size_t(x)] = wxPoint(left + x, top + static_cast<int>(curve->Evaluate(x)));
        dc.SetPen(wxPen(curveColour_));
        dc.DrawLines(static_cast<int>(line.size()), line.data());
    } else {
        const wxString text = Translate("@CommonCtrl.SplineControl.NoCurve");
        dc.SetFont(GetFont());
        const wxSize t = dc.GetTextExtent(text);
        // Drawn one pixel down and right in the border colour first, as a shadow under the text.
        dc.SetTextForeground(border_);
        dc.DrawText(text, (W - t.x) / 2 + 1, (H - t.y) / 2 + 1);
        dc.SetTextForeground(curveColour_);
        dc.DrawText(text, (W - t.x) / 2, (H - t.y) / 2);
    }
    dc.DestroyClippingRegion();
    // Drawn after the clipping is lifted, so that markers of points on the box's edge reach whole
    // into the margin.
    for (int i = 0; i < curve->GetPointCount(); ++i) {
        const SplinePoint* p = curve->GetPoint(i);
        const bool selected = i == curve->GetSelectedIndex() && p->flag != kSplinePointFixed;
        const wxBitmap& marker = p->flag == kSplinePointVertical ? narrow_[selected] : knob_[selected];
        dc.DrawBitmap(marker, static_cast<int>(margin_.x + p->x - marker.GetWidth() / 2),
                      static_cast<int>(margin_.y + p->y - marker.GetHeight() / 2), true);
    }
}

int SplineControl::ChannelOfName(const wxString& name) const {
    const wxString channel = PartBeforeLast(name);
    for (int i = 0; i < 4; ++i)
        if (channel == kChannelNames[i]) return i;
    // Unknown names fall back to the first channel here, whereas GetValue answers false for them.
    return 0;
}

// As the casts show, type 1 carries an int and type 4 a wxPoint; `value` must point to the
// matching type. Names are matched with case, unlike in GetValue.
void SplineControl::SetValue(const wxString& name, int type, const void* value) {
    if (!value) return;
    const wxString last = name.AfterLast('.');
    if (type == 1 && last == "channel") {
        const int channel = *static_cast<const int*>(value);
        if (channel != currentChannel_) {
            SelectChannel(channel);
            Refresh(false);
        }
    } else if (type == 1 && last == "curvePointCount") {
        const int count = *static_cast<const int*>(value);
        SplineChannel* curve = GetChannelCurve(ChannelOfName(name));
        // Counts from files are kept to what the editor can hold.
        if (!curve || count < 0 || count > kMaxPushedPoints) return;
        curve->SetPointCount(count);
        curve->ComputeCoefficients();
        Refresh(false);
    } else if (type == 4) {
        const int channel = ChannelOfName(name);
        SplineChannel* curve = GetChannelCurve(channel);
        const long n = BracketIndex(name);
        if (!curve || n < 1 || n > kMaxPushedPoints) return;
        // Names count points from 1 and the curve from 0: "[1]" sets point 0.
        curve->SetPoint(static_cast<int>(n - 1), *static_cast<const wxPoint*>(value));
        curve->ComputeCoefficients();
        NotifyCurveChanged(channel, false);
        Refresh(false);
    }
}

bool SplineControl::GetValue(const wxString& name, int type, void* out) {
    if (!out) return false;
    if (type == 1) {
        if (name.CmpNoCase("channel") == 0) {
            *static_cast<int*>(out) = currentChannel_;
            return true;
        }
        // The whole name must match, as in "red.curvePointCount"; SetValue also accepts a prefix
        // before the channel.
        for (int i = 0; i < 4; ++i)
            if (name.CmpNoCase(wxString(kChannelNames[i]) + ".curvePointCount") == 0) {
                const SplineChannel* curve = GetChannelCurve(i);
                if (!curve) return false;
                *static_cast<int*>(out) = curve->GetPointCount();
                return true;
            }
        return false;
    }
    if (type == 4) {
        const wxString channel = PartBeforeLast(name);
        for (int i = 0; i < 4; ++i)
            if (channel.CmpNoCase(kChannelNames[i]) == 0) {
                const SplineChannel* curve = GetChannelCurve(i);
                const long n = BracketIndex(name);
                if (!curve || n < 1 || n > curve->GetPointCount()) return false;
                const SplinePoint* p = curve->GetPoint(static_cast<int>(n - 1));
                *static_cast<wxPoint*>(out) = wxPoint(static_cast<int>(p->x), static_cast<int>(p->y));
                return true;
            }
    }
    return false;
}
