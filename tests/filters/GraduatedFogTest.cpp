#include "core/BoxBlur.h"

#include "filters/GraduatedSupport.h"
#include "filters/PopupPictures.h"

namespace {

constexpr const char* kId = "tlv3::GraduatedFog";

struct Case {
    const char* name;
    IntSettings settings;
    Rgb in, out;  // working scale
    bool noisy;   // the fog noise e of -4..-2 moves the result by up to one step
};
// Shift 100 saturates the ramp over the whole fixture, so w = 2047 x 80 / 100 = 1637;
// shift 0 empties it. The blur is a copy here. The fog is protection(blurred / 2 + e +
// level); out = (fog x w + s x (2048 - w)) / 2048, given for e = -3.
const Case kCases[] = {
    {"method 1, ramp full", {{"slider2val", 100}}, {1024, 1024, 1024}, {1829, 1829, 1829}, true},
    {"method 1: black", {{"slider2val", 100}}, {0, 0, 0}, {1214, 1214, 1214}, true},
    {"method 1: light grey", {{"slider2val", 100}}, {2040, 2040, 2040}, {2045, 2045, 2045}, true},
    {"method 1: a colour", {{"slider2val", 100}}, {800, 1200, 1800}, {1695, 1877, 1997}, true},
    {"method 2: level 1000", {{"slider2val", 100}, {"popup", 1}}, {1024, 1024, 1024}, {1411, 1411, 1411}, true},
    {"method 2: black", {{"slider2val", 100}, {"popup", 1}}, {0, 0, 0}, {796, 796, 796}, true},
    {"method 3: level 1300", {{"slider2val", 100}, {"popup", 2}}, {1024, 1024, 1024}, {1651, 1651, 1651}, true},
    {"method 3: black", {{"slider2val", 100}, {"popup", 2}}, {0, 0, 0}, {1036, 1036, 1036}, true},
    {"method 4: a flat fog of 2000", {{"slider2val", 100}, {"popup", 3}}, {1024, 1024, 1024}, {1804, 1804, 1804},
     false},
    {"method 4: black", {{"slider2val", 100}, {"popup", 3}}, {0, 0, 0}, {1598, 1598, 1598}, false},
    {"a method beyond the list takes the third", {{"slider2val", 100}, {"popup", 7}}, {1024, 1024, 1024},
     {1651, 1651, 1651}, true},
    {"a negative method too", {{"slider2val", 100}, {"popup", -1}}, {0, 0, 0}, {1036, 1036, 1036}, true},
    {"opacity 100: the fog almost fully", {{"slider2val", 100}, {"slider4val", 100}}, {1024, 1024, 1024},
     {2031, 2031, 2031}, true},
    {"opacity 0: unchanged", {{"slider2val", 100}, {"slider4val", 0}}, {800, 1200, 1800}, {800, 1200, 1800}, false},
    {"ramp empty: unchanged", {{"slider2val", 0}}, {800, 1200, 1800}, {800, 1200, 1800}, false},
    {"protect highlights 100 caps the fog at 1024", {{"slider2val", 100}, {"slider2adv", 100}}, {1024, 1024, 1024},
     {1024, 1024, 1024}, true},
    {"protect highlights 100: light grey darkens", {{"slider2val", 100}, {"slider2adv", 100}}, {2040, 2040, 2040},
     {1180, 1180, 1180}, true},
    {"protect shadows 100 brightens the fog", {{"slider2val", 100}, {"slider1adv", 100}}, {1024, 1024, 1024},
     {1820, 1820, 1820}, true},
    {"protect shadows 100: black", {{"slider2val", 100}, {"slider1adv", 100}}, {0, 0, 0}, {1236, 1236, 1236}, true},
};

// The host's blur stood in for by a copy, so the fog's arithmetic can be checked apart.
int CopyBlur(ImageBuffer* src, ImageBuffer* dst, double, const TileRect* r) { return BoxBlur(src, dst, 0.0, r); }
void UseCopyBlur(HostInterface&, ImageServicesTable& s) { s.boxblur = CopyBlur; }

class GraduatedFogTest : public testing::TestWithParam<LevelAndDepth> {};

TEST_P(GraduatedFogTest, Cases) {
    const auto [level, bps] = GetParam();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        AlteredHost h(kId, UseCopyBlur);
        for (const auto& [name, value] : c.settings) h.Host().SetInt(name, value);
        RowSplitFixture fx(bps);
        fx.source.FillWorking(c.in);
        fx.ExpectSolid(c.out);
        ASSERT_EQ(h.Render(fx.source, fx.result, fx.kRect, level), IPM_OK);
        if (!c.noisy) {
            EXPECT_EQ(fx.result.Samples(), fx.expected.Samples());
            continue;
        }
        auto near = [&](int got, int want) { return got >= AtDepth(want - 1, bps) && got <= AtDepth(want + 1, bps); };
        for (int y = 0; y < fx.kHeight; ++y)
            for (int x = fx.kRect.x; x < fx.kWidth; ++x) {
                const Rgb got = fx.result.GetWorking(x, y);
                ASSERT_TRUE(near(got.r, c.out.r) && near(got.g, c.out.g) && near(got.b, c.out.b))
                    << x << "," << y << ": " << got.r << " " << got.g << " " << got.b;
            }
    }
}

