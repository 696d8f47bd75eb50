#include <array>
#include <vector>

#include "filters/PlannedBlur.h"
#include "filters/PopupPictures.h"
#include "filters/WorkBufferFailures.h"

namespace {

constexpr const char* kId = "tlv3::Fog";

struct Case {
    const char* name;
    int intensity, method, shadows, highlights;
    int in;                   // every channel of a uniform source, working scale
    std::array<int, 4> out;   // pixels 0..3 of a rectangle at the origin, every channel
    double scale = 1.0;       // 0: blur radius 0, which copies, so the curve sees the source
};
// Fog F = protect[blurred] / 2 + noise + L (L: 1523, 1000, 1300 by method; 2000 flat);
// out = (in (2048 - J) + F J) / 2048 with J = intensity x 2048 / 100. From seed 0 + 0
// the first four pixels draw the noise 7, 25, 2, 0.
const Case kCases[] = {
    {"method 0 on black: noise 7, 25, 2, 0 over 1523", 100, 0, 0, 0, 0, {1530, 1548, 1525, 1523}},
    {"method 1 on black: over 1000", 100, 1, 0, 0, 0, {1007, 1025, 1002, 1000}},
    {"method 2 on black: over 1300", 100, 2, 0, 0, 0, {1307, 1325, 1302, 1300}},
    {"defaults on black: half of F", 50, 0, 0, 0, 0, {765, 774, 762, 761}},
    {"method 1 at 50 on black", 50, 1, 0, 0, 0, {503, 512, 501, 500}},
    {"defaults on white: F past 2500, clamped", 50, 0, 0, 0, 2040, {2047, 2047, 2047, 2047}},
    {"flat fog at full intensity is 2000", 100, 3, 0, 0, 504, {2000, 2000, 2000, 2000}},
    {"flat fog at 50 halves the way to 2000", 50, 3, 0, 0, 1000, {1500, 1500, 1500, 1500}},
    {"intensity 0 keeps the source", 0, 0, 0, 0, 1000, {1000, 1000, 1000, 1000}},
    {"protect shadows 100 maps 1024 to 1146", 100, 1, 100, 0, 1024, {1580, 1598, 1575, 1573}, 0.0},
    {"protect highlights 100 maps 1024 to 768", 100, 1, 0, 100, 1024, {1391, 1409, 1386, 1384}, 0.0},
    {"protect shadows 100 maps 2040 to 2028", 100, 1, 100, 0, 2040, {2021, 2039, 2016, 2014}, 0.0},
    {"protect shadows 100 lifts black to 500", 100, 0, 100, 0, 0, {1780, 1798, 1775, 1773}},
    {"a saved method past the list is a grainy fog over 1300, not the flat one", 100, 9, 0, 0, 0,
     {1307, 1325, 1302, 1300}},
    {"a negative saved method too", 100, -1, 0, 0, 0, {1307, 1325, 1302, 1300}},
    {"a saved intensity past the range is 100", 250, 1, 0, 0, 0, {1007, 1025, 1002, 1000}},
};

class FogTest : public testing::TestWithParam<LevelAndDepth> {};

TEST_P(FogTest, NoiseAndMixAtTheOrigin) {
    const auto [level, bps] = GetParam();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        FilterUnderTest f(kId);
        f.SetInts({{"slider1val", c.intensity}, {"popup", c.method}, {"slider1adv", c.shadows},
                   {"slider2adv", c.highlights}});
        FrameTestImage src(4, 1, bps), dst(4, 1, bps), want(4, 1, bps);
        src.FillWorking({c.in, c.in, c.in});
        for (int x = 0; x < 4; ++x) want.SetWorking(x, 0, {c.out[x], c.out[x], c.out[x]});
        ASSERT_EQ(f.Prepare(src.Buffer()), IPM_OK);
        ScopedKernelLevel use(level);
        ASSERT_EQ(f.Process(src.Buffer(), dst.Buffer(), {0, 0, 4, 1}, c.scale), IPM_OK);
        EXPECT_EQ(dst.Samples(), want.Samples());
    }
}

