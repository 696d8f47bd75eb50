/*
 * Renders one solid colour at a time through tlv3::SaturationStylizer and compares the result with
 * an expected colour. The shared case loop configures a fresh filter from each table entry, and
 * the whole table is repeated for each pair of kernel level and bit depth. The style picks one of
 * two formulas, each with its own settings. A separate test covers the defaults, the popup
 * pictures and the status returned when a setting cannot be read.
 */
#include "filters/PopupPictures.h"
#include "filters/SolidRender.h"

namespace {

constexpr const char* kId = "tlv3::SaturationStylizer";

struct Case {
    const char* name;
    // 0 picks Remove Brightness and 1 Saturation to Brightness; the saved 7 in the last case must
    // render like 1.
    int style;
    // The variant counts from 0, so 4 is the fifth. Gain scales the distance from L: at level 50
    // and gain 200, {2000, 800, 400} has L = 1000 and gives 3000, 600 and -200, clamped to 2047,
    // 600 and 0.
    int level, gain, variant;   // Remove Brightness
    // At 50, 50 and 20, {1200, 800, 400} has M = 900, deviations 300, -100 and -500, and V = 900.
    // Chroma 50 doubles the deviations, so the sums are 1500, 700 and -100, the last clamped to 0.
    int nudge, chroma, bright;  // Saturation to Brightness
    Rgb in, out;                // working scale
};
// Remove Brightness: L = (r + 2g + b) >> 2, f(x) = 20 level + x gain / 100.
// Saturation to Brightness: M = (2 a0 + a1 + a2) >> 2, V = sum |d| x bright / 20.
const Case kCases[] = {
    {"saturation 0: flat 1000 in variant 1", 0, 50, 0, 0, 50, 50, 20, {800, 400, 96}, {1000, 1000, 1000}},
    {"saturation 0: flat 1000 in variant 5", 0, 50, 0, 4, 50, 50, 20, {800, 400, 96}, {1000, 1000, 1000}},
    {"brightness 100: flat 2000", 0, 100, 0, 2, 50, 50, 20, {800, 400, 96}, {2000, 2000, 2000}},
    {"grey 200 (1600), variant 1", 0, 50, 100, 0, 50, 50, 20, {1600, 1600, 1600}, {1000, 1000, 1000}},
    {"grey 200, variant 2", 0, 50, 100, 1, 50, 50, 20, {1600, 1600, 1600}, {1000, 1000, 400}},
    {"grey 200, variant 3", 0, 50, 100, 2, 50, 50, 20, {1600, 1600, 1600}, {1000, 1000, 1000}},
    {"grey 200, variant 4", 0, 50, 100, 3, 50, 50, 20, {1600, 1600, 1600}, {1000, 400, 1000}},
    {"grey 200, variant 5", 0, 50, 100, 4, 50, 50, 20, {1600, 1600, 1600}, {1000, 1600, 1000}},
    {"grey 200, variant 6", 0, 50, 100, 5, 50, 50, 20, {1600, 1600, 1600}, {1000, 1000, 400}},
    {"a variant above the list renders as 6", 0, 50, 100, 9, 50, 50, 20, {1600, 1600, 1600}, {1000, 1000, 400}},
    {"a variant below 0 renders as 6", 0, 50, 100, -1, 50, 50, 20, {1600, 1600, 1600}, {1000, 1000, 400}},
    {"saturation 200 doubles deviations, clamped on output", 0, 50, 200, 0, 50, 50, 20, {2000, 800, 400},
     {2047, 600, 0}},
    {"variant 3 inverts blue's deviation", 0, 50, 100, 2, 50, 50, 20, {1200, 800, 400}, {1400, 1000, 1400}},
    {"nudge 50 turns grey black", 1, 50, 100, 0, 50, 50, 20, {1024, 1024, 1024}, {0, 0, 0}},
    {"colour at the defaults", 1, 50, 100, 0, 50, 50, 20, {1200, 800, 400}, {1500, 700, 0}},
    {"brightness 0 keeps the scaled deviations", 1, 50, 100, 0, 50, 50, 0, {1200, 800, 400}, {600, 0, 0}},
    {"nudge 100 colours grey", 1, 50, 100, 0, 100, 0, 20, {1024, 1024, 1024}, {541, 541, 541}},
    {"nudge 0 on black: the weighted mean of a negative sum is its floor", 1, 50, 100, 0, 0, 50, 20, {0, 0, 0},
     {292, 374, 1206}},
    {"a saved style beyond the pages renders the second", 7, 50, 100, 0, 50, 50, 20, {1024, 1024, 1024},
     {0, 0, 0}},
};

class SaturationStylizerTest : public testing::TestWithParam<LevelAndDepth> {};

TEST_P(SaturationStylizerTest, Cases) {
    ExpectUniformCases(kId, GetParam(), kCases, [](FilterUnderTest& f, const Case& c) {
        // All seven settings are written for each case, so no expected colour rests on a default.
        f.SetInts({{"TLVTab", c.style}, {"slider1valRB", c.level}, {"slider2valRB", c.gain}, {"popup", c.variant},
                   {"slider1valSB", c.nudge}, {"slider2valSB", c.chroma}, {"slider3valSB", c.bright}});
    });
}

INSTANTIATE_TEST_SUITE_P(AllKernels, SaturationStylizerTest, kAllKernels);

TEST(SaturationStylizerModuleTest, DefaultsPicturesAndFailedReads) {
    FilterUnderTest f(kId);
    ASSERT_NE(f.Record(), nullptr);
    ExpectInts(f, {{"TLVTab", 0}, {"slider1valRB", 50}, {"slider2valRB", 100}, {"slider1valSB", 50},
                   {"slider2valSB", 50}, {"slider3valSB", 20}, {"popup", 0}});
    ExpectPopupPictures(kId, NumberedNames("popupa", 6), kSaturationStylizerBitmaps);
    ExpectEveryReadChecked(kId, {"TLVTab", "slider1valRB", "slider2valRB", "slider1valSB", "slider2valSB",
                                 "slider3valSB", "popup"});
}

}  // namespace
