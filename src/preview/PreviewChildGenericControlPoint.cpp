/*
 * Lets the user move a point on a picture and adjust its size and slider values by mouse, and
 * paints the marker and its bracket. Init binds the point to a type, builds the pictures and
 * metrics, then joins the list. Mouse handlers and Draw both work from those metrics through
 * LayoutFor, so what is hit matches what is painted. A press records the starting mouse place and
 * value, OnDrag computes from that start, and OnLeftUp ends the drag. The part under the mouse,
 * the current slider and the pressed flag are shared between the handlers and Draw.
 */
#include "preview/PreviewChildGenericControlPoint.h"

#include <algorithm>
#include <cmath>

#include <wx/dc.h>
#include <wx/dcmemory.h>
#include <wx/window.h>

#include "controls/FontHelper.h"
#include "controls/Palette.h"
#include "preview/PreviewArt.h"

namespace CG = ControlPointGeometry;

wxIMPLEMENT_DYNAMIC_CLASS(PreviewChildGenericControlPoint, PreviewChildObject);

namespace {

const wxColour kArm = skin::colour::kPointArm, kRest = skin::colour::kPointRest, kOutside = skin::colour::kPointOutside;

// White over the picture at `alpha` (straight alpha: the toolkit blends it).
wxBitmap Glow(int width, int height, unsigned char alpha) {
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), 255, 255, 255);
    // InitAlpha must come before GetAlpha, which returns null for an image without an alpha
    // channel.
    image.InitAlpha();
    std::fill_n(image.GetAlpha(), width * height, alpha);
    return image;
}

// One row that closes the bar's glow. The pixel at half the strength of its neighbours rounds the
// corner on the side away from the tracks: pixel 0 when they run right, pixel 2 when they run
// left.
wxBitmap BarEnd(bool rightSide) {
    wxImage image(3, 1);
    image.SetRGB(wxRect(0, 0, 3, 1), 255, 255, 255);
    image.InitAlpha();
    std::fill_n(image.GetAlpha(), 3, 127);
    image.SetAlpha(rightSide ? 0 : 2, 0, 63);
    return image;
}

wxBitmap Picture(PictureName name, wxSize size) {
    wxBitmap b = PreviewArt::Bitmap(name);
    // Without the skins (a program that never built them) an empty picture of the right size
    // keeps the layout.
    return b.IsOk() ? b : Glow(size.x, size.y, 0);
}

}  // namespace

PreviewChildGenericControlPoint::PreviewChildGenericControlPoint() {
    SetHideUnselected(true);
    Init(nullptr);
}

PreviewChildGenericControlPoint::PreviewChildGenericControlPoint(PreviewChildObjectList* list, const wxRect& rect,
                                                                 const wxFont& font, wxPoint position,
                                                                 ControlPointTypeMap& typeMap,
                                                                 const wxString& typeName)
    : PreviewChildObject(list, rect, font), typeName_(typeName), typeMap_(&typeMap) {
    // Written before Init, which carries the position over when it resets the base. The base
    // setter is called directly, so the starting position is not clamped to `rect`.
    ControlPoint::SetPosition(position);
    SetHideUnselected(true);
    ControlPointType* type = nullptr;
    if (!typeName.empty()) type = typeMap[typeName];  // a missing name gets a null entry
    Init(type);
}

// Rebuilds the point for a type, or for none, in which case it has no value sliders and a maximum
// size of 1. The steps depend on each other: MakeImages reads type_ and measures with labelFont_,
// and joining the list comes last so that the point is complete by then.
void PreviewChildGenericControlPoint::Init(ControlPointType* type) {
    type_ = type;
    pressed_ = false;
    part_ = -1;
    cursorKind_ = 0;
    tooltipKind_ = 0;
    const wxPoint position = ControlPoint::GetPosition();
    const int count = type_ ? type_->GetSliderCount() : 0;
    // Assigns just the ControlPoint part of this object, giving it one value per slider. This
    // replaces the old position too, which is why it is saved above and put back below.
    static_cast<ControlPoint&>(*this) = ControlPoint(count);
    ControlPoint::SetPosition(position);
    const ControlPointSliderSpec* size = type_ ? type_->GetSlider(-1) : nullptr;
    SetSizeScale(size ? size->maximum : 1.0);
    labelFont_ = FontHelper::MakeFont(10, false, "Arial");
    MakeImages();
    ClearColour();
    AttachToList();
}

