#include <array>

#include "filters/SolidRender.h"

namespace {

constexpr const char* kId = "tlv3::ProContrast";
constexpr const char* kSliders[] = {"slider1val", "slider2val", "slider1adv", "slider2adv"};
using Sliders = std::array<int, 4>;  // correct contrast, correct colour cast, protect shadows, highlights
constexpr Sliders kDefaults = {50, 50, 25, 25};

constexpr Rgb kDark = {400, 480, 560}, kLight = {1600, 1520, 1440};  // a bluish shadow, a warm light

struct Case {
    const char* name;
    Sliders sliders;
    Rgb a, b;     // working scale: the first `countB` pixels (row by row) are b, the rest a
    int countB;   // of the fixture's 1200 pixels: thresholds 18 (1.5 %) and 120 (10 %)
    Rgb outA, outB;
    bool only16;  // levels an 8-bit image cannot hold
};
// Worked by hand from the histogram points: half dark, half light puts the black points one
// above the dark levels (401, 481, 561) and the white points one below the light ones; the
// channel means are all 1000, so no arch. The kernel looks up m + (s - m) x K / 100 with
// K = 100 - contrast / 8.
const Case kCases[] = {
    {"all sliders 0: unchanged", {0, 0, 0, 0}, kDark, kLight, 600, kDark, kLight, false},
    {"contrast 0: the full range, unchanged", {0, 50, 0, 0}, kDark, kLight, 600, kDark, kLight, false},
    {"contrast 50, cast 50: halfway to each channel's own points", {50, 50, 0, 0}, kDark, kLight, 600,
     {6, 71, 146}, {2041, 1976, 1901}, false},
    {"cast 0: one pair of points for all channels", {50, 0, 0, 0}, kDark, kLight, 600, {6, 135, 263},
     {2041, 1912, 1784}, false},
    {"cast 100: each channel its own points", {50, 100, 0, 0}, kDark, kLight, 600, {6, 0, 0}, {2041, 2047, 2047},
     false},
    {"contrast 49: 2 % of the way back toward 0 and 2047", {49, 50, 0, 0}, kDark, kLight, 600, {21, 88, 164},
     {2027, 1961, 1885}, false},
    {"contrast 100: the 10 % points, K 88", {100, 50, 0, 0}, kDark, kLight, 600, {15, 71, 136}, {2032, 1976, 1911},
     false},
    {"defaults: the protect sliders soften both knees", kDefaults, kDark, kLight, 600, {87, 129, 182},
     {1961, 1919, 1866}, false},
    {"one grey level: the points cross, the level lands on mid-grey", kDefaults, {800, 800, 800}, {800, 800, 800},
     0, {1024, 1024, 1024}, {1024, 1024, 1024}, false},
    {"8-bit grey 24", kDefaults, {192, 192, 192}, {192, 192, 192}, 0, {1024, 1024, 1024}, {1024, 1024, 1024}, false},
    {"8-bit grey 240", kDefaults, {1920, 1920, 1920}, {1920, 1920, 1920}, 0, {1024, 1024, 1024}, {1024, 1024, 1024},
     false},
    {"black and white points meet in every channel", kDefaults, {1000, 1002, 1004}, {1000, 1002, 1004}, 0,
     {1025, 1024, 1023}, {1025, 1024, 1023}, true},
    {"almost all on one level: darker pixels go to black, never to white", kDefaults, {800, 800, 800},
     {400, 400, 400}, 10, {1024, 1024, 1024}, {0, 0, 0}, false},
    {"... also with every slider at its end", {100, 100, 100, 100}, {800, 800, 800}, {400, 400, 400}, 10,
     {1024, 1024, 1024}, {303, 303, 303}, false},
    {"saved values beyond the range render as its end", {160, 50, -3, -3}, kDark, kLight, 600, {15, 71, 136},
     {2032, 1976, 1911}, false},
};

class ProContrastTest : public testing::TestWithParam<LevelAndDepth> {};

TEST_P(ProContrastTest, CurvesFromTheWholeImage) {
    const auto [level, bps] = GetParam();
    for (const Case& c : kCases) {
        if (c.only16 && bps == 1) continue;
        SCOPED_TRACE(c.name);
        FilterUnderTest f(kId);
        ASSERT_NE(f.Record(), nullptr);
        f.SetInts(kSliders, c.sliders);
        RowSplitFixture fx(bps);
        for (int y = 0, n = 0; y < fx.kHeight; ++y)
            for (int x = 0; x < fx.kWidth; ++x, ++n) {
                const bool isB = n < c.countB;
                fx.source.SetWorking(x, y, isB ? c.b : c.a);
                if (x >= fx.kRect.x) fx.expected.SetWorking(x, y, isB ? c.outB : c.outA);
            }
        ASSERT_EQ(f.Render(fx.source, fx.result, fx.kRect, level), IPM_OK);
        EXPECT_EQ(fx.result.Samples(), fx.expected.Samples());
    }
}

INSTANTIATE_TEST_SUITE_P(AllKernels, ProContrastTest, kAllKernels);

// The curves come from the image Prepare is given, whatever rectangle Process renders.
TEST(ProContrastAnalysisTest, TheCurvesComeFromThePrepareImage) {
    const struct {
        const char* name;
        int width, height;
        Rgb out;
    } kImages[] = {
        {"64 pixels: below 67 the 1.5 % points are 0 and 2047, no stretch", 8, 8, {800, 800, 800}},
        {"one pixel", 1, 1, {800, 800, 800}},
        {"67 pixels: the points cross at the level", 67, 1, {1024, 1024, 1024}},
    };
    for (const auto& c : kImages) {
        SCOPED_TRACE(c.name);
        FilterUnderTest f(kId);
        FrameTestImage whole(c.width, c.height, 2), tile(4, 1, 2), dst(4, 1, 2);
        whole.FillWorking({800, 800, 800});
        tile.FillWorking({800, 800, 800});
        ASSERT_EQ(f.Prepare(whole.Buffer()), IPM_OK);
        ASSERT_EQ(f.Process(tile.Buffer(), dst.Buffer(), {0, 0, 4, 1}), IPM_OK);
        EXPECT_EQ(dst.GetWorking(3, 0), c.out);
    }
}

TEST(ProContrastAnalysisTest, TheColourCastPullsTheChannelMeansTogether) {
    // Half (1600, 1608, 1600), half (400, 480, 560): means 1000, 1044, 1080 around G = 1041.
    // Each curve gets an arch of cast x (mean - G) / -100, truncated toward zero: at cast 30
    // 12, 0 and -11 (flooring would give -1 and -12), at cast 70 28, -2 and -27.
    const struct {
        int cast;
        Rgb mid, light, dark;
    } kCasts[] = {{30, {1037, 1071, 1103}, {1372, 1343, 1321}, {690, 650, 613}},
                  {70, {1055, 1042, 1035}, {1391, 1321, 1267}, {708, 609, 514}}};
    for (const auto& c : kCasts) {
        SCOPED_TRACE(c.cast);
        FilterUnderTest f(kId);
        f.SetInts(kSliders, {50, c.cast, 25, 25});
        FrameTestImage whole(1200, 1, 2), src(3, 1, 2), dst(3, 1, 2);
        for (int x = 0; x < 1200; ++x) whole.SetWorking(x, 0, x < 600 ? Rgb{1600, 1608, 1600} : kDark);
        src.SetWorking(0, 0, {1000, 1044, 1080});
        src.SetWorking(1, 0, {1200, 1200, 1200});
        src.SetWorking(2, 0, {800, 800, 800});
        ASSERT_EQ(f.Prepare(whole.Buffer()), IPM_OK);
        ASSERT_EQ(f.Process(src.Buffer(), dst.Buffer(), {0, 0, 3, 1}), IPM_OK);
        EXPECT_EQ(dst.GetWorking(0, 0), c.mid);
        EXPECT_EQ(dst.GetWorking(1, 0), c.light);
        EXPECT_EQ(dst.GetWorking(2, 0), c.dark);
    }
}

TEST(ProContrastAnalysisTest, SixteenBitSamplesAreAnalysedAsSuchInAnyLayout) {
    // Four planes of 16-bit samples (64 bits per pixel): read at 2 bytes a sample.
    FrameTestImage cmyk16(20, 20, 2, FrameTestImage::Columns(20, 20, 8), 0, kColourCmyk);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            for (int k = 0; k < 4; ++k) cmyk16.Set(x, y, k, 800 << 5);
    FilterUnderTest f(kId);
    ASSERT_EQ(f.Prepare(cmyk16.Buffer()), IPM_OK);
    FrameTestImage src(4, 1, 2), dst(4, 1, 2);
    src.FillWorking({800, 800, 800});
    ASSERT_EQ(f.Process(src.Buffer(), dst.Buffer(), {0, 0, 4, 1}), IPM_OK);
    EXPECT_EQ(dst.GetWorking(0, 0), (Rgb{1024, 1024, 1024})) << "the level's points crossed at 800";
}

TEST(ProContrastPrepareTest, FailuresLeaveTheLastCurves) {
    FilterUnderTest f(kId);
    FrameTestImage grey(1200, 1, 2), dst(4, 1, 2);
    grey.FillWorking({800, 800, 800});
    ASSERT_EQ(f.Prepare(grey.Buffer()), IPM_OK);  // 800 now maps to mid-grey
    auto render800 = [&] {
        FrameTestImage src(4, 1, 2);
        src.FillWorking({800, 800, 800});
        EXPECT_EQ(f.Process(src.Buffer(), dst.Buffer(), {0, 0, 4, 1}), IPM_OK);
        return dst.GetWorking(0, 0);
    };
    FrameTestImage onePlane(8, 8, 2, FrameTestImage::Columns(8, 8, 0), 0, kColourGrey);
    EXPECT_EQ(f.Prepare(onePlane.Buffer()), IPM_UNSUPPORTED_DEPTH);
    EXPECT_EQ(render800(), (Rgb{1024, 1024, 1024}));
    // An abort during the count leaves the curves: the host drops that render.
    FrameTestImage other(1200, 1, 2);
    other.FillWorking({400, 400, 400});
    f.Host()->checkabort = [](HostInterface*) -> std::uint8_t { return 1; };
    EXPECT_EQ(f.Prepare(other.Buffer()), IPM_OK);
    f.Host()->checkabort = [](HostInterface*) -> std::uint8_t { return 0; };
    EXPECT_EQ(render800(), (Rgb{1024, 1024, 1024}));
    for (const char* missing : kSliders) {
        SCOPED_TRACE(missing);
        f.Params().Remove(f.Qualified(missing));
        EXPECT_EQ(f.Prepare(nullptr), IPM_PARAM_NOT_FOUND);
        EXPECT_EQ(render800(), (Rgb{1024, 1024, 1024}));
        f.SetInt(missing, 25);
    }
}

TEST(ProContrastModuleTest, Defaults) {
    FilterUnderTest f(kId);
    ASSERT_NE(f.Record(), nullptr);
    ExpectInts(f, {{"slider1val", 50}, {"slider2val", 50}, {"slider1adv", 25}, {"slider2adv", 25}, {"slider1adv_2", 25},
                   {"slider2adv_2", 25}});
}

}  // namespace
