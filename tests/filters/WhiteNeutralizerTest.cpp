/*
 * Checks the tlv3::WhiteNeutralizer filter in three ways. A table of input pixels and hand-worked
 * results runs once for each kernel level and sample depth through the shared colour-case helper.
 * Two plain tests then look at the module itself: its default settings and the copying of a
 * changed slider to its twin, and the status it returns when a parameter is absent. The table
 * passes every setting explicitly, so a changed default shows up in the module test, not in the
 * pixel rows.
 */
#include <array>

#include "filters/CaseTable.h"

namespace {

constexpr const char* kId = "tlv3::WhiteNeutralizer";

// Rows: neutralize whites, adjust whole image, the cast colour, protect shadows and highlights.
using Case = ColourCase;
// The default cast (255, 235, 160) weighs the channels 37, 40, 58: lifts 0, 6, 44, so at
// "Adjust Whole Image" 30 the curves get h = 0, 3, 26 (blue: slope 104 %, arch 78).
const Case kCases[] = {
    {"a pixel equal to the cast: dl = 23 - 216 through the divisor 224, so Y = 24, not 60", 30, 30,
     {255, 235, 160}, 0, 0, {2040, 1880, 1280}, {1959, 1855, 1491}},  // 8-bit (244, 231, 186)
    {"mid grey is unlike the cast (Y = 0): only the channel curves lift it", 30, 30, {255, 235, 160}, 0, 0,
     {1024, 1024, 1024}, {1024, 1033, 1143}},  // 8-bit (128, 129, 142)
    {"white: the blue curve's lift shows at the top", 30, 30, {255, 235, 160}, 0, 0, {2040, 2040, 2040},
     {2020, 2020, 2044}},  // 8-bit (252, 252, 255)
    {"all sliders 0: smoothing bends black up to 23", 0, 0, {255, 235, 160}, 0, 0, {0, 0, 0}, {23, 23, 23}},
    {"all sliders 0: and white down to 2020", 0, 0, {255, 235, 160}, 0, 0, {2040, 2040, 2040},
     {2020, 2020, 2020}},
    {"a white cast lifts nothing: equal curves for the three channels", 30, 30, {255, 255, 255}, 0, 0,
     {800, 400, 96}, {800, 400, 96}},
    {"adjust whole image 100 adds 25 to every channel's h", 30, 100, {255, 235, 160}, 0, 0, {1024, 1024, 1024},
     {1130, 1196, 1618}},
    {"neutralize 100: cap 100, Y = 69 for the cast itself", 100, 30, {255, 235, 160}, 0, 0, {2040, 1880, 1280},
     {1846, 1804, 1655}},
    {"neutralize 0: cap 0, curves only", 0, 30, {255, 235, 160}, 0, 0, {2040, 1880, 1280}, {2020, 1883, 1404}},
    {"protect shadows 100: 400 at black, 1122 at mid grey", 0, 0, {255, 235, 160}, 100, 0, {0, 1024, 2040},
     {400, 1122, 2014}},
    {"protect highlights 100: 921 at mid grey, about 1638 at white", 0, 0, {255, 235, 160}, 0, 100,
     {0, 1024, 2040}, {23, 921, 1634}},
    {"a pixel just like a dark cast (D = 0): Y stops at the cap, 60 at neutralize 30", 30, 30, {40, 20, 0}, 0, 0,
     {1656, 1496, 1336}, {1731, 1726, 1888}},
    {"the same pixel at neutralize 100: cap 100, so it turns wholly grey", 100, 30, {40, 20, 0}, 0, 0,
     {1656, 1496, 1336}, {1782, 1782, 1782}},
    {"negative differences truncate toward zero: Y = 24 (a floor would give 22)", 30, 30, {160, 235, 255}, 50, 0,
     {1240, 1872, 2040}, {1481, 1846, 1955}},
    {"saved neutralize -50 (a zero divisor) renders as 0", -50, 30, {255, 235, 160}, 0, 0, {2040, 1880, 1280},
     {2020, 1883, 1404}},
};

class WhiteNeutralizerTest : public testing::TestWithParam<LevelAndDepth> {};

TEST_P(WhiteNeutralizerTest, Cases) {
    // The two slider names follow the order of the first two numbers in a row: neutralize whites,
    // then adjust whole image. Pixels are on the working scale, eight times a colour byte, so the
    // cast (255, 235, 160) is the pixel (2040, 1880, 1280). Every input is a multiple of 8 and so
    // fits 8-bit samples exactly.
    ExpectColourCases(kId, GetParam(), {"slider1val", "slider2val"}, "advancedColor1", kCases);
}

INSTANTIATE_TEST_SUITE_P(AllKernels, WhiteNeutralizerTest, kAllKernels);

TEST(WhiteNeutralizerModuleTest, DefaultsAndTwins) {
    FilterUnderTest f(kId);
    // Must stop the test here: the record is dereferenced further down.
    ASSERT_NE(f.Record(), nullptr);
    EXPECT_EQ(f.GetInt("slider1val"), 30);
    EXPECT_EQ(f.GetInt("slider2val"), 30);
    wxColour c;
    ASSERT_TRUE(f.Params().ReadColour(f.Qualified("advancedColor1"), &c));
    EXPECT_EQ(c, wxColour(255, 235, 160));
    const int before = 0, after = 40;
    // The request carries pointers, so both values have to outlive the notify call.
    NotifyRequest n{"slider2adv", &before, &after};
    EXPECT_EQ(f.Record()->notify(f.Record(), &n), IPM_OK);
    // The test never sets this parameter itself, so the 40 can only have come from the handler.
    EXPECT_EQ(f.GetInt("slider2adv_2"), 40);
}

TEST(WhiteNeutralizerPrepareTest, EveryReadIsChecked) {
    for (const char* missing : {"slider1val", "slider2val", "advancedColor1", "slider1adv", "slider2adv"}) {
        // A new filter for each name keeps exactly one parameter missing at a time; otherwise an
        // earlier removal would hide an unchecked later read.
        FilterUnderTest f(kId);
        f.Params().Remove(f.Qualified(missing));
        EXPECT_EQ(f.Prepare(), IPM_PARAM_NOT_FOUND) << missing;
    }
}

}  // namespace
