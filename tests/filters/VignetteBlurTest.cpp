#include <cstdint>
#include <utility>

#include "filters/PlannedBlur.h"
#include "filters/PopupPictures.h"
#include "filters/SolidRender.h"
#include "filters/WorkBufferFailures.h"

namespace {

constexpr const char* kId = "tlv3::VignetteBlur";

// The 300 x 4 fixture, centre (149, 1), D = 151. At size 60 and transition 80 the curve is
// 0 up to a radial value of 443 and 2047 from 1419 on: the circle leaves columns within
// about 19 of the centre alone and blurs those beyond about 76 fully.
constexpr int kBorderLeft = 60, kBorderRight = 240, kCentreFirst = 135, kCentreLast = 163;

bool InBorder(int x) { return x <= kBorderLeft || x >= kBorderRight; }

// The grain as the kernel draws it: one step per output pixel in row order, from x + y of
// the request's origin; -25..24.
class Grain {
public:
    explicit Grain(std::uint32_t seed) : state_(seed) {}
    int Next() {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 32767) % 50 - 25;
    }

private:
    std::uint32_t state_;
};

class VignetteBlurTest : public testing::TestWithParam<LevelAndDepth> {};

// A flat image blurs to itself, so the border shows the source plus the type's lift and the
// grain, weighted by the mask: Y = q x opacity / 100, out = (S (2048 - Y) + Y B) >> 11.
// A saved type beyond the four items renders as type 2: no lift, grain, not the flat wash.
TEST_P(VignetteBlurTest, BorderCarriesLiftAndGrainCentreStaysSharp) {
    const auto [level, bps] = GetParam();
    const int q = bps == 1 ? 2040 : 2047;  // a full mask read back from 8- or 16-bit samples
    for (int saved : {0, 1, 2, 3, 9, -1}) {
        SCOPED_TRACE(saved);
        const int type = saved >= 0 && saved <= 3 ? saved : 2;
        FilterUnderTest f(kId);
        PlannedBoxBlur blur(f);  // every radius copies the source
        f.SetInt("blurpopup", saved);
        RowSplitFixture fx(bps);
        const Rgb in{1024, 512, 96};
        fx.source.FillWorking(in);
        ASSERT_EQ(f.Render(fx.source, fx.result, fx.kRect, level), IPM_OK);
        const int y90 = q * 90 / 100;
        const int lift = type == 1 ? 600 : 0;
        Grain grain(5);
        for (int y = 0; y < fx.kHeight; ++y)
            for (int x = fx.kRect.x; x < fx.kWidth; ++x) {
                const int r = grain.Next();
                auto mix = [&](int s) {
                    const int target = type == 3 ? 2000 : s + lift + r;  // the flat wash has no grain
                    const int v = std::clamp((s * (2048 - y90) + y90 * target) >> 11, 0, 2047);
                    return bps == 1 ? v & ~7 : v;
                };
                if (InBorder(x)) {
                    ASSERT_EQ(fx.result.GetWorking(x, y), (Rgb{mix(in.r), mix(in.g), mix(in.b)})) << x << "," << y;
                }
                if (x >= kCentreFirst && x <= kCentreLast) {
                    ASSERT_EQ(fx.result.GetWorking(x, y), in) << x << "," << y;
                }
            }
    }
}

