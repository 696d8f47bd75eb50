#include <array>

#include "filters/CaseTable.h"
#include "filters/PlannedBlur.h"

namespace {

constexpr const char* kId = "tlv3::HighKey";
constexpr const char* kSliders[] = {"slider1val", "slider2val", "slider3val", "slider1adv", "slider2adv"};
using Sliders = std::array<int, 5>;  // strength, saturation, glow, protect shadows, protect highlights
constexpr Sliders kDefaults = {33, 50, 50, 0, 25};
constexpr Sliders With(int index, int value, Sliders s = kDefaults) { return Changed(s, index, value); }

// in and out: working scale, on a uniform image.
using Case = UniformCase<Sliders>;
// Worked through the protection curve (slope 100 - ps/6 - ph/6, offset 3 ps, arch back to
// 1024), the multiply glow, the spread around L = (2R + G + B) / 4 and the S-curve at 375/1300.
const Case kCases[] = {
    {"defaults, mid-grey: inverted blue leans the result warm", kDefaults, {1024, 1024, 1024}, {1317, 1320, 1354}, false},
    {"defaults, black", kDefaults, {0, 0, 0}, {66, 66, 66}, false},
    {"defaults, 16-bit white: protection 1965, L 14, curve 0", kDefaults, {2047, 2047, 2047}, {1993, 1993, 1993}, true},
    {"defaults, 8-bit white", kDefaults, {2040, 2040, 2040}, {1989, 1989, 1989}, false},
    {"defaults, warm colour", kDefaults, {1600, 800, 400}, {1820, 1116, 732}, false},
    {"defaults, cool colour", kDefaults, {400, 800, 1600}, {518, 1125, 1968}, false},
    {"strength 0 gives the protection curve: 512", With(0, 0), {512, 512, 512}, {523, 523, 523}, false},
    {"strength 0 gives the protection curve: 1536", With(0, 0), {1536, 1536, 1536}, {1506, 1506, 1506}, false},
    {"strength 0, white", With(0, 0), {2047, 2047, 2047}, {1965, 1965, 1965}, true},
    {"strength 0, mid-grey holds", With(0, 0), {1024, 1024, 1024}, {1024, 1024, 1024}, false},
    {"strength 0, protect shadows 60 lifts black", {0, 50, 50, 60, 0}, {0, 0, 0}, {180, 180, 180}, false},
    {"strength 0, protect shadows 60, white", {0, 50, 50, 60, 0}, {2047, 2047, 2047}, {2022, 2022, 2022}, true},
    {"strength 0, both protects 100, black", {0, 50, 50, 100, 100}, {0, 0, 0}, {300, 300, 300}, false},
    {"strength 0, both protects 100, white", {0, 50, 50, 100, 100}, {2047, 2047, 2047}, {1692, 1692, 1692}, true},
    {"strength 100, mid-grey", With(0, 100), {1024, 1024, 1024}, {1909, 1919, 2023}, false},
    {"strength 100, black", With(0, 100), {0, 0, 0}, {199, 199, 199}, false},
    {"strength 100, white", With(0, 100), {2047, 2047, 2047}, {2047, 2047, 2047}, true},
    {"no protection: white stays white", With(4, 0), {2047, 2047, 2047}, {2047, 2047, 2047}, true},
    {"glow 0", With(2, 0), {1024, 1024, 1024}, {1278, 1284, 1355}, false},
    {"glow 100", With(2, 100), {1024, 1024, 1024}, {1338, 1340, 1355}, false},
    {"saturation 0", With(1, 0), {1600, 800, 400}, {1733, 1145, 831}, false},
    {"saturation 100", With(1, 100), {1600, 800, 400}, {1907, 1086, 634}, false},
    {"saved values beyond the range render as its end: glow 500", With(2, 500), {1024, 1024, 1024},
     {1338, 1340, 1355}, false},
};

// At 1/32 the blur radius is 0.625: a box of one pixel, so the blurred copy is exactly the
// source, as the worked values assume. (At full size the three boxes' rounding may take one
// step off a uniform image.)
constexpr double kIdentityBlurScale = 1.0 / 32;

class HighKeyTest : public testing::TestWithParam<LevelAndDepth> {};

TEST_P(HighKeyTest, UniformImages) {
    ExpectSliderCases(kId, GetParam(), kSliders, kCases, kIdentityBlurScale);
}

INSTANTIATE_TEST_SUITE_P(AllKernels, HighKeyTest, kAllKernels);

class HighKeyNeighbourhoodTest : public testing::TestWithParam<ImplementationLevel> {};

// A mid-grey pixel alone in a black or white field, with the real blur at full size: the
// 41-pixel boxes dilute it to nothing at 16 bits (its weight is below 1/2000 of a 16-bit
// step's 32), so its blurred copy is the field's value.
TEST_P(HighKeyNeighbourhoodTest, TheBlurredNeighbourhoodSetsTheGlow) {
    const struct {
        int field;
        Rgb out;
    } kFields[] = {{0, {1237, 1246, 1342}}, {2047, {1353, 1354, 1360}}};
    for (const auto& c : kFields) {
        SCOPED_TRACE(c.field);
        FilterUnderTest f(kId);
        FrameTestImage src(129, 129, 2, 32), dst(129, 129, 2);
        src.FillRaw(c.field == 0 ? 0 : 65535);
        src.SetWorking(64, 64, {1024, 1024, 1024});
        ASSERT_EQ(f.Render(src, dst, {64, 64, 1, 1}, GetParam()), IPM_OK);
        EXPECT_EQ(dst.GetWorking(64, 64), c.out);
    }
}

INSTANTIATE_TEST_SUITE_P(AllKernels, HighKeyNeighbourhoodTest, kAllLevels);

TEST(HighKeyPrepareTest, EveryReadIsCheckedAndNothingChangesOnAFailure) {
    // Strength 0 would render the protection curve, had Prepare taken it.
    ExpectFailedReadKeepsTheDefaults(kId, kSliders, {{"slider1val", 0}}, {1024, 1024, 1024}, {1317, 1320, 1354},
                                     kIdentityBlurScale);
    ExpectNeverRead(kId, {"popup"});
}

TEST(HighKeyPrepareTest, BeforeAnyPrepareTheDefaultsRender) {
    FilterUnderTest f(kId);
    RowSplitFixture fx(2);
    fx.source.FillWorking({1600, 800, 400});
    ScopedKernelLevel use(kImplAnsiC);
    ASSERT_EQ(f.Process(fx.source.Buffer(), fx.result.Buffer(), fx.kRect, kIdentityBlurScale), IPM_OK);
    EXPECT_EQ(fx.result.GetWorking(100, 1), (Rgb{1820, 1116, 732}));
}

// The neighbourhood is a box blur of radius 20 at full size, shrinking with the preview.
TEST(HighKeyModuleTest, BlurRadiusFollowsTheScale) {
    FilterUnderTest f(kId);
    EXPECT_EQ(BlurRadiiAt(f, 1.0), std::vector<double>{20.0});
    EXPECT_EQ(BlurRadiiAt(f, 0.125), std::vector<double>{2.5});
}

TEST(HighKeyModuleTest, DefaultsIncludeTheUnusedPopupAndTheRaisedHighlightTwins) {
    FilterUnderTest f(kId);
    ASSERT_NE(f.Record(), nullptr);
    ExpectInts(f, {{"slider1val", 33}, {"slider2val", 50}, {"slider3val", 50}, {"popup", 0}, {"slider1adv", 0},
                   {"slider2adv", 25}, {"slider1adv_2", 0}, {"slider2adv_2", 25}});
}

}  // namespace
