#include <cstdint>
#include <memory>

#include <wx/colour.h>

#include "filters/FilterHarness.h"

namespace {

constexpr const char* kId = "tlv3::BiColorUserDefined";

// Rotation 90 runs the gradient across the 300 x 4 fixture: column 5 gets the upper
// colour's offsets, column 299 the lower's. Offsets are trunc(trunc(255 c - 128) / 4);
// on mid-grey at opacity 20 a channel becomes 1024 + trunc(100 o 2660 / 16000), where a
// negative 100 o ends 3 nearer 0 (each of the three smoothings rounds it up by one).
struct Case {
    const char* name;
    wxColour upperColour, lowerColour;
    int shadows, highlights;
    Rgb upper, lower;
};
const Case kCases[] = {
    {"defaults: -25 -27 -3 at the top, 0 -10 -30 at the bottom", {27, 17, 115}, {130, 85, 8}, 0, 0,
     {609, 576, 975}, {1024, 859, 526}},
    {"white above black: 31 and -32", {255, 255, 255}, {0, 0, 0}, 0, 0, {1539, 1539, 1539}, {493, 493, 493}},
    {"protect highlights 100 takes 12 off the white", {255, 255, 255}, {0, 0, 0}, 0, 100, {1339, 1339, 1339},
     {493, 493, 493}},
    {"protect shadows 100 adds 12 to the black", {255, 255, 255}, {0, 0, 0}, 100, 0, {1539, 1539, 1539},
     {692, 692, 692}},
};

std::unique_ptr<RowSplitFixture> RenderCase(const Case& c, ImplementationLevel level, int bps) {
    FilterUnderTest f(kId);
    f.SetInt("slider1val", 90);
    f.SetInt("slider4val", 20);
    f.SetInt("slider1adv", c.shadows);
    f.SetInt("slider2adv", c.highlights);
    f.SetColour("advancedColor1", c.upperColour);
    f.SetColour("advancedColor2", c.lowerColour);
    auto fx = std::make_unique<RowSplitFixture>(bps);
    fx->source.FillWorking({1024, 1024, 1024});
    for (int x = 40; x < 260; ++x) fx->source.SetWorking(x, 1, {8 * x, 2040 - 8 * x, 512});
    EXPECT_EQ(f.Render(fx->source, fx->result, fx->kRect, level), IPM_OK);
    return fx;
}

class BiColorUserDefinedTest : public testing::TestWithParam<LevelAndDepth> {};

TEST_P(BiColorUserDefinedTest, PickedColoursAtBothEndsOfTheGradient) {
    const auto [level, bps] = GetParam();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto fx = RenderCase(c, level, bps);
        for (int y = 0; y < fx->kHeight; ++y) {
            EXPECT_EQ(fx->result.GetWorking(5, y), AtDepth(c.upper, bps)) << "row " << y;
            EXPECT_EQ(fx->result.GetWorking(299, y), AtDepth(c.lower, bps)) << "row " << y;
        }
        if (level != kImplAnsiC) {
            EXPECT_EQ(fx->result.Samples(), RenderCase(c, kImplAnsiC, bps)->result.Samples())
                << "differs from the plain kernel";
        }
    }
}

TEST_P(BiColorUserDefinedTest, MidGreyColoursLeaveMidTonesAlone) {
    // 128/255 in every component gives offsets of 0 throughout: only the output curve
    // acts, and it is the identity away from the ends of the range.
    const auto [level, bps] = GetParam();
    FilterUnderTest f(kId);
    f.SetInt("slider4val", 100);
    for (const char* name : {"advancedColor1", "advancedColor2"}) f.SetColour(name, wxColour(128, 128, 128));
    RowSplitFixture fx(bps);
    for (int y = 0; y < fx.kHeight; ++y)
        for (int x = 0; x < fx.kWidth; ++x)
            fx.source.SetWorking(x, y, {160 + 8 * (x % 200), 1800 - 8 * y, 1024});
    for (int y = 0; y < fx.kHeight; ++y)
        for (int x = fx.kRect.x; x < fx.kWidth; ++x) fx.expected.SetWorking(x, y, fx.source.GetWorking(x, y));
    ASSERT_EQ(f.Render(fx.source, fx.result, fx.kRect, level), IPM_OK);
    EXPECT_EQ(fx.result.Samples(), fx.expected.Samples());
}

