#include "filters/GraduatedSupport.h"
#include "filters/SolidRender.h"

namespace {

constexpr const char* kId = "tlv3::GraduatedUserDefined";

struct Case {
    const char* name;
    IntSettings settings;
    wxColour colour;
    Rgb in, out;  // working scale
};
const wxColour kDefault(220, 130, 50);
// Shift 100 saturates the ramp over the whole fixture, shift 0 empties it. With the ramp
// full the offsets are 30 x step2, negative ones smoothed one step toward 0 three times:
// default colour (1380, 30, -1167). out = s + weight(mean) x offset / 200 x opacity / 80,
// weight 199 at mid-grey.
const Case kCases[] = {
    {"default colour, ramp full", {{"slider2val", 100}}, kDefault, {1024, 1024, 1024}, {2047, 1051, 0}},
    {"black takes weight 67", {{"slider2val", 100}}, kDefault, {0, 0, 0}, {433, 9, 0}},
    {"2040 takes weight 68: blue 2040 - 371", {{"slider2val", 100}}, kDefault, {2040, 2040, 2040}, {2047, 2047, 1669}},
    {"one weight from the mean of the channels", {{"slider2val", 100}}, kDefault, {1600, 800, 400}, {2047, 827, 0}},
    {"the same mean, the other way round", {{"slider2val", 100}}, kDefault, {400, 800, 1600}, {1680, 827, 518}},
    {"ramp empty: unchanged", {{"slider2val", 0}}, kDefault, {1600, 800, 400}, {1600, 800, 400}},
    {"components 127 to 129 give zero steps", {{"slider2val", 100}}, wxColour(127, 128, 129), {1600, 800, 400},
     {1600, 800, 400}},
    {"opacity 0: unchanged", {{"slider2val", 100}, {"slider4val", 0}}, kDefault, {1600, 800, 400}, {1600, 800, 400}},
    {"opacity 100: 1.25 times the offsets", {{"slider2val", 100}, {"slider4val", 100}}, kDefault, {1024, 1024, 1024},
     {2047, 1060, 0}},
    {"opacity 100 on a dark grey", {{"slider2val", 100}, {"slider4val", 100}}, kDefault, {200, 200, 200},
     {1173, 220, 0}},
    // Steps (56, 11, -29): offsets (1680, 330, -867).
    {"protect shadows 100 raises every step by 10", {{"slider2val", 100}, {"slider1adv", 100}}, kDefault,
     {1024, 1024, 1024}, {2047, 1331, 216}},
    // Steps (36, -9, -49): offsets (1080, -267, -1467).
    {"protect highlights 100 lowers every step by 10", {{"slider2val", 100}, {"slider2adv", 100}}, kDefault,
     {1024, 1024, 1024}, {2030, 776, 0}},
    {"saved values beyond the ranges render as their ends",
     {{"slider2val", 180}, {"slider4val", 500}, {"slider3val", -5}, {"slider1val", -40}}, kDefault,
     {1024, 1024, 1024}, {2047, 1060, 0}},
};

class GraduatedUserDefinedTest : public testing::TestWithParam<LevelAndDepth> {};

TEST_P(GraduatedUserDefinedTest, Cases) {
    ExpectUniformCases(kId, GetParam(), kCases, [](FilterUnderTest& f, const Case& c) {
        f.SetInts(c.settings);
        f.SetColour("advancedColor1", c.colour);
    });
}

// At the image centre N = 0 and the index is 1021 + r % 6. With shift 55 the centre lies in
// the rise of the ramp (1332 at 1021, 1358 at 1026), between the two smoothed offset steps,
// so the dither shows: a one-pixel request there draws from the seed x + y, 3 giving
// r % 6 = 0 and 1 giving 5. Default colour, mid-grey (weight 199).
TEST_P(GraduatedUserDefinedTest, TheCentreTakesTheDitheredRamp) {
    const auto [level, bps] = GetParam();
    const struct {
        int w, h;  // the centre is ((w - 1) / 2, (h - 1) / 2)
        Rgb out;
    } kCases[] = {{3, 5, {1646, 1028, 504}}, {3, 1, {1681, 1029, 475}}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        FilterUnderTest f(kId);
        f.SetInt("slider2val", 55);
        EXPECT_EQ(CentreRenderedAlone(f, c.w, c.h, level, bps), AtDepth(c.out, bps));
    }
}

INSTANTIATE_TEST_SUITE_P(AllKernels, GraduatedUserDefinedTest, kAllKernels);

TEST(GraduatedUserDefinedModuleTest, DefaultsAndResetIncludeTheColourAndBothProtectTwins) {
    FilterUnderTest f(kId);
    EXPECT_EQ(f.GetColour("advancedColor1"), kDefault);
    f.SetColour("advancedColor1", wxColour(1, 2, 3));
    f.SetInts({{"slider1adv", 40}, {"slider2adv", 40}, {"slider1adv_2", 40}, {"slider2adv_2", 40}, {"slider4val", 10}});
    EXPECT_EQ(NotifyCommand(f, "Reset"), IPM_OK);
    ExpectInts(f, {{"slider1adv", 0}, {"slider2adv", 0}, {"slider1adv_2", 0}, {"slider2adv_2", 0}, {"slider4val", 75}});
    EXPECT_EQ(f.GetColour("advancedColor1"), kDefault);
}

TEST(GraduatedUserDefinedPrepareTest, EveryReadIsCheckedTheColourToo) {
    ExpectEveryReadChecked(kId, {"slider1val", "slider2val", "slider3val", "slider4val", "advancedColor1",
                                 "slider1adv", "slider2adv"});
    FilterUnderTest f(kId);
    f.Params().Remove(f.Qualified("advancedColor1"));
    f.SetInt("advancedColor1", 7);  // a parameter of that name but not a colour
    EXPECT_EQ(f.Prepare(), IPM_PARAM_NOT_FOUND);
}

}  // namespace
