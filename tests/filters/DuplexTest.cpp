/*
 * Renders flat images through one filter and compares the result with colours worked out by hand.
 * The parameterised tests run once per kernel level and sample depth. Their main loop replaces the
 * blur with a planned one, so the blurred copy is a chosen input. The plain tests below it cover
 * defaults, margins, blur radius, tiny images and failures. Each test builds its own filter, so no
 * setting carries over.
 */
#include <array>

#include "filters/PlannedBlur.h"
#include "filters/SolidRender.h"
#include "filters/WorkBufferFailures.h"

namespace {

constexpr const char* kId = "tlv3::Duplex";
// The ids run backwards from slider4val because they pair by position with Case::sliders, which
// starts with strength. Reordering one list without the other would put values such as saturation
// 25 on the wrong slider.
constexpr const char* kSliders[] = {"slider4val", "slider3val", "slider2val", "slider1val", "slider1adv", "slider2adv"};
constexpr std::array<int, 6> kDefaults = {50, 50, 25, 50, 0, 0};

struct Case {
    const char* name;
    std::array<int, 6> sliders;  // strength, diffusion, saturation, contrast, protect shadows, highlights
    // The spread grows with strength: at 50 it is 100/350, so 200 and 80 move to 60 x 100 / 350 =
    // 17 either side of 140, giving the 157 and 123 named in the first case.
    std::array<int, 3> tint;     // 8-bit colour
    // A flat image blurs to itself, so blurred is stated separately to let a case feed the blend
    // something else, such as 400 against a red of 1600.
    Rgb in, blurred, out;        // working scale
    // An 8-bit sample is worth 8 working units, so 255 reaches 2040 and an input of 2047 exists
    // only at 16 bits.
    bool only16 = false;         // input not a multiple of 8
};
// Worked from the arithmetic: protection curve, multiply blend with the blurred copy, gamma,
// luminance (2R + G + B) / 3 through the S-curve, colour share, tint / 135.
const Case kCases[] = {
    {"mid-grey: L 1065, g 1021, default tint (157, 140, 123)", kDefaults, {200, 140, 80}, {1024, 1024, 1024},
     {1024, 1024, 1024}, {1081, 963, 847}},
    {"black: the diffusion curve lifts 0 to 49", kDefaults, {200, 140, 80}, {0, 0, 0}, {0, 0, 0}, {54, 48, 42}},
    {"8-bit white: luminance above the scale, contrast curve holds 2047", kDefaults, {200, 140, 80},
     {2040, 2040, 2040}, {2040, 2040, 2040}, {2047, 1932, 1698}},
    {"white: the protection curve takes 2047 to 1897", kDefaults, {200, 140, 80}, {2047, 2047, 2047},
     {2047, 2047, 2047}, {2047, 1932, 1698}, true},
    {"a colour", kDefaults, {200, 140, 80}, {1600, 800, 400}, {1600, 800, 400}, {1462, 1009, 778}},
    {"a darker blurred copy darkens through the multiply blend", kDefaults, {200, 140, 80}, {1600, 800, 400},
     {400, 400, 400}, {983, 725, 558}},
    {"diffusion 100 over a black blur keeps only the gamma-lifted tone", {50, 100, 25, 50, 0, 0}, {200, 140, 80},
     {1600, 800, 400}, {0, 0, 0}, {140, 124, 109}},
    {"diffusion 0: no blend, gamma 1.25", {50, 0, 25, 50, 0, 0}, {200, 140, 80}, {1600, 800, 400},
     {1600, 800, 400}, {1556, 1090, 827}},
    {"a grey tint at saturation 0 gives grey", {50, 50, 0, 50, 0, 0}, {128, 128, 128}, {1600, 800, 400},
     {1600, 800, 400}, {1130, 1130, 1130}},
    {"saturation 100 exaggerates the colour; blue clamps at 0", {50, 50, 100, 50, 0, 0}, {200, 140, 80},
     {1600, 800, 400}, {1600, 800, 400}, {1692, 326, 0}},
    {"contrast 0: a negative S-curve flattens", {50, 50, 25, 0, 0, 0}, {200, 140, 80}, {1600, 800, 400},
     {1600, 800, 400}, {1509, 1041, 802}},
    {"contrast 100", {50, 50, 25, 100, 0, 0}, {200, 140, 80}, {1600, 800, 400}, {1600, 800, 400},
     {1416, 976, 753}},
    {"strength 0 and 100 spread the tint by 50/350 and 150/350", {0, 50, 25, 50, 0, 0}, {200, 140, 80},
     {1600, 800, 400}, {1600, 800, 400}, {1378, 1009, 835}},
    {"strength 100", {100, 50, 25, 50, 0, 0}, {200, 140, 80}, {1600, 800, 400}, {1600, 800, 400},
     {1536, 1009, 727}},
    {"protect shadows 100 lifts black to 650 before the blend", {50, 50, 25, 50, 100, 0}, {200, 140, 80},
     {0, 0, 0}, {0, 0, 0}, {443, 394, 346}},
    {"protect highlights 100 lowers white", {50, 50, 25, 50, 0, 100}, {200, 140, 80}, {2040, 2040, 2040},
     {2040, 2040, 2040}, {1834, 1635, 1437}},
    {"saved values beyond the ranges render as strength 100, diffusion 0, contrast 0", {500, -7, 25, -50, 0, 0},
     {200, 140, 80}, {1600, 800, 400}, {1600, 800, 400}, {1648, 1098, 779}},
};

class DuplexTest : public testing::TestWithParam<LevelAndDepth> {};

TEST_P(DuplexTest, Cases) {
    for (const Case& c : kCases) {
        // The second parameter is the bytes per sample; 1 means 8-bit.
        if (c.only16 && std::get<1>(GetParam()) == 1) continue;
        SCOPED_TRACE(c.name);
        FilterUnderTest f(kId);
        ASSERT_NE(f.Record(), nullptr);
        f.SetInts(kSliders, c.sliders);
        SetColour(f, "advancedColor1", c.tint[0], c.tint[1], c.tint[2]);
        PlannedBoxBlur blur(f);
        // The plan has to be in place before the render that asks for the blur.
        blur.Plan(20.0, c.blurred);
        ExpectSolidRender(f, GetParam(), c.in, c.out);
        // Exactly one blur of radius 20 is expected in every case, even at diffusion 0, where
        // nothing is blended.
        EXPECT_EQ(blur.Radii(), std::vector<double>{20.0});
    }
}

// With the host's own blur: at a preview scale of 1/25 the radius is 0.8, which blurs
// nothing, so a flat image meets the worked values.
TEST_P(DuplexTest, HostBlurAtAPreviewScale) {
    // No slider or tint is set, so the filter's own defaults must give the same result as the case
    // "a colour", which sets them explicitly.
    FilterUnderTest f(kId);
    ExpectSolidRender(f, GetParam(), {1600, 800, 400}, {1462, 1009, 778}, 0.04);
}

INSTANTIATE_TEST_SUITE_P(AllKernels, DuplexTest, kAllKernels);

TEST(DuplexModuleTest, DefaultsTwinsAndMargins) {
    FilterUnderTest f(kId);
    ASSERT_NE(f.Record(), nullptr);
    EXPECT_EQ(f.GetColour("advancedColor1"), wxColour(200, 140, 80));
    NotifyInt(f, "slider1adv", 30);
    EXPECT_EQ(f.GetInt("slider1adv_2"), 30);
    // The margin scales with the preview: 100 x 0.125 = 12.5, expected as 12.
    EXPECT_EQ(MarginAt(f, 1.0), 100);
    EXPECT_EQ(MarginAt(f, 0.125), 12);
}

TEST(DuplexModuleTest, BlurRadiusFollowsTheScale) {
    FilterUnderTest f(kId);
    // 20 x 0.125 = 2.5, so the radius keeps its fraction, unlike the margin.
    EXPECT_EQ(BlurRadiiAt(f, 0.125), std::vector<double>{2.5});
}

// The colour is the one the black case gives at default settings.
TEST(DuplexModuleTest, TinyImagesAndEmptyRequests) { ExpectTinyImagesAndEmptyRequests(kId, {54, 48, 42}); }

TEST(DuplexModuleTest, WorkCopyFailuresAreReported) { ExpectWorkCopyFailuresReported(kId); }

TEST(DuplexPrepareTest, AFailedReadReturnsItsStatusAndKeepsTheCurves) {
    // On this colour contrast 100 gives 1416, 976, 753 and the default 50 gives 1462, 1009, 778,
    // so the two sets of curves can be told apart.
    ExpectFailedReadKeepsTheLastPrepare(
        kId, {"slider1val", "slider2val", "slider3val", "slider4val", "advancedColor1", "slider1adv", "slider2adv"},
        {{"slider1val", 100}}, {1600, 800, 400}, 2);
    ExpectNeverRead(kId, {"slider2adv_2"});
}

}  // namespace