// The noise restarts at the request's origin and draws three numbers per pixel in raster
// order; the first two make the fog noise e = r1 % 2 + r2 % 2 - 4 at full size. End to end,
// with the real blur: its truncation turns a uniform 32768 into 32767, so the fog starts
// from 1023 and e = -4, -3, -2 give 1828, 1828, 1829.
class GraduatedFogNoiseTest : public testing::TestWithParam<ImplementationLevel> {};

TEST_P(GraduatedFogNoiseTest, NoiseFollowsTheRequestRectangle) {
    const ImplementationLevel level = GetParam();
    const int bps = 2;  // 8-bit output cannot tell the three results apart
    for (const TileRect& rect : {RowSplitFixture::kRect, TileRect{70, 1, 200, 3}}) {
        FilterUnderTest f(kId);
        f.SetInt("slider2val", 100);
        RowSplitFixture fx(bps);
        fx.source.FillWorking({1024, 1024, 1024});
        ASSERT_EQ(f.Render(fx.source, fx.result, rect, level), IPM_OK);
        KernelRandom noise;
        noise.Seed(static_cast<std::uint32_t>(rect.x + rect.y));
        for (int y = rect.y; y < rect.y + rect.h; ++y)
            for (int x = rect.x; x < rect.x + rect.w; ++x) {
                const int e = noise.Next() % 2 + noise.Next() % 2 - 4;
                noise.Next();  // the ramp's dither
                const int want = e == -2 ? 1829 : 1828;
                ASSERT_EQ(fx.result.GetWorking(x, y), (Rgb{want, want, want})) << x << "," << y;
            }
    }
}

// Larger scales draw coarser fog noise: e = r1 % k1 + r2 % k1 - 2 x k2 with k1 = trunc(max(2,
// min(s, 100) x 50 / 100)) and k2 the same with 25, so the scale counts only up to 100. A black
// source and blurred copy under a full ramp at opacity 100 (w = 2047) show e directly: the fog
// 1523 + e comes out one step lower, 1522 + e.
TEST_P(GraduatedFogNoiseTest, NoiseRangesGrowWithTheScale) {
    const ImplementationLevel level = GetParam();
    const struct {
        double scale;
        int k1, k2;
    } kScales[] = {{1, 2, 2}, {6.5, 3, 2}, {40, 20, 10}, {100, 50, 25}, {250, 50, 25}};
    const TileRect rect{3, 1, 30, 3};
    for (const auto& c : kScales) {
        SCOPED_TRACE(c.scale);
        AlteredHost h(kId, UseCopyBlur);
        h.Host().SetInt("slider2val", 100);
        h.Host().SetInt("slider4val", 100);
        ASSERT_EQ(h.Prepare(), IPM_OK);
        FrameTestImage src(40, 4, 2, 16), dst(40, 4, 2);
        src.FillWorking({0, 0, 0});
        ScopedKernelLevel use(level);
        ASSERT_EQ(h.Process(src.Buffer(), dst.Buffer(), rect, c.scale), IPM_OK);
        KernelRandom noise;
        noise.Seed(static_cast<std::uint32_t>(rect.x + rect.y));
        for (int y = rect.y; y < rect.y + rect.h; ++y)
            for (int x = rect.x; x < rect.x + rect.w; ++x) {
                const int e = noise.Next() % c.k1 + noise.Next() % c.k1 - 2 * c.k2;
                noise.Next();  // the ramp's dither
                ASSERT_EQ(dst.GetWorking(x, y), (Rgb{1522 + e, 1522 + e, 1522 + e})) << x << "," << y;
            }
    }
}

