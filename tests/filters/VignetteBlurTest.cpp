#include <cstdint>
#include <utility>

#include "filters/PlannedBlur.h"
#include "filters/PopupPictures.h"
#include "filters/SolidRender.h"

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
TEST_P(VignetteBlurTest, BorderCarriesLiftAndGrainCentreStaysSharp) {
    const auto [level, bps] = GetParam();
    const int q = bps == 1 ? 2040 : 2047;  // a full mask read back from 8- or 16-bit samples
    for (int type : {0, 1, 2, 3}) {
        SCOPED_TRACE(type);
        FilterUnderTest f(kId);
        PlannedBoxBlur blur(f);  // every radius copies the source
        f.SetInt("blurpopup", type);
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

INSTANTIATE_TEST_SUITE_P(AllKernels, VignetteBlurTest, kAllKernels);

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
                          Case{3, 0, 80, 1.0, {30, 30}}}) {  // a saved shape 3 is the rectangle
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

TEST(VignetteBlurEdgeCasesTest, OpacityZeroPassesTheSource) {
    FilterUnderTest f(kId);
    f.SetInt("slider1val", 0);
    FrameTestImage src(300, 4, 2, 64), dst(300, 4, 2), expected(300, 4, 2);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 300; ++x)
            for (int k = 0; k < 3; ++k) {
                const int v = (x * 211 + y * 3000 + k * 777) & 0xffff;
                src.Set(x, y, k, v);
                expected.Set(x, y, k, v & 0xffe0);
            }
    ASSERT_EQ(f.Render(src, dst, {0, 0, 300, 4}, kImplAnsiC), IPM_OK);
    EXPECT_EQ(dst.Samples(), expected.Samples());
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
