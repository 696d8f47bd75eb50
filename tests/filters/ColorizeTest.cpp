/*
 * Checks the six tinting methods, their strength and the protect pair on uniform images, then the
 * filter's defaults, its popup pictures and its behaviour when a setting cannot be read. The table
 * writes all five settings for each row, while the module test reads them from a filter nobody has
 * changed. The last test drives Prepare and Process separately, because it needs a failed Prepare
 * between a good one and the rendering.
 */
#include <array>

#include "filters/CaseTable.h"

namespace {

constexpr const char* kId = "tlv3::Colorize";

// Rows: strength, method, the tint colour, protect shadows and highlights.
using Case = ColourCase;
// Kc is the colour byte, a the strength, C the protected sample, L = (Cr + Cg + Cb) / 3.
const Case kCases[] = {
    {"defaults: grey 1024 x 220, 140, 20 / 255 at 60 %", 60, 0, {220, 140, 20}, 0, 0, {1024, 1024, 1024},
     {939, 746, 457}},
    {"strength 0 keeps the image: multiply", 0, 0, {220, 140, 20}, 0, 0, {800, 400, 96}, {800, 400, 96}},
    {"strength 0 keeps the image: grey multiply", 0, 1, {220, 140, 20}, 0, 0, {800, 400, 96}, {800, 400, 96}},
    {"strength 0 keeps the image: shift", 0, 2, {220, 140, 20}, 0, 0, {800, 400, 96}, {800, 400, 96}},
    {"strength 0 keeps the image: mix", 0, 3, {220, 140, 20}, 0, 0, {800, 400, 96}, {800, 400, 96}},
    {"strength 0, toner: every channel becomes L = 432", 0, 4, {220, 140, 20}, 0, 0, {800, 400, 96},
     {432, 432, 432}},
    {"strength 0, contrast toner: halfway to L", 0, 5, {220, 140, 20}, 0, 0, {800, 400, 96}, {616, 416, 264}},
    {"grey multiply at 100 %: L x Kc / 255", 100, 1, {255, 128, 0}, 0, 0, {800, 400, 96}, {432, 216, 0}},
    {"shift at 100 %: +976 for 255, -984 for 0, none for 128", 100, 2, {255, 0, 128}, 0, 0, {800, 1000, 504},
     {1776, 16, 504}},
    {"mix at 100 %: 20/120 sample + 100/120 of 8 Kc, distance from 1024 doubled", 100, 3, {140, 0, 128}, 0, 0,
     {1024, 1024, 1024}, {1184, 0, 1024}},
    {"toner at 10 %: arches of +127, 0, -128 at L", 10, 4, {255, 128, 0}, 0, 0, {1024, 1024, 1024},
     {1151, 1024, 896}},
    {"contrast toner at 10 %: arch plus S-curve of 20 at (C + L) / 2", 10, 5, {255, 128, 0}, 0, 0,
     {1536, 1024, 512}, {1414, 1024, 633}},
    {"protect shadows 100: slope 84 %, +300, arched down 68", 0, 0, {220, 140, 20}, 100, 0, {1024, 0, 2040},
     {1092, 300, 2013}},
    {"protect highlights 100: slope 84 %, arched up 82", 0, 0, {220, 140, 20}, 0, 100, {1024, 1024, 1024},
     {942, 942, 942}},
    {"saved values beyond the range: strength 100, method 5", 150, 9, {255, 128, 0}, 0, 0, {1536, 1024, 512},
     {2047, 1024, 0}},
};

class ColorizeTest : public testing::TestWithParam<LevelAndDepth> {};

TEST_P(ColorizeTest, Cases) {
    // Here second is the method and goes to the popup, not to another slider. Method 0 scales each
    // channel by 1 - a (1 - Kc / 255): at 60 % with Kc 220, 1024 x 0.9176 gives 939. Method 3 at
    // 100 % with Kc 140 mixes 170.7 + 933.3 = 1104, and doubling its distance of 80 from 1024
    // gives 1184.
    ExpectColourCases(kId, GetParam(), {"slider1val", "popup"}, "advancedColor1", kCases);
}

INSTANTIATE_TEST_SUITE_P(AllKernels, ColorizeTest, kAllKernels);

TEST(ColorizeModuleTest, DefaultsAndPopupPictures) {
    FilterUnderTest f(kId);
    ASSERT_NE(f.Record(), nullptr);
    ExpectInts(f, {{"popup", 0}, {"slider1val", 60}});
    EXPECT_EQ(f.GetColour("advancedColor1"), wxColour(220, 140, 20));
    // One picture for each method 0 to 5; the resource ids must stay consecutive, since the loop
    // reaches them by adding the method number.
    for (int i = 0; i < 6; ++i) {
        const HBITMAP b = LoadBitmapResource(kColorizePopupBitmaps + i);
        ASSERT_NE(b, nullptr) << i;
        EXPECT_EQ(b->id, 2800 + i);
    }
}

TEST(ColorizePrepareTest, EveryReadIsCheckedAndAFailureKeepsTheCurves) {
    ExpectEveryReadChecked(kId, {"slider1val", "popup", "advancedColor1", "slider1adv", "slider2adv"});
    // A toner prepared once, then a failed Prepare: the image still renders with the old curves.
    FilterUnderTest f(kId);
    f.SetInts({{"slider1val", 10}, {"popup", 4}});
    SetColour(f, "advancedColor1", 255, 128, 0);
    ASSERT_EQ(f.Prepare(), IPM_OK);
    // The new strength must differ from the prepared 10, or curves replaced by the failed Prepare
    // would give the same pixels and go unnoticed.
    f.SetInt("slider1val", 100);
    // Removing one setting makes the next Prepare fail although the other four can still be read.
    f.Params().Remove(f.Qualified("slider2adv"));
    ASSERT_EQ(f.Prepare(), IPM_PARAM_NOT_FOUND);
    FrameTestImage src(4, 1, 1), dst(4, 1, 1);
    src.FillWorking({1024, 1024, 1024});
    // Process is called on its own, as another Prepare would only fail again on the removed
    // setting.
    ASSERT_EQ(f.Process(src.Buffer(), dst.Buffer(), {0, 0, 4, 1}), IPM_OK);
    // The 8-bit write drops the remainder of 8: 1151 becomes 143 x 8 = 1144, while 896 is 112 x 8
    // and stays.
    EXPECT_EQ(dst.GetWorking(3, 0), (Rgb{1144, 1024, 896}));  // 1151 and 896 written as 8-bit samples
}

}  // namespace
