#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "filters/PopupPictures.h"
#include "filters/SolidRender.h"

namespace {

constexpr const char* kId = "tlv3::Vignette";

struct Columns {
    int first, last;  // inclusive, on the row-split fixture; {0, -1}: none
};
struct Case {
    const char* name;
    int opacity, shape, adapt;
    std::array<int, 3> colour;  // bytes
    Rgb in;
    Columns border;
    Rgb border8, border16;  // working scale; 8-bit images show the top 8 bits
    Columns centre;         // untouched: the source comes back
};
// The 300 x 4 fixture: D = (299 + 3) / 2 = 151, centre (149, 1). At size 60 and transition
// 10 the curve is 0 up to a radial value of 784 and 2047 from 938 on, so the circle leaves
// columns within about 39 of the centre alone and colours those beyond 60. A full mask reads
// back as 2040 from 8-bit samples and 2047 from 16-bit ones: V = q x opacity / 100 and
// out = (S (2048 - V) + V K) >> 11.
const Case kCases[] = {
    {"defaults: white border, grey centre", 100, 0, 20, {255, 255, 255}, {1024, 1024, 1024}, {5, 88},
     {2036, 2036, 2036}, {2039, 2039, 2039}, {126, 168}},
    {"a black colour darkens the border", 100, 0, 20, {0, 0, 0}, {1024, 1024, 1024}, {210, 299}, {4, 4, 4},
     {0, 0, 0}, {126, 168}},
    {"opacity 50: halfway", 50, 0, 20, {0, 0, 0}, {1024, 1024, 1024}, {5, 88}, {514, 514, 514},
     {512, 512, 512}, {126, 168}},
    {"opacity 200 overshoots the colour and clamps", 200, 0, 20, {255, 255, 255}, {1024, 1024, 1024}, {5, 88},
     {2047, 2047, 2047}, {2047, 2047, 2047}, {126, 168}},
    {"opacity 200 toward black clamps at 0", 200, 0, 20, {0, 0, 0}, {1024, 1024, 1024}, {5, 88}, {0, 0, 0},
     {0, 0, 0}, {126, 168}},
    {"each channel toward its own target", 100, 0, 20, {255, 0, 128}, {800, 400, 96}, {5, 88},
     {2035, 1, 1020}, {2039, 0, 1023}, {126, 168}},
    // The frame of a four-row strip lies at most one row from every pixel: all border.
    {"rectangle: every pixel of a strip is near the frame", 100, 2, 20, {255, 255, 255}, {1024, 1024, 1024},
     {5, 299}, {2036, 2036, 2036}, {2039, 2039, 2039}, {0, -1}},
    {"rectangle, dark pixels, adapt 100: the term (-224 x 100) >> 8 barely moves them", 100, 2, 100,
     {255, 255, 255}, {200, 0, 200}, {5, 299}, {2032, 2032, 2032}, {2039, 2039, 2039}, {0, -1}},
    {"adaptive rectangle: sixteen times the term keeps dark pixels out", 100, 3, 100, {255, 255, 255},
     {200, 0, 200}, {0, -1}, {}, {}, {5, 299}},
};

Rgb Top8(Rgb v) { return {v.r & ~7, v.g & ~7, v.b & ~7}; }

class VignetteTest : public testing::TestWithParam<LevelAndDepth> {};

TEST_P(VignetteTest, BorderAndCentreColumns) {
    const auto [level, bps] = GetParam();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        FilterUnderTest f(kId);
        ASSERT_NE(f.Record(), nullptr);
        f.SetInt("slider1val", c.opacity);
        f.SetInt("popup", c.shape);
        f.SetInt("slider4val", c.adapt);
        SetColour(f, "advancedColor1", c.colour[0], c.colour[1], c.colour[2]);
        RowSplitFixture fx(bps);
        fx.source.FillWorking(c.in);
        ASSERT_EQ(f.Render(fx.source, fx.result, fx.kRect, level), IPM_OK);
        const Rgb border = bps == 1 ? Top8(c.border8) : c.border16;
        for (int y = 0; y < fx.kHeight; ++y) {
            for (int x = c.border.first; x <= c.border.last; ++x) ASSERT_EQ(fx.result.GetWorking(x, y), border) << x << "," << y;
            for (int x = c.centre.first; x <= c.centre.last; ++x) ASSERT_EQ(fx.result.GetWorking(x, y), c.in) << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllKernels, VignetteTest, kAllKernels);

int Varied(int x, int y, int k, int bps) { return ((x * 53 + y * 17 + k * 90) * 41) & (bps == 1 ? 0xff : 0xffff); }

// Renders a varied 300 x 4 image at the plain level; `set` adjusts the parameters.
template <class Set>
std::unique_ptr<RowSplitFixture> RenderVaried(int bps, Set set) {
    FilterUnderTest f(kId);
    set(f);
    auto made = std::make_unique<RowSplitFixture>(bps);
    RowSplitFixture& fx = *made;
    for (int y = 0; y < fx.kHeight; ++y)
        for (int x = 0; x < fx.kWidth; ++x)
            for (int k = 0; k < 3; ++k) fx.source.Set(x, y, k, Varied(x, y, k, bps));
    EXPECT_EQ(f.Render(fx.source, fx.result, fx.kRect, kImplAnsiC), IPM_OK);
    return made;
}

TEST(VignetteEdgeCasesTest, OpacityZeroPassesTheSourceAndAdaptZeroMakesBothRectanglesEqual) {
    for (int bps : {1, 2}) {
        SCOPED_TRACE(bps);
        const auto made = RenderVaried(bps, [](FilterUnderTest& f) { f.SetInt("slider1val", 0); });
        const RowSplitFixture& fx = *made;
        for (int y = 0; y < fx.kHeight; ++y)
            for (int x = fx.kRect.x; x < fx.kWidth; ++x)
                for (int k = 0; k < 3; ++k)
                    ASSERT_EQ(fx.result.Get(x, y, k), Varied(x, y, k, bps) & (bps == 1 ? 0xff : 0xffe0)) << x;
        auto shape = [](int s) {
            return [s](FilterUnderTest& f) {
                f.SetInt("popup", s);
                f.SetInt("slider4val", 0);
                f.SetInt("slider2val", 95);  // a large region, so the frame's transition shows
            };
        };
        EXPECT_EQ(RenderVaried(bps, shape(2))->result.Samples(), RenderVaried(bps, shape(3))->result.Samples());
    }
}

// A placed centre is kept in full-size pixels: a half-size preview puts it at half the place.
TEST(VignetteEdgeCasesTest, APlacedCentreFollowsThePreviewScale) {
    for (double scale : {1.0, 0.5, 0.125}) {
        SCOPED_TRACE(scale);
        FilterUnderTest f(kId);
        f.Params().SetPoint(f.Qualified("positionPicker"), wxPoint(static_cast<int>(40 / scale), 1), false);
        FrameTestImage src(300, 4, 1, 64), dst(300, 4, 1);
        src.FillWorking({1024, 1024, 1024});
        ASSERT_EQ(f.Prepare(src.Buffer(), scale), IPM_OK);
        ASSERT_EQ(f.Process(src.Buffer(), dst.Buffer(), {0, 0, 300, 4}, scale), IPM_OK);
        EXPECT_EQ(dst.GetWorking(40, 1), (Rgb{1024, 1024, 1024}));
        EXPECT_EQ(dst.GetWorking(20, 1), (Rgb{1024, 1024, 1024}));
        EXPECT_EQ(dst.GetWorking(149, 1), (Rgb{2032, 2032, 2032}));
    }
}

// Where each shape lies on a 300 x 100 picture with adapt 0 (the radial value alone):
// W1 = 299, H1 = 99, D = 199, centre (149, 49). The smoothed curve is 0 up to 739 and 2047
// from 983 on, and the blur reaches 6 pixels: circle 15.08 per pixel either way, ellipse
// 10.03 across and 30.3 down, frame 2048 - 40.2 per pixel from the nearer edge.
struct ShapePoint {
    const char* name;
    int shape;
    int centreX;  // full-size; -1: not placed
    int x, y;
    bool border;  // else untouched
};
const ShapePoint kShapePoints[] = {
    {"circle: the centre", 0, -1, 149, 49, false},
    {"circle: 39 across", 0, -1, 110, 49, false},
    {"circle: 40 down", 0, -1, 149, 9, false},
    {"circle: 89 across", 0, -1, 60, 49, true},
    {"ellipse: 60 across", 1, -1, 89, 49, false},
    {"ellipse: 40 down", 1, -1, 149, 9, true},
    {"ellipse: 129 across", 1, -1, 20, 49, true},
    {"rectangle: 60 from the left edge", 2, -1, 60, 49, false},
    {"rectangle: 10 from the top edge", 2, -1, 149, 10, true},
    {"rectangle: 10 from the left edge", 2, -1, 10, 49, true},
    // Centred on (100, 49), the frame moves 49 to the left with it.
    {"placed rectangle: 20 from the left edge is 69 from its frame", 2, 100, 20, 49, false},
    {"placed rectangle: 59 from the right edge is 10 from its frame", 2, 100, 240, 49, true},
};

TEST(VignetteEdgeCasesTest, EachShapeLiesWhereItsFormulaPutsIt) {
    for (int bps : {1, 2})
        for (const ShapePoint& c : kShapePoints) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << bps << " byte(s)");
            FilterUnderTest f(kId);
            f.SetInt("popup", c.shape);
            f.SetInt("slider4val", 0);
            f.Params().SetPoint(f.Qualified("positionPicker"), wxPoint(c.centreX, c.centreX == -1 ? -1 : 49), false);
            FrameTestImage src(300, 100, bps, 64), dst(300, 100, bps);
            src.FillWorking({1024, 1024, 1024});
            ASSERT_EQ(f.Render(src, dst, {0, 0, 300, 100}, kImplAnsiC), IPM_OK);
            const int white = bps == 1 ? 2032 : 2039;  // as the defaults row of kCases, 8-bit: top 8 bits
            const Rgb expected = c.border ? Rgb{white, white, white} : Rgb{1024, 1024, 1024};
            EXPECT_EQ(dst.GetWorking(c.x, c.y), expected);
        }
}