// At the image centre N = 0 and the index is 1021 + r3 % 6: the ramp reads 869 for 0 and 902
// for 5, so w = 695 or 721. A one-pixel request at the centre draws from the seed x + y:
// 2 gives fog noise -3 and r3 % 6 = 0, 7 gives -3 and 5.
TEST_P(GraduatedFogTest, TheCentreTakesTheDitheredFootOfTheRamp) {
    const auto [level, bps] = GetParam();
    const struct {
        int w, h;  // the centre is ((w - 1) / 2, (h - 1) / 2)
        int out;
    } kCases[] = {{3, 3, 1366}, {9, 7, 1378}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        AlteredHost h(kId, UseCopyBlur);
        EXPECT_EQ(CentreRenderedAlone(h, c.w, c.h, level, bps), AtDepth(Rgb{c.out, c.out, c.out}, bps));
    }
}

INSTANTIATE_TEST_SUITE_P(AllKernels, GraduatedFogTest, kAllKernels);

// The geometry comes from the whole image: on 1001 x 801 at the defaults the ramp is full
// in rows 0 to 196 (mid-grey fogs to 1828..1830 by the noise) and 0 from row 566 down.
TEST(GraduatedFogGeometryTest, RowsOfALargeImage) {
    AlteredHost h(kId, UseCopyBlur);
    FrameTestImage src(1001, 801, 2, 256), dst(1001, 801, 2);
    src.FillWorking({1024, 1024, 1024});
    ASSERT_EQ(h.Render(src, dst, {0, 0, 1001, 801}, kImplAnsiC), IPM_OK);
    for (int y = 0; y < 801; ++y) {
        if (y > 196 && y < 566) continue;
        for (int x = 0; x < 1001; ++x) {
            const Rgb got = dst.GetWorking(x, y);
            if (y >= 566) ASSERT_EQ(got, (Rgb{1024, 1024, 1024})) << x << "," << y;
            else ASSERT_TRUE(got.r >= 1828 && got.r <= 1830 && got.g == got.r && got.b == got.r) << x << "," << y;
        }
    }
}
INSTANTIATE_TEST_SUITE_P(AllKernels, GraduatedFogNoiseTest, kAllLevels);

// Stand-ins for the host's box blur: one records the radius and blurs for real, the other
// fills the work copy with one colour, the third fails.
double gRadius = -1;
int (*gRealBoxBlur)(ImageBuffer*, ImageBuffer*, double, const TileRect*) = nullptr;
int RecordingBlur(ImageBuffer* src, ImageBuffer* dst, double radius, const TileRect* r) {
    gRadius = radius;
    return gRealBoxBlur(src, dst, radius, r);
}
int ColourBlur(ImageBuffer*, ImageBuffer* dst, double, const TileRect* r) {
    const int bps = BytesPerSample(dst), value[3] = {2040, 0, 1024};
    const TileRect& t = dst->tileRects[0];
    for (int k = 0; k < 3; ++k)
        for (int y = r->y; y < r->y + r->h; ++y)
            for (int x = r->x; x < r->x + r->w; ++x) {
                std::uint8_t* p = dst->tileData[0] + k * dst->planeStrides[0] + (y - t.y) * dst->rowStrides[0] + (x - t.x) * bps;
                if (bps == 1) *p = static_cast<std::uint8_t>(value[k] >> 3);
                else reinterpret_cast<std::uint16_t*>(p)[0] = static_cast<std::uint16_t>(value[k] << 5);
            }
    return IPM_OK;
}
int FailingBlur(ImageBuffer*, ImageBuffer*, double, const TileRect*) { return IPM_UNSUPPORTED_DEPTH; }
ImageBuffer* NoBuffer(ImageBuffer*, const TileRect*) { return nullptr; }

