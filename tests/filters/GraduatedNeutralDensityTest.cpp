#include "filters/CaseTable.h"
#include "filters/GraduatedSupport.h"

namespace {

constexpr const char* kId = "tlv3::GraduatedNeutralDensity";
constexpr const char* kReads[] = {"slider1val", "slider2val", "slider3val", "slider4val",
                                  "slider5val", "slider1adv", "slider2adv"};

// in and out: working scale.
using Case = UniformCase<IntSettings>;
// Shift 100 saturates the ramp over the whole fixture, shift 0 empties it. With the ramp
// full, w = 2047 x upper / 205 (-249 at the default -25); out = v + (arch(v) - v) x w / 100,
// arch(v) = v + floor(100 (1 - ((v - 1024) / 1024)^2) + 0.5).
const Case kCases[] = {
    {"defaults, ramp full: mid-grey darkens by 2.49 arch lifts", {{"slider2val", 100}}, {1024, 1024, 1024},
     {775, 775, 775}},
    {"defaults, ramp full: each channel on its own", {{"slider2val", 100}}, {1600, 800, 400}, {1431, 564, 244}},
    {"defaults, ramp full: black stays black", {{"slider2val", 100}}, {0, 0, 0}, {0, 0, 0}},
    {"defaults, ramp full: the arch lifts 2040 by 2, -249 % of it is -4", {{"slider2val", 100}},
     {2040, 2040, 2040}, {2036, 2036, 2036}},
    {"defaults, ramp empty: lower tonality 0 leaves the pixel", {{"slider2val", 0}}, {1600, 800, 400},
     {1600, 800, 400}},
    {"upper 100 on the full side: w = 998", {{"slider2val", 100}, {"slider4val", 100}, {"slider3val", -100}},
     {1024, 1024, 1024}, {2022, 2022, 2022}},
    {"lower -100 on the empty side: w = -999", {{"slider2val", 0}, {"slider4val", 100}, {"slider3val", -100}},
     {1024, 1024, 1024}, {25, 25, 25}},
    {"protect shadows 60 lifts the tones first", {{"slider2val", 0}, {"slider1adv", 60}}, {0, 1024, 0},
     {240, 1093, 240}},
    {"protect highlights 60 lowers them", {{"slider2val", 0}, {"slider2adv", 60}}, {1024, 1024, 1024},
     {973, 973, 973}},
    {"both protects at 100", {{"slider2val", 0}, {"slider1adv", 100}, {"slider2adv", 100}}, {0, 1024, 0},
     {400, 1060, 400}},
    {"saved values beyond the ranges render as their ends",
     {{"slider2val", 250}, {"slider4val", 300}, {"slider3val", -300}, {"slider5val", -5}, {"slider1val", 999}},
     {1024, 1024, 1024}, {2022, 2022, 2022}},
};

class GraduatedNeutralDensityTest : public testing::TestWithParam<LevelAndDepth> {};

TEST_P(GraduatedNeutralDensityTest, Cases) {
    ExpectChangedCases(kId, GetParam(), kCases);
}

// A 101 x 101 mid-grey square in one request: the dark upper side, the dithered
// transition through the centre, the untouched lower side.
TEST_P(GraduatedNeutralDensityTest, MiddleColumnOfASquare) {
    const auto [level, bps] = GetParam();
    FilterUnderTest f(kId);
    FrameTestImage src(101, 101, bps, 32), dst(101, 101, bps);
    src.FillWorking({1024, 1024, 1024});
    ASSERT_EQ(f.Render(src, dst, {0, 0, 101, 101}, level), IPM_OK);
    for (int y = 0; y <= 25; ++y) EXPECT_EQ(dst.GetWorking(50, y).g, AtDepth(775, bps)) << y;
    for (int y = 75; y <= 100; ++y) EXPECT_EQ(dst.GetWorking(50, y).g, 1024) << y;
    const int centre = dst.GetWorking(50, 50).g;
    EXPECT_GT(centre, 880);
    EXPECT_LT(centre, 930);
}

// At the image centre N = 0 and the index is 1019 + r % 10, a dither of ten steps: a
// one-pixel request there draws from the seed x + y, 35 giving r % 10 = 2 (ramp 869,
// w = -105) and 12 giving 7 (ramp 902, w = -110). Mid-grey: 1024 + 100 x w / 100.
TEST_P(GraduatedNeutralDensityTest, TheCentreTakesTheTenStepDither) {
    const auto [level, bps] = GetParam();
    const struct {
        int w, h;  // the centre is ((w - 1) / 2, (h - 1) / 2)
        int out;
    } kCases[] = {{11, 61, 919}, {9, 17, 914}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        FilterUnderTest f(kId);
        EXPECT_EQ(CentreRenderedAlone(f, c.w, c.h, level, bps), AtDepth(Rgb{c.out, c.out, c.out}, bps));
    }
}

INSTANTIATE_TEST_SUITE_P(AllKernels, GraduatedNeutralDensityTest, kAllKernels);

TEST(GraduatedNeutralDensityGeometryTest, RotationMovesTheUpperTonalityAroundTheImage) {
    // On a 64-pixel mid-grey square the upper tonality darkens its edge to 775; the
    // opposite edge keeps 1024.
    const struct {
        int rotation;
        int darkX, darkY, lightX, lightY;  // mid-points of two opposite edges
    } kCases[] = {{180, 32, 0, 32, 63}, {0, 32, 63, 32, 0}, {90, 0, 32, 63, 32}, {270, 63, 32, 0, 32}};
    for (const auto& c : kCases) {
        FilterUnderTest f(kId);
        f.SetInt("slider1val", c.rotation);
        FrameTestImage src(64, 64, 2), dst(64, 64, 2);
        src.FillWorking({1024, 1024, 1024});
        ASSERT_EQ(f.Render(src, dst, {0, 0, 64, 64}, kImplAnsiC), IPM_OK);
        EXPECT_EQ(dst.GetWorking(c.darkX, c.darkY).r, 775) << c.rotation;
        EXPECT_EQ(dst.GetWorking(c.lightX, c.lightY).r, 1024) << c.rotation;
    }
}

TEST(GraduatedNeutralDensityPrepareTest, EveryReadIsCheckedAndAFailureKeepsTheLastCurves) {
    ExpectEveryReadChecked(kId, kReads);
    FilterUnderTest f(kId);
    f.SetInt("slider2val", 100);
    RowSplitFixture fx(2);
    fx.source.FillWorking({1024, 1024, 1024});
    ASSERT_EQ(f.Render(fx.source, fx.result, fx.kRect, kImplAnsiC), IPM_OK);
    f.SetInt("slider4val", 100);
    f.Params().Remove(f.Qualified("slider2adv"));
    EXPECT_EQ(f.Prepare(), IPM_PARAM_NOT_FOUND);
    ASSERT_EQ(f.Process(fx.source.Buffer(), fx.result.Buffer(), fx.kRect), IPM_OK);
    EXPECT_EQ(fx.result.GetWorking(100, 1), (Rgb{775, 775, 775}));
}

}  // namespace
