#include <array>
#include <tuple>

#include "filters/FilterHarness.h"

namespace {

constexpr const char* kId = "tlv3::GlamourGlow";
constexpr const char* kSliders[] = {"slider1val", "slider2val", "slider3val", "slider1adv", "slider2adv"};
using Sliders = std::array<int, 5>;  // glow, saturation, temperature, protect shadows, protect highlights
constexpr Sliders kDefaults = {50, 0, 0, 0, 0};
constexpr Sliders With(int index, int value, Sliders s = kDefaults) {
    s[index] = value;
    return s;
}

struct Case {
    const char* name;
    Sliders sliders;
    Rgb in, out;  // working scale, on a uniform image
    bool only16;  // 2047 has no 8-bit sample
};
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

class GlamourGlowTest : public testing::TestWithParam<std::tuple<ImplementationLevel, int>> {};

TEST_P(GlamourGlowTest, UniformImages) {
    const auto [level, bps] = GetParam();
    for (const Case& c : kCases) {
        if (c.only16 && bps == 1) continue;
        SCOPED_TRACE(c.name);
        FilterUnderTest f(kId);
        ASSERT_NE(f.Record(), nullptr);
        for (int i = 0; i < 5; ++i) f.SetInt(kSliders[i], c.sliders[i]);
        RowSplitFixture fx(bps);
        fx.source.FillWorking(c.in);
        fx.ExpectSolid(c.out);
        ASSERT_EQ(f.Prepare(), IPM_OK);
        ScopedKernelLevel use(level);
        ASSERT_EQ(f.Process(fx.source.Buffer(), fx.result.Buffer(), fx.kRect, kIdentityBlurScale), IPM_OK);
        EXPECT_EQ(fx.result.Samples(), fx.expected.Samples());
    }
}

INSTANTIATE_TEST_SUITE_P(AllKernels, GlamourGlowTest,
                         testing::Combine(testing::Values(kImplAnsiC, kImplSse, kImplSse2), testing::Values(1, 2)));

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
        for (int i = 0; i < 5; ++i) f.SetInt(kSliders[i], c.sliders[i]);
        FrameTestImage src(129, 129, 2, 32), dst(129, 129, 2);
        src.FillRaw(c.field);
        for (int k = 0; k < 3; ++k) src.Set(64, 64, k, c.pixel);
        ASSERT_EQ(f.Render(src, dst, {64, 64, 1, 1}, GetParam()), IPM_OK);
        EXPECT_EQ(dst.GetWorking(64, 64), (Rgb{c.out, c.out, c.out}));
    }
}

INSTANTIATE_TEST_SUITE_P(AllKernels, GlamourGlowNeighbourhoodTest, testing::Values(kImplAnsiC, kImplSse, kImplSse2));

TEST(GlamourGlowPrepareTest, EveryReadIsChecked) {
    for (const char* missing : kSliders) {
        FilterUnderTest f(kId);
        f.Params().Remove(f.Qualified(missing));
        EXPECT_EQ(f.Prepare(), IPM_PARAM_NOT_FOUND) << missing;
    }
}

TEST(GlamourGlowModuleTest, DefaultsAndEveryParameterAffectsRendering) {
    FilterUnderTest f(kId);
    ASSERT_NE(f.Record(), nullptr);
    for (const char* name : {"slider1adv", "slider2adv", "slider1adv_2", "slider2adv_2", "slider2val", "slider3val"})
        EXPECT_EQ(f.GetInt(name), 0) << name;
    EXPECT_EQ(f.GetInt("slider1val"), 50);
    for (const char* name : {"RedIntegral", "slider1val"}) {
        RenderQuery q{name, 0};
        f.Record()->affectsrendering(f.Record(), &q);
        EXPECT_EQ(q.result, 1) << name;
    }
}

}  // namespace