void PreviewChildGenericControlPoint::MakeImages() {
    marker_ = Picture(pictures::ControlPoint::marker, {11, 11});
    sizeKnob_ = Picture(pictures::ControlPoint::sizeKnob, {9, 9});
    valueKnob_ = Picture(pictures::ControlPoint::valueKnob, {7, 7});
    labelLeft_ = Picture(pictures::ControlPoint::labelLeft, {3, 12});
    labelMiddle_ = Picture(pictures::ControlPoint::labelMiddle, {1, 12});
    labelRight_ = Picture(pictures::ControlPoint::labelRight, {3, 12});
    iconFrame_ = Picture(pictures::ControlPoint::iconFrame, {9, 9});

    int width = 0;
    const int count = type_ ? type_->GetSliderCount() : 0;
    // One entry per slider, left invalid where the slider has no icon. Sliders() and Draw index
    // this vector by slider number, so it has to be rebuilt whenever type_ changes.
    icons_.assign(static_cast<size_t>(count), wxBitmap());
    if (count > 0) {
        // Text can be measured only through a device context that has a bitmap selected, hence the
        // small scratch bitmap that is never shown.
        wxBitmap scratch(8, 8);
        wxMemoryDC dc(scratch);
        dc.SetFont(labelFont_);
        for (int i = 0; i < count; ++i) {
            const ControlPointSliderSpec* s = type_->GetSlider(i);
            // Finds the widest label among both ends of every slider, descriptions included,
            // because the metrics take this width as an input.
            for (double end : {s->minimum, s->maximum}) width = std::max(width, dc.GetTextExtent(ValueText(i, end, true)).x);
            if (s->icon.IsOk()) icons_[static_cast<size_t>(i)] = wxBitmap(s->icon);
        }
    }
    // The metrics come from the loaded pictures' real sizes, and the glow pictures below are cut
    // to those metrics, so this order matters.
    metrics_ = CG::MakeMetrics(marker_.GetSize(), sizeKnob_.GetSize(), valueKnob_.GetSize(), width);

    const CG::Metrics& m = metrics_;
    armGlow_ = Glow(m.A - 1, 3, 127);
    barGlow_ = Glow(3, count * m.H + 2, 127);
    barEndLeft_ = BarEnd(false);
    barEndRight_ = BarEnd(true);
    trackGlow_ = Glow(1, 3, 127);
    trackStrip_ = Glow(std::max(m.Ls, m.Lv) + 2, 3, 127);
    wxImage middle = labelMiddle_.ConvertToImage();
    // Stretched once to 512 columns so that a label background needs one clipped draw, not one per
    // column. Nearest-neighbour scaling repeats the column without blending.
    labelStrip_ = wxBitmap(middle.Scale(512, middle.GetHeight(), wxIMAGE_QUALITY_NEAREST));
}

wxString PreviewChildGenericControlPoint::ValueText(int slider, double value, bool withDescription) const {
    const ControlPointSliderSpec* s = type_ ? type_->GetSlider(slider) : nullptr;
    if (!s) return wxString();
    // The cast drops the fraction instead of rounding, so 2.9 shows as 2 on an integer slider.
    wxString text = s->integerValues ? wxString::Format("%d", static_cast<int>(value)) : wxString::Format("%.2f", value);
    text += s->unit;
    if (withDescription) {
        // Descriptions belong to the exact ends of the range, so a value merely close to an end
        // gets none. If both ends are equal, the minimum's description wins.
        const wxString& d = value == s->minimum ? s->minimumDescription
                            : value == s->maximum ? s->maximumDescription
                                                  : wxString();
        if (!d.empty()) text += " (" + d + ")";
    }
    return text;
}

// Builds a fresh snapshot that joins the type's ranges with the point's current values, in the
// form the geometry functions take. It does not follow later changes, so OnDrag and Draw each ask
// for a new one. A slider without an icon gets an empty size.
std::vector<CG::Slider> PreviewChildGenericControlPoint::Sliders() const {
    std::vector<CG::Slider> out;
    const int count = type_ ? type_->GetSliderCount() : 0;
    for (int i = 0; i < count; ++i) {
        const ControlPointSliderSpec* s = type_->GetSlider(i);
        const wxBitmap& icon = icons_[static_cast<size_t>(i)];
        out.push_back({s->minimum, s->maximum, ControlPoint::GetValue(i), s->increment, s->integerValues != 0,
                       icon.IsOk() ? icon.GetSize() : wxSize()});
    }
    return out;
}