// The mask across the transition, read through the flat wash (type 3: 2000 in every channel,
// no grain) over a black 62 x 42 image at opacity 100: out = (q x 2000) >> 11, q the mask as
// its samples hold it. Default centre ((62 - 1) / 2, (42 - 1) / 2) = (30, 20), D = 51. The
// curve at size 60, transition 80: pivot 848, slope 20000 / 95 = 210 %, 0 up to a radial value
// of 443 and 2047 from 1419, then smoothed by 60; M is that curve at the pixel's radial value
// P, worked out by hand. The stand-in blur leaves the rectangle's mask as drawn.
struct MaskCase {
    const char* name;
    int shape;
    int centre[2];  // full-size pixels, (-1, -1) not placed
    double scale;
    int x, y;
    int mask;  // M
};
const MaskCase kMaskCases[] = {
    {"circle: the centre stays sharp", 0, {-1, -1}, 1.0, 30, 20, 0},
    {"circle: just past the curve's foot, P = |22 - 30| x 3000 / 51 = 470", 0, {-1, -1}, 1.0, 22, 20, 80},
    {"circle: P = 15 x 3000 / 51 = 882 (a centre at 62 / 2 = 31 would give 823)", 0, {-1, -1}, 1.0, 45, 20, 919},
    {"circle: P = 18 x 3000 / 51 = 1058", 0, {-1, -1}, 1.0, 12, 20, 1289},
    {"circle: diagonal, dx = dy = 588, P = round(831.56) = 832", 0, {-1, -1}, 1.0, 20, 30, 815},
    {"circle: the corner is far past the transition", 0, {-1, -1}, 1.0, 0, 0, 2047},
    {"ellipse: dy = 12 x 3000 / 41 = 878", 1, {-1, -1}, 1.0, 30, 8, 911},
    {"ellipse: dx = 20 x 3000 / 61 = 983", 1, {-1, -1}, 1.0, 10, 20, 1132},
    {"ellipse: the left edge, dx = 1475, reaches the smoothed top", 1, {-1, -1}, 1.0, 0, 20, 2038},
    {"rectangle: 5 from the left edge, P = 2048 - 8000 x 5 / 51 = 1264", 2, {-1, -1}, 1.0, 5, 20, 1722},
    {"rectangle: 6 from the top edge, P = 2048 - 941 = 1107", 2, {-1, -1}, 1.0, 30, 6, 1392},
    {"rectangle: the centre, P = -1089 held at -500", 2, {-1, -1}, 1.0, 30, 20, 0},
    {"saved shape 3: the same frame", 3, {-1, -1}, 1.0, 5, 20, 1722},
    {"placed centre (10, 12) at full size", 0, {10, 12}, 1.0, 10, 12, 0},
    {"placed centre, 15 to its right", 0, {10, 12}, 1.0, 25, 12, 919},
    {"placed (21, 25) at half size: trunc(10.5, 12.5) = (10, 12)", 0, {21, 25}, 0.5, 10, 12, 0},
    {"placed (21, 25) at half size, 15 to the right", 0, {21, 25}, 0.5, 25, 12, 919},
};

TEST_P(VignetteBlurTest, MaskAcrossTheTransition) {
    const auto [level, bps] = GetParam();
    for (const MaskCase& c : kMaskCases) {
        SCOPED_TRACE(c.name);
        FilterUnderTest f(kId);
        PlannedBoxBlur blur(f);
        f.SetInt("slider1val", 100);
        f.SetInt("popup", c.shape);
        f.SetInt("blurpopup", 3);
        f.Params().SetPoint(f.Qualified("positionPicker"), wxPoint(c.centre[0], c.centre[1]), false);
        FrameTestImage src(62, 42, bps), dst(62, 42, bps);
        src.FillWorking({0, 0, 0});
        ASSERT_EQ(f.Prepare(src.Buffer(), c.scale), IPM_OK);
        ScopedKernelLevel use(level);
        ASSERT_EQ(f.Process(src.Buffer(), dst.Buffer(), {0, 0, 62, 42}, c.scale), IPM_OK);
        const int q = bps == 1 ? c.mask & ~7 : c.mask;
        const int out = (q * 2000) >> 11;
        const int v = bps == 1 ? out & ~7 : out;
        EXPECT_EQ(dst.GetWorking(c.x, c.y), (Rgb{v, v, v}));
    }
}

INSTANTIATE_TEST_SUITE_P(AllKernels, VignetteBlurTest, kAllKernels);

// The host's real blurs on a varied image, for the paths the defaults leave out.
TEST(VignetteBlurLevelsTest, BlurredRectangleAndEveryTypeAgreeAtEveryLevel) {
    for (int bps : {1, 2})
        for (auto [shape, type] : {std::pair{2, 1}, {1, 2}, {2, 3}, {3, 0}}) {
            SCOPED_TRACE(testing::Message() << bps << " bytes, shape " << shape << ", type " << type);
            ExpectLevelsAgree(kId, bps, [&](FilterUnderTest& f) {
                f.SetInt("popup", shape);
                f.SetInt("blurpopup", type);
            });
        }
}

