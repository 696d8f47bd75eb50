#include <array>

#include "filters/SolidRender.h"

namespace {

constexpr const char* kSliders[] = {"slider1val", "slider2val", "slider3val", "slider1adv", "slider2adv"};

struct Case {
    const char* name;
    std::array<int, 5> sliders;  // contrast, brightness, saturation, protect shadows, protect highlights
    Rgb in, out;                 // working scale
};
// Default curve: x -> clamp(1024 + ((x + 300 - 1024) * c + 50) / 100, 0, 2047) with the
// contrast amount c = 150; lum = (R + 2G + B) / 4; saturation scales (channel - lum).
const Case kCases[] = {
    {"defaults: slope 150 % around mid-grey after +300", {50, 50, 0, 0, 0}, {496, 496, 496}, {683, 683, 683}},
    {"defaults keep the colour: lum 424 -> 575, differences +376, -24, -328", {50, 50, 0, 0, 0},
     {800, 400, 96}, {951, 551, 247}},
    {"neutral sliders: truncation lifts tones below mid-grey one step", {0, 0, 0, 0, 0}, {496, 496, 496},
     {497, 497, 497}},
    {"contrast 76 gives c = 204", {76, 50, 0, 0, 0}, {496, 496, 496}, {560, 560, 560}},
    {"contrast 100 gives c = 300", {100, 50, 0, 0, 0}, {496, 496, 496}, {341, 341, 341}},
    {"contrast -100 flattens the curve at mid-grey", {-100, 50, 0, 0, 0}, {800, 400, 96}, {1400, 1000, 696}},
    {"saturation -100: every channel is curve(lum)", {50, 50, -100, 0, 0}, {800, 400, 96}, {575, 575, 575}},
    {"saturation 100 doubles the differences; blue clamps at 0", {50, 50, 100, 0, 0}, {800, 400, 96},
     {1327, 527, 0}},
    {"grey stays grey at any saturation", {50, 50, 100, 0, 0}, {496, 496, 496}, {683, 683, 683}},
    {"white clamps to the top of the working scale", {50, 50, 0, 0, 0}, {2040, 2040, 2040}, {2047, 2047, 2047}},
    // Protection: SmoothDown of width 4 x highlights, then SmoothUp of width 4 x shadows (grey
    // 96 -> 83, 1600 -> 2047 and 496 -> 683 unprotected).
    {"protect shadows 100 lifts the toe", {50, 50, 0, 100, 0}, {96, 96, 96}, {280, 280, 280}},
    {"protect highlights 100 rounds the shoulder", {50, 50, 0, 0, 100}, {1600, 1600, 1600}, {1943, 1943, 1943}},
    {"both protected: the highlights are smoothed first (the other order gives 707)", {50, 50, 0, 100, 100},
     {496, 496, 496}, {698, 698, 698}},
    {"saved values beyond the range render as its end", {500, 50, 0, 0, -9}, {496, 496, 496}, {341, 341, 341}},
};

class ContrastOnlyTest : public testing::TestWithParam<LevelAndDepth> {};

TEST_P(ContrastOnlyTest, Cases) {
    ExpectUniformCases("tlv3::ContrastOnly", GetParam(), kCases,
                       [](FilterUnderTest& f, const Case& c) { f.SetInts(kSliders, c.sliders); });
}

INSTANTIATE_TEST_SUITE_P(AllKernels, ContrastOnlyTest, kAllKernels);

class ContrastOnly16Test : public testing::TestWithParam<ImplementationLevel> {};

TEST_P(ContrastOnly16Test, OutputComesInStepsOf32) {
    const ImplementationLevel level = GetParam();
    FilterUnderTest f("tlv3::ContrastOnly");
    RowSplitFixture fx(2);
    for (int x = 0; x < fx.kWidth; ++x)
        for (int y = 0; y < fx.kHeight; ++y)
            for (int k = 0; k < 3; ++k) fx.source.Set(x, y, k, (x * 218 + y * 4099 + k * 977) & 0xffff);
    ASSERT_EQ(f.Render(fx.source, fx.result, fx.kRect, level), IPM_OK);
    for (int x = fx.kRect.x; x < fx.kWidth; ++x)
        for (int k = 0; k < 3; ++k) ASSERT_EQ(fx.result.Get(x, 2, k) % 32, 0) << x;
}

INSTANTIATE_TEST_SUITE_P(AllKernels, ContrastOnly16Test, kAllLevels);

TEST(ContrastOnlyModuleTest, CreatedByExactClassIdWithItsDefaultsUnderThatPrefix) {
    FilterUnderTest f("tlv3::ContrastOnly");
    ASSERT_NE(f.Record(), nullptr);
    EXPECT_EQ(f.Record()->version, 3);
    ExpectInts(f, {{"slider1val", 50}, {"slider2val", 50}, {"slider3val", 0}, {"slider1adv", 0}, {"slider2adv", 0},
                   {"slider1adv_2", 0}, {"slider2adv_2", 0}});
    for (const char* id : {"tlv3::contrastonly", "ContrastOnly"}) {
        DynamicParameters params;
        IPMHost host(nullptr, id, &params);
        EXPECT_EQ(GetModuleTable()->createfilter(host.GetInterface(), id), nullptr) << id;
    }
}

TEST(ContrastOnlyPrepareTest, EveryReadIsChecked) {
    ExpectEveryReadChecked("tlv3::ContrastOnly", kSliders);
    ExpectNeverRead("tlv3::ContrastOnly", {"slider1adv_2"});
}

TEST(ContrastOnlyPrepareTest, ProtectSlidersRoundTheCurvesEnds) {
    // A ramp through the whole scale: protecting highlights never brightens, protecting
    // shadows never darkens, and each changes some tones.
    auto render = [](int shadows, int highlights) {
        FilterUnderTest f("tlv3::ContrastOnly");
        f.SetInt("slider1val", 100);
        f.SetInt("slider1adv", shadows);
        f.SetInt("slider2adv", highlights);
        FrameTestImage src(256, 1, 1), dst(256, 1, 1);
        for (int x = 0; x < 256; ++x) src.SetWorking(x, 0, {8 * x, 8 * x, 8 * x});
        EXPECT_EQ(f.Render(src, dst, {0, 0, 256, 1}, kImplAnsiC), IPM_OK);
        std::vector<int> out;
        for (int x = 0; x < 256; ++x) out.push_back(dst.Get(x, 0, 1));
        return out;
    };
    const auto plain = render(0, 0), shadows = render(100, 0), highlights = render(0, 100);
    for (int x = 0; x < 256; ++x) {
        EXPECT_GE(shadows[x], plain[x]) << x;
        EXPECT_LE(highlights[x], plain[x]) << x;
    }
    EXPECT_NE(shadows, plain);
    EXPECT_NE(highlights, plain);
}

}  // namespace
