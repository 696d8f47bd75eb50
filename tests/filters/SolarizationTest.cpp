/*
 * Checks tlv3::Solarization in three ways: against a table of solid colours, against the rule that
 * the second half of each method group inverts the first, and against a second implementation of
 * the formulas. For the last, Curves builds the two tone curves from the settings, ByFormula runs
 * one pixel through them, and the filter must agree over long rows at each level and depth. The
 * remaining tests cover empty rectangles, defaults, pictures and settings that cannot be read.
 */
#include <algorithm>
#include <array>
#include <cstdlib>

#include "filter_interface/ToneCurve.h"
#include "filters/PopupPictures.h"
#include "filters/SolidRender.h"

namespace {

constexpr const char* kId = "tlv3::Solarization";

struct Case {
    const char* name;
    // The method is a popup position: 0 and 7 are the group headers, 1 to 6 the colour methods, 8
    // to 13 the black and white ones.
    int elapsed, saturation, method;
    Rgb in, out;  // working scale
};
// T: a tent peaking (2048) at 20 x elapsed, squared and smoothed; U: 120 % contrast.
// M = (2r + g + b) / 4 is the key of the mean methods, read 80 below.
const Case kCases[] = {
    {"defaults: grey 1024 lies at the peak (1000 + 80)", 50, 50, 1, {1024, 1024, 1024}, {1952, 1952, 1952}},
    {"colour 1: the mean folds, deviations come back at 50 / 80", 50, 50, 1, {800, 400, 96}, {432, 143, 19}},
    {"colour 1 at saturation 0 is a grey U(T(M - 80))", 50, 0, 1, {800, 400, 96}, {226, 226, 226}},
    {"black and white 1 at saturation 80: the same grey", 50, 80, 8, {800, 400, 96}, {226, 226, 226}},
    {"colour 4 is 2048 minus colour 1", 50, 50, 4, {800, 400, 96}, {1616, 1905, 2029}},
    {"colour 2: plane 0 is U(T(r - 80)), the others drawn toward red", 50, 50, 2, {800, 400, 96},
     {1024, 563, 281}},
    {"colour 5 is 2048 minus colour 2", 50, 50, 5, {800, 400, 96}, {1024, 1485, 1767}},
    {"colour 3: each channel mirrored about green", 50, 50, 3, {800, 400, 96}, {7, 56, 195}},
    {"colour 6 is 2048 minus colour 3; 2048 - 7 = 2041", 50, 50, 6, {800, 400, 96}, {2041, 1992, 1853}},
    {"elapsed 0: dark tones come out bright", 0, 50, 1, {96, 96, 96}, {1608, 1608, 1608}},
    {"elapsed 0: keys from 1011 up sit on the floor", 0, 50, 1, {1600, 1600, 1600}, {1, 1, 1}},
    {"the header position 7 renders as black and white 1", 50, 50, 7, {800, 400, 96}, {405, 405, 405}},
    {"black and white 6: the negative of the green key", 50, 50, 13, {800, 400, 96}, {1881, 1881, 1881}},
    {"saved saturation 1000 renders as 100", 50, 1000, 1, {800, 400, 96}, {640, 78, 0}},
    {"colour 4 at saturation 100: an output of 0 inverts to 2048, written as 2047", 50, 100, 4, {800, 400, 96},
     {1408, 1970, 2047}},
    {"colour 2 at saturation 0: every plane drawn fully to red", 50, 0, 2, {800, 400, 96}, {1024, 1024, 1024}},
    {"colour 3 at saturation 100: plane 1 is still U(T(g - 80))", 50, 100, 3, {800, 400, 96}, {1, 56, 449}},
    {"elapsed 50: key 1080 reads the peak", 50, 50, 1, {1080, 1080, 1080}, {2031, 2031, 2031}},
    // Elapsed 0, key 720: 640 from the peak, where the three fold widths part.
    {"colour fold (w 220) at 640 from the peak", 0, 50, 1, {720, 720, 720}, {91, 91, 91}},
    {"black and white at saturation 100: w 240 falls faster", 0, 100, 8, {720, 720, 720}, {44, 44, 44}},
    {"black and white at saturation 0: w 140 is still bright", 0, 0, 8, {720, 720, 720}, {603, 603, 603}},
    {"saved method 0 (the colour header) renders as colour 1", 50, 50, 0, {800, 400, 96}, {432, 143, 19}},
    {"saved method 99 renders as the last, black and white 6", 50, 50, 99, {800, 400, 96}, {1881, 1881, 1881}},
};

class SolarizationTest : public testing::TestWithParam<LevelAndDepth> {};

TEST_P(SolarizationTest, Cases) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        FilterUnderTest f(kId);
        ASSERT_NE(f.Record(), nullptr);
        f.SetInt("slider1val", c.elapsed);
        f.SetInt("slider2val", c.saturation);
        f.SetInt("popup", c.method);
        ExpectSolidRender(f, GetParam(), c.in, c.out);
    }
}