CG::Layout PreviewChildGenericControlPoint::LayoutFor(const PreviewViewInfo& view) {
    return CG::MakeLayout(metrics_, view.ImageToDrawing(GetPosition()), GetValueCount(), view);
}

CG::Hit PreviewChildGenericControlPoint::HitPart(wxPoint p, const PreviewViewInfo& view) {
    const ControlPointSliderSpec* size = type_ ? type_->GetSlider(-1) : nullptr;
    const wxSize sizeIcon = size && size->icon.IsOk() ? size->icon.GetSize() : wxSize();
    return CG::HitPart(metrics_, LayoutFor(view), p, IsSelected(), GetSizeExact(), GetSizeScale(), sizeIcon, Sliders());
}

// A 3 by 3 square in image pixels centred on the point, which the notifications pass along. It is
// unrelated to the size of the marker or bracket; GetDrawnRect covers those in drawing pixels.
wxRect PreviewChildGenericControlPoint::GetRect() {
    const wxPoint p = GetPosition();
    return wxRect(p.x - 1, p.y - 1, 3, 3);
}

wxRect PreviewChildGenericControlPoint::GetDrawnRect(const PreviewViewInfo& view) {
    const CG::Metrics& m = metrics_;
    const CG::Layout l = LayoutFor(view);
    // One spare pixel around the marker: with m.R at 5 the square runs from -6 to +6, 13 pixels
    // wide.
    wxRect r(l.p.x - m.R - 1, l.p.y - m.R - 1, 2 * m.R + 3, 2 * m.R + 3);
    // Tooltip boxes and value labels are measured only while drawing: a generous margin.
    const int tip = tooltipKind_ != 0 ? 200 : 0;
    if (IsSelected()) {
        // The bracket can open to either side and up or down, so the rectangle reaches equally far
        // in both directions and need not know which was chosen.
        const int reach = m.R + m.A + std::max(m.Ls, m.Lv + m.G + m.W) + 80 + tip;
        const int rows = (l.count + 1) * m.H + 12;
        r.Union(wxRect(l.p.x - reach, l.p.y - rows, 2 * reach + 1, 2 * rows + 1));
        if (pressed_) {
            // Same radius as the circle in Draw, plus 2 pixels of margin; keep the two formulas in
            // step. A size of 100 shown at 1/2 gives 52, so a square of 105 pixels.
            const int radius = static_cast<int>(std::max(GetSizeExact() * view.num / view.den, 1.0)) + 2;
            r.Union(wxRect(l.p.x - radius, l.p.y - radius, 2 * radius + 1, 2 * radius + 1));
        }
    } else if (tip) {
        r.Inflate(tip, 20);
    }
    return r;
}

void PreviewChildGenericControlPoint::SetPosition(wxPoint p) {
    const wxRect& r = GetBounds();
    // The last allowed column is the last one inside the bounds: x 0 with width 100 allows 0 to
    // 99. The inner max covers an empty rectangle, since std::clamp requires that the upper limit
    // is not below the lower.
    p.x = std::clamp(p.x, r.x, std::max(r.x, r.x + r.width - 1));
    p.y = std::clamp(p.y, r.y, std::max(r.y, r.y + r.height - 1));
    ControlPoint::SetPosition(p);
}

// Makes a new point of the same type in the same list. The constructor joins the list first and
// size and values are copied afterwards, without notifications from here. The copy starts with
// part_ at -1, which lets OnLeftDown hand it a running drag.
PreviewChildObject* PreviewChildGenericControlPoint::Clone() {
    // Stands in for a default-constructed point, which has no map. Its type name is empty too, so
    // the constructor looks nothing up and this shared map stays empty.
    static ControlPointTypeMap noTypes;
    auto* copy = new PreviewChildGenericControlPoint(GetList(), GetBounds(), GetFont(), GetPosition(),
                                                     typeMap_ ? *typeMap_ : noTypes, typeName_);
    copy->SetSize(GetSize());  // whole pixels, as the control point's setter takes them
    for (int i = 0; i < std::min(GetValueCount(), copy->GetValueCount()); ++i)
        copy->ControlPoint::SetValue(i, ControlPoint::GetValue(i));
    return copy;
}