INSTANTIATE_TEST_SUITE_P(AllKernels, BiColorUserDefinedTest, kAllKernels);

TEST(BiColorUserDefinedGeometryTest, ATwoByTwoImageRendersWithoutDividingByZero) {
    // Blend 0 and vertical shift 0 put every pixel past the lower end of the gradient.
    for (int bps : {1, 2}) {
        FilterUnderTest f(kId);
        f.SetInt("slider2val", 0);
        f.SetInt("slider3val", 0);
        f.SetInt("slider4val", 20);
        FrameTestImage src(2, 2, bps), dst(2, 2, bps);
        src.FillWorking({1024, 1024, 1024});
        ASSERT_EQ(f.Render(src, dst, {0, 0, 2, 2}, kImplAnsiC), IPM_OK);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) EXPECT_EQ(dst.GetWorking(x, y), AtDepth({1024, 859, 526}, bps));
    }
}

TEST(BiColorUserDefinedGeometryTest, ThePivotSitsOneAboveThePresetFilters) {
    // As in the preset filters' dither test: at rotation 0 the centre row of a 12 x 3 image
    // has gradient index 1021 + n, n the dither. Vertical shift 51 puts this filter's pivot at
    // 1028 (the preset filters' at 1027); mid-grey at opacity 100 with the default colours
    // (offsets -25 -27 -3, -8 -12 -11, 0 -10 -30) shows each n as its own colour, worked out
    // from the smoothed curves independently of this code. A pivot at 1027 would move every
    // gradient position by about 25 and change them all.
    const Rgb byDither[6] = {{870, 459, 0}, {841, 440, 0}, {812, 419, 3}, {783, 396, 5}, {765, 382, 7}, {734, 356, 11}};
    for (int bps : {1, 2}) {
        SCOPED_TRACE(bps);
        FilterUnderTest f(kId);
        f.SetInts({{"slider1val", 0}, {"slider2val", 51}, {"slider3val", 0}, {"slider4val", 100}});
        FrameTestImage src(12, 3, bps), dst(12, 3, bps);
        src.FillWorking({1024, 1024, 1024});
        ASSERT_EQ(f.Render(src, dst, {0, 0, 12, 3}, kImplAnsiC), IPM_OK);
        std::uint32_t state = 0;  // seeded with the rectangle's x + y
        auto dither = [&] {
            state = state * 214013u + 2531011u;
            return static_cast<int>((state >> 16) & 32767) % 6;
        };
        for (int x = 0; x < 12; ++x) dither();  // row 0
        for (int x = 0; x < 12; ++x) EXPECT_EQ(dst.GetWorking(x, 1), AtDepth(byDither[dither()], bps)) << x;
    }
}

TEST(BiColorUserDefinedModuleTest, ResetRewritesTheProtectSlidersAndTheirTwins) {
    FilterUnderTest f(kId);
    f.SetInts({{"slider1adv", 40}, {"slider1adv_2", 40}, {"slider2adv", 40}, {"slider2adv_2", 40}, {"slider4val", 80}});
    ASSERT_EQ(NotifyCommand(f, "Reset"), IPM_OK);
    ExpectInts(f, {{"slider1adv", 0}, {"slider1adv_2", 0}, {"slider2adv", 0}, {"slider2adv_2", 0}, {"slider4val", 50}});
}

TEST(BiColorUserDefinedPrepareTest, EveryReadIsChecked) {
    ExpectEveryReadChecked(kId, {"slider1val", "slider2val", "slider3val", "slider4val", "advancedColor1",
                                 "advancedColor2", "slider1adv", "slider2adv"});
    ExpectNeverRead(kId, {"slider1adv_2"});
}

}  // namespace