INSTANTIATE_TEST_SUITE_P(AllKernels, SolarizationTest, kAllKernels);

// Methods 4 to 6 of both groups are the negatives of 1 to 3, pixel for pixel, on any image.
TEST(SolarizationNegativesTest, EveryOutputIsTheInverseOfItsPositiveMethod) {
    // Adding 3 to a positive method gives its negative, as 1 to 4 or 8 to 11. Position 7 is a
    // header and has no partner.
    for (int positive : {1, 2, 3, 8, 9, 10}) {
        SCOPED_TRACE(positive);
        std::array<std::vector<Rgb>, 2> outs;
        for (int k = 0; k < 2; ++k) {
            FilterUnderTest f(kId);
            f.SetInt("popup", positive + 3 * k);
            f.SetInt("slider1val", 35);
            // The exact inverse needs two bytes per sample. With 8 bits, 19 would be stored as 16
            // and its negative 2029 as 2024, while 2048 - 16 is 2032.
            FrameTestImage src(64, 2, 2), dst(64, 2, 2);
            for (int x = 0; x < 64; ++x)
                for (int y = 0; y < 2; ++y) src.SetWorking(x, y, {x * 32, 2047 - x * 31, (x * 200 + y * 700) % 2048});
            ASSERT_EQ(f.Render(src, dst, {0, 0, 64, 2}, kImplAnsiC), IPM_OK);
            for (int x = 0; x < 64; ++x)
                for (int y = 0; y < 2; ++y) outs[k].push_back(dst.GetWorking(x, y));
        }
        for (std::size_t i = 0; i < outs[0].size(); ++i) {
            const Rgb p = outs[0][i], n = outs[1][i];
            auto inverse = [](int v) { return std::min(2048 - v, 2047); };  // 0 inverts to 2048, written as 2047
            EXPECT_EQ(n, (Rgb{inverse(p.r), inverse(p.g), inverse(p.b)})) << i;
        }
    }
}

// Each method runs its own pixel loop over tables folded in advance; over rows longer than a
// chunk, every level and depth must give what the method's formula gives pixel by pixel.
struct Curves {
    ToneCurve t, u;
    Curves(int elapsed, int saturation, bool grey) {
        // In black and white the saturation sets how steep the tent is: 0 to 100 gives widths 140
        // to 240. Saturation 80 gives 220, the colour width, which is why that case matches colour
        // 1 at saturation 0.
        const int width = grey ? saturation + 140 : 220, peak = 20 * elapsed;
        for (int x = 0; x <= 2047; ++x) {
            // At width 220 the tent loses 2.2 per step and reaches 0 at 931 steps from the peak.
            // At 640 steps it stands at 2048 - 1408 = 640, against 512 for width 240 and 1152 for
            // width 140.
            const int e = 2048 - width * std::abs(x - peak) / 100;
            t[x] = e < 0 ? 0 : e;
        }
        t.ApplyGamma(200);
        t.Clamp();
        t.Smooth(25);
        u.SetLine(1024, 120);
        u.Clamp();
        u.Smooth(120);
    }
};

// Gives the expected working-scale pixel for one method. The curves must have been built with the
// same saturation and with grey set for methods above 6, because the fold width is already baked
// into them.
Rgb ByFormula(const Curves& c, int method, int sat, Rgb in) {
    const bool grey = method > 6;
    // Turns the position into a zero-based number within its group: 11 gives m = 3, a negative
    // with mode 0. Both headers give m = -1, which falls back to mode 0 and stays positive.
    const int m = (grey ? method - 7 : method) - 1, mode = m < 0 ? 0 : m % 3;
    const int mean = (2 * in.r + in.g + in.b) >> 2, key = mode == 1 ? in.r : mode == 2 ? in.g : mean;
    Rgb out;
    if (grey) {
        const int v = c.u[c.t[key - 80]];
        out = {v, v, v};
    } else if (mode == 0) {
        const int f = c.t[mean - 80];
        // Only the mean is folded; each channel's distance from it is added afterwards, in full at
        // saturation 80. At 50, red 800 with mean 524 adds 276 x 50 / 80 = 172.
        auto back = [&](int v) { return c.u[f + (v - mean) * sat / 80]; };
        out = {back(in.r), back(in.g), back(in.b)};
    } else {
        const int sign = mode == 1 ? 1 : -1;
        // Here each channel is folded by itself, after its distance from the key is scaled by sat
        // / 140. With key 400, saturation 50 and sign -1, red 800 is read at 400 - 142 - 80 = 178.
        // Mirroring can overshoot: key 0 with red 2047 at saturation 70 gives -1103, hence the
        // clamp.
        auto fold = [&](int v) { return c.u[c.t[std::clamp(key + sign * ((v - key) * sat / 140) - 80, 0, 2047)]]; };
        out = {fold(in.r), fold(in.g), fold(in.b)};
    }
    if (m >= 3) out = {2048 - out.r, 2048 - out.g, 2048 - out.b};
    return {std::clamp(out.r, 0, 2047), std::clamp(out.g, 0, 2047), std::clamp(out.b, 0, 2047)};
}

