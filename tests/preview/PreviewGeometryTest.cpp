// The preview window's arithmetic, as tables: zoom, placement, layout, the block grid,
// mapping to the screen, tile render blocks and the decorations' pixel rules.
#include <gtest/gtest.h>

#include <set>

#include "preview/PreviewGeometry.h"

using namespace PreviewGeometry;

namespace {
const std::vector<Zoom> kTable = {{0, 0}, {1, 4}, {1, 2}, {1, 1}, {2, 1}, {4, 1}};
}

TEST(PreviewZoom, FitDenominator) {
    struct Case {
        wxSize image, available;
        int den;
    } cases[] = {
        {{4000, 3000}, {900, 700}, 5},  // max(ceil(4.44), ceil(4.29))
        {{900, 700}, {900, 700}, 1},
        {{901, 700}, {900, 700}, 2},
        {{100, 100}, {900, 700}, 1},
        {{0, 0}, {900, 700}, 1},        // no image
        {{4000, 3000}, {0, 700}, 1},    // no space
    };
    for (const Case& c : cases) EXPECT_EQ(FitDenominator(c.image, c.available), c.den) << c.image.x << "x" << c.image.y;
}

TEST(PreviewZoom, NormaliseSnapsToTheTableAndFallsBackToFit) {
    struct Case {
        Zoom requested;
        bool open;
        const std::vector<Zoom>* table;
        Zoom expected;
    };
    const std::vector<Zoom> none;
    const Case cases[] = {
        {{2, 3}, true, &none, {1, 5}},     // neither part 1: fit
        {{0, 4}, true, &none, {1, 5}},     // a part below 1
        {{3, 1}, true, &kTable, {2, 1}},   // snaps down to the entry at or below it
        {{8, 1}, true, &kTable, {4, 1}},
        {{1, 3}, true, &kTable, {1, 4}},
        {{1, 8}, true, &kTable, {1, 5}},   // below every entry: the fit entry
        {{3, 1}, true, &none, {3, 1}},     // no table: kept
        {{3, 1}, false, &kTable, {1, 1}},  // no image
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormaliseZoom(c.requested, c.open, *c.table, 5), c.expected)
            << c.requested.num << ":" << c.requested.den;
}

TEST(PreviewZoom, TableIndexAndSteps) {
    EXPECT_EQ(ZoomTableIndex(kTable, {1, 5}), 0);
    EXPECT_EQ(ZoomTableIndex(kTable, {1, 4}), 1);
    EXPECT_EQ(ZoomTableIndex(kTable, {1, 3}), 1);
    EXPECT_EQ(ZoomTableIndex(kTable, {1, 1}), 3);
    EXPECT_EQ(ZoomTableIndex(kTable, {4, 1}), 5);
    EXPECT_EQ(ZoomTableIndex({}, {1, 1}), -1);
    const std::vector<Zoom> noFit = {{1, 2}, {1, 1}};
    EXPECT_EQ(ZoomTableIndex(noFit, {1, 4}), 0);

    // In from the last entry stays; out from index 1 reaches fit and display mode 1.
    EXPECT_EQ(ZoomStepIndex(kTable, 5, true), 5);
    EXPECT_EQ(ZoomStepIndex(kTable, 1, false), 0);
    EXPECT_EQ(DisplayModeForEntry(kTable[0]), kFitZoom);
    EXPECT_EQ(DisplayModeForEntry(kTable[3]), kFixedZoom);
    EXPECT_EQ(ZoomStepIndex(kTable, 0, false), 0);
    EXPECT_EQ(ZoomStepIndex(kTable, 3, true), 4);
    EXPECT_EQ(ZoomStepIndex(kTable, -1, true), -1);
}