TEST(GraduatedFogBlurTest, TheFogFollowsTheBlurredCopy) {
    AlteredHost h(kId, [](HostInterface&, ImageServicesTable& s) { s.boxblur = ColourBlur; });
    h.Host().SetInt("slider2val", 100);
    ASSERT_EQ(h.Prepare(), IPM_OK);
    FrameTestImage src(40, 4, 2, 16), dst(40, 4, 2);
    src.FillWorking({1024, 1024, 1024});
    ASSERT_EQ(h.Process(src.Buffer(), dst.Buffer(), {0, 0, 40, 4}), IPM_OK);
    for (int x = 0; x < 40; ++x) {  // (1841, 1420, 1829) for e = -3, one step either way
        const Rgb got = dst.GetWorking(x, 2);
        EXPECT_NEAR(got.r, 1841, 1) << x;
        EXPECT_NEAR(got.g, 1420, 1) << x;
        EXPECT_NEAR(got.b, 1829, 1) << x;
    }
}

TEST(GraduatedFogBlurTest, RadiusFollowsTheMethodAndTheScale) {
    const struct {
        int method;
        double scale, radius;
    } kCases[] = {{0, 1.0, 30}, {1, 1.0, 30}, {2, 1.0, 15}, {3, 1.0, 15}, {0, 0.125, 3.75}, {2, 0.125, 1.875}};
    for (const auto& c : kCases) {
        AlteredHost h(kId, [](HostInterface&, ImageServicesTable& s) {
            gRealBoxBlur = s.boxblur;
            s.boxblur = RecordingBlur;
        });
        h.Host().SetInt("popup", c.method);
        ASSERT_EQ(h.Prepare(), IPM_OK);
        FrameTestImage src(40, 4, 1), dst(40, 4, 1);
        gRadius = -1;
        ASSERT_EQ(h.Process(src.Buffer(), dst.Buffer(), {0, 0, 40, 4}, c.scale), IPM_OK);
        EXPECT_EQ(gRadius, c.radius) << c.method << " at " << c.scale;
    }
}

TEST(GraduatedFogBlurTest, NoWorkCopyOrAFailedBlurIsReportedAndWritesNothing) {
    const struct {
        const char* name;
        void (*alter)(HostInterface&, ImageServicesTable&);
        int status;
    } kCases[] = {
        {"no work buffer", [](HostInterface&, ImageServicesTable& s) { s.createbuffer = NoBuffer; }, IPM_NO_MEMORY},
        {"the blur fails", [](HostInterface&, ImageServicesTable& s) { s.boxblur = FailingBlur; }, IPM_UNSUPPORTED_DEPTH},
    };
    for (const auto& c : kCases) {
        AlteredHost h(kId, c.alter);
        ASSERT_EQ(h.Prepare(), IPM_OK);
        FrameTestImage src(40, 4, 1), dst(40, 4, 1);
        dst.FillRaw(7);
        const std::vector<int> before = dst.Samples();
        EXPECT_EQ(h.Process(src.Buffer(), dst.Buffer(), {0, 0, 40, 4}), c.status) << c.name;
        EXPECT_EQ(dst.Samples(), before) << c.name;
    }
}

TEST(GraduatedFogPrepareTest, EveryReadIsChecked) {
    ExpectEveryReadChecked(kId, {"slider1val", "slider2val", "slider3val", "slider4val", "popup", "slider1adv",
                                 "slider2adv"});
    ExpectPopupPictures(kId, NumberedNames("popupa", 4), kGraduatedFogPopupBitmaps);
}

}  // namespace
