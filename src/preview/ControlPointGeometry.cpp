/*
 * Computes where a control point's marker, knobs, tracks and icons lie, which of them a point
 * hits, and what a drag yields. MakeLayout first picks the side the bracket opens to, and the
 * rectangles, hit test and knob centres all build on that layout. Knob offsets turn values into
 * pixels along the travel, and the drag functions turn pixels back into values with the same
 * travel lengths. No state is kept between calls.
 */
#include "preview/ControlPointGeometry.h"

#include <algorithm>
#include <cmath>

namespace ControlPointGeometry {

// Both sliders end 100 pixels past the track's start, whatever the bitmaps' size; larger knobs
// therefore shorten the travel. With Rs = 4 the size knob travels 91 pixels, with Kw = 5 the value
// knob 95.
Metrics MakeMetrics(wxSize marker, wxSize sizeKnob, wxSize valueKnob, int labelWidth) {
    Metrics m;
    m.R = marker.x / 2;
    m.Rs = sizeKnob.x / 2;
    m.Kw = valueKnob.x - 2;
    m.Kh = valueKnob.y - 2;
    m.Ls = m.T + 100;
    m.Lv = m.T + 100;
    m.W = labelWidth;
    return m;
}

// The room needed in drawing pixels is turned into image units by den / num before it is compared
// with the visible size. With p.x = 100, the default metrics and num / den = 1 / 2, 231 pixels
// become 462 units, so the bracket opens right when more than 462 are visible. A side without room
// leaves its bit clear, which means left or up.
int LayoutSide(const Metrics& m, wxPoint p, int sliderCount, const PreviewViewInfo& view) {
    const int extent = std::max(m.Ls, m.Lv + m.G + m.W);
    int side = 0;
    if ((p.x + m.R + m.A + extent + 1) * view.den / view.num < view.visibleRect.width) side |= 1;
    if ((p.y + sliderCount * m.H + m.Kh / 2 + 1) * view.den / view.num < view.visibleRect.height) side |= 2;
    return side;
}

Layout MakeLayout(const Metrics& m, wxPoint p, int sliderCount, const PreviewViewInfo& view) {
    Layout l;
    l.p = p;
    l.count = sliderCount;
    l.side = LayoutSide(m, p, sliderCount, view);
    l.dx = (l.side & 1) ? 1 : -1;
    l.dy = (l.side & 2) ? 1 : -1;
    l.bar = p.x + l.dx * (m.R + m.A);
    l.track = l.bar + l.dx * m.T;
    return l;
}

int SizeKnobOffset(const Metrics& m, double size, double maxSize) {
    if (maxSize <= 0) return 0;
    return Round(size / maxSize * m.Ts());
}

// Value 25 in 0 to 100 with a travel of 95 gives 23.75, rounded to 24. The negated test also turns
// away NaN limits. A value outside the range is not clamped here.
int ValueKnobOffset(const Metrics& m, double value, double minimum, double maximum) {
    if (!(maximum > minimum)) return 0;
    return Round((value - minimum) / (maximum - minimum) * m.Tv());
}

wxRect SizeKnobRect(const Metrics& m, const Layout& l, double size, double maxSize) {
    const int ks = SizeKnobOffset(m, size, maxSize);
    const int left = l.dx > 0 ? l.track + ks : l.track - ks - 2 * m.Rs;
    return wxRect(left, l.p.y - m.Rs, 2 * m.Rs + 1, 2 * m.Rs + 1);
}

// Facing left, the rectangle is mirrored so that its right edge lies at track - ki. The height is
// forced odd to centre it on the row: Kh = 6 gives 7.
wxRect ValueKnobRect(const Metrics& m, const Layout& l, int i, const Slider& s) {
    const int ki = ValueKnobOffset(m, s.value, s.minimum, s.maximum);
    const int left = l.dx > 0 ? l.track + ki : l.track - ki - (m.Kw - 1);
    return wxRect(left, l.Row(m, i) - m.Kh / 2, m.Kw, 2 * (m.Kh / 2) + 1);
}

wxRect IconRect(const Metrics& m, const Layout& l, int y, wxSize size) {
    int x = l.bar - l.dx * m.G;
    if (l.dx > 0) x -= size.x - 1;
    return wxRect(x, y - size.y / 2, size.x, size.y);
}

namespace {
// Puts back the one-pixel rim that MakeMetrics took off the value knob, and widens the size knob's
// target likewise.
wxRect Grown(wxRect r) {
    r.Inflate(1, 1);
    return r;
}
// The track reaches from its start to the knob's offset, so at offset 0 it is empty and cannot be
// hit.
wxRect TrackRect(const Layout& l, int y, int offset) {
    return l.dx > 0 ? wxRect(l.track, y - 1, offset, 3) : wxRect(l.track - offset, y - 1, offset, 3);
}
}  // namespace

// The order decides overlaps: the marker wins over all else, and a knob over the track its rim
// covers. An unselected point answers by its marker alone. The circle's edge is outside: with R =
// 5, the offset (3, 4) misses.
Hit HitPart(const Metrics& m, const Layout& l, wxPoint point, bool selected, double size, double maxSize,
            wxSize sizeIcon, const std::vector<Slider>& sliders) {
    const int ddx = point.x - l.p.x, ddy = point.y - l.p.y;
    if (ddx * ddx + ddy * ddy < m.R * m.R) return {kMarker, -1};
    if (!selected) return {};
    if (Grown(SizeKnobRect(m, l, size, maxSize)).Contains(point)) return {kSizeKnob, -1};
    if (TrackRect(l, l.p.y, SizeKnobOffset(m, size, maxSize)).Contains(point)) return {kSizeTrack, -1};
    if (sizeIcon.x > 0 && sizeIcon.y > 0 && IconRect(m, l, l.p.y, sizeIcon).Contains(point)) return {kSizeIcon, -1};
    for (int i = 0; i < static_cast<int>(sliders.size()); ++i) {
        const Slider& s = sliders[static_cast<size_t>(i)];
        const int y = l.Row(m, i);
        if (Grown(ValueKnobRect(m, l, i, s)).Contains(point)) return {kValueKnob, i};
        if (TrackRect(l, y, ValueKnobOffset(m, s.value, s.minimum, s.maximum)).Contains(point)) return {kValueTrack, i};
        if (s.icon.x > 0 && s.icon.y > 0 && IconRect(m, l, y, s.icon).Contains(point)) return {kValueIcon, i};
    }
    return {};
}

int SizeKnobCentreX(const Metrics& m, const Layout& l, double size, double maxSize) {
    return l.p.x + l.dx * (m.R + m.A + m.T + m.Rs + SizeKnobOffset(m, size, maxSize));
}

int ValueKnobCentreX(const Metrics& m, const Layout& l, const Slider& s) {
    return l.p.x + l.dx * (m.R + m.A + m.T + m.Kw / 2 + ValueKnobOffset(m, s.value, s.minimum, s.maximum));
}

// With num / den = 1 / 4, a drag of 10 pixels moves the marker 40 units. The inner max keeps the
// upper bound from falling below the lower one for an empty rectangle, which std::clamp does not
// allow.
wxPoint DragMarker(wxPoint start, wxSize d, const PreviewViewInfo& view) {
    const wxRect& v = view.visibleRect;
    wxPoint p(start.x + d.x * view.den / view.num, start.y + d.y * view.den / view.num);
    p.x = std::clamp(p.x, v.x, std::max(v.x, v.x + v.width - 1));
    p.y = std::clamp(p.y, v.y, std::max(v.y, v.y + v.height - 1));
    return p;
}

double DragSize(const Metrics& m, int dx, double start, int dxDrawing, double maxSize) {
    const double delta = static_cast<double>(dxDrawing) / m.Ts() * maxSize;
    return std::clamp(dx > 0 ? start + delta : start - delta, 0.0, std::max(0.0, maxSize));
}

double SnapStep(double increment, bool integer) {
    if (!integer) return increment;
    const double step = std::floor(increment);
    return step == 0 ? 1.0 : step;
}

// With step 4 and range 0 to 10, the value 10 rounds up to 12 and is brought back to 10, so a
// result may lie off the step grid at the limits.
double Snap(double value, double step, double minimum, double maximum) {
    if (step <= 0) return value;
    // Nearest both ways (the remainder's sign would send negative values toward zero), and
    // back into the range: a maximum off the step grid is never passed.
    const double snapped = std::round(value / step) * step;
    return std::clamp(snapped, minimum, std::max(minimum, maximum));
}

// On a travel of 95 and a range of 0 to 100, 19 pixels are worth 20: from 50 that gives 70 facing
// right and 30 facing left, before snapping.
double DragValue(const Metrics& m, int dx, double start, int dxDrawing, const Slider& s) {
    const double delta = static_cast<double>(dxDrawing) / m.Tv() * (s.maximum - s.minimum);
    const double hi = std::max(s.minimum, s.maximum);
    const double v = std::clamp(dx > 0 ? start + delta : start - delta, s.minimum, hi);
    return Snap(v, SnapStep(s.increment, s.integer), s.minimum, hi);
}

}  // namespace ControlPointGeometry