TEST(PreviewZoom, DisplayFactorIsAMultipleOfOne256thOfDen) {
    EXPECT_DOUBLE_EQ(QuantiseDisplayFactor(kFreeZoom, 1.3, 1), 332.0 / 256);
    EXPECT_DOUBLE_EQ(QuantiseDisplayFactor(kFreeZoom, 0.7, 2), 358.0 / 512);
    EXPECT_DOUBLE_EQ(QuantiseDisplayFactor(kFreeZoom, -1.0, 1), 1.0);
    EXPECT_DOUBLE_EQ(QuantiseDisplayFactor(kFixedZoom, 1.3, 1), 1.0);
}

TEST(PreviewPlacement, Axis) {
    struct Case {
        const char* what;
        double x;
        int align, imageStart, imageLength, available;
        Zoom zoom;
        AxisPlacement expected;
    } cases[] = {
        {"4:1 at 10.5", 10.5, 0, 0, 1000, 400, {4, 1}, {10, 101, 2}},
        {"left edge 1:1", 0, 1, 0, 1000, 400, {1, 1}, {0, 400, 0}},
        {"left edge 4:1 partial", 0, 0, 0, 1000, 401, {4, 1}, {0, 101, 0}},
        {"image smaller than pane", 50, 1, 0, 300, 900, {1, 1}, {0, 300, 0}},
        {"right edge 4:1", 1000, 2, 0, 1000, 901, {4, 1}, {774, 226, 3}},
        {"right edge 1:5", 4000, 2, 0, 4000, 500, {1, 5}, {1500, 2500, 0}},
        {"clamped past the end", 5000, 1, 0, 1000, 400, {1, 1}, {600, 400, 0}},
        {"centred 1:2", 500, 1, 0, 1000, 200, {1, 2}, {300, 400, 0}},
        {"offset image rect", 120.25, 0, 100, 1000, 400, {4, 1}, {120, 101, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceAxis(c.x, c.align, c.imageStart, c.imageLength, c.available, c.zoom, kFixedZoom, 1.0),
                  c.expected)
            << c.what;
}

TEST(PreviewPlacement, RightEdgeEndsOnThePanesLastPixel) {
    for (int available : {900, 901, 902, 903}) {
        for (Zoom zoom : {Zoom{3, 1}, Zoom{4, 1}, Zoom{1, 1}}) {
            const wxRect image(0, 0, 1000, 800);
            LayoutInput in;
            in.client = wxSize(available, 800);
            const ViewPlacement v =
                PlaceView(1000, 0, kAlignRight, image, wxSize(available, 800), zoom, kFixedZoom, 1.0);
            const PaneLayout layout = LayoutPanes(in, v.visible.GetSize(), wxSize(available, 800), zoom, 1.0, {});
            const wxPoint last =
                ImageToPane(wxPoint(999, 0), v.visible, v.scrollOffset, zoom, kFixedZoom, 1.0);
            EXPECT_EQ(last.x + zoom.num, layout.pane1.width) << available << " at " << zoom.num;
        }
    }
}

TEST(PreviewPlacement, ViewCentreRoundTrips) {
    // Centring on a point and asking for the centre gives the point back (within a display pixel).
    for (double x : {200.0, 333.3, 517.75}) {
        const AxisPlacement a = PlaceAxis(x, 1, 0, 1000, 400, {4, 1}, kFixedZoom, 1.0);
        const int pane = std::min(400, a.visibleLength * 4);
        EXPECT_NEAR(ViewCentreAxis(a.visibleStart, a.scrollOffset, pane, {4, 1}, kFixedZoom, 1.0), x, 0.25) << x;
    }
    EXPECT_DOUBLE_EQ(ViewCentreAxis(100, 0, 400, {1, 2}, kFixedZoom, 1.0), 500.0);
    EXPECT_DOUBLE_EQ(ViewCentreAxis(100, 0, 400, {1, 2}, kFreeZoom, 2.0), 100 + 200.0);
}

TEST(PreviewPlacement, EmptyImageGivesAnEmptyView) {
    const ViewPlacement v = PlaceView(10, 10, 0x900, wxRect(), wxSize(900, 700), {1, 1}, kFixedZoom, 1.0);
    EXPECT_TRUE(v.visible.IsEmpty());
}

TEST(PreviewLayout, AvailableSize) {
    struct Case {
        const char* what;
        LayoutInput in;
        wxSize expected;
    } cases[] = {
        {"single", {{900, 700}, false, false, false, kFitZoom, 1, 2, {40, 40}}, {900, 700}},
        {"captions at fit", {{900, 700}, true, true, true, kFitZoom, 1, 2, {40, 40}}, {860, 646}},
        {"captions at fixed zoom", {{900, 700}, true, true, true, kFixedZoom, 1, 2, {40, 40}}, {900, 700}},
        {"left/right with captions", {{901, 700}, true, false, false, kFixedZoom, 2, 2, {}}, {438, 700}},
        // The same gap without captions: both panes and the gap fit the client.
        {"left/right without", {{901, 700}, false, false, false, kFixedZoom, 2, 2, {}}, {438, 700}},
        {"above/below without", {{900, 401}, false, false, false, kFixedZoom, 4, 3, {}}, {900, 188}},
        {"above/below", {{900, 701}, true, false, false, kFixedZoom, 3, 2, {}}, {900, 338}},
        {"mode 4 by orientation 3", {{900, 701}, true, false, false, kFixedZoom, 4, 3, {}}, {900, 338}},
        {"mode 4 by orientation 2", {{901, 700}, true, false, false, kFixedZoom, 4, 2, {}}, {438, 700}},
    };
    for (const Case& c : cases) EXPECT_EQ(AvailableSize(c.in), c.expected) << c.what;
}

TEST(PreviewLayout, Panes) {
    LayoutInput in;
    in.client = wxSize(900, 700);
    // 1:5 of 4000 x 3000 in a single pane: 800 x 600, centred.
    PaneLayout l = LayoutPanes(in, {4000, 3000}, {900, 700}, {1, 5}, 1.0, {});
    EXPECT_EQ(l.pane1, wxRect(50, 50, 800, 600));
    EXPECT_TRUE(l.pane2.IsEmpty());
    // Captions at fit move the pane up by 4 + 3.
    in.captions = in.caption1 = in.caption2 = true;
    in.displayMode = kFitZoom;
    l = LayoutPanes(in, {4000, 3000}, {900, 700}, {1, 5}, 1.0, {});
    EXPECT_EQ(l.pane1, wxRect(50, 43, 800, 600));
    // Side by side, left and right: a pair with the 25-pixel gap, the toggle centred in it.
    in = LayoutInput{};
    in.client = wxSize(900, 700);
    in.viewMode = 4;
    l = LayoutPanes(in, {400, 300}, {437, 700}, {1, 1}, 1.0, {15, 15});
    EXPECT_EQ(l.pane1, wxRect(37, 200, 400, 300));
    EXPECT_EQ(l.pane2, wxRect(462, 200, 400, 300));
    EXPECT_EQ(l.toggle, wxRect(442, 342, 15, 15));
    EXPECT_EQ(FrameRect(l, 4, 2), wxRect(37, 200, 825, 300));
    in.orientation = 3;
    l = LayoutPanes(in, {400, 300}, {900, 337}, {1, 1}, 1.0, {15, 15});
    EXPECT_EQ(l.pane1, wxRect(250, 37, 400, 300));
    EXPECT_EQ(l.pane2, wxRect(250, 362, 400, 300));
    EXPECT_EQ(FrameRect(l, 4, 3), wxRect(250, 37, 400, 625));
    // Without captions a stacked pair taller than the client is cut to what fits: both
    // panes, their zoom labels at the top edges among them, stay inside.
    for (const int orientation : {2, 3}) {
        in = LayoutInput{};
        in.client = wxSize(700, 400);
        in.viewMode = 4;
        in.orientation = orientation;
        const wxSize available = AvailableSize(in);
        l = LayoutPanes(in, {800, 500}, available, {1, 1}, 1.0, {15, 15});
        const wxRect frame = FrameRect(l, 4, orientation);
        EXPECT_TRUE(wxRect(in.client).Contains(frame)) << orientation << ": " << frame.x << "," << frame.y << " "
                                                       << frame.width << "x" << frame.height;
    }
    // A partial pixel at 1:5 still gets its display pixel; capped at the available size.
    l = LayoutPanes(LayoutInput{{900, 700}, false, false, false, kFixedZoom, 1, 2, {}}, {801, 3000}, {900, 500}, {1, 5}, 1.0, {});
    EXPECT_EQ(l.pane1.GetSize(), wxSize(161, 500));
}

// At fit zoom the captions stand under the panes inside the client, with room for the tab
// they stand on and the frame's edge above, whatever the photo's shape, the view and the
// window: a tall photo's facts line was left off the window.
TEST(PreviewLayout, CaptionsOfEveryShapeOfPhotoStandUnderThePanes) {
    constexpr int kCaptionHeight = 36;  // two lines as drawn: 11 and 10 pixels with their padding
    const wxSize shapes[] = {{4000, 6000}, {6000, 4000}, {5000, 5000}, {12000, 1500}, {1500, 12000}};
    const int views[] = {kViewFiltered, kViewLeftRight, kViewAboveBelow, kViewSplitDown};
    const wxSize clients[] = {{436, 517}, {700, 500}, {1200, 900}};
    for (const wxSize client : clients)
        for (const int view : views)
            for (const wxSize image : shapes)
                for (const bool fills : {false, true}) {
                    SCOPED_TRACE(testing::Message() << image.x << "x" << image.y << " in " << client.x << "x"
                                                    << client.y << ", view " << view
                                                    << (fills ? ", filling its room" : ", at the fit zoom"));
                    LayoutInput in;
                    in.client = client;
                    in.captions = in.caption1 = in.caption2 = true;
                    in.displayMode = kFitZoom;
                    in.viewMode = view;
                    in.captionHeight = kCaptionHeight;
                    const wxSize available = AvailableSize(in);
                    // The fit zoom, or an image that fills the room both ways (the least it leaves).
                    const Zoom zoom = fills ? Zoom{1, 1} : Zoom{1, FitDenominator(image, available)};
                    const PaneLayout l = LayoutPanes(in, image, available, zoom, 1.0, {15, 15});
                    const wxRect frame = FrameRect(l, view, kPanesLeftRight);
                    EXPECT_GE(frame.y, kCaptionEdge) << "no room for the frame's edge above";
                    // The captions start a pixel under the frame, on a tab with an edge below.
                    EXPECT_GE(client.y - (frame.GetBottom() + 1) - kCaptionEdge, kCaptionHeight)
                        << "the frame ends at " << frame.GetBottom();
                }
}

TEST(PreviewMapping, TilesLineUpWithFloorDivision) {
    // A tile starting left of the visible rect at 1:3 and 3:1 lands exactly where the
    // previous whole tile ends, whatever the (odd) scroll.
    for (Zoom zoom : {Zoom{1, 3}, Zoom{3, 1}}) {
        const int block = 256 * zoom.den;
        const int n = TilesPerBlock(block, zoom.num, block);
        for (int visibleX : {0, 1, 7, 13, 255, 301, 1000}) {
            const wxRect visible(visibleX, 0, 500, 500);
            const wxPoint offset(zoom.num > 1 ? 1 : 0, 0);
            for (int b = 0; b < 3; ++b) {
                const Span blockSpan = BlockSpan(b, block, zoom.den, 100000);
                for (int k = 0; k < n; ++k) {
                    const Span tile = TileSpan(blockSpan, k, n);
                    const int width = TileBitmapSize({tile.end - tile.start + 1, 1}, zoom).x;
                    const int at = ImageToPane({tile.start, 0}, visible, offset, zoom, kFixedZoom, 1.0).x;
                    const int next = ImageToPane({tile.end + 1, 0}, visible, offset, zoom, kFixedZoom, 1.0).x;
                    EXPECT_EQ(at + width, next) << zoom.num << ":" << zoom.den << " at " << visibleX;
                }
            }
        }
    }
    // d = -1 at 1:3 is the display pixel before the first: -1, not 0.
    EXPECT_EQ(ImageToPane({9, 9}, wxRect(10, 10, 100, 100), {0, 0}, {1, 3}, kFixedZoom, 1.0), wxPoint(-1, -1));
    EXPECT_EQ(ImageToPane({10, 10}, wxRect(10, 10, 100, 100), {2, 2}, {4, 1}, kFixedZoom, 1.0), wxPoint(-2, -2));
    EXPECT_EQ(ImageToPane({20, 10}, wxRect(10, 10, 100, 100), {0, 0}, {1, 1}, kFreeZoom, 1.5), wxPoint(15, 0));
}

TEST(PreviewMapping, DisplayRects) {
    const wxRect visible(100, 100, 200, 200);
    struct Case {
        const char* what;
        wxRect image;
        Zoom zoom;
        wxPoint offset;
        wxRect expected;
    } cases[] = {
        {"1:1 inside", {110, 120, 10, 10}, {1, 1}, {0, 0}, {10, 20, 10, 10}},
        {"4:1 with offset", {110, 120, 10, 10}, {4, 1}, {3, 1}, {37, 79, 40, 40}},
        {"1:2 rounds outward", {101, 101, 2, 2}, {1, 2}, {0, 0}, {0, 0, 2, 2}},
        {"clipped to the visible rect", {0, 0, 105, 400}, {1, 1}, {0, 0}, {0, 0, 5, 200}},
        {"outside", {0, 0, 50, 50}, {1, 1}, {0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DisplayRect(c.image, visible, c.offset, c.zoom, kFixedZoom, 1.0), c.expected) << c.what;
    // Free zoom: the rect covers the scaled cells.
    const wxRect r = DisplayRect({100, 100, 2, 2}, visible, {0, 0}, {1, 1}, kFreeZoom, 1.5);
    EXPECT_EQ(r, wxRect(0, 0, 3, 3));
}

TEST(PreviewGrid, BlockSpans) {
    // 300 x 200 at 1:1: two blocks across (256 and 44), one down.
    EXPECT_EQ(BlockSpan(0, 256, 1, 300), (Span{0, 255}));
    EXPECT_EQ(BlockSpan(1, 256, 1, 300), (Span{256, 299}));
    EXPECT_EQ(BlockSpan(0, 256, 1, 200), (Span{0, 199}));
    EXPECT_EQ(BlockIndex(299, 256), 1);
    EXPECT_EQ(BlockIndex(199, 256), 0);
    // Scale 3 with 768-pixel blocks: starts on multiples of 3.
    EXPECT_EQ(BlockSpan(1, 768, 3, 2000), (Span{768, 1535}));
    EXPECT_EQ(BlockSpan(2, 768, 3, 2000), (Span{1536, 1999}));
    // A whole-image block is one block.
    EXPECT_EQ(BlockSpan(0, 4000, 1, 4000), (Span{0, 3999}));
    // Far past 65,535 pixels the grid keeps going (no 16-bit wrap).
    EXPECT_EQ(BlockSpan(300, 256, 1, 100000), (Span{76800, 77055}));
}

TEST(PreviewGrid, PulledBackStartsWhenTheScaleDiffers) {
    for (int i : {1, 2, 5, 300, 400}) {
        const int p = i * 256;
        const Span s = PulledBackBlockSpan(i, 256, 4, 200000);
        EXPECT_LE(s.start, p) << i;
        EXPECT_GT(s.start, p - 32) << i;  // never further back than the largest k
        EXPECT_EQ(s.end, p + 255) << i;
        for (int k = 2; k < 32; ++k) EXPECT_LE(s.start, k * (p / k)) << i << " " << k;
    }
    EXPECT_EQ(PulledBackBlockSpan(1, 256, 4, 300), (Span{232, 299}));  // 29 x 8; ends at the last pixel
    // Neighbouring blocks overlap: block 1 starts before block 0 ends.
    EXPECT_LT(PulledBackBlockSpan(1, 256, 4, 1000).start, PulledBackBlockSpan(0, 256, 4, 1000).end);
}

TEST(PreviewGrid, TilesPerBlockAndTheirSpans) {
    // 1:1: one tile per block, also the partial one.
    EXPECT_EQ(TilesPerBlock(256, 1, 256), 1);
    EXPECT_EQ(TilesPerBlock(44, 1, 256), 1);
    // 4:1: a full block is 4 tiles of 64 image pixels (256 display pixels).
    EXPECT_EQ(TilesPerBlock(256, 4, 256), 4);
    const Span block{512, 767};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(TileSpan(block, k, 4), (Span{512 + 64 * k, 575 + 64 * k})) << k;
    // A partial block at 4:1 is cut only as far as needed.
    EXPECT_EQ(TilesPerBlock(100, 4, 256), 2);
    EXPECT_EQ(TileSpan({0, 99}, 0, 2), (Span{0, 49}));
    EXPECT_EQ(TileSpan({0, 99}, 1, 2), (Span{50, 99}));
    EXPECT_EQ(TilesPerBlock(0, 4, 256), 0);
}

TEST(PreviewTiles, BitmapSizeAndRenderBlocks) {
    EXPECT_EQ(TileBitmapSize({256, 256}, {1, 1}), wxSize(256, 256));
    EXPECT_EQ(TileBitmapSize({1023, 1024}, {1, 4}), wxSize(256, 256));
    EXPECT_EQ(TileBitmapSize({1021, 44}, {1, 4}), wxSize(256, 11));
    EXPECT_EQ(TileBitmapSize({64, 64}, {4, 1}), wxSize(256, 256));

    struct Case {
        wxSize bitmap;
        int across, down;
        wxSize block;
    } cases[] = {
        {{600, 300}, 3, 2, {200, 150}},
        {{256, 256}, 1, 1, {256, 256}},
        {{257, 1}, 2, 1, {129, 1}},
        {{0, 10}, 0, 0, {0, 0}},
    };
    for (const Case& c : cases) {
        const RenderBlocks b = TileRenderBlocks(c.bitmap);
        EXPECT_EQ(b.across, c.across) << c.bitmap.x;
        EXPECT_EQ(b.down, c.down) << c.bitmap.x;
        EXPECT_EQ(b.blockSize, c.block) << c.bitmap.x;
    }
    // The last block is clipped to the bitmap.
    EXPECT_EQ(TileRenderBlocks({257, 1}).Block(1, {257, 1}), wxRect(129, 0, 128, 1));
    EXPECT_EQ(TileRenderBlocks({600, 300}).Block(5, {600, 300}), wxRect(400, 150, 200, 150));
}

TEST(PreviewTiles, EachBlockOncePerPass) {
    RenderPass pass;
    pass.Start();  // a new tile: block 0 rendered "last", so it comes last
    std::vector<int> order;
    while (pass.Running()) order.push_back(pass.Advance(6));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5, 0}));

    // Restarted mid-pass: a full pass from the current block, each block once.
    pass.Start();
    pass.Advance(6);
    pass.Advance(6);  // at block 2
    pass.Start();
    std::multiset<int> seen;
    while (pass.Running()) seen.insert(pass.Advance(6));
    EXPECT_EQ(seen, (std::multiset<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(pass.block, 2);

    RenderPass empty;
    empty.Start();
    empty.Advance(0);
    EXPECT_FALSE(empty.Running());
}

TEST(PreviewTiles, LowResolutionFilteredRules) {
    struct Case {
        const char* what;
        bool lowReady, lowChanged, fresh;
        int wait, view;
        bool show;
    } cases[] = {
        {"new tile, wait 50", true, true, true, 50, 0, true},
        {"new tile, low buffer not ready", false, true, true, 50, 0, false},
        {"old tile, wait 50, composite", true, true, false, 50, 0, false},
        {"old tile, wait 50, luminance", true, true, false, 50, 11, true},
        {"old tile, wait 50, luminance, nothing newer", true, false, false, 50, 11, false},
        {"old tile, wait 9, luminance", true, true, false, 9, 11, false},
        {"old tile, wait 81", true, true, false, 81, 0, true},
        {"old tile, wait 80", true, true, false, 80, 0, false},
        {"old tile, wait 81, nothing newer", true, false, false, 81, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShowLowResolutionFiltered(c.lowReady, c.lowChanged, c.fresh, c.wait, c.view), c.show) << c.what;
}

TEST(PreviewDecoration, CaptionShadow) {
    struct Case {
        int s, b;
        CaptionPixel expected;
    } cases[] = {
        {0, 0, {0, 0}},        // background stays clear
        {255, 0, {255, 42}},   // a stroke pixel: the text colour
        {0, 255, {255, 208}},  // right under a stroke: the shadow colour
        {255, 255, {255, 42}}, // a stroke under a stroke: text wins
        {128, 128, {192, 73}}, // half coverage blends
    };
    for (const Case& c : cases) {
        const CaptionPixel p = CaptionShadowPixel(c.s, c.b, 42, 208);
        EXPECT_EQ(p.alpha, c.expected.alpha) << c.s << "/" << c.b;
        EXPECT_EQ(p.channel, c.expected.channel) << c.s << "/" << c.b;
    }
}

TEST(PreviewDecoration, ZoomLabelProgressAndFrame) {
    EXPECT_EQ(ZoomLabelPercent(kFixedZoom, {3, 1}, 1.0, 1), 300);
    EXPECT_EQ(ZoomLabelPercent(kFixedZoom, {1, 2}, 1.0, 1), std::nullopt);
    EXPECT_EQ(ZoomLabelPercent(kFitZoom, {1, 1}, 1.0, 1), std::nullopt);
    EXPECT_EQ(ZoomLabelPercent(kFreeZoom, {1, 2}, 1.5, 1), 75);
    EXPECT_EQ(ZoomLabelPercent(kFixedZoom, {3, 1}, 1.0, 5), std::nullopt);
    EXPECT_EQ(ZoomLabelPercent(kFixedZoom, {3, 1}, 1.0, 0), std::nullopt);

    EXPECT_EQ(ProgressLineLength(200, -1), std::nullopt);
    EXPECT_EQ(ProgressLineLength(200, 0), std::nullopt);
    EXPECT_EQ(ProgressLineLength(200, 0.5), 90);
    EXPECT_EQ(ProgressLineLength(200, 3.0), 180);

    // 30 spare pixels: only the client pieces.
    const FramePieces f30 = FrameDecoration({30, 100}, false);
    EXPECT_FALSE(f30.paneFrame);
    EXPECT_TRUE(f30.clientPieces);
    EXPECT_FALSE(f30.clipToFrame);
    EXPECT_TRUE(FrameDecoration({40, 40}, false).paneFrame);
    EXPECT_FALSE(FrameDecoration({40, 40}, true).paneFrame);
    EXPECT_TRUE(FrameDecoration({100, 19}, false).clipToFrame);
}

TEST(PreviewWheel, StepsOnTheThirdEvent) {
    WheelAccumulator wheel;
    EXPECT_EQ(wheel.Add(40, 120), 0);
    EXPECT_EQ(wheel.Add(40, 120), 0);
    EXPECT_EQ(wheel.Add(40, 120), 1);
    EXPECT_EQ(wheel.Add(-240, 120), -2);
    EXPECT_EQ(wheel.Add(100, 120), 0);
    wheel.Reset();  // a modifier change forgets the partial rotation
    EXPECT_EQ(wheel.Add(100, 120), 0);
    EXPECT_EQ(wheel.Add(20, 120), 1);
    EXPECT_EQ(wheel.Add(500, 0), 0);
}
