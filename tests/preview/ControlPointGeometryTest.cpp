// The control point's bracket arithmetic: metrics from the pictures, the side at each view
// edge, knob rectangles, hit parts, drags and snapping.
#include <gtest/gtest.h>

#include "preview/ControlPointGeometry.h"

namespace CG = ControlPointGeometry;

namespace {

PreviewViewInfo View(int width = 400, int height = 300, int num = 1, int den = 1) {
    PreviewViewInfo v;
    v.visibleRect = wxRect(0, 0, width, height);
    v.imageRect = v.visibleRect;
    v.num = num;
    v.den = den;
    return v;
}

const CG::Metrics kM = CG::MakeMetrics(wxSize(11, 11), wxSize(9, 9), wxSize(7, 7), 0);

}  // namespace

TEST(ControlPointGeometry, MetricsFromThePictureSizes) {
    EXPECT_EQ(kM.R, 5);
    EXPECT_EQ(kM.Rs, 4);
    EXPECT_EQ(kM.Kw, 5);
    EXPECT_EQ(kM.Kh, 5);
    EXPECT_EQ(kM.A, 11);
    EXPECT_EQ(kM.H, 15);
    EXPECT_EQ(kM.T, 10);
    EXPECT_EQ(kM.Ls, 110);
    EXPECT_EQ(kM.Lv, 110);
    EXPECT_EQ(kM.G, 4);
    EXPECT_EQ(kM.Ts(), 91);
    EXPECT_EQ(kM.Tv(), 95);
}

TEST(ControlPointGeometry, BracketSideAtEachViewEdge) {
    struct Case {
        wxPoint p;
        int sliders, num, den;
        int side;
    } cases[] = {
        {{200, 150}, 1, 1, 1, 3},  // room right and below
        {{350, 150}, 1, 1, 1, 2},  // right edge: left
        {{200, 290}, 1, 1, 1, 1},  // bottom edge: up
        {{350, 290}, 1, 1, 1, 0},  // bottom-right corner
        {{268, 150}, 1, 1, 1, 3},  // 268 + 5 + 11 + max(110, 110 + 4) + 1 = 399 < 400
        {{269, 150}, 1, 1, 1, 2},  // one pixel more does not fit
        {{200, 150}, 10, 1, 1, 1},  // ten rows: 150 + 150 + 3 reaches past 300
        {{600, 150}, 1, 2, 1, 3},  // at 2:1 the test is in image units: (600 + 131) / 2 < 400
    };
    for (const Case& c : cases)
        EXPECT_EQ(CG::LayoutSide(kM, c.p, c.sliders, View(400, 300, c.num, c.den)), c.side)
            << c.p.x << "," << c.p.y << " with " << c.sliders;
}

TEST(ControlPointGeometry, KnobRectanglesOnBothSides) {
    const CG::Slider half{0, 1, 0.5, 0, false, {}};
    const CG::Layout right = CG::MakeLayout(kM, {200, 150}, 1, View());
    EXPECT_EQ(right.bar, 216);
    EXPECT_EQ(right.track, 226);
    EXPECT_EQ(CG::SizeKnobRect(kM, right, 50, 100), wxRect(272, 146, 9, 9));  // ks = round(45.5) = 46
    EXPECT_EQ(CG::ValueKnobRect(kM, right, 0, half), wxRect(274, 163, 5, 5));  // ki = round(47.5) = 48, row 165
    const CG::Layout left = CG::MakeLayout(kM, {350, 290}, 1, View());
    EXPECT_EQ(left.bar, 334);
    EXPECT_EQ(left.track, 324);
    EXPECT_EQ(left.Row(kM, 0), 275);  // above the marker
    EXPECT_EQ(CG::SizeKnobRect(kM, left, 50, 100), wxRect(324 - 46 - 8, 286, 9, 9));
    EXPECT_EQ(CG::ValueKnobRect(kM, left, 0, half), wxRect(324 - 48 - 4, 273, 5, 5));
    // Ends of the travel, and a slider whose range is empty keeps its knob at the start.
    EXPECT_EQ(CG::SizeKnobRect(kM, right, 100, 100).x, 226 + 91);
    EXPECT_EQ(CG::ValueKnobRect(kM, right, 0, {0, 1, 1, 0, false, {}}).x, 226 + 95);
    EXPECT_EQ(CG::ValueKnobOffset(kM, 5, 5, 5), 0);
    EXPECT_EQ(CG::SizeKnobOffset(kM, 3, 0), 0);
}

