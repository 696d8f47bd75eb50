/*
 * Keeps a directed line in area coordinates and works out where it cuts the image area and the
 * window, what a point hits on it and the two halves it makes. Compute derives the cuts and the
 * handle from the line and has to run before Normalise, which reads the cuts. A mouse action goes
 * through Press, Drag and Release: the line may leave the area during the drag, and Release brings
 * it back. SetArea places the line after a resize from stored fractions of the area's size.
 */
#include "preview/SeparatorGeometry.h"

#include <algorithm>
#include <cmath>

namespace SeparatorGeometryMath {

EdgeCut IntersectEdge(wxPoint a, wxPoint b, wxPoint s, wxPoint e) {
    EdgeCut out;
    if (s == e) return out;
    if (a.x == b.x && e.x != s.x) {
        const double y = static_cast<double>(a.x - s.x) * (e.y - s.y) / (e.x - s.x) + s.y;
        if (std::min(a.y, b.y) <= y && y < std::max(a.y, b.y)) {
            out.cut = wxPoint(a.x, static_cast<int>(y));
            // The rectangle's edges run clockwise, so the sign of edge direction times line
            // direction tells entering from leaving: the right edge runs down, and a line going
            // right gives a positive product, hence +1.
            out.crossing = static_cast<long long>(b.y - a.y) * (e.x - s.x) <= 0 ? -1 : 1;
        }
    } else if (a.y == b.y && e.y != s.y) {
        const double x = e.x == s.x ? s.x
                                    : (a.y - s.y) / (static_cast<double>(e.y - s.y) / (e.x - s.x)) + s.x;
        if (std::min(a.x, b.x) <= x && x < std::max(a.x, b.x)) {
            out.cut = wxPoint(static_cast<int>(x), a.y);
            out.crossing = static_cast<long long>(b.x - a.x) * (e.y - s.y) < 0 ? 1 : -1;
        }
    }
    return out;
}

RectCuts CutRectangle(wxPoint tl, wxPoint br, wxPoint s, wxPoint e) {
    const wxPoint corners[4] = {tl, wxPoint(br.x, tl.y), br, wxPoint(tl.x, br.y)};
    RectCuts out;
    for (int t = 0; t < 4; ++t) {
        const EdgeCut c = IntersectEdge(corners[t], corners[(t + 1) % 4], s, e);
        out.cut[t] = c.cut;
        out.crossing[t] = c.crossing;
        if (c.crossing < 0) out.entry = t;
        if (c.crossing > 0) out.exit = t;
    }
    return out;
}

// The height of the triangle a, b, p, from its area by Heron's formula: (0, 0), (10, 0) and p =
// (0, 3) have area 15, so the distance is 2 * 15 / 10 = 3.
double DistanceToLine(wxPoint p, wxPoint a, wxPoint b) {
    auto len = [](wxPoint u, wxPoint v) { return std::hypot(double(u.x - v.x), double(u.y - v.y)); };
    const double ab = len(a, b), ap = len(a, p), bp = len(b, p);
    if (!(ab > 0)) return 1000.0;
    const double s = (ab + ap + bp) / 2;
    // Rounding can push the product slightly below zero when p lies on the line, and the root
    // would then be NaN.
    const double area = std::sqrt(std::max(0.0, s * (s - ab) * (s - ap) * (s - bp)));
    return 2 * area / ab;
}

bool SideTest(wxPoint s, wxPoint e, int width, int height) {
    if (s == e) return false;
    if (s.x == e.x) return (s.x <= 0 && s.y < e.y) || (s.x >= width && s.y > e.y);
    if (s.y == e.y) return (s.y <= 0 && s.x > e.x) || (s.y >= height && s.x < e.x);
    // Where the line crosses y = 0. A line that misses the area does so left or right of it, so
    // this side and the direction decide: for a 100 x 50 area, (-20, 0) to (-10, 50) gives (-20 -
    // 50) * 50, negative, so true.
    const int x0 = static_cast<int>(s.x - s.y / (static_cast<double>(e.y - s.y) / (e.x - s.x)));
    return static_cast<double>(x0 - width / 2) * (e.y - s.y) < 0;
}

}  // namespace SeparatorGeometryMath

using namespace SeparatorGeometryMath;

SeparatorGeometry::SeparatorGeometry(const wxRect& area, wxSize window, wxPoint start, wxPoint end,
                                     wxSize handleSize)
    : areaRect_(area), window_(window), start_(start), end_(end), handleSize_(handleSize) {
    if (start_ == end_) end_.y += 1;  // never a degenerate line
    StoreRelative();
    Compute();
}

void SeparatorGeometry::StoreRelative() {
    const double w = std::max(1, areaRect_.width), h = std::max(1, areaRect_.height);
    relStartX_ = start_.x / w;
    relStartY_ = start_.y / h;
    relEndX_ = end_.x / w;
    relEndY_ = end_.y / h;
}