// Not placed, the circle and the ellipse centre on ((300 - 1) / 2, (100 - 1) / 2) = (149, 49):
// their transitions mirror around that pixel, not around (150, 50), as far as the blur
// (6 pixels) keeps clear of the image's edges.
TEST(VignetteEdgeCasesTest, TheDefaultCentreIsTheMiddlePixelRoundedDown) {
    for (int bps : {1, 2})
        for (int shape : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "shape " << shape << ", " << bps << " byte(s)");
            FilterUnderTest f(kId);
            f.SetInt("popup", shape);
            FrameTestImage src(300, 100, bps, 64), dst(300, 100, bps);
            src.FillWorking({1024, 1024, 1024});
            ASSERT_EQ(f.Render(src, dst, {0, 0, 300, 100}, kImplAnsiC), IPM_OK);
            for (int k = 1; k <= 143; ++k) ASSERT_EQ(dst.GetWorking(149 - k, 49), dst.GetWorking(149 + k, 49)) << k;
            for (int k = 1; k <= 43; ++k) ASSERT_EQ(dst.GetWorking(149, 49 - k), dst.GetWorking(149, 49 + k)) << k;
        }
}

// A transition below 5 behaves as 5; 6 already bends the curve differently.
TEST(VignetteEdgeCasesTest, TransitionsBelowFiveBehaveAsFive) {
    for (int bps : {1, 2}) {
        SCOPED_TRACE(bps);
        auto transition = [](int t) { return [t](FilterUnderTest& f) { f.SetInt("slider3val", t); }; };
        const std::vector<int> five = RenderVaried(bps, transition(5))->result.Samples();
        EXPECT_EQ(RenderVaried(bps, transition(0))->result.Samples(), five);
        EXPECT_EQ(RenderVaried(bps, transition(4))->result.Samples(), five);
        EXPECT_NE(RenderVaried(bps, transition(6))->result.Samples(), five);
    }
}