TEST_P(SolarizationTest, EveryMethodOverLongRowsFollowsItsFormula) {
    const auto [level, bps] = GetParam();
    constexpr int kW = 600, kH = 3, kElapsed = 35, kSat = 70;
    FrameTestImage src(kW, kH, bps);
    FillRamps(src, kW, kH);
    for (int method = 1; method <= 13; ++method) {
        SCOPED_TRACE(method);
        FilterUnderTest f(kId);
        f.SetInt("slider1val", kElapsed);
        f.SetInt("slider2val", kSat);
        f.SetInt("popup", method);
        FrameTestImage dst(kW, kH, bps);
        ASSERT_EQ(f.Render(src, dst, {0, 0, kW, kH}, level), IPM_OK);
        const Curves c(kElapsed, kSat, method > 6);
        // The formula starts from the stored source sample, and its result is brought to the
        // destination's depth before the comparison.
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                ASSERT_EQ(dst.GetWorking(x, y), AtDepth(ByFormula(c, method, kSat, src.GetWorking(x, y)), bps))
                    << x << "," << y;
    }
}

TEST(SolarizationRectTest, AnEmptyRectangleWritesNothingAndSucceeds) {
    for (const TileRect rect : {TileRect{5, 0, 0, 4}, TileRect{5, 0, 10, 0}, TileRect{5, 0, -3, -1}}) {
        FilterUnderTest f(kId);
        FrameTestImage src(32, 4, 1), dst(32, 4, 1);
        src.FillWorking({800, 400, 96});
        dst.FillRaw(7);
        // A copy, not a reference, so a stray write to dst cannot change both sides of the
        // comparison.
        const std::vector<int> before = dst.Samples();
        EXPECT_EQ(f.Render(src, dst, rect, kImplAnsiC), IPM_OK) << rect.w << "x" << rect.h;
        EXPECT_EQ(dst.Samples(), before) << rect.w << "x" << rect.h;
    }
}

TEST(SolarizationModuleTest, DefaultsAndTheTwelveMethodPictures) {
    FilterUnderTest f(kId);
    EXPECT_EQ(f.GetInt("slider1val"), 50);
    EXPECT_EQ(f.GetInt("slider2val"), 50);
    EXPECT_EQ(f.GetInt("popup"), 1);
    std::vector<std::string> names;
    // Twelve pictures serve fourteen positions, since the two headers have none; numbers below 10
    // are padded, as in popupa01.
    for (int i = 1; i <= 12; ++i) names.push_back((i < 10 ? "popupa0" : "popupa") + std::to_string(i));
    ExpectPopupPictures(kId, names, kSolarizationMethodBitmaps);
}

TEST(SolarizationPrepareTest, EveryReadIsCheckedAndAFailureKeepsTheCurves) {
    for (const char* missing : {"slider1val", "slider2val", "popup"}) {
        FilterUnderTest f(kId);
        ASSERT_EQ(f.Prepare(), IPM_OK);
        // Had a failed preparation taken method 4, the grey would come out as 2048 - 1952 = 96.
        f.SetInt("popup", 4);
        f.Params().Remove(f.Qualified(missing));
        EXPECT_EQ(f.Prepare(), IPM_PARAM_NOT_FOUND) << missing;
        // The failed preparation changed nothing: the defaults' method 1 still renders.
        RowSplitFixture fx(1);
        fx.source.FillWorking({1024, 1024, 1024});
        fx.ExpectSolid({1952, 1952, 1952});
        ScopedKernelLevel plain(kImplAnsiC);
        ASSERT_EQ(f.Process(fx.source.Buffer(), fx.result.Buffer(), fx.kRect), IPM_OK);
        EXPECT_EQ(fx.result.Samples(), fx.expected.Samples()) << missing;
    }
}

}  // namespace