// Only the rectangle's mask is blurred (radius min((transition + 10) / 2, 30)); the source
// is blurred by the type's radius; both scale with the preview.
TEST(VignetteBlurServicesTest, BlurRadiiByShapeTypeAndScale) {
    struct Case {
        int shape, type, transition;
        double scale;
        std::vector<double> radii;
    };
    for (const Case& c : {Case{0, 0, 80, 1.0, {30}}, Case{1, 2, 80, 1.0, {15}}, Case{2, 2, 80, 1.0, {30, 15}},
                          Case{2, 1, 20, 1.0, {15, 30}}, Case{2, 3, 0, 0.5, {2.5, 7.5}},
                          Case{3, 0, 80, 1.0, {30}},     // a saved shape 3: the frame, its mask not blurred
                          Case{7, 2, 80, 1.0, {15}},     // beyond it: held at 3
                          Case{-4, 2, 80, 1.0, {15}},    // below it: held at the circle
                          Case{0, 9, 80, 1.0, {15}},     // a saved type beyond the items: type 2's radius
                          Case{0, -1, 80, 1.0, {15}}}) {
        SCOPED_TRACE(testing::Message() << "shape " << c.shape << ", type " << c.type << ", scale " << c.scale);
        FilterUnderTest f(kId);
        PlannedBoxBlur blur(f);
        for (double r : c.radii) blur.Plan(r, {0, 0, 0});
        f.SetInt("popup", c.shape);
        f.SetInt("blurpopup", c.type);
        f.SetInt("slider3val", c.transition);
        FrameTestImage src(40, 4, 1), dst(40, 4, 1);
        ASSERT_EQ(f.Prepare(src.Buffer(), c.scale), IPM_OK);
        ASSERT_EQ(f.Process(src.Buffer(), dst.Buffer(), {0, 0, 40, 4}, c.scale), IPM_OK);
        EXPECT_EQ(blur.Radii(), c.radii);
    }
}

std::vector<int> RenderRect(TileRect rect, int opacity = 90) {
    FilterUnderTest f(kId);
    f.SetInt("slider1val", opacity);
    FrameTestImage src(300, 4, 2, 64), dst(300, 4, 2);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 300; ++x) src.SetWorking(x, y, {(x * 13) % 2048, (x * 7 + y * 100) % 2048, 1024});
    dst.FillRaw(7);
    EXPECT_EQ(f.Render(src, dst, rect, kImplAnsiC), IPM_OK);
    return dst.Samples();
}

TEST(VignetteBlurGrainTest, OneRectangleAlwaysGetsTheSameGrainAndAnotherOriginOther) {
    EXPECT_EQ(RenderRect({5, 0, 295, 4}), RenderRect({5, 0, 295, 4}));
    // Column 0 of the second request lies outside the first; the rest differ by the grain.
    std::vector<int> a = RenderRect({6, 0, 294, 4}), b = RenderRect({5, 0, 295, 4});
    int differing = 0;
    for (std::size_t i = 0; i < a.size(); ++i) differing += a[i] != b[i] && a[i] != 7 && b[i] != 7;
    EXPECT_GT(differing, 100);
}

// 8-bit samples come back unchanged, 16-bit ones with their five low bits cleared.
TEST(VignetteBlurEdgeCasesTest, OpacityZeroPassesTheSource) {
    for (int bps : {1, 2}) {
        SCOPED_TRACE(bps);
        FilterUnderTest f(kId);
        f.SetInt("slider1val", 0);
        FrameTestImage src(300, 4, bps, 64), dst(300, 4, bps), expected(300, 4, bps);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 300; ++x)
                for (int k = 0; k < 3; ++k) {
                    const int v = (x * 211 + y * 3000 + k * 777) & (bps == 1 ? 0xff : 0xffff);
                    src.Set(x, y, k, v);
                    expected.Set(x, y, k, bps == 1 ? v : v & 0xffe0);
                }
        ASSERT_EQ(f.Render(src, dst, {0, 0, 300, 4}, kImplAnsiC), IPM_OK);
        EXPECT_EQ(dst.Samples(), expected.Samples());
    }
}