void PreviewChildGenericControlPoint::SetValue(const wxString& name, double value) {
    if (name == SizeSliderSpec().name) {
        SetSizeExact(std::clamp(value, 0.0, std::max(0.0, GetSizeScale())));
        return;
    }
    for (int i = 0; type_ && i < type_->GetSliderCount(); ++i) {
        const ControlPointSliderSpec* s = type_->GetSlider(i);
        if (s->name != name) continue;
        ControlPoint::SetValue(i, std::clamp(value, s->minimum, std::max(s->minimum, s->maximum)));
        return;
    }
}

// The -1 for an unknown name cannot be told from a real -1 on a slider whose range includes it.
double PreviewChildGenericControlPoint::GetValue(const wxString& name) const {
    if (name == SizeSliderSpec().name) return GetSizeExact();
    for (int i = 0; type_ && i < type_->GetSliderCount(); ++i)
        if (type_->GetSlider(i)->name == name) return ControlPoint::GetValue(i);
    return -1;
}

// ---- Mouse ----

void PreviewChildGenericControlPoint::UpdateHover(wxWindow* window, int part, bool active, int modifiers) {
    int cursor = 0, tooltip = 0;
    switch (part) {
        case CG::kMarker: cursor = (modifiers & PreviewViewInfo::kAlt) ? 4 : 3; tooltip = 3; break;
        case CG::kSizeKnob:
        case CG::kSizeTrack: cursor = 1; tooltip = 1; break;
        case CG::kValueKnob:
        case CG::kValueTrack: cursor = 2; tooltip = 2; break;
        case CG::kSizeIcon: tooltip = 1; break;
        case CG::kValueIcon: tooltip = 2; break;
        default: break;
    }
    if (!active) tooltip = 0;
    if (cursor != cursorKind_) {
        cursorKind_ = cursor;
        // Kind 0 is stored but sets no cursor here. Storing it makes the next visit to a part
        // count as a change, so its cursor is set again.
        if (window && cursor != 0) {
            if (cursor <= 2) window->SetCursor(wxCursor(wxCURSOR_HAND));
            else
                window->SetCursor(PreviewArt::Cursor(
                    cursor == 3 ? pictures::ControlPoint::cursorMove : pictures::ControlPoint::cursorDuplicate, 1, 2));
        }
    }
    if (tooltip != tooltipKind_) {
        tooltipKind_ = tooltip;
        NotifyChanged(GetRect(), false, false, 0);
    }
}

void PreviewChildGenericControlPoint::OnMouseEnter(wxPoint p, const PreviewViewInfo& view, wxWindow* window, bool) {
    const CG::Hit h = HitPart(p, view);
    part_ = h.part;
    // A hit outside the sliders keeps the last index, so sliderIndex_ means something only
    // together with a value part.
    if (h.slider >= 0) sliderIndex_ = h.slider;
    UpdateHover(window, part_, true, view.modifiers);
}

void PreviewChildGenericControlPoint::OnMouseMove(wxPoint p, const PreviewViewInfo& view, wxWindow* window, bool s) {
    OnMouseEnter(p, view, window, s);
}

void PreviewChildGenericControlPoint::OnRightDown(wxPoint p, const PreviewViewInfo& view, wxWindow* window, bool s) {
    OnMouseEnter(p, view, window, s);
}

void PreviewChildGenericControlPoint::OnMouseLeave(wxPoint, const PreviewViewInfo& view, wxWindow* window) {
    // Uses 0 because -1 is the starting state that makes OnLeftDown skip the hit test and take the
    // marker.
    part_ = 0;
    UpdateHover(window, 0, false, view.modifiers);
}

