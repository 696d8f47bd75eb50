#include <initializer_list>
#include <utility>

#include "filters/PlannedBlur.h"
#include "filters/SolidRender.h"

namespace {

constexpr const char* kId = "tlv3::ReflectorEffects";

struct Columns {
    int first, last;  // inclusive, on the row-split fixture
};
struct Case {
    const char* name;
    int colourSet, direction;
    Rgb in;
    Columns lit;     // full light: gold and soft gold show the lit value alone
    Rgb litOut;
    Columns dark;    // no light (gold, soft gold): the source passes unchanged; {0, -1}: none
};
// On the 300 x 4 fixture D = 149 + 1. Position 100, falloff 0 and intensity 100 make the
// gold ramp steep (span 10 x 150 / 110 = 13, shifted by 50 x 150 / 10 = 750 steps): at
// direction 90 the light is full up to column 145 and gone from 173 on. The blurred copy of
// a flat image is the image itself, so the blue the gain is judged on is the pixel's own.
const Case kCases[] = {
    {"gold, grey: gain 135 %, red gain 108 %, red and green arched by 400 and 200", 0, 90, {1024, 1024, 1024},
     {5, 140}, {1604, 1344, 1024}, {180, 299}},
    {"gold, colour: blue is never lifted", 0, 90, {800, 600, 400}, {5, 140}, {1875, 1214, 400}, {180, 299}},
    {"gold at 270: the light comes from the right", 0, 270, {1024, 1024, 1024}, {160, 299}, {1604, 1344, 1024},
     {5, 120}},
    {"soft gold, grey: gains 100/110/120 %, offsets I/9, I/8, I/6, then the S-curve", 2, 90, {1024, 1024, 1024},
     {5, 140}, {1514, 1351, 1243}, {180, 299}},
    {"soft gold, colour", 2, 90, {800, 600, 400}, {5, 140}, {2047, 1880, 1056}, {180, 299}},
    // Silver: position 100 and falloff 0 put the falloff curve at 2047 wherever the ramp
    // passes 200 (up to column 273); mid grey weighs 199, the light tables top out at 420,
    // 450 and 480, and intensity 50 scales the lift by 50 / 80.
    {"silver, grey at intensity 50: +260, +279, +298", 1, 90, {1024, 1024, 1024}, {5, 260}, {1284, 1303, 1322},
     {0, -1}},
};

class ReflectorEffectsTest : public testing::TestWithParam<LevelAndDepth> {};

TEST_P(ReflectorEffectsTest, LitAndUnlitColumns) {
    const auto [level, bps] = GetParam();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        FilterUnderTest f(kId);
        ASSERT_NE(f.Record(), nullptr);
        PlannedBoxBlur blur(f);
        f.SetInt("popup", c.colourSet);
        f.SetInt("slider1val", c.direction);
        f.SetInt("slider2val", 100);
        f.SetInt("slider3val", 0);
        f.SetInt("slider4val", c.colourSet == 1 ? 50 : 100);
        RowSplitFixture fx(bps);
        fx.source.FillWorking(c.in);
        ASSERT_EQ(f.Render(fx.source, fx.result, fx.kRect, level), IPM_OK);
        // 8-bit samples carry the working value's top 8 bits.
        const Rgb lit = bps == 2 ? c.litOut : Rgb{c.litOut.r & ~7, c.litOut.g & ~7, c.litOut.b & ~7};
        for (int y = 0; y < fx.kHeight; ++y) {
            for (int x = c.lit.first; x <= c.lit.last; ++x) ASSERT_EQ(fx.result.GetWorking(x, y), lit) << x << "," << y;
            for (int x = c.dark.first; x <= c.dark.last; ++x) ASSERT_EQ(fx.result.GetWorking(x, y), c.in) << x << "," << y;
        }
        if (c.colourSet != 1) {
            ASSERT_EQ(blur.Radii().size(), 1u);
            EXPECT_DOUBLE_EQ(blur.Radii()[0], 20.0);
        } else {
            EXPECT_TRUE(blur.Radii().empty()) << "silver needs no blurred copy";
        }
    }
}

// Intensity 0 gives no light: 8-bit samples come back unchanged and 16-bit ones keep their
// top 11 bits, whatever the set, also on images so small that the ramp has no length
// (width plus height at most 22 pixels at a 1/8 preview).
TEST_P(ReflectorEffectsTest, IntensityZeroPassesTheSourceOnAnyImage) {
    const auto [level, bps] = GetParam();
    const int keep = bps == 1 ? 0xff : 0xffe0;
    for (int set : {0, 1, 2})
        for (auto [w, h] : {std::pair{1, 1}, {2, 1}, {1, 2}, {2, 2}, {10, 2}, {300, 4}})
            for (double scale : {1.0, 0.125}) {
                SCOPED_TRACE(testing::Message() << "set " << set << ", " << w << " x " << h << " at " << scale);
                FilterUnderTest f(kId);
                f.SetInt("popup", set);
                f.SetInt("slider3val", 0);
                f.SetInt("slider4val", 0);
                FrameTestImage src(w, h, bps, 64), dst(w, h, bps), expected(w, h, bps);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        for (int k = 0; k < 3; ++k) {
                            const int v = (((x * 97 + y * 31 + k * 1000) * 37) & keep) | (bps == 2 ? 7 : 0);
                            src.Set(x, y, k, v);
                            expected.Set(x, y, k, v & keep);
                        }
                ASSERT_EQ(f.Prepare(src.Buffer(), scale), IPM_OK);
                ScopedKernelLevel use(level);
                ASSERT_EQ(f.Process(src.Buffer(), dst.Buffer(), {0, 0, w, h}, scale), IPM_OK);
                EXPECT_EQ(dst.Samples(), expected.Samples());
            }
}