void SeparatorGeometry::Compute() {
    const int w = areaRect_.width, h = areaRect_.height;
    area_ = CutRectangle(wxPoint(0, 0), wxPoint(w, h), start_, end_);
    windowCuts_ = CutRectangle(wxPoint(-areaRect_.x, -areaRect_.y),
                               wxPoint(window_.x - areaRect_.x, window_.y - areaRect_.y), start_, end_);
    handle_ = wxRect(-1, -1, -1, -1);
    // Without an entry edge there is nowhere to put the handle: none is shown.
    if (handleSize_ != wxSize(-1, -1) && windowCuts_.entry >= 0) {
        wxPoint at = windowCuts_.cut[windowCuts_.entry];
        // On the right edge this keeps the handle inside the window instead of beyond its border.
        if (windowCuts_.entry != 0) at.x -= kHandleWidth;
        handle_ = wxRect(at.x, at.y, kHandleWidth, kHandleHeight);
    }
}

bool SeparatorGeometry::SetArea(const wxRect& area, wxSize window) {
    if (area == areaRect_ && window == window_) return false;
    if (area.GetSize() != areaRect_.GetSize()) {
        // The fractions are not stored anew here, so rounding does not add up over many resizes. A
        // start at x = 100 of 200 lands on 150 when the width becomes 300.
        start_ = wxPoint(static_cast<int>(area.width * relStartX_), static_cast<int>(area.height * relStartY_));
        end_ = wxPoint(static_cast<int>(area.width * relEndX_), static_cast<int>(area.height * relEndY_));
        if (start_ == end_) end_.y += 1;
    }
    areaRect_ = area;
    window_ = window;
    Compute();
    Normalise();
    return true;
}

void SeparatorGeometry::SetLine(wxPoint start, wxPoint end) {
    start_ = start;
    end_ = end == start ? end + wxPoint(0, 1) : end;
    StoreRelative();
    Compute();
    Normalise();
}

int SeparatorGeometry::HitPart(wxPoint p, bool freeEnds) const {
    if (handle_.width > 0 && handle_.Contains(p)) return kHandle;
    if (DistanceToLine(p, start_, end_) >= 4.0) return kNone;
    if (!IsValid() || !freeEnds) return kLine;
    const wxPoint a = area_.cut[area_.entry], b = area_.cut[area_.exit];
    auto len = [](wxPoint u, wxPoint v) { return std::hypot(double(u.x - v.x), double(u.y - v.y)); };
    // On a shorter piece the two end zones of 10 pixels would overlap.
    if (len(a, b) < 20) return kLine;
    if (len(a, p) <= 10) return kEntryEnd;
    if (len(b, p) <= 10) return kExitEnd;
    return kLine;
}

int SeparatorGeometry::Press(wxPoint p, bool freeEnds) {
    pressedPart_ = HitPart(p, freeEnds);
    press_ = p;
    if ((pressedPart_ == kEntryEnd || pressedPart_ == kExitEnd) && IsValid()) {
        // The line's own ends may lie away from the area's edges; moving them to the cuts makes
        // Drag move the end that was hit.
        start_ = area_.cut[area_.entry];
        end_ = area_.cut[area_.exit];
    } else if (pressedPart_ == kHandle && IsValid()) {
        const int w = areaRect_.width, h = areaRect_.height;
        const wxPoint s = start_, e = end_;
        // A vertical line becomes a horizontal one through the middle, any other a vertical one,
        // its old extent carried to the other axis: in a 200 x 100 area (60, 0) to (60, 100)
        // becomes (100, 50) to (0, 50).
        if (s.x == e.x) {
            start_ = wxPoint(e.y, h / 2);
            end_ = wxPoint(s.y, h / 2);
        } else {
            start_ = wxPoint(w / 2, e.x);
            end_ = wxPoint(w / 2, s.x);
        }
        if (start_ == end_) end_.y += 1;
        Compute();
    }
    // Taken after the cases above have replaced the line, since Drag adds its distance to these.
    startAtPress_ = start_;
    endAtPress_ = end_;
    return pressedPart_;
}

void SeparatorGeometry::Drag(wxPoint p) {
    // Measured from the press, not from the last move, so errors do not add up.
    const wxPoint d = p - press_;
    switch (pressedPart_) {
        case kLine:
            start_ = startAtPress_ + d;
            end_ = endAtPress_ + d;
            break;
        case kEntryEnd:
            start_ = startAtPress_ + d;
            break;
        case kExitEnd:
            end_ = endAtPress_ + d;
            break;
        default:
            return;
    }
    if (start_ == end_) end_.y += 1;
    Compute();
}