// Starts a drag by fixing its reference: the mouse place plus the position, size or value at that
// moment. A press on a track becomes a knob drag and passes straight into OnDrag, which sends the
// notification, so that branch returns early.
void PreviewChildGenericControlPoint::OnLeftDown(wxPoint p, const PreviewViewInfo& view, wxWindow* window, bool) {
    pressed_ = true;
    dragStartMouse_ = p;
    int part = CG::kMarker;
    if (part_ != -1) {
        // A point never under the mouse (a fresh duplicate taking over a drag) is dragged by its marker.
        const CG::Hit h = HitPart(p, view);
        part = h.part;
        if (h.slider >= 0) sliderIndex_ = h.slider;
    }
    part_ = part;
    UpdateHover(window, part, true, view.modifiers);
    switch (part) {
        case CG::kMarker:
            SetSelectedAt(GetRect(), true);
            dragStartPosition_ = GetPosition();
            break;
        case CG::kSizeKnob: dragStartValue_ = GetSizeExact(); break;
        case CG::kValueKnob: dragStartValue_ = ControlPoint::GetValue(sliderIndex_); break;
        case CG::kSizeTrack:
        case CG::kValueTrack: {
            // The knob jumps under the mouse: the drag starts where its centre is drawn.
            const CG::Layout l = LayoutFor(view);
            if (part == CG::kSizeTrack) {
                part_ = CG::kSizeKnob;
                dragStartValue_ = GetSizeExact();
                // Moving the start to the knob's centre makes the first drag cover the whole gap.
                // With the centre at 120 and the press at 150, OnDrag sees a distance of 30, and
                // later moves continue from the same start.
                dragStartMouse_.x = CG::SizeKnobCentreX(metrics_, l, GetSizeExact(), GetSizeScale());
            } else {
                part_ = CG::kValueKnob;
                dragStartValue_ = ControlPoint::GetValue(sliderIndex_);
                dragStartMouse_.x = CG::ValueKnobCentreX(metrics_, l, Sliders()[static_cast<size_t>(sliderIndex_)]);
            }
            OnDrag(p, view, window);
            return;
        }
        default: break;
    }
    NotifyChanged(GetRect(), false, false, 0);
}

void PreviewChildGenericControlPoint::OnDrag(wxPoint p, const PreviewViewInfo& view, wxWindow*) {
    // The distance is taken from the start of the drag, not from the previous event, so rounding
    // does not add up over many moves.
    const wxSize d(p.x - dragStartMouse_.x, p.y - dragStartMouse_.y);
    const CG::Layout l = LayoutFor(view);
    if (part_ == CG::kMarker) {
        // Goes to the base setter, past this class's SetPosition, so the clamp to GetBounds() is
        // not applied here.
        ControlPoint::SetPosition(CG::DragMarker(dragStartPosition_, d, view));
        ClearColour();
    } else if (part_ == CG::kSizeKnob) {
        const double size = CG::DragSize(metrics_, l.dx, dragStartValue_, d.x, GetSizeScale());
        // The value notification goes out only for a real change, so pulling a knob further past
        // its limit sends none. The general one below is sent for every drag event.
        if (size != GetSizeExact()) {
            SetSizeExact(size);
            NotifyValue(SizeSliderSpec().name, size, 0);
        }
    } else if (part_ == CG::kValueKnob && sliderIndex_ >= 0 && sliderIndex_ < GetValueCount()) {
        const double v = CG::DragValue(metrics_, l.dx, dragStartValue_, d.x, Sliders()[static_cast<size_t>(sliderIndex_)]);
        if (v != ControlPoint::GetValue(sliderIndex_)) {
            ControlPoint::SetValue(sliderIndex_, v);
            NotifyValue(type_->GetSlider(sliderIndex_)->name, v, 0);
        }
    }
    NotifyChanged(GetRect(), true, false, 0);
}

void PreviewChildGenericControlPoint::OnLeftUp(wxPoint p, const PreviewViewInfo& view, wxWindow* window, bool) {
    pressed_ = false;
    // Hit-tests again because the drag may have moved the marker or knob away from the mouse.
    // Passing false next hides the tooltip until the mouse moves again.
    const CG::Hit h = HitPart(p, view);
    part_ = h.part;
    if (h.slider >= 0) sliderIndex_ = h.slider;
    UpdateHover(window, part_, false, view.modifiers);
    NotifyChanged(GetRect(), true, true, 0);
}

bool PreviewChildGenericControlPoint::HitTest(wxPoint p, const PreviewViewInfo& view, bool) {
    return HitPart(p, view).part != CG::kNone;
}

