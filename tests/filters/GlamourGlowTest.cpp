#include <array>
#include <vector>

#include "filters/CaseTable.h"
#include "filters/PlannedBlur.h"

namespace {

constexpr const char* kId = "tlv3::GlamourGlow";
constexpr const char* kSliders[] = {"slider1val", "slider2val", "slider3val", "slider1adv", "slider2adv"};
using Sliders = std::array<int, 5>;  // glow, saturation, temperature, protect shadows, protect highlights
constexpr Sliders kDefaults = {50, 0, 0, 0, 0};
constexpr Sliders With(int index, int value, Sliders s = kDefaults) { return Changed(s, index, value); }

// in and out: working scale, on a uniform image.
using Case = UniformCase<Sliders>;
// The output curve is the gamma table at exponent 1 (0 -> 49, 1024 -> 1048); the glow pushes
// by (T_k[i_k] - 1024) * glow / 33 into the room toward white or black.
const Case kCases[] = {
    {"defaults, black: pushed down with no room, then lifted to 49", kDefaults, {0, 0, 0}, {49, 49, 49}, false},
    {"defaults, mid-grey", kDefaults, {1024, 1024, 1024}, {1084, 1084, 1084}, false},
    {"defaults, 16-bit white stays", kDefaults, {2047, 2047, 2047}, {2047, 2047, 2047}, true},
    {"defaults, 8-bit white", kDefaults, {2040, 2040, 2040}, {2046, 2046, 2046}, false},
    {"defaults, colour", kDefaults, {1600, 800, 400}, {1763, 747, 307}, false},
    {"glow 0: the output curve alone, black", With(0, 0), {0, 0, 0}, {49, 49, 49}, false},
    {"glow 0: the output curve alone, mid-grey", With(0, 0), {1024, 1024, 1024}, {1048, 1048, 1048}, false},
    {"glow 0: the output curve alone, 8-bit white", With(0, 0), {2040, 2040, 2040}, {2040, 2040, 2040}, false},
    {"glow 0: 16-bit 32767 (1023): 1073 x 2048 / 2098 = 1047.4, rounded down", With(0, 0), {1023, 1023, 1023},
     {1047, 1047, 1047}, true},
    {"glow 0, saturation -100", {0, -100, 0, 0, 0}, {1600, 800, 400}, {1354, 867, 623}, false},
    {"glow 0, saturation 100", {0, 100, 0, 0, 0}, {1600, 800, 400}, {1888, 791, 241}, false},
    {"temperature 100 warms the glow", With(2, 100), {1024, 1024, 1024}, {1386, 1147, 865}, false},
    {"temperature -100 cools it", With(2, -100), {1024, 1024, 1024}, {865, 1025, 1386}, false},
    {"saved values beyond the range render as its end", With(2, -400), {1024, 1024, 1024}, {865, 1025, 1386},
     false},
};

// At 1/32 the blur radius is 0.875: a box of one pixel, so the blurred copy is exactly the
// source, as the worked values assume.
constexpr double kIdentityBlurScale = 1.0 / 32;

class GlamourGlowTest : public testing::TestWithParam<LevelAndDepth> {};

TEST_P(GlamourGlowTest, UniformImages) {
    ExpectSliderCases(kId, GetParam(), kSliders, kCases, kIdentityBlurScale);
}

INSTANTIATE_TEST_SUITE_P(AllKernels, GlamourGlowTest, kAllKernels);

class GlamourGlowNeighbourhoodTest : public testing::TestWithParam<ImplementationLevel> {};

// A pixel alone in a field of the opposite extreme, with the real blur at full size: at 16
// bits the 57-pixel boxes dilute it below one step, so the glow is the field's. Full glow
// pushes the pixel all the way across; a protect value of 100 keeps it 28/128 of the way.
TEST_P(GlamourGlowNeighbourhoodTest, FullGlowCrossesTheRangeUnlessProtected) {
    const struct {
        const char* name;
        int field, pixel;  // raw 16-bit samples
        Sliders sliders;
        int out;
    } kCases[] = {
        {"black in white", 65535, 0, {100, 0, 0, 0, 0}, 2047},
        {"black in white, protect highlights 100", 65535, 0, {100, 0, 0, 0, 100}, 711},
        {"white in black", 0, 65535, {100, 0, 0, 0, 0}, 0},
        {"white in black, protect shadows 100", 0, 65535, {100, 0, 0, 100, 0}, 1449},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        FilterUnderTest f(kId);
        f.SetInts(kSliders, c.sliders);
        FrameTestImage src(129, 129, 2, 32), dst(129, 129, 2);
        src.FillRaw(c.field);
        for (int k = 0; k < 3; ++k) src.Set(64, 64, k, c.pixel);
        ASSERT_EQ(f.Render(src, dst, {64, 64, 1, 1}, GetParam()), IPM_OK);
        EXPECT_EQ(dst.GetWorking(64, 64), (Rgb{c.out, c.out, c.out}));
    }
}

INSTANTIATE_TEST_SUITE_P(AllKernels, GlamourGlowNeighbourhoodTest, kAllLevels);

// Box blur of 28 pixels at full size, following the scale.
TEST(GlamourGlowModuleTest, BlurRadiusFollowsTheScale) {
    FilterUnderTest f(kId);
    EXPECT_EQ(BlurRadiiAt(f, 1.0), std::vector<double>{28.0});
    EXPECT_EQ(BlurRadiiAt(f, 0.125), std::vector<double>{3.5});
}

// Black blurs to black, so the output curve alone lifts it to 49.
TEST(GlamourGlowModuleTest, TinyImagesAndEmptyRequests) { ExpectTinyImagesAndEmptyRequests(kId, {49, 49, 49}); }

TEST(GlamourGlowPrepareTest, EveryReadIsChecked) { ExpectEveryReadChecked(kId, kSliders); }

TEST(GlamourGlowModuleTest, DefaultsAndEveryParameterAffectsRendering) {
    FilterUnderTest f(kId);
    ASSERT_NE(f.Record(), nullptr);
    ExpectInts(f, {{"slider1adv", 0}, {"slider2adv", 0}, {"slider1adv_2", 0}, {"slider2adv_2", 0}, {"slider2val", 0},
                   {"slider3val", 0}, {"slider1val", 50}});
    EXPECT_TRUE(f.Params().Has(f.Qualified("RedIntegral"))) << "the advanced histogram's texts";
    NotifyInt(f, "slider2adv", 25);  // the protect twins are kept equal both ways
    NotifyInt(f, "slider1adv_2", 10);
    ExpectInts(f, {{"slider2adv_2", 25}, {"slider1adv", 10}});
    for (const char* name : {"RedIntegral", "slider1val"}) {
        RenderQuery q{name, 0};
        f.Record()->affectsrendering(f.Record(), &q);
        EXPECT_EQ(q.result, 1) << name;
    }
}

}  // namespace