INSTANTIATE_TEST_SUITE_P(AllKernels, ReflectorEffectsTest, kAllKernels);

// Full intensity on tiny images at a 1/8 preview, where span and D reach 0: every set renders.
TEST(ReflectorEffectsTinyImagesTest, FullLightDividesByNothingZero) {
    for (int set : {0, 1, 2})
        for (auto [w, h] : {std::pair{1, 1}, {2, 1}, {2, 2}, {12, 8}}) {
            SCOPED_TRACE(testing::Message() << "set " << set << ", " << w << " x " << h);
            FilterUnderTest f(kId);
            f.SetInt("popup", set);
            f.SetInt("slider3val", 0);
            f.SetInt("slider4val", 100);
            FrameTestImage src(w, h, 1), dst(w, h, 1);
            src.FillWorking({1024, 1024, 1024});
            dst.FillRaw(7);
            ASSERT_EQ(f.Prepare(src.Buffer(), 0.125), IPM_OK);
            ASSERT_EQ(f.Process(src.Buffer(), dst.Buffer(), {0, 0, w, h}, 0.125), IPM_OK);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) EXPECT_GE(dst.Get(x, y, 0), 128) << "unwritten or darkened";
        }
}

TEST(ReflectorEffectsNotifyTest, PrevAndNextStepTheColourSetRound) {
    struct Step {
        const char* name;
        int from, to;
    };
    for (const Step s : {Step{"prevbutton", 0, 2}, Step{"nextbutton", 2, 0}, Step{"nextbutton", 0, 1},
                         Step{"prevbutton", 2, 1}, Step{"nextbutton", 9, 0}, Step{"Prevbutton", 1, 1}}) {
        SCOPED_TRACE(testing::Message() << s.name << " from " << s.from);
        FilterUnderTest f(kId);
        f.SetInt("popup", s.from);
        NotifyRequest n{s.name, nullptr, nullptr};
        EXPECT_EQ(f.Record()->notify(f.Record(), &n), IPM_OK);
        EXPECT_EQ(f.GetInt("popup"), s.to);
    }
    FilterUnderTest f(kId);
    f.SetInt("popup", 2);
    f.SetInt("slider1val", 200);
    NotifyRequest reset{"Reset", nullptr, nullptr};
    EXPECT_EQ(f.Record()->notify(f.Record(), &reset), IPM_OK);
    EXPECT_EQ(f.GetInt("popup"), 0);
    EXPECT_EQ(f.GetInt("slider1val"), 90);
}

TEST(ReflectorEffectsPrepareTest, EveryReadIsCheckedAndSavedValuesAreClamped) {
    for (const char* missing : {"slider1val", "slider2val", "popup", "slider3val", "slider4val"}) {
        FilterUnderTest f(kId);
        f.Params().Remove(f.Qualified(missing));
        EXPECT_EQ(f.Prepare(), IPM_PARAM_NOT_FOUND) << missing;
    }
    // A colour set beyond the list renders as soft gold, the last, instead of writing nothing.
    auto render = [](int set) {
        FilterUnderTest f(kId);
        f.SetInt("popup", set);
        RowSplitFixture fx(1);
        fx.source.FillWorking({1024, 512, 256});
        EXPECT_EQ(f.Render(fx.source, fx.result, fx.kRect, kImplAnsiC), IPM_OK);
        return fx.result.Samples();
    };
    EXPECT_EQ(render(7), render(2));
    EXPECT_EQ(render(-3), render(0));
}

TEST(ReflectorEffectsModuleTest, MarginIsAHundredPixelsAtFullSize) {
    FilterUnderTest f(kId);
    for (auto [scale, margin] : {std::pair{1.0, 100}, {0.125, 12}}) {
        RegionRequest r{1000, 1000, {400, 400, 50, 50}, {400, 400, 50, 50}, scale};
        ASSERT_EQ(f.Record()->getsourcerect(f.Record(), &r), IPM_OK);
        EXPECT_EQ(r.source.x, 400 - margin) << scale;
        EXPECT_EQ(r.source.w, 50 + 2 * margin) << scale;
    }
}

}  // namespace