// ---- Drawing ----

namespace {
// Flags to combine with |. Without a horizontal flag the text starts to the right of the anchor;
// without a vertical one it starts at the anchor's row.
constexpr int kAlignCentreH = 0x100, kAlignRight = 0x200, kAlignBottom = 0x400, kAlignCentreV = 0x800;
}

// `x` and `width` describe the text, and each end cap overlaps it by one column. With x 10, width
// 20 and caps 3 wide, the caps cover 8 to 10 and 29 to 31 and the middle 11 to 28.
void PreviewChildGenericControlPoint::DrawLabelBackground(wxDC& dc, int x, int y, int width) {
    dc.DrawBitmap(labelLeft_, x - labelLeft_.GetWidth() + 1, y, false);
    if (width > 2) {
        const wxDCClipper clip(dc, x + 1, y, width - 2, labelStrip_.GetHeight());
        dc.DrawBitmap(labelStrip_, x + 1, y, false);
    }
    dc.DrawBitmap(labelRight_, x + width - 1, y, false);
}

bool PreviewChildGenericControlPoint::DrawLabelBox(wxDC& dc, wxPoint anchor, int align, wxSize area,
                                                   const wxString& text) {
    if (text.empty()) return true;
    wxSize ts = dc.GetTextExtent(text);
    ts.y = std::max(ts.y, dc.GetCharHeight());
    int x = (align & kAlignRight)     ? anchor.x - ts.x - labelRight_.GetWidth()
            : (align & kAlignCentreH) ? anchor.x - ts.x / 2
                                      : anchor.x + labelLeft_.GetWidth();
    int y = (align & kAlignBottom) ? anchor.y - ts.y : (align & kAlignCentreV) ? anchor.y - ts.y / 2 : anchor.y;
    // Refuses a text that would leave the visible area, and draws nothing then. Draw uses this
    // result to fall back to a slider's icon or label. An empty text counts as drawn.
    if (x < 0 || x + ts.x > area.x || y < 0 || y + ts.y > area.y) return false;
    DrawLabelBackground(dc, x, y, ts.x);
    dc.DrawText(text, x, y);
    return true;
}

// `from` and `to` are columns counted from the bar in the bracket's direction, both included. With
// the bar at 100, dx -1 and columns 2 to 10, the glow covers x 90 to 98.
void PreviewChildGenericControlPoint::DrawGlowRow(wxDC& dc, const CG::Layout& l, int y, int from, int to) {
    if (to < from) return;
    const int a = l.bar + l.dx * from, b = l.bar + l.dx * to;
    const int left = std::min(a, b);
    const wxDCClipper clip(dc, left, y, std::abs(b - a) + 1, 3);
    dc.DrawBitmap(trackStrip_, left, y, false);
}

