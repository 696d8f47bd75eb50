#include <cstdio>

#include "filters/FilmTestSupport.h"
#include "filters/SolidRender.h"

namespace {

constexpr const char* kId = "tlv3::CrossProcessingFT";

void ExpectMethod1(FilterUnderTest& f) {
    EXPECT_EQ(f.GetInt("filmtypecombobox"), 1);
    EXPECT_EQ(f.GetInt("strength"), 80);
    EXPECT_EQ(PresetInts(f), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 80, 0}));
    EXPECT_EQ(GetCurve(f, "red"), (Points{{20, 160}, {82, 99}, {134, 28}}));
    EXPECT_EQ(GetCurve(f, "blue"), (Points{{0, 140}, {35, 118}, {84, 37}, {141, 4}}));
    EXPECT_EQ(f.GetInt("gammaslider"), 0);
}

TEST(CrossProcessingFTTest, NewAndResetShowMethod1WithItsImages) {
    FilterUnderTest f(kId);
    ASSERT_NE(f.Record(), nullptr);
    ExpectMethod1(f);
    for (int k = 0; k <= 18; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "popupa%02d", k);
        BitmapHandle handle = nullptr;
        EXPECT_TRUE(f.Params().ReadBmpHandle(f.Qualified(name), &handle)) << name;
    }
    NotifyInt(f, "filmtypecombobox", 7);
    NotifyCommand(f, "Reset");
    ExpectMethod1(f);
}

TEST(CrossProcessingFTTest, HeadersAndValuesOutsideTheMethodsReset) {
    for (int bad : {0, 14, -2, 21}) {
        SCOPED_TRACE(bad);
        FilterUnderTest f(kId);
        NotifyInt(f, "filmtypecombobox", 19);
        f.SetInt("strength", 33);
        NotifyInt(f, "filmtypecombobox", bad);
        ExpectMethod1(f);
    }
}

TEST(CrossProcessingFTTest, MethodsWriteTheirRows) {
    FilterUnderTest f(kId);
    f.SetInt("strength", 45);
    f.SetInt("slider2adv", 12);
    const struct {
        int value;
        std::vector<int> ints;
    } kRows[] = {
        {10, {0, 0, -1, 0, 0, 0, 7, 5, 4, 4, 4, 6, 0, 0, 0, 0, 80, 0}},  // the only lone green -1
        {11, {24, -22, -42, -35, -6, 25, 4, 2, -2, -2, -2, 2, 0, 0, 0, 0, 80, 0}},
        {13, {0, 0, 0, 0, 0, 0, -3, -3, -3, -3, -4, -4, 0, 0, 0, 0, 80, 0}},
        {15, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 80, 0}},  // first after the second header
        {20, {24, -22, -42, -35, -6, 25, 3, 3, 0, 0, 0, 3, 0, 0, 0, 0, 80, 0}},  // the last
    };
    for (const auto& r : kRows) {
        SCOPED_TRACE(r.value);
        NotifyInt(f, "filmtypecombobox", r.value);
        EXPECT_EQ(PresetInts(f), r.ints);
        EXPECT_EQ(f.GetInt("strength"), 45);
        EXPECT_EQ(f.GetInt("slider2adv"), 12);
    }
    NotifyInt(f, "filmtypecombobox", 15);
    EXPECT_EQ(GetCurve(f, "blue"), (Points{{0, 140}, {58, 144}, {114, 34}, {160, 0}}));
}

TEST(CrossProcessingFTTest, OnlyMethod16LiftsBrightnessAndSaturation) {
    FilterUnderTest f(kId);
    NotifyInt(f, "filmtypecombobox", 16);
    EXPECT_EQ(f.GetInt("gammaslider"), 26);
    EXPECT_EQ(f.GetInt("saturation"), 104);
    NotifyInt(f, "filmtypecombobox", 17);
    EXPECT_EQ(f.GetInt("gammaslider"), 0);
    EXPECT_EQ(f.GetInt("saturation"), 100);
}

// Method 1's red curve runs from (20, 160) to (134, 28) and its blue curve from (0, 140) to
// (141, 4): beyond their end points they hold the end's value. Black (tone 49, x = 3.8) keeps
// red at 0 and lifts blue to index 273; white (tone 2040, x = 159.5) holds red at 0.825
// (index 1689) and blue at 0.975 (1996). The luminance spline (0, 160) (24, 144) (120, 29)
// (160, 0) then gives the outputs.
TEST(CrossProcessingFTTest, Method1CurvesHoldTheirEndsBeyondTheirPoints) {
    const struct {
        Rgb in, out;
    } kCases[] = {{{0, 0, 0}, {0, 36, 177}}, {{2040, 2040, 2040}, {1808, 2041, 2015}}};
    for (int bps : {1, 2})
        for (const auto& c : kCases) {
            SCOPED_TRACE(testing::Message() << bps << " bytes, in " << c.in.r);
            FilterUnderTest f(kId);
            f.SetInt("strength", 100);
            ExpectSolidRender(f, {kImplAnsiC, bps}, c.in, c.out);
        }
}

}  // namespace
