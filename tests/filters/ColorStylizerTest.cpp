/*
 * Checks the filter's tone curves, colour offsets and range limits on uniform images. Each row
 * goes through ExpectColourCases, which writes both sliders, the colour and the protect pair, so
 * even the rows named after the defaults spell their values out. The last test looks at the colour
 * default on a fresh filter.
 */
#include <array>

#include "filters/CaseTable.h"

namespace {

constexpr const char* kId = "tlv3::ColorStylizer";

// Rows: saturation, contrast, the style colour, protect shadows and highlights.
using Case = ColourCase;
// P: line of slope 100 - s1/3 - s2/4 through 0, + 5 s1 - 150, arched halfway back to 1024 at
// 1024. Channel offsets 8 (2 Kc - mean K) / 3. T: line through 1200 of slope 100 + 2 x
// contrast, smoothed.
const Case kCases[] = {
    {"defaults: grey 1024 -> P 949, offsets 330, 224, 64, slope 180 %", 30, 40, {100, 80, 50}, 0, 0,
     {1024, 1024, 1024}, {1342, 1152, 864}},
    {"defaults keep black", 30, 40, {100, 80, 50}, 0, 0, {0, 0, 0}, {0, 0, 0}},
    {"defaults keep 8-bit white white", 30, 40, {100, 80, 50}, 0, 0, {2040, 2040, 2040}, {2047, 2047, 2047}},
    {"grey colour 128 brightens by 341 without tint; contrast 0 is the identity", 30, 0, {128, 128, 128}, 0,
     0, {1024, 1024, 1024}, {1290, 1290, 1290}},
    {"saturation 0: grey before the offsets", 0, 0, {128, 128, 128}, 0, 0, {800, 400, 96}, {681, 681, 681}},
    {"saturation 0: the hue comes from the colour alone", 0, 0, {255, 0, 0}, 0, 0, {800, 400, 96},
     {1472, 114, 114}},
    {"saturation 100 keeps 100/120 of each distance from grey", 100, 0, {128, 128, 128}, 0, 0, {800, 400, 96},
     {999, 646, 399}},
    {"protect shadows 100: slope 67 %, +350", 100, 40, {100, 80, 50}, 100, 0, {800, 400, 96}, {1145, 557, 76}},
    {"protect highlights 100: slope 75 %", 100, 40, {100, 80, 50}, 0, 100, {800, 400, 96}, {692, 71, 0}},
    {"contrast 100: slope 300 % through 1200", 100, 100, {100, 80, 50}, 0, 0, {800, 400, 96}, {562, 0, 0}},
    {"saved values beyond the range render as its ends", 250, 101, {100, 80, 50}, 0, -5, {800, 400, 96},
     {562, 0, 0}},
};

class ColorStylizerTest : public testing::TestWithParam<LevelAndDepth> {};

TEST_P(ColorStylizerTest, Cases) {
    // The names take first and second, here saturation and contrast. In the formula for P, s1 and
    // s2 are the protect values instead: shadows 100 gives slope 100 - 33 = 67 and lift 500 - 150
    // = 350. With both at 0, grey 1024 falls to 874 and halfway back is 949; red adds 330 for
    // 1279, and slope 180 % about 1200 ends at 1342.
    ExpectColourCases(kId, GetParam(), {"slider1val", "slider2val"}, "advancedColor1", kCases);
}

INSTANTIATE_TEST_SUITE_P(AllKernels, ColorStylizerTest, kAllKernels);

TEST(ColorStylizerPrepareTest, DefaultColourAndEveryReadChecked) {
    FilterUnderTest f(kId);
    // The table writes its colour explicitly, so a changed default would go unnoticed there.
    EXPECT_EQ(f.GetColour("advancedColor1"), wxColour(100, 80, 50));
    ExpectEveryReadChecked(kId, {"slider1val", "slider2val", "advancedColor1", "slider1adv", "slider2adv"});
}

}  // namespace
