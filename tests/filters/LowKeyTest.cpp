#include <array>

#include "filters/CaseTable.h"
#include "filters/PlannedBlur.h"
#include "filters/WorkBufferFailures.h"

namespace {

constexpr const char* kId = "tlv3::LowKey";
constexpr const char* kSliders[] = {"slider1val", "slider2val", "slider3val", "slider1adv", "slider2adv"};
using Sliders = std::array<int, 5>;  // strength, saturation, glow, protect shadows, protect highlights
constexpr Sliders kDefaults = {50, 50, 50, 25, 25};
constexpr Sliders With(int index, int value, Sliders s = kDefaults) { return Changed(s, index, value); }

// in and out: working scale, on a uniform image whose blurred copy is itself.
using Case = UniformCase<Sliders>;
// Protection at 25/25 maps 0 -> 75, 1024 -> 1024, 2047 -> 1958; the glow multiplies with the
// blurred copy, gamma 1.5 at glow 50; L = (2R + G + B) / 4 goes through the S-curve at
// 375/1300, darkened to 140/155.
const Case kCases[] = {
    {"defaults: (50, 100, 200)", kDefaults, {400, 800, 1600}, {180, 424, 1020}},
    {"defaults: black is lifted a little", kDefaults, {0, 0, 0}, {37, 37, 37}},
    {"defaults: white darkens", kDefaults, {2040, 2040, 2040}, {1900, 1900, 1900}},
    {"defaults: mid-grey", kDefaults, {1024, 1024, 1024}, {577, 577, 577}},
    {"saturation 0 leaves grey as it is", With(1, 0), {1024, 1024, 1024}, {577, 577, 577}},
    {"saturation 100 too", With(1, 100), {1024, 1024, 1024}, {577, 577, 577}},
    {"saturation 0 pulls the colours together", With(1, 0), {400, 800, 1600}, {230, 440, 901}},
    {"saturation 100 spreads them", With(1, 100), {400, 800, 1600}, {129, 408, 1138}},
    {"glow 0", With(2, 0), {400, 800, 1600}, {160, 449, 1138}},
    {"glow 100", With(2, 100), {400, 800, 1600}, {190, 410, 946}},
    {"strength 0 without protection: unchanged", {0, 50, 50, 0, 0}, {400, 800, 1600}, {400, 800, 1600}},
    {"strength 100", With(0, 100), {400, 800, 1600}, {0, 31, 488}},
    {"both protects 100", {50, 50, 50, 100, 100}, {400, 800, 1600}, {272, 463, 885}},
    {"saved values beyond the range render as its end", {50, 50, 50, 400, 101}, {400, 800, 1600}, {272, 463, 885}},
};

// At 1/32 the blur radius is 0.625: a box of one pixel, so the blurred copy is the source.
constexpr double kIdentityBlurScale = 1.0 / 32;

class LowKeyTest : public testing::TestWithParam<LevelAndDepth> {};

TEST_P(LowKeyTest, UniformImages) {
    ExpectSliderCases(kId, GetParam(), kSliders, kCases, kIdentityBlurScale);
}

// The blurred copy is its own colour: its glow multiplies each channel.
TEST_P(LowKeyTest, TheBlurredCopyGlows) {
    FilterUnderTest f(kId);
    PlannedBoxBlur blur(f);
    blur.Plan(20.0, {960, 720, 480});
    ExpectSolidRender(f, GetParam(), {1600, 800, 400}, {997, 394, 127});
    EXPECT_EQ(blur.Radii(), std::vector<double>{20.0});
}

INSTANTIATE_TEST_SUITE_P(AllKernels, LowKeyTest, kAllKernels);

TEST(LowKeyBlurTest, TheRadiusFollowsTheScale) {
    FilterUnderTest f(kId);
    EXPECT_EQ(BlurRadiiAt(f, 0.25, 8, 8), std::vector<double>{5.0});
    EXPECT_EQ(MarginAt(f, 0.125), 12) << "trunc(100 x 0.125)";
}

TEST(LowKeyBlurTest, TinyImagesRenderAndEmptyRequestsWriteNothing) {
    ExpectTinyImagesAndEmptyRequests(kId, {37, 37, 37});
}

TEST(LowKeyBlurTest, AHostWithoutWorkBuffersOrBlurIsAStatusAndNothingIsWritten) {
    ExpectWorkCopyFailuresReported(kId);
}

TEST(LowKeyPrepareTest, EveryReadIsCheckedAndNothingChangesOnAFailure) {
    ExpectFailedReadKeepsTheDefaults(kId, kSliders, {{"slider1val", 0}}, {400, 800, 1600}, {180, 424, 1020},
                                     kIdentityBlurScale);
    ExpectNeverRead(kId, {"popup", "slider1adv_2", "slider2adv_2"});
}

TEST(LowKeyModuleTest, DefaultsIncludeTheUnusedPopup) {
    FilterUnderTest f(kId);
    ASSERT_NE(f.Record(), nullptr);
    ExpectInts(f, {{"slider1val", 50}, {"slider2val", 50}, {"slider3val", 50}, {"popup", 0}, {"slider1adv", 25},
                   {"slider2adv", 25}, {"slider1adv_2", 25}, {"slider2adv_2", 25}});
}

}  // namespace
