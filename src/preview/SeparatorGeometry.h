// The geometry of the split-view separator, free of windows: where the directed line enters
// and leaves the image area and the window, which part of it a point hits, the handle that
// turns it by a quarter, pressing and dragging it, bringing a line that left the area back
// onto it, and the two halves it cuts the area into.
//
// Coordinates are those of the image area: (0, 0) its top-left, W x H its size. The area's
// edges are taken clockwise (top, right, bottom, left); a directed line enters the area
// where it crosses an edge with crossing -1 and leaves it where the crossing is +1.
#pragma once

#include <array>
#include <vector>

#include <wx/gdicmn.h>

namespace SeparatorGeometryMath {

struct EdgeCut {
    int crossing = 0;  // -1 entering, +1 leaving, 0 no crossing
    wxPoint cut;
};
// Crossing of the directed line s -> e with the axis-parallel edge a -> b (b excluded).
EdgeCut IntersectEdge(wxPoint a, wxPoint b, wxPoint s, wxPoint e);

struct RectCuts {
    std::array<wxPoint, 4> cut{};
    std::array<int, 4> crossing{};
    int entry = -1;  // last edge entered through, -1 none
    int exit = -1;   // last edge left through, -1 none
};
// The four edges of the rectangle with the given corners (clockwise from the top-left).
RectCuts CutRectangle(wxPoint topLeft, wxPoint bottomRight, wxPoint s, wxPoint e);

// Distance of p from the line through a and b; 1000 when a and b coincide.
double DistanceToLine(wxPoint p, wxPoint a, wxPoint b);

// For a line that misses the W x H area: true when the whole area lies on side 0.
bool SideTest(wxPoint s, wxPoint e, int width, int height);

}  // namespace SeparatorGeometryMath

class SeparatorGeometry {
public:
    enum Part : int { kNone = 0, kLine = 1, kEntryEnd = 2, kExitEnd = 3, kHandle = 4 };
    static constexpr int kHandleWidth = 17;
    static constexpr int kHandleHeight = 20;

    SeparatorGeometry() = default;
    // handleSize (-1, -1): no handle is shown.
    SeparatorGeometry(const wxRect& area, wxSize window, wxPoint start, wxPoint end, wxSize handleSize);

    // New area and window; a resized area keeps the line at the same relative place.
    // Answers false when nothing changed.
    bool SetArea(const wxRect& area, wxSize window);
    void SetLine(wxPoint start, wxPoint end);

    bool IsValid() const { return area_.entry >= 0 && area_.exit >= 0; }
    int HitPart(wxPoint p, bool freeEnds) const;

    // Mouse: a press picks the part (a handle press turns the line at once); a drag moves
    // the part by the distance from the press; a release brings the line back onto the area.
    int Press(wxPoint p, bool freeEnds);
    void Drag(wxPoint p);
    void Release();

    // A line that left the area moves back through the nearer corner, its direction kept; a
    // line across the area starts where it enters.
    void Normalise();

    // One half of the extended area (scale below 1 widens it). Side 0 of the downward middle
    // line is the right half, of the leftward middle line the bottom half. For a line parallel to an
    // edge the half is a rectangle that includes the line's own column or row; an oblique line
    // gives the half's polygon.
    struct Half {
        bool empty = false;
        bool isRect = true;
        wxRect rect;
        std::vector<wxPoint> polygon;
    };
    Half GetHalf(int side, double scale) const;

    wxPoint Start() const { return start_; }
    wxPoint End() const { return end_; }
    const wxRect& Area() const { return areaRect_; }
    wxSize Window() const { return window_; }
    const wxRect& HandleRect() const { return handle_; }  // area coordinates; (-1,-1,-1,-1) none
    const SeparatorGeometryMath::RectCuts& AreaCuts() const { return area_; }
    const SeparatorGeometryMath::RectCuts& WindowCuts() const { return windowCuts_; }
    int PressedPart() const { return pressedPart_; }
    // Window coordinates: the handle's top-left, (-1, -1) without a window entry edge.
    wxPoint HandlePosition() const;
    // Window coordinates of the window cuts at the entry and exit edges, (-1, -1) when missing.
    std::array<wxPoint, 2> LineEnds() const;
    // The middle of the area's entry and exit cuts.
    wxPoint Position() const;

private:
    void Compute();
    void StoreRelative();

    wxRect areaRect_;
    wxSize window_;
    wxPoint start_{0, 0}, end_{0, 1};
    double relStartX_ = 0, relStartY_ = 0, relEndX_ = 0, relEndY_ = 0;
    SeparatorGeometryMath::RectCuts area_, windowCuts_;
    wxRect handle_{-1, -1, -1, -1};
    wxSize handleSize_{-1, -1};
    wxPoint press_;
    wxPoint startAtPress_, endAtPress_;
    int pressedPart_ = kNone;
};