TEST(ControlPointGeometry, HitPartsZeroToSeven) {
    const CG::Layout l = CG::MakeLayout(kM, {200, 150}, 1, View());
    const std::vector<CG::Slider> sliders{{0, 1, 0.5, 0, false, {9, 9}}};
    struct Case {
        wxPoint at;
        bool selected;
        wxSize sizeIcon;
        int part, slider;
    } cases[] = {
        {{204, 150}, false, {}, CG::kMarker, -1},  // 16 < 25
        {{205, 150}, true, {}, CG::kNone, -1},     // 25 is on the rim, outside
        {{276, 150}, false, {}, CG::kNone, -1},    // the bracket needs a selected point
        {{276, 150}, true, {}, CG::kSizeKnob, -1},
        {{271, 150}, true, {}, CG::kSizeKnob, -1},  // the knob's box grown by one
        {{240, 151}, true, {}, CG::kSizeTrack, -1},
        {{208, 150}, true, {9, 9}, CG::kSizeIcon, -1},
        {{208, 150}, true, {}, CG::kNone, -1},
        {{276, 165}, true, {}, CG::kValueKnob, 0},
        {{240, 165}, true, {}, CG::kValueTrack, 0},
        {{208, 165}, true, {}, CG::kValueIcon, 0},
        {{300, 300}, true, {}, CG::kNone, -1},
    };
    for (const Case& c : cases) {
        const CG::Hit h = CG::HitPart(kM, l, c.at, c.selected, 50, 100, c.sizeIcon, sliders);
        EXPECT_EQ(h.part, c.part) << c.at.x << "," << c.at.y;
        EXPECT_EQ(h.slider, c.slider) << c.at.x << "," << c.at.y;
    }
}

TEST(ControlPointGeometry, MarkerDragStaysOnTheVisibleRect) {
    PreviewViewInfo v = View(400, 300, 2, 1);
    v.visibleRect = wxRect(100, 50, 200, 150);
    EXPECT_EQ(CG::DragMarker({150, 100}, {20, -10}, v), wxPoint(160, 95));  // half the drawing distance at 2:1
    EXPECT_EQ(CG::DragMarker({150, 100}, {1000, 1000}, v), wxPoint(299, 199));
    EXPECT_EQ(CG::DragMarker({150, 100}, {-1000, -1000}, v), wxPoint(100, 50));
}

TEST(ControlPointGeometry, SizeDragHeldInRange) {
    EXPECT_DOUBLE_EQ(CG::DragSize(kM, 1, 50, 91, 100), 100);
    EXPECT_DOUBLE_EQ(CG::DragSize(kM, 1, 50, 500, 100), 100);
    EXPECT_DOUBLE_EQ(CG::DragSize(kM, 1, 50, -500, 100), 0);
    EXPECT_NEAR(CG::DragSize(kM, -1, 50, -91, 100), 100, 1e-9);  // a left bracket grows leftwards
}

TEST(ControlPointGeometry, Snapping) {
    EXPECT_DOUBLE_EQ(CG::SnapStep(0.4, true), 1);
    EXPECT_DOUBLE_EQ(CG::SnapStep(2.7, true), 2);
    EXPECT_DOUBLE_EQ(CG::SnapStep(0, false), 0);
    struct Case {
        double v, step, lo, hi, expected;
    } cases[] = {
        {7.5, 1, 0, 10, 8},     // a half goes up
        {-2.7, 1, -10, 10, -3},  // nearest, not toward zero
        {-2.5, 1, -10, 10, -3},
        {3.37, 0, 0, 10, 3.37},  // no step: no snapping
        {10, 4, 0, 10, 10},      // 12 is the nearest step, the maximum holds
        {0.2, 4, 0.5, 10, 0.5},  // and the minimum
        {0.25, 0.1, 0, 1, 0.3},
    };
    for (const Case& c : cases) EXPECT_NEAR(CG::Snap(c.v, c.step, c.lo, c.hi), c.expected, 1e-9) << c.v;
    // Through a drag: an integer slider with increment 0.4 steps by whole numbers.
    const CG::Slider integer{0, 100, 0, 0.4, true, {}};
    EXPECT_DOUBLE_EQ(CG::DragValue(kM, 1, 3, 2, integer), 5);  // 3 + 2.105 -> 5
    const CG::Slider plain{0, 100, 0, 0, false, {}};
    EXPECT_NEAR(CG::DragValue(kM, 1, 3, 2, plain), 3 + 200.0 / 95, 1e-9);
    EXPECT_DOUBLE_EQ(CG::DragValue(kM, -1, 3, 19, plain), 0);  // a left bracket: rightwards lowers, clamped
    const CG::Slider coarse{0, 10, 0, 4, false, {}};
    EXPECT_DOUBLE_EQ(CG::DragValue(kM, 1, 9, 95, coarse), 10);
}