// The host renders in rectangles of its choosing: pieces with their margins give the bytes
// of one whole render, at full size and in previews (the scale shrinks blur and margin).
TEST(VignetteEdgeCasesTest, RectanglesOfOneRenderFitTogether) {
    const TileRect whole{0, 0, 300, 40};
    const TileRect pieces[] = {{0, 0, 300, 13}, {0, 13, 71, 27}, {71, 13, 150, 27}, {221, 13, 79, 27}};
    for (int bps : {1, 2})
        for (double scale : {1.0, 0.5, 0.125}) {
            SCOPED_TRACE(testing::Message() << bps << " byte(s), scale " << scale);
            FilterUnderTest f(kId);
            f.SetInt("slider3val", 40);  // blur steps 10: a wide margin
            f.SetInt("popup", 3);
            FrameTestImage src(300, 40, bps, 64), one(300, 40, bps), tiled(300, 40, bps);
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 300; ++x)
                    for (int k = 0; k < 3; ++k) src.Set(x, y, k, Varied(x, y, k, bps));
            ASSERT_EQ(f.Prepare(src.Buffer(), scale), IPM_OK);
            ASSERT_EQ(f.Process(src.Buffer(), one.Buffer(), whole, scale), IPM_OK);
            for (const TileRect& r : pieces) ASSERT_EQ(f.Process(src.Buffer(), tiled.Buffer(), r, scale), IPM_OK);
            EXPECT_EQ(tiled.Samples(), one.Samples());
        }
}

