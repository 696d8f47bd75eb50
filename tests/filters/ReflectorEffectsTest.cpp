#include <array>
#include <initializer_list>
#include <utility>

#include "filters/PlannedBlur.h"
#include "filters/SolidRender.h"
#include "filters/WorkBufferFailures.h"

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

// Pixels on the slope of the ramp, where the noise and the preview scale show. The request
// starts at (5, 1), so the noise is seeded with 6 and pixel (x, y) takes draw
// (y - 1) x 295 + x - 4. Values worked out at 16 bits with an independent model of the
// arithmetic; e.g. gold at the defaults, (154, 1): span 60 x 150 / 110 = 81, proj -4995,
// pos -61 + q mod 4 + 1022.
struct Probe {
    int x, y;
    Rgb out;
};
struct RampCase {
    const char* name;
    int colourSet;
    std::array<int, 4> sliders;  // direction, position, falloff, intensity
    double scale;
    Rgb in;
    std::array<Probe, 3> probes;
};
const RampCase kRampCases[] = {
    {"gold at the defaults", 0, {90, 50, 50, 50}, 1.0, {1024, 1024, 1024},
     {{{154, 1, {1150, 1091, 1024}}, {100, 2, {1237, 1138, 1024}}, {200, 3, {1075, 1051, 1024}}}}},
    {"gold at a 1/2 preview: the position's shift doubles", 0, {90, 70, 50, 100}, 0.5, {1024, 1024, 1024},
     {{{151, 1, {1335, 1196, 1024}}, {100, 2, {1513, 1294, 1024}}, {200, 3, {1163, 1101, 1024}}}}},
    {"soft gold at a 1/2 preview", 2, {90, 50, 50, 100}, 0.5, {800, 600, 400},
     {{{151, 1, {1409, 1225, 720}}, {100, 2, {1791, 1618, 921}}, {200, 3, {1039, 845, 525}}}}},
    {"silver at the defaults: noise of q mod 6 on the ramp", 1, {90, 50, 50, 50}, 1.0, {1024, 1024, 1024},
     {{{154, 1, {1074, 1074, 1081}}, {100, 2, {1234, 1245, 1264}}, {200, 3, {1024, 1024, 1024}}}}},
    {"silver from the right, position 30, falloff 20", 1, {270, 30, 20, 100}, 1.0, {512, 512, 512},
     {{{182, 2, {515, 515, 517}}, {200, 3, {652, 652, 670}}, {250, 1, {947, 978, 1009}}}}},
};

TEST_P(ReflectorEffectsTest, RampAndNoiseAcrossTheRequest) {
    const auto [level, bps] = GetParam();
    constexpr TileRect kRect{5, 1, RowSplitFixture::kWidth - 5, RowSplitFixture::kHeight - 1};
    for (const RampCase& c : kRampCases) {
        SCOPED_TRACE(c.name);
        FilterUnderTest f(kId);
        PlannedBoxBlur blur(f);
        f.SetInt("popup", c.colourSet);
        const char* names[] = {"slider1val", "slider2val", "slider3val", "slider4val"};
        for (int i = 0; i < 4; ++i) f.SetInt(names[i], c.sliders[i]);
        RowSplitFixture fx(bps);
        fx.source.FillWorking(c.in);
        ASSERT_EQ(f.Prepare(fx.source.Buffer(), c.scale), IPM_OK);
        ScopedKernelLevel use(level);
        ASSERT_EQ(f.Process(fx.source.Buffer(), fx.result.Buffer(), kRect, c.scale), IPM_OK);
        for (const Probe& p : c.probes) {
            const Rgb want = bps == 2 ? p.out : Rgb{p.out.r & ~7, p.out.g & ~7, p.out.b & ~7};
            EXPECT_EQ(fx.result.GetWorking(p.x, p.y), want) << p.x << "," << p.y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllKernels, ReflectorEffectsTest, kAllKernels);

// Empty requests write nothing and succeed; the work copy of gold and soft gold is given back.
TEST(ReflectorEffectsModuleTest, EmptyRequestsWriteNothing) {
    static int made, released;
    static const ImageServicesTable* host;
    for (int set : {0, 1, 2})
        for (TileRect r : {TileRect{0, 0, 0, 4}, TileRect{0, 0, 8, 0}, TileRect{3, 1, -2, 2}}) {
            SCOPED_TRACE(testing::Message() << "set " << set << ", " << r.w << " x " << r.h);
            FilterUnderTest f(kId);
            host = f.Host()->images;
            ImageServicesTable counting = *host;
            counting.createbuffer = [](ImageBuffer* like, const TileRect* rect) {
                ++made;
                return host->createbuffer(like, rect);
            };
            counting.releasebuffer = [](ImageBuffer* b) {
                ++released;
                return host->releasebuffer(b);
            };
            f.Host()->images = &counting;
            made = released = 0;
            f.SetInt("popup", set);
            FrameTestImage src(8, 4, 1), dst(8, 4, 1);
            src.FillWorking({1024, 512, 256});
            dst.FillRaw(7);
            ASSERT_EQ(f.Prepare(src.Buffer()), IPM_OK);
            EXPECT_EQ(f.Process(src.Buffer(), dst.Buffer(), r), IPM_OK);
            EXPECT_EQ(dst.Samples(), std::vector<int>(96, 7));
            EXPECT_EQ(made, released);
        }
}

TEST(ReflectorEffectsModuleTest, WorkCopyFailuresAreReported) { ExpectWorkCopyFailuresReported(kId); }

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
    auto render = [](int set, const char* slider = nullptr, int value = 0) {
        FilterUnderTest f(kId);
        f.SetInt("popup", set);
        if (slider != nullptr) f.SetInt(slider, value);
        RowSplitFixture fx(1);
        fx.source.FillWorking({1024, 512, 256});
        EXPECT_EQ(f.Render(fx.source, fx.result, fx.kRect, kImplAnsiC), IPM_OK);
        return fx.result.Samples();
    };
    EXPECT_EQ(render(7), render(2));
    EXPECT_EQ(render(-3), render(0));
    // Sliders saved out of range render as the end of their range; a falloff of -5 (silver)
    // or -10 (gold, soft gold) would divide by zero.
    const struct {
        const char* slider;
        int saved, end;
    } kSaved[] = {{"slider3val", -5, 0}, {"slider3val", -10, 0}, {"slider1val", 400, 360}, {"slider2val", -20, 0},
                  {"slider4val", 101, 100}};
    for (int set : {0, 1, 2})
        for (const auto& v : kSaved)
            EXPECT_EQ(render(set, v.slider, v.saved), render(set, v.slider, v.end))
                << "set " << set << ", " << v.slider << " " << v.saved;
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