// Every tile of a render sees the whole image's geometry: the mask rectangle, grown by the
// blur's reach and clipped at the image's edges, gives the blurred rectangle the same values
// in a corner tile as in one whole-image request. The flat wash carries no grain, which is
// seeded by each tile's origin.
TEST(VignetteBlurEdgeCasesTest, TilesAtTheImageBorderMatchTheWholeRender) {
    constexpr int kW = 100, kH = 60;
    for (int bps : {1, 2})
        for (int shape : {2, 3}) {
            SCOPED_TRACE(testing::Message() << bps << " bytes, shape " << shape);
            auto render = [&](std::initializer_list<TileRect> rects) {
                FilterUnderTest f(kId);
                f.SetInt("popup", shape);
                f.SetInt("blurpopup", 3);
                f.SetInt("slider2val", 80);  // a wide sharp region, so the transition crosses the tiles
                f.SetInt("slider3val", 20);  // mask blur 15: its reach of 45 crosses the tile borders
                FrameTestImage src(kW, kH, bps), dst(kW, kH, bps);
                FillRamps(src, kW, kH);
                dst.FillRaw(7);
                EXPECT_EQ(f.Prepare(src.Buffer()), IPM_OK);
                for (const TileRect& r : rects) EXPECT_EQ(f.Process(src.Buffer(), dst.Buffer(), r), IPM_OK);
                return dst.Samples();
            };
            const std::vector<int> whole = render({{0, 0, kW, kH}});
            EXPECT_EQ(render({{0, 0, 50, 30}, {50, 0, 50, 30}, {0, 30, 50, 30}, {50, 30, 50, 30}}), whole);
            EXPECT_EQ(render({{0, 0, 17, 60}, {17, 0, 66, 60}, {83, 0, 17, 60}}), whole);
        }
}

TEST(VignetteBlurEdgeCasesTest, MissingWorkBuffersAndFailedBlursAreReported) {
    ExpectWorkCopyFailuresReported(kId);
}

TEST(VignetteBlurEdgeCasesTest, OnePixelImagesRenderEveryShape) {
    for (int shape = 0; shape < 3; ++shape)
        for (auto [w, h] : {std::pair{1, 1}, {1, 5}, {5, 1}, {2, 1}}) {
            SCOPED_TRACE(testing::Message() << "shape " << shape << ", " << w << " x " << h);
            FilterUnderTest f(kId);
            f.SetInt("popup", shape);
            f.SetInt("blurpopup", 3);
            FrameTestImage src(w, h, 1), dst(w, h, 1);
            src.FillWorking({1024, 1024, 1024});
            dst.FillRaw(7);
            ASSERT_EQ(f.Render(src, dst, {0, 0, w, h}, kImplAnsiC), IPM_OK);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) EXPECT_GE(dst.Get(x, y, 0), 128) << "unwritten";
        }
}

TEST(VignetteBlurModuleTest, DefaultsPicturesAndCheckedReads) {
    FilterUnderTest f(kId);
    EXPECT_EQ(f.Params().GetPoint(f.Qualified("positionPicker")), wxPoint(-1, -1));
    EXPECT_EQ(f.GetInt("slider1val"), 90);
    EXPECT_EQ(f.GetInt("blurpopup"), 0);
    ExpectPopupPictures(kId, {"popupa1", "popupa2", "popupa3"}, kVignetteBlurShapeBitmaps);
    ExpectPopupPictures(kId, {"popupb1", "popupb2", "popupb3", "popupb4"}, kVignetteBlurTypeBitmaps);
    for (const char* missing : {"positionPicker", "slider1val", "slider2val", "slider3val", "popup", "blurpopup"}) {
        FilterUnderTest g(kId);
        g.Params().Remove(g.Qualified(missing));
        EXPECT_EQ(g.Prepare(), IPM_PARAM_NOT_FOUND) << missing;
    }
}

}  // namespace