// The grain is seeded by the rectangle's origin, so it belongs to the tile.
TEST_P(FogTest, GrainRunsOnAcrossRowsAndStartsAtTheRectangle) {
    const auto [level, bps] = GetParam();
    FilterUnderTest f(kId);
    f.SetInt("slider1val", 100);
    f.SetInt("popup", 1);
    FrameTestImage src(4, 2, bps), whole(4, 2, bps), part(4, 2, bps);
    src.FillWorking({0, 0, 0});
    ASSERT_EQ(f.Render(src, whole, {0, 0, 2, 2}, level), IPM_OK);
    EXPECT_EQ(whole.GetWorking(0, 1).r & ~7, 1002 & ~7);  // the third draw: row 1 follows row 0
    EXPECT_EQ(whole.GetWorking(1, 1).r & ~7, 1000 & ~7);
    ASSERT_EQ(f.Render(src, part, {1, 1, 1, 1}, level), IPM_OK);  // seed 2: another grain
    EXPECT_NE(part.GetWorking(1, 1).r, whole.GetWorking(1, 1).r);
}

INSTANTIATE_TEST_SUITE_P(AllKernels, FogTest, kAllKernels);

TEST(FogModuleTest, DefaultsMarginsAndPictures) {
    FilterUnderTest f(kId);
    ASSERT_NE(f.Record(), nullptr);
    ExpectInts(f, {{"slider1val", 50}, {"popup", 0}, {"slider1adv", 0}, {"slider2adv", 0}, {"slider1adv_2", 0},
                   {"slider2adv_2", 0}});
    ExpectPopupPictures(kId, NumberedNames("popupa", 4), kFogPopupBitmaps);
    EXPECT_EQ(MarginAt(f, 1.0), 150);
    EXPECT_EQ(MarginAt(f, 0.125), 18);
    NotifyInt(f, "slider1adv", 30);  // the protect twins are kept equal both ways
    NotifyInt(f, "slider2adv_2", 40);
    ExpectInts(f, {{"slider1adv_2", 30}, {"slider2adv", 40}});
    // The advanced histogram: the integral texts exist and changing them needs no new render.
    EXPECT_TRUE(f.Params().Has(f.Qualified("RedIntegral")));
    RenderQuery q{"RedIntegral", 7};
    f.Record()->affectsrendering(f.Record(), &q);
    EXPECT_EQ(q.result, 0);
}

// Methods 0 and 1 blur by 30 x scale, method 2 and stored values off the list by 15 x scale,
// and the flat fog not at all.
TEST(FogModuleTest, BlurRadiusByMethod) {
    const struct {
        int method;
        std::vector<double> radii;
    } kRadii[] = {{0, {3.75}}, {1, {3.75}}, {2, {1.875}}, {3, {}}, {7, {1.875}}, {-2, {1.875}}};
    for (const auto& c : kRadii) {
        SCOPED_TRACE(c.method);
        FilterUnderTest f(kId);
        f.SetInt("popup", c.method);
        EXPECT_EQ(BlurRadiiAt(f, 0.125), c.radii);
    }
}

// An empty request blurs nothing, writes nothing and is no failure, with or without the blur.
TEST(FogModuleTest, EmptyRequestsWriteNothing) {
    for (const int method : {0, 3}) {
        SCOPED_TRACE(method);
        FilterUnderTest f(kId);
        f.SetInt("popup", method);
        ExpectEmptyRequestsWriteNothing(f);
    }
}

TEST(FogModuleTest, WorkCopyFailuresAreReported) { ExpectWorkCopyFailuresReported(kId); }

TEST(FogPrepareTest, EveryReadIsCheckedAndAFailureKeepsTheCurve) {
    ExpectEveryReadChecked(kId, {"slider1val", "popup", "slider1adv", "slider2adv"});
    ExpectNeverRead(kId, {"slider2adv_2"});
    FilterUnderTest f(kId);
    f.SetInts({{"slider1val", 100}, {"popup", 1}, {"slider1adv", 100}});
    FrameTestImage src(4, 1, 2), first(4, 1, 2), second(4, 1, 2);
    src.FillWorking({1024, 1024, 1024});
    ASSERT_EQ(f.Render(src, first, {0, 0, 4, 1}, kImplAnsiC), IPM_OK);
    f.SetInt("slider1adv", 0);
    f.Params().Remove(f.Qualified("slider2adv"));
    EXPECT_EQ(f.Prepare(), IPM_PARAM_NOT_FOUND);
    ASSERT_EQ(f.Process(src.Buffer(), second.Buffer(), {0, 0, 4, 1}), IPM_OK);
    EXPECT_EQ(second.Samples(), first.Samples()) << "the failed Prepare changed the filter";
}

}  // namespace