void SeparatorGeometry::Release() {
    pressedPart_ = kNone;
    // Goes first, so that the stored fractions describe the line after it was brought back.
    Normalise();
    StoreRelative();
}

void SeparatorGeometry::Normalise() {
    const wxPoint d = end_ - start_;
    const bool valid = IsValid();
    if (valid) {
        start_ = area_.cut[area_.entry];
    } else if (d == wxPoint(0, 0)) {
        start_ = wxPoint(0, 0);
    } else {
        const int w = areaRect_.width, h = areaRect_.height;
        wxPoint c1, c2;
        // Picks the two opposite corners that a missing line of this direction can be nearest to.
        // A vertical line at x = 130 beside a 100 x 50 area is 130 from (0, 0) and 31 from (99,
        // 49), so it moves to x = 99.
        if (static_cast<long long>(d.x) * d.y <= 0) {
            c1 = wxPoint(0, 0);
            c2 = wxPoint(w - 1, h - 1);
        } else {
            c1 = wxPoint(w - 1, 0);
            c2 = wxPoint(0, h - 1);
        }
        start_ = DistanceToLine(c1, start_, end_) < DistanceToLine(c2, start_, end_) ? c1 : c2;
    }
    end_ = start_ + d;
    if (!valid) Compute();
}

SeparatorGeometry::Half SeparatorGeometry::GetHalf(int side, double scale) const {
    const int w = areaRect_.width, h = areaRect_.height;
    if (!(scale > 0)) scale = 1.0;
    const int ew = static_cast<int>(std::max<double>(w, w / scale));
    const int eh = static_cast<int>(std::max<double>(h, h / scale));
    const wxPoint corner[4] = {wxPoint(0, 0), wxPoint(ew, 0), wxPoint(ew, eh), wxPoint(0, eh)};
    Half out;
    // Paired entries and exits sum to 0. Without a crossing, or with an unpaired one, the line
    // counts as missing the area and one side gets all of it.
    const int sum = area_.crossing[0] + area_.crossing[1] + area_.crossing[2] + area_.crossing[3];
    const bool anyCrossing = area_.crossing[0] || area_.crossing[1] || area_.crossing[2] || area_.crossing[3];
    if (!anyCrossing || sum != 0) {
        const bool whole = SideTest(start_, end_, w, h) == (side == 0);
        out.empty = !whole;
        if (whole) out.rect = wxRect(corner[0], corner[2]);
        return out;
    }
    // Walks clockwise from the entry cut for side 0, from the exit cut for side 1, collecting
    // corners up to the opposite crossing. Both signs exist here, so the search stops before t =
    // 4. A downward line at x = 50 in a 100 x 100 area gives side 0 as (50, 0), (100, 0), (100,
    // 100), (50, 100).
    int target = side == 1 ? 1 : -1;
    int t = 0;
    while (t < 4 && area_.crossing[t] != target) ++t;
    out.polygon.push_back(area_.cut[t]);
    target = -target;
    for (int step = 1; step <= 4; ++step) {
        const int edge = (t + step) % 4;
        out.polygon.push_back(corner[edge]);
        if (area_.crossing[edge] == target) {
            out.polygon.push_back(area_.cut[edge]);
            break;
        }
    }
    const bool parallel = start_.x == end_.x || start_.y == end_.y;
    if (parallel) {
        // The box of the outline, both ends included: the line's column or row is in both halves.
        int x0 = out.polygon[0].x, x1 = x0, y0 = out.polygon[0].y, y1 = y0;
        for (const wxPoint& p : out.polygon) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
        out.rect = wxRect(wxPoint(x0, y0), wxPoint(x1, y1));
        out.polygon.clear();
    } else {
        out.isRect = false;
    }
    return out;
}

wxPoint SeparatorGeometry::HandlePosition() const {
    if (windowCuts_.entry < 0 || handle_.width < 0) return wxPoint(-1, -1);
    return handle_.GetTopLeft() + areaRect_.GetTopLeft();
}

std::array<wxPoint, 2> SeparatorGeometry::LineEnds() const {
    std::array<wxPoint, 2> out{wxPoint(-1, -1), wxPoint(-1, -1)};
    if (windowCuts_.entry >= 0) out[0] = windowCuts_.cut[windowCuts_.entry] + areaRect_.GetTopLeft();
    if (windowCuts_.exit >= 0) out[1] = windowCuts_.cut[windowCuts_.exit] + areaRect_.GetTopLeft();
    return out;
}

wxPoint SeparatorGeometry::Position() const {
    if (!IsValid()) return wxPoint(-1, -1);
    const wxPoint a = area_.cut[area_.entry], b = area_.cut[area_.exit];
    // In area coordinates, unlike HandlePosition and LineEnds, which add the area's origin.
    return wxPoint((a.x + b.x) / 2, (a.y + b.y) / 2);
}
