#include <array>

#include "filters/SolidRender.h"

namespace {

constexpr const char* kId = "tlv3::BurntSienna";
constexpr const char* kSliders[] = {"slider1val", "slider2val", "slider1adv", "slider2adv"};

struct Case {
    const char* name;
    std::array<int, 4> sliders;  // brightness, contrast, protect shadows, protect highlights
    Rgb in, out;                 // working scale
};
// At the defaults the contrast line has pivot 1174 and slope 240 %; red is compressed
// towards white (0 -> 411), green and blue towards black, blue divided by 11.
const Case kCases[] = {
    {"defaults: mid-grey becomes a deep brown", {40, 50, 0, 0}, {1024, 1024, 1024}, {1415, 474, 278}},
    {"defaults: black becomes a dark red", {40, 50, 0, 0}, {0, 0, 0}, {342, 0, 0}},
    {"defaults: white", {40, 50, 0, 0}, {2040, 2040, 2040}, {2046, 1705, 650}},
    {"defaults: colour survives through 3c - 2L", {40, 50, 0, 0}, {1600, 800, 400}, {1748, 234, 32}},
    {"saved values beyond the range render as its end", {40, 50, -30, -5}, {1024, 1024, 1024}, {1415, 474, 278}},
};

class BurntSiennaTest : public testing::TestWithParam<LevelAndDepth> {};

TEST_P(BurntSiennaTest, Cases) {
    ExpectUniformCases(kId, GetParam(), kCases,
                       [](FilterUnderTest& f, const Case& c) { f.SetInts(kSliders, c.sliders); });
}

INSTANTIATE_TEST_SUITE_P(AllKernels, BurntSiennaTest, kAllKernels);

// Renders one solid pixel on a 16-bit image; the working value comes back exactly.
Rgb RenderOne(std::array<int, 4> sliders, Rgb in) {
    FilterUnderTest f(kId);
    f.SetInts(kSliders, sliders);
    FrameTestImage src(1, 1, 2), dst(1, 1, 2);
    src.FillWorking(in);
    EXPECT_EQ(f.Render(src, dst, {0, 0, 1, 1}, kImplAnsiC), IPM_OK);
    return dst.GetWorking(0, 0);
}

TEST(BurntSiennaProtectTest, ProtectShadowsLiftsBlackTo800BeforeToning) {
    // At protect shadows 100 the protect line has slope 67 %, is lifted by 800 and arched
    // by -231 at the middle: black enters the toning as the grey 800 would without it.
    EXPECT_EQ(RenderOne({40, 50, 100, 0}, {0, 0, 0}), RenderOne({40, 50, 0, 0}, {800, 800, 800}));
    // Protect highlights alone flattens the line (slope 67 %) and lifts mid-grey back by
    // an arch, leaving black in place.
    EXPECT_EQ(RenderOne({40, 50, 0, 100}, {0, 0, 0}), RenderOne({40, 50, 0, 0}, {0, 0, 0}));
    EXPECT_NE(RenderOne({40, 50, 0, 100}, {2040, 2040, 2040}), RenderOne({40, 50, 0, 0}, {2040, 2040, 2040}));
}

TEST(BurntSiennaPrepareTest, EveryReadIsChecked) {
    ExpectEveryReadChecked(kId, kSliders);
    ExpectNeverRead(kId, {"slider2adv_2"});
}

}  // namespace