void PreviewChildGenericControlPoint::Draw(wxDC& dc, const wxRect&, const PreviewViewInfo& view, bool, bool,
                                           bool drawAll) {
    dc.SetFont(labelFont_);
    dc.SetTextForeground(*wxBLACK);
    if (GetHideUnselected() && !drawAll && !IsSelected()) return;
    const CG::Metrics& m = metrics_;
    const CG::Layout l = LayoutFor(view);
    const wxPoint P = l.p;
    const int N = l.count, dx = l.dx, dy = l.dy, B = l.bar;
    // The visible part of the picture in drawing pixels, the limit for tooltip boxes: 400 image
    // pixels at 3/2 make 600.
    const wxSize area(view.visibleRect.width * view.num / view.den, view.visibleRect.height * view.num / view.den);
    dc.DrawBitmap(marker_, P.x - m.R, P.y - m.R, true);
    if (tooltipKind_ == 3 && type_) {
        if (!IsSelected()) {
            const int e = (l.side == 0 || l.side == 2) ? -1 : 1;
            DrawLabelBox(dc, wxPoint(P.x + e * (m.R + 3), P.y), kAlignCentreV | (e < 0 ? kAlignRight : 0), area,
                         type_->GetTooltip());
        } else {
            // Once selected, the tooltip goes above or below the marker so that the arm, which
            // runs along row P.y, does not cross it.
            const int f = (l.side == 2 || l.side == 3) ? -1 : 1;
            DrawLabelBox(dc, wxPoint(P.x, P.y + f * (m.R + 3)), kAlignCentreH | (f < 0 ? kAlignBottom : 0), area,
                         type_->GetTooltip());
        }
    }
    if (!IsSelected()) return;

    // Arms and bar.
    dc.DrawBitmap(armGlow_, dx < 0 ? B + 2 : P.x + m.R, P.y - 1, true);
    dc.DrawBitmap(barGlow_, B - 1, dy < 0 ? P.y - N * m.H : P.y - 1, true);
    // The cap takes the row directly after the bar glow. With two sliders, m.H 14 and dy 1, the
    // glow is 30 rows, P.y - 1 to P.y + 28, and the cap sits at P.y + 29.
    dc.DrawBitmap(dx < 0 ? barEndLeft_ : barEndRight_, B - 1, dy < 0 ? P.y - N * m.H - 1 : P.y + N * m.H + 1, true);
    dc.SetPen(wxPen(kArm));
    dc.DrawLine(P.x + dx * m.R, P.y, B, P.y);
    dc.DrawLine(B, P.y, B, dy < 0 ? P.y - N * m.H - 1 : P.y + N * m.H + 1);

    // -2 means no slider is being dragged, -1 the size slider, 0 and up a value slider. The active
    // one shows its full track, the others just the stretch up to the knob.
    int active = -2;
    // Relies on the numeric order of the part constants: the marker and both knobs must lie within
    // this range. Tracks need no case, since OnLeftDown has already turned them into knobs.
    if (pressed_ && part_ >= CG::kMarker && part_ <= CG::kValueKnob) {
        const int radius = static_cast<int>(std::max(GetSizeExact() * view.num / view.den, 1.0));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.SetPen(wxPen(skin::colour::kPointRingShade));
        dc.DrawCircle(P, radius);
        // The dotted ring goes over the solid one of the same radius, so the two colours alternate
        // along the circle.
        dc.SetPen(wxPen(skin::colour::kPointRing, 1, wxPENSTYLE_DOT));
        dc.DrawCircle(P, radius);
        if (part_ == CG::kSizeKnob) active = -1;
        if (part_ == CG::kValueKnob) active = sliderIndex_;
    }

    // Size slider. The dark line runs from the bar to the knob's near edge, the grey rest from
    // its far edge to the end.
    const wxRect sk = CG::SizeKnobRect(m, l, GetSizeExact(), GetSizeScale());
    // GetRight() is the last column inside the rectangle, and DrawLine leaves out its end point.
    // For a knob over 40 to 48 with dx 1, the dark line ends at 39 and the grey one starts at 49.
    const int skNear = dx > 0 ? sk.x : sk.GetRight(), skFar = dx > 0 ? sk.GetRight() + 1 : sk.x - 1;
    if (active == -1) {
        DrawGlowRow(dc, l, P.y - 1, 2, m.Ls + 1);
        dc.DrawBitmap(trackGlow_, B + dx * m.Ls, P.y - 2, false);
        dc.SetPen(wxPen(kArm));
        dc.DrawLine(B + dx, P.y, skNear, P.y);
        dc.SetPen(wxPen(kRest));
        dc.DrawLine(skFar, P.y, B + dx * m.Ls, P.y);
        dc.DrawLine(B + dx * m.Ls, P.y, B + dx * m.Ls, P.y - 3);
    } else {
        DrawGlowRow(dc, l, P.y - 1, 2, m.T + CG::SizeKnobOffset(m, GetSizeExact(), GetSizeScale()));
        dc.SetPen(wxPen(kArm));
        dc.DrawLine(B + dx, P.y, skNear, P.y);
    }
    dc.DrawBitmap(sizeKnob_, sk.x, P.y - m.Rs, true);
    if (tooltipKind_ == 1)
        DrawLabelBox(dc, wxPoint(P.x - dx * (m.R + 3), P.y), kAlignCentreV | (dx > 0 ? kAlignRight : 0), area,
                     SizeSliderSpec().tooltip);

    // Value sliders.
    const std::vector<CG::Slider> sliders = Sliders();
    for (int i = 0; i < N; ++i) {
        const ControlPointSliderSpec* s = type_->GetSlider(i);
        const CG::Slider& v = sliders[static_cast<size_t>(i)];
        const int y = l.Row(m, i);
        const wxRect kr = CG::ValueKnobRect(m, l, i, v);
        const int kNear = dx > 0 ? kr.x : kr.GetRight();
        const int end = B + dx * m.Lv;
        if (i == active) {
            DrawGlowRow(dc, l, y - 1, 2, m.Lv + 1);
            dc.DrawBitmap(trackGlow_, end, y - 2, false);
            int a = B + dx, b = end;
            const double span = v.maximum - v.minimum;
            // The parts of the track outside the proposed range get their own colour and a tick at
            // the border. The test on span keeps `at` from dividing by zero when the range is
            // empty.
            const bool low = s->hasProposedRange && v.minimum < s->proposedMinimum && span > 0;
            const bool high = s->hasProposedRange && v.maximum > s->proposedMaximum && span > 0;
            auto at = [&](double value) {
                // Puts a value where the knob's centre would be. With B 100, dx 1, a range of 0 to
                // 100, Tv() 50, T 3 and Kw 8, the value 20 gives 10 + 3 + 4 + 0.5, so x 117.
                return static_cast<int>(B + dx * ((value - v.minimum) * m.Tv() / span + m.T + m.Kw / 2 + 0.5));
            };
            if (low) a = at(s->proposedMinimum);
            if (high) b = at(s->proposedMaximum);
            dc.SetPen(wxPen(kArm));
            dc.DrawLine(a, y, b, y);
            if (low) {
                dc.SetPen(wxPen(kOutside));
                dc.DrawLine(B + dx, y, a, y);
                dc.SetPen(wxPen(kRest));
                dc.DrawLine(a, y - 3, a, y + 4);
            }
            if (high) {
                dc.SetPen(wxPen(kOutside));
                dc.DrawLine(b, y, end, y);
                dc.SetPen(wxPen(kRest));
                dc.DrawLine(b, y - 3, b, y + 4);
            }
            // Uses the pen left by the code above: kRest if either border was drawn, otherwise
            // kArm.
            dc.DrawLine(end, y, end, y - 3);
        } else {
            DrawGlowRow(dc, l, y - 1, 2, m.T + CG::ValueKnobOffset(m, v.value, v.minimum, v.maximum));
            dc.SetPen(wxPen(kArm));
            dc.DrawLine(B + dx, y, kNear, y);
        }
        dc.DrawBitmap(valueKnob_, kr.x - 1, kr.y - 1, false);

        // Icon, label and tooltip sit across the bar from the track, m.G pixels away. The tooltip
        // takes the place of the other two while it fits.
        const wxPoint q(B - dx * m.G, y);
        bool drawn = false;
        if (tooltipKind_ == 2 && i == sliderIndex_)
            drawn = DrawLabelBox(dc, q, kAlignCentreV | (dx > 0 ? kAlignRight : 0), area, s->tooltip);
        if (!drawn) {
            const wxBitmap& icon = icons_[static_cast<size_t>(i)];
            if (icon.IsOk()) {
                // With dx 1 the frame's last column lands on q.x: 9 wide at q.x 100 covers 92 to
                // 100. The icon goes one pixel inside it.
                const int fx = dx > 0 ? q.x - iconFrame_.GetWidth() + 1 : q.x;
                const int fy = q.y - iconFrame_.GetHeight() / 2;
                dc.DrawBitmap(iconFrame_, fx, fy, true);
                dc.DrawBitmap(icon, fx + 1, fy + 1, false);
            } else if (!s->label.empty()) {
                const wxSize ts = dc.GetTextExtent(s->label);
                dc.DrawText(s->label, dx > 0 ? q.x - ts.x : q.x, q.y - ts.y / 2);
            }
        }
        if (i == active) {
            const wxString text = ValueText(i, v.value, true);
            const wxSize ts = dc.GetTextExtent(text);
            // The value label stands beyond the far end of the track. With dx -1 the text width is
            // subtracted, so that it ends there instead of running back over the track.
            const int x = dx < 0 ? B + dx * (m.Lv + m.G) - ts.x : B + dx * (m.Lv + m.G) + 1;
            DrawLabelBackground(dc, x, y - ts.y / 2, ts.x);
            dc.DrawText(text, x, y - ts.y / 2);
        }
    }
}
