/*
 * Checks the Polarization filter on solid colours, on 256 greys, after a failed read and for its
 * published defaults. A setting is four numbers in the order of kSliders, and With replaces one of
 * them in a copy of the defaults to build the rows of expected colours. The failed read test
 * reuses the colours of the first defaults row, so the two have to change together.
 */
#include <array>

#include "filters/CaseTable.h"

namespace {

constexpr const char* kId = "tlv3::Polarization";
// The position ties a name to its number in Sliders: slider2val takes the second number, the
// rotation. Both orders must stay the same.
constexpr const char* kSliders[] = {"slider1val", "slider2val", "slider1adv", "slider2adv"};
using Sliders = std::array<int, 4>;  // strength, rotation, protect shadows, protect highlights
constexpr Sliders kDefaults = {100, 90, 0, 50};
// Changes one number and keeps the other three, so With(1, 45) is {100, 45, 0, 50}.
constexpr Sliders With(int index, int value, Sliders s = kDefaults) { return Changed(s, index, value); }

// in and out: working scale; the 8-bit image sees out >> 3.
using Case = UniformCase<Sliders>;
// 8-bit (50, 100, 200) is (400, 800, 1600): mean 933, target 400 at 90 degrees.
const Case kCases[] = {
    {"defaults: a blue sky darkens and saturates", kDefaults, {400, 800, 1600}, {240, 616, 1367}},
    {"defaults: a warm colour brightens by half the pull", kDefaults, {1600, 800, 400}, {1942, 928, 421}},
    {"defaults: pure red", kDefaults, {2040, 0, 0}, {2047, 26, 26}},
    {"rotation 45", With(1, 45), {400, 800, 1600}, {239, 639, 1439}},
    {"rotation 135 is rotation 45", With(1, 135), {400, 800, 1600}, {239, 639, 1439}},
    {"rotation 0 keeps the mean and only spreads the colours", With(1, 0), {1600, 800, 400}, {1693, 781, 326}},
    {"rotation 180 as well", With(1, 180), {1600, 800, 400}, {1693, 781, 326}},
    {"protect highlights 100 stops a brightening", With(3, 100), {1600, 800, 400}, {1693, 781, 326}},
    {"protect shadows 100 stops a darkening", With(2, 100), {400, 800, 1600}, {326, 781, 1693}},
    // -533 x 67 / 100 is -357: truncated toward zero, where flooring would give -358.
    {"protect shadows 33 holds back two thirds of a darkening", With(2, 33), {400, 800, 1600}, {230, 618, 1394}},
    {"strength 0 still applies one percent", With(0, 0), {400, 800, 1600}, {395, 794, 1593}},
    {"strength 200", With(0, 200), {400, 800, 1600}, {80, 432, 1135}},
    {"black stays black", kDefaults, {0, 0, 0}, {0, 0, 0}},
    {"white stays white", kDefaults, {2040, 2040, 2040}, {2040, 2040, 2040}},
    {"saved values beyond the range render as its end: strength 900", {900, 90, 0, 50}, {400, 800, 1600},
     {80, 432, 1135}},
    {"... and rotation -30", With(1, -30), {1600, 800, 400}, {1693, 781, 326}},
};

class PolarizationTest : public testing::TestWithParam<LevelAndDepth> {};

TEST_P(PolarizationTest, UniformImages) {
    ExpectSliderCases(kId, GetParam(), kSliders, kCases);
}

INSTANTIATE_TEST_SUITE_P(AllKernels, PolarizationTest, kAllKernels);

TEST(PolarizationGreyTest, EveryGreyHoldsAtEverySetting) {
    const Sliders kSettings[] = {kDefaults, {200, 0, 100, 0}, {0, 45, 0, 100}, {150, 180, 50, 50}};
    for (int bps : {1, 2}) {
        FrameTestImage src(256, 1, bps, 64), dst(256, 1, bps);
        // In 16 bits grey 1 goes in as 287 and must come out as 256, since the working scale keeps
        // only the upper 11 bits.
        for (int v = 0; v < 256; ++v)  // 16 bits: a grey with its low 5 bits set, which are dropped
            for (int k = 0; k < 3; ++k) src.Set(v, 0, k, bps == 1 ? v : v * 256 + 31);
        for (const Sliders& s : kSettings) {
            FilterUnderTest f(kId);
            f.SetInts(kSliders, s);
            ASSERT_EQ(f.Render(src, dst, {0, 0, 256, 1}, kImplAnsiC), IPM_OK);
            for (int v = 0; v < 256; ++v)
                for (int k = 0; k < 3; ++k)
                    ASSERT_EQ(dst.Get(v, 0, k), bps == 1 ? v : v * 256) << "grey " << v << ", strength " << s[0];
        }
    }
}

TEST(PolarizationPrepareTest, EveryReadIsCheckedAndNothingChangesOnAFailure) {
    // Strength 0 makes a wrongly kept setting visible: it would turn 400, 800, 1600 into 395, 794,
    // 1593, as the strength 0 row shows, while the defaults give 240, 616, 1367.
    ExpectFailedReadKeepsTheDefaults(kId, kSliders, {{"slider1val", 0}}, {400, 800, 1600}, {240, 616, 1367});
}

TEST(PolarizationModuleTest, DefaultsRaiseTheHighlightTwins) {
    FilterUnderTest f(kId);
    ASSERT_NE(f.Record(), nullptr);
    // The first four values have to agree with kDefaults, on which the table's rows are built.
    ExpectInts(f, {{"slider1val", 100}, {"slider2val", 90}, {"slider1adv", 0}, {"slider2adv", 50}, {"slider1adv_2", 0},
                   {"slider2adv_2", 50}});
}

}  // namespace
