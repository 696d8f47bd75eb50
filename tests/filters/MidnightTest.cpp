#include <vector>

#include "filters/PlannedBlur.h"
#include "filters/PopupPictures.h"
#include "filters/SolidRender.h"

namespace {

constexpr const char* kId = "tlv3::Midnight";
using Settings = IntSettings;  // changes from the defaults

// Working values, worked from the defaults (colour 60, brightness 40 so D = 2360, contrast
// 40 so the output slope is 120 %, protect shadows 20 so the input curve maps 0 to 100 and
// 1024 to 1049). S = in(s) + 50, B = in(b), N = (B0 + 2 B1 + B2) / 4; a tint gives
// T = (60 f + 2000) N / 2000, the own colours keep p = 90 / 180 of each difference from the
// luminance; out = curve(S T / D).
struct Case {
    const char* name;
    Settings settings;
    Rgb in, blurred, out;
};
constexpr Rgb kGrey = {1024, 1024, 1024}, kColour = {1600, 800, 400}, kWhite = {2040, 2040, 2040};
const Case kCases[] = {
    {"grey, own colours: 1099 x 1049 / 2360 = 488", {}, kGrey, kGrey, {382, 382, 382}},
    {"grey, blue: T (860, 954, 1269)", {{"colorstylecombobox", 1}}, kGrey, kGrey, {276, 329, 504}},
    {"grey, green: T (1111, 1206, 860)", {{"colorstylecombobox", 2}}, kGrey, kGrey, {417, 469, 276}},
    {"grey, sepia: T (1206, 1143, 891)", {{"colorstylecombobox", 3}}, kGrey, kGrey, {469, 435, 293}},
    {"grey, violet raises red, lowers green and blue", {{"colorstylecombobox", 4}}, kGrey, kGrey,
     {435, 293, 276}},
    {"colour, own colours: S (1319, 936, 750), T (1269, 886, 700)", {}, kColour, kColour, {647, 223, 105}},
    {"colour, blue", {{"colorstylecombobox", 1}}, kColour, kColour, {439, 189, 121}},
    {"colour, green", {{"colorstylecombobox", 2}}, kColour, kColour, {629, 281, 69}},
    {"colour, sepia", {{"colorstylecombobox", 3}}, kColour, kColour, {700, 257, 72}},
    {"colour, violet", {{"colorstylecombobox", 4}}, kColour, kColour, {653, 170, 69}},
    {"black enters lifted: S 150, T 100, V 6", {}, {0, 0, 0}, {0, 0, 0}, {8, 8, 8}},
    {"white, own colours: V 1803", {}, kWhite, kWhite, {1928, 1928, 1928}},
    {"white, blue: blue V 2180 beyond white", {{"colorstylecombobox", 1}}, kWhite, kWhite, {1569, 1763, 2047}},
    {"colour strength 0 tints nothing: T = N", {{"colorstylecombobox", 1}, {"slider1val", 0}}, kColour, kColour,
     {582, 223, 93}},
    {"colour strength 0 still keeps 1/6 of the own colours", {{"slider1val", 0}}, kColour, kColour,
     {378, 250, 199}},
    {"brightness 100: D 1400", {{"slider2val", 100}}, kGrey, kGrey, {784, 784, 784}},
    {"brightness 0: D 3000", {{"slider2val", 0}}, kGrey, kGrey, {258, 258, 258}},
    {"a blend of 4103 is clamped to 3048 before the curve",
     {{"colorstylecombobox", 1}, {"slider1val", 100}, {"slider2val", 100}}, kWhite, kWhite, {2047, 2047, 2047}},
    {"contrast 100: slope 135 %", {{"slider3val", 100}}, kColour, kColour, {600, 147, 53}},
    {"contrast 0: slope 110 %", {{"slider3val", 0}}, kColour, kColour, {678, 285, 157}},
    {"protect shadows 0: black is S 50, T 0", {{"slider1adv", 0}}, {0, 0, 0}, {0, 0, 0}, {7, 7, 7}},
    {"protect shadows 0: grey", {{"slider1adv", 0}}, kGrey, kGrey, {355, 355, 355}},
    {"white under a black blur: only the lift of the blur's black shows", {}, kWhite, {0, 0, 0}, {28, 28, 28}},
    {"white under a black blur, sepia", {{"colorstylecombobox", 3}}, kWhite, {0, 0, 0}, {33, 30, 25}},
    {"black under a white blur", {}, {0, 0, 0}, kWhite, {48, 48, 48}},
    {"a saved style of 7 renders the own colours", {{"colorstylecombobox", 7}}, kColour, kColour,
     {647, 223, 105}},
    {"a negative saved style renders the own colours", {{"colorstylecombobox", -1}}, kColour, kColour,
     {647, 223, 105}},
    {"a saved brightness of 400 renders as 100", {{"slider2val", 400}}, kGrey, kGrey, {784, 784, 784}},
};

class MidnightTest : public testing::TestWithParam<LevelAndDepth> {};

TEST_P(MidnightTest, Cases) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        FilterUnderTest f(kId);
        ASSERT_NE(f.Record(), nullptr);
        f.SetInts(c.settings);
        PlannedBoxBlur blur(f);
        blur.Plan(13, c.blurred);  // blur 40: radius 40 / 4 + 3
        ExpectSolidRender(f, GetParam(), c.in, c.out);
    }
}