// Images one pixel wide or high give the ellipse and the circle nothing to divide by.
TEST(VignetteEdgeCasesTest, OnePixelImagesRenderEveryShape) {
    for (int shape = 0; shape < 4; ++shape)
        for (auto [w, h] : {std::pair{1, 1}, {1, 5}, {5, 1}, {2, 1}}) {
            SCOPED_TRACE(testing::Message() << "shape " << shape << ", " << w << " x " << h);
            FilterUnderTest f(kId);
            f.SetInt("popup", shape);
            FrameTestImage src(w, h, 1), dst(w, h, 1);
            src.FillWorking({1024, 1024, 1024});
            dst.FillRaw(7);
            ASSERT_EQ(f.Render(src, dst, {0, 0, w, h}, kImplAnsiC), IPM_OK);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) EXPECT_GE(dst.Get(x, y, 0), 128) << "unwritten";
            if (w == 1 && h == 1 && shape < 2) {
                EXPECT_EQ(dst.GetWorking(0, 0), (Rgb{1024, 1024, 1024})) << "the centre";
            }
        }
}

TEST(VignetteModuleTest, DefaultsPicturesAndCheckedReads) {
    FilterUnderTest f(kId);
    EXPECT_EQ(f.Params().GetPoint(f.Qualified("positionPicker")), wxPoint(-1, -1));
    EXPECT_EQ(f.GetInt("slider1val"), 100);
    EXPECT_EQ(f.GetInt("popup"), 0);
    wxColour c;
    ASSERT_TRUE(f.Params().ReadColour(f.Qualified("advancedColor1"), &c));
    EXPECT_EQ(c, wxColour(255, 255, 255));
    ExpectPopupPictures(kId, {"popupa1", "popupa2", "popupa3", "popupa4"}, kVignetteShapeBitmaps);
    for (const char* missing :
         {"positionPicker", "slider1val", "slider2val", "slider3val", "slider4val", "popup", "advancedColor1"}) {
        FilterUnderTest g(kId);
        g.Params().Remove(g.Qualified(missing));
        EXPECT_EQ(g.Prepare(), IPM_PARAM_NOT_FOUND) << missing;
    }
}

TEST(VignetteModuleTest, EmptyRequestsWriteNothing) {
    FilterUnderTest f(kId);
    FrameTestImage src(8, 2, 1), dst(8, 2, 1);
    dst.FillRaw(7);
    ASSERT_EQ(f.Prepare(src.Buffer()), IPM_OK);
    for (TileRect r : {TileRect{0, 0, 0, 2}, TileRect{0, 0, 8, 0}}) EXPECT_EQ(f.Process(src.Buffer(), dst.Buffer(), r), IPM_OK);
    EXPECT_EQ(dst.Samples(), std::vector<int>(48, 7));
}

}  // namespace
