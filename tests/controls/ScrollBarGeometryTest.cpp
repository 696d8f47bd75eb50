// The scroll bar's arithmetic: thumb length, scale and positions from the track's free pixels
// (the bar itself is tested as a window in ScrollBarTest).
#include <gtest/gtest.h>

#include <cmath>

#include "controls/ScrollBar.h"

namespace {

// Dark metrics: insets 4 and 5, no arrows, thumb caps 6 + grip 8 + 6.
const ScrollBarGeometry::Metrics kDark{4, 5, 0, 20};

TEST(ScrollBarGeometry, ScaleThumbAndPositionTable) {
    struct Case {
        int freePixels, range, page;
        double scale;
        int thumbLength;
    };
    const Case cases[] = {
        {200, 100, 10, 1.0, 20 + 110},  // the track has 110 px to spare: the thumb takes them
        {90, 1000, 100, 10.0, 20},      // 900 units over 90 px
        {50, 50, 50, 1.0, 20 + 50},     // nothing to scroll
    };
    for (const Case& c : cases) {
        const int height = c.freePixels + 4 + 20 + 5;
        const ScrollBarGeometry g = ScrollBarGeometry::Compute(kDark, height, c.range, c.page, 0);
        EXPECT_DOUBLE_EQ(g.scale, c.scale) << c.range;
        EXPECT_EQ(g.thumbLength, c.thumbLength) << c.range;
        EXPECT_EQ(g.trackStart, 4);
        EXPECT_EQ(g.thumbTop, 4);
        EXPECT_EQ(g.thumbEnd, height - 5 - g.thumbLength);
    }
    const ScrollBarGeometry g = ScrollBarGeometry::Compute(kDark, 90 + 29, 1000, 100, 0);
    EXPECT_EQ(ScrollBarGeometry::PositionFor(kDark, g.trackStart + 3, g.scale), 30);
    // Position to pixels truncates: 35 units at scale 10 is 3 px below the start.
    EXPECT_EQ(ScrollBarGeometry::Compute(kDark, 90 + 29, 1000, 100, 35).thumbTop, 4 + 3);
}

TEST(ScrollBarGeometry, NoFreeTrackNeverDivides) {
    for (int height : {29, 20, 0}) {  // free 0, -9, -29
        const ScrollBarGeometry g = ScrollBarGeometry::Compute(kDark, height, 1000, 100, 500);
        EXPECT_TRUE(std::isfinite(g.scale)) << height;
        EXPECT_GE(g.scale, 1.0);
        EXPECT_EQ(g.thumbLength, 20);
        EXPECT_GE(g.thumbEnd, g.trackStart) << "the clamp range stays ordered";
    }
}

// What a press does by where it lands, its button, Shift and gtk-primary-button-warps-slider:
// GTK's scroll bar (gtkrange.c).
TEST(ScrollBarPress, ActionTable) {
    using A = ScrollBarAction;
    struct Case {
        ScrollBarZone zone;
        int button;
        bool shift, warps;
        A action;
    };
    const int L = wxMOUSE_BTN_LEFT, M = wxMOUSE_BTN_MIDDLE, R = wxMOUSE_BTN_RIGHT;
    const Case cases[] = {
        {ZoneTrack, L, false, true, A::Warp},  {ZoneTrack, L, true, true, A::Page},
        {ZoneTrack, M, false, true, A::Page},  {ZoneTrack, M, true, true, A::Page},
        {ZoneTrack, L, false, false, A::Page}, {ZoneTrack, L, true, false, A::Warp},
        {ZoneTrack, M, false, false, A::Warp}, {ZoneTrack, R, false, true, A::None},
        {ZoneThumb, L, false, true, A::Drag},  {ZoneThumb, M, false, false, A::Drag},
        {ZoneThumb, L, true, true, A::Drag},   {ZoneThumb, R, false, true, A::None},
        {ZoneTopArrow, L, false, true, A::Step}, {ZoneBottomArrow, R, false, true, A::Page},
        {ZoneBottomArrow, M, false, false, A::ToEnd}, {ZoneBar, L, false, true, A::None},
        {ZoneNone, M, false, true, A::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScrollBarPressAction(c.zone, c.button, c.shift, c.warps), c.action)
            << "zone " << c.zone << " button " << c.button << (c.shift ? " shift" : "") << (c.warps ? " warps" : "");
}

}  // namespace