// Away from the defaults, on an image with every tone and the host's own blur, the levels
// agree byte for byte in every style.
class MidnightLevelsTest : public testing::TestWithParam<int> {};

TEST_P(MidnightLevelsTest, SseAndSse2AgreeWithThePlainKernelForEveryStyle) {
    const int bps = GetParam();
    for (int style = 0; style < 5; ++style) {
        SCOPED_TRACE(style);
        ExpectLevelsAgree(kId, bps, [&](FilterUnderTest& f) {
            f.SetInts({{"colorstylecombobox", style}, {"slider1val", 100 - 20 * style}, {"slider2adv", 30}});
        });
    }
}

INSTANTIATE_TEST_SUITE_P(BothDepths, MidnightLevelsTest, kBothDepths);

INSTANTIATE_TEST_SUITE_P(AllKernels, MidnightTest, kAllKernels);

TEST(MidnightModuleTest, BlurRadius) {
    const struct {
        int blur;
        double scale, radius;
    } kRadii[] = {{40, 1.0, 13}, {0, 1.0, 3}, {100, 1.0, 28}, {100, 0.5, 14}, {3, 0.25, 0.75}, {250, 1.0, 28}};
    for (const auto& r : kRadii) {
        FilterUnderTest f(kId);
        f.SetInt("slider4val", r.blur);
        EXPECT_EQ(BlurRadiiAt(f, r.scale), std::vector<double>{r.radius}) << r.blur << " at " << r.scale;
    }
}

TEST(MidnightModuleTest, DefaultsBitmapsMarginAndRendering) {
    FilterUnderTest f(kId);
    ASSERT_NE(f.Record(), nullptr);
    ExpectInts(f, {{"slider1adv", 20}, {"slider1adv_2", 20}, {"slider2adv", 0}});
    ExpectPopupPictures(kId, NumberedNames("popupa", 5), kMidnightStyleBitmaps);
    EXPECT_EQ(MarginAt(f, 1.0), 150);
    EXPECT_EQ(MarginAt(f, 0.125), 18);
    for (const char* name : {"RedIntegral", "BlueIntegral", "slider1val"}) {  // every name re-renders
        RenderQuery q{name, 7};
        ASSERT_EQ(f.Record()->affectsrendering(f.Record(), &q), IPM_OK);
        EXPECT_EQ(q.result, 1) << name;
    }
}

// Midnight reads every parameter and reports a missing one; the curves of the last complete
// Prepare then stay. It has no skip test: a Prepare with the skip flag set still reads the
// parameters and rebuilds, so the next Process renders the change.
TEST(MidnightModuleTest, FailedReadsKeepTheCurvesAndTheSkipFlagIsNotLookedAt) {
    const IntSettings change = {{"colorstylecombobox", 2}, {"slider3val", 100}, {"slider1adv", 80}};
    ExpectFailedReadKeepsTheLastPrepare<PlannedBoxBlur>(
        kId, {"colorstylecombobox", "slider1val", "slider2val", "slider3val", "slider4val", "slider1adv", "slider2adv"},
        change, kColour);
    ExpectNeverRead(kId, {"slider1adv_2", "slider2adv_2"});
    SCOPED_TRACE("Prepare with the skip flag");
    FilterUnderTest f(kId);
    PlannedBoxBlur blur(f);
    FrameTestImage src(8, 1, 1), skipped(8, 1, 1), prepared(8, 1, 1);
    src.FillWorking(kColour);
    f.SetInts(change);
    PrepareRequest skip{src.Buffer(), 0, 1.0, 1, /*skip=*/1, 1, 0, 0};
    EXPECT_EQ(f.Record()->prepare(f.Record(), &skip), IPM_OK);
    ASSERT_EQ(f.Process(src.Buffer(), skipped.Buffer(), {0, 0, 8, 1}), IPM_OK);
    EXPECT_NE(skipped.GetWorking(3, 0), (Rgb{647, 223, 105})) << "still the defaults";
    ASSERT_EQ(f.Render(src, prepared, {0, 0, 8, 1}, kImplAnsiC), IPM_OK);
    EXPECT_EQ(skipped.Samples(), prepared.Samples());
}

// The curves are built with the object, so a Process before any Prepare renders the defaults.
TEST(MidnightModuleTest, ProcessBeforePrepareRendersTheDefaults) {
    FilterUnderTest f(kId);
    PlannedBoxBlur blur(f);
    FrameTestImage src(8, 1, 2), dst(8, 1, 2);
    src.FillWorking(kColour);
    ASSERT_EQ(f.Process(src.Buffer(), dst.Buffer(), {0, 0, 8, 1}), IPM_OK);
    EXPECT_EQ(dst.GetWorking(3, 0), (Rgb{647, 223, 105}));
}

// Black stays black through the host's blur: S 150, T 100 give V 6 and the curve's 8.
TEST(MidnightModuleTest, TinyImagesAndEmptyRequests) { ExpectTinyImagesAndEmptyRequests(kId, {8, 8, 8}); }

}  // namespace
