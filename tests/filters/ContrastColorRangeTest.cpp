#include "filters/SolidRender.h"

namespace {

constexpr const char* kId = "tlv3::ContrastColorRange";

struct Case {
    const char* name;
    int hue, colourContrast, brightness, contrast, shadows, highlights;
    Rgb in, out;  // working scale
};
// Y = (r + 2g + b) / 4; S weighs each channel's distance from Y by its hue band; the
// exponent is 1 - (S cc / 60) / 1024 - br / 100; then each channel moves from the red-green
// mean by cc / 350 and back by con / 170, and through T (slope 100 + br / 2 through 0,
// scaled by con + 100 % around 1024).
const Case kCases[] = {
    {"defaults keep the grey 128", 60, 100, 0, 25, 0, 0, {1024, 1024, 1024}, {1024, 1024, 1024}},
    {"defaults: grey 64 -> 48 through the 125 % line", 60, 100, 0, 25, 0, 0, {512, 512, 512}, {385, 385, 385}},
    {"default hue: redder than its luminance is lifted", 60, 100, 0, 25, 0, 0, {1200, 800, 400},
     {1788, 1372, 834}},
    {"default hue: less red than its luminance is lowered", 60, 100, 0, 25, 0, 0, {400, 800, 1200},
     {0, 359, 956}},
    {"hue 0 weighs the reds", 0, 100, 0, 25, 0, 0, {1200, 800, 400}, {1788, 1372, 834}},
    {"hue 360 weighs the magentas instead: no wrap-around", 360, 100, 0, 25, 0, 0, {1200, 800, 400},
     {887, 290, 0}},
    {"hue 180 weighs the cyans, here none", 180, 100, 0, 25, 0, 0, {1200, 800, 400}, {1279, 710, 141}},
    {"colour contrast 0 and contrast 0: T alone, truncation lifts tones below 1024", 60, 0, 0, 0, 0, 0,
     {1200, 800, 400}, {1200, 801, 401}},
    {"brightness 50: exponent 0.5 and slope 125 %", 60, 100, 50, 25, 0, 0, {800, 800, 800}, {1845, 1845, 1845}},
    {"brightness -100: exponent 2 and slope 50 %", 60, 100, -100, 25, 0, 0, {800, 800, 800}, {0, 0, 0}},
    {"brightness 99 keeps black", 60, 100, 99, 25, 0, 0, {0, 0, 0}, {0, 0, 0}},
    {"brightness 100: the exponent 0 turns black white", 60, 100, 100, 25, 0, 0, {0, 0, 0}, {2047, 2047, 2047}},
    // e = 1 - 5086 / 1024: past white for red, far past it for green and infinite for blue.
    {"a negative exponent ends at white, a channel of 0 too", 30, 200, 0, 25, 0, 0, {2040, 8, 0},
     {2047, 2047, 2047}},
    {"protect shadows 100 lifts the toe", 60, 100, 0, 25, 100, 0, {256, 256, 256}, {279, 279, 279}},
    {"without protection the same grey is lower", 60, 100, 0, 25, 0, 0, {256, 256, 256}, {65, 65, 65}},
    {"protect highlights 100 lowers the shoulder", 60, 100, 0, 25, 0, 100, {1800, 1800, 1800},
     {1775, 1775, 1775}},
    {"saved values beyond the range render as its ends", 60, 100, -300, 25, 0, 0, {800, 800, 800}, {0, 0, 0}},
};

class ContrastColorRangeTest : public testing::TestWithParam<LevelAndDepth> {};

TEST_P(ContrastColorRangeTest, Cases) {
    ExpectUniformCases(kId, GetParam(), kCases, [](FilterUnderTest& f, const Case& c) {
        f.SetInts({{"slider1val", c.hue}, {"slider2val", c.colourContrast}, {"slider3val", c.brightness},
                   {"slider4val", c.contrast}, {"slider1adv", c.shadows}, {"slider2adv", c.highlights}});
    });
}

INSTANTIATE_TEST_SUITE_P(AllKernels, ContrastColorRangeTest, kAllKernels);

TEST(ContrastColorRangePrepareTest, EveryReadIsChecked) {
    FilterUnderTest d(kId);
    EXPECT_EQ(d.GetInt("slider5val"), 25);  // kept with its default though nothing shows it
    ExpectEveryReadChecked(
        kId, {"slider1val", "slider2val", "slider3val", "slider4val", "slider5val", "slider1adv", "slider2adv"});
}

}  // namespace
