#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "filter_host/ImageServices.h"
#include "filters/SolidRender.h"

namespace {

constexpr const char* kId = "tlv3::FilmGrain";

struct Sliders {
    int highlights = 10, midtones = 12, shadows = 15, saturation = 0, size = 0, protectShadows = 0,
        protectHighlights = 0;
};
void Apply(FilterUnderTest& f, const Sliders& s) {
    f.SetInts({{"slider1val", s.highlights}, {"slider2val", s.midtones}, {"slider3val", s.shadows},
               {"slider4val", s.saturation}, {"popup", s.size}, {"slider1adv", s.protectShadows},
               {"slider2adv", s.protectHighlights}});
}

// The grain table as the filter builds it: three draws of the 32-bit LCG from state 0 per entry.
std::vector<int> GrainTable() {
    std::vector<int> t(16384);
    std::uint32_t state = 0;
    const auto draw = [&] {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 32767);
    };
    for (int& e : t) {
        const int r1 = draw(), r2 = draw(), r3 = draw();
        e = r1 % 200 + r2 % 200 + r3 % 200 - 300;
    }
    return t;
}

// Entry j (1..8) of pixel (x, y), before scaling: 1 is the shared component, 2..4 the fine
// layer's red, green and blue, 6..8 the coarse layer's.
int NoiseEntry(const std::vector<int>& t, int x, int y, int j) {
    const auto uy = static_cast<std::uint32_t>(y);
    const std::uint32_t base = static_cast<std::uint32_t>(std::abs(t[uy & 16383]) % 250) + uy * (214013u * uy + 2u) -
                               91u * (uy / 91u) - 20u * (uy / 20u);
    return t[(base + 8u * static_cast<std::uint32_t>(x) + static_cast<std::uint32_t>(j)) & 16383u];
}
int SharedNoise(const std::vector<int>& t, int x, int y) { return NoiseEntry(t, x, y, 1); }

class FilmGrainTest : public testing::TestWithParam<LevelAndDepth> {};

TEST(FilmGrainTableTest, StartsAsTheFixedSeedGives) {
    const std::vector<int> t = GrainTable();
    EXPECT_EQ(std::vector<int>(t.begin(), t.begin() + 8), (std::vector<int>{-105, -11, 0, -135, 60, 51, 153, -48}));
    // Row 0 starts at 105, row 1 at 11 + 214015, whose low 14 bits are 1034.
    EXPECT_EQ(SharedNoise(t, 0, 0), t[106]);
    EXPECT_EQ(SharedNoise(t, 0, 1), t[1035]);
    EXPECT_EQ(SharedNoise(t, 2, 1), t[1051]);
}

// With no grain (a scale so small that every noise component truncates to 0, and blurs so
// narrow they copy) only the tone weights and the colour lift act.
struct ToneCase {
    const char* name;
    Sliders sliders;
    Rgb in, out;
};
const ToneCase kToneCases[] = {
    {"defaults lift colour by (238 + 4096) / 4096", {}, {1600, 800, 400}, {1638, 792, 369}},
    {"grey keeps its tone", {}, {1024, 1024, 1024}, {1024, 1024, 1024}},
    {"grain sliders at 0: g = 0 and a plain copy", {0, 0, 0, 0, 0, 0, 0}, {1600, 800, 400}, {1600, 800, 400}},
    {"protect shadows 100 lifts black to 500", {10, 12, 15, 0, 0, 100, 0}, {0, 0, 0}, {500, 500, 500}},
    {"protect highlights 100 maps 1024 to 768", {10, 12, 15, 0, 0, 0, 100}, {1024, 1024, 1024}, {768, 768, 768}},
    {"saved values past the ranges act as their ends", {-40, 12, 15, 0, 9, 0, 0}, {1024, 1024, 1024},
     {1024, 1024, 1024}},
};

TEST_P(FilmGrainTest, ToneWeightsAndColourLiftWithoutGrain) {
    ExpectUniformCases(
        kId, GetParam(), kToneCases, [](FilterUnderTest& f, const ToneCase& c) { Apply(f, c.sliders); }, 0.001);
}

// Grey pixels with grain: V = ((N - 1024) g >> 12) + B, N = f + 3 (c - 1024) (doubled from
// grain size 3), f and c the noise layers after the host's blurs, g worked by hand from the
// tone weights. Small sizes and scales make the softening blur a copy. With grain saturation
// each channel adds its own entries (2 x saturation %), and g + 4096 then spreads the
// channels around their mean: out = ((V - mean) (g + 4096) >> 12) + mean.
struct GrainCase {
    const char* name;
    Sliders sliders;
    double scale;
    int grey;  // B
    int g;
};
const GrainCase kGrainCases[] = {
    {"defaults at mid-grey: Q = 239, g = 238", {}, 1.0, 1024, 238},
    {"all grain at 100: g = 1999", {100, 100, 100, 0, 0, 0, 0}, 0.25, 1024, 1999},
    {"grain size 3 doubles the grain", {10, 12, 15, 0, 3, 0, 0}, 0.25, 1024, 238},
    {"grain size 4", {10, 12, 15, 0, 4, 0, 0}, 0.25, 1024, 238},
    {"shadows: sw = mw = 50, Q = 719, bell 0.5106", {}, 1.0, 304, 367},
    {"highlights: hw = 10, mw = 90, Q = 255", {}, 1.0, 1504, 194},
    {"near white the bell dips below 0: inverted, weak grain", {}, 1.0, 2040, -12},
    {"black gets no grain", {100, 100, 100, 0, 0, 0, 0}, 0.25, 0, 0},
    {"highlight grain only, through blurs of 2 taps: Q = 400, g = 305", {100, 0, 0, 0, 4, 0, 0}, 1.0, 1504, 305},
    {"the same at half scale", {100, 0, 0, 0, 4, 0, 0}, 0.5, 1504, 305},
    {"16-bit white: bell -0.04597, Q = 400, g = -18", {}, 1.0, 2047, -18},
    {"grain saturation 50: each channel its own noise", {10, 12, 15, 50, 0, 0, 0}, 1.0, 1024, 238},
    {"saturation 70 at half scale, medium grain", {10, 12, 15, 70, 2, 0, 0}, 0.5, 1024, 238},
    {"saturation 100, extra coarse: the layers clip at 0 and 2047", {10, 12, 15, 100, 4, 0, 0}, 1.0, 1024, 238},
};

TEST_P(FilmGrainTest, GrainFollowsTheTableThePositionAndTheToneWeights) {
    const auto [level, bps] = GetParam();
    const std::vector<int> t = GrainTable();
    constexpr int kAmplitudes[] = {180, 300, 380, 540, 640};
    constexpr double kFine[] = {0.2, 0.4, 0.65, 0.7, 0.9}, kCoarse[] = {0.6, 0.9, 1.3, 1.5, 1.7};
    // Rows 15..94 pass the row hash's steps at multiples of 20 and at 91.
    constexpr int kW = 300, kH = 100;
    constexpr TileRect kRect{5, 15, 290, 80}, kAll{0, 0, kW, kH};
    for (const GrainCase& c : kGrainCases) {
        if (c.grey > 2040 && bps == 1) continue;  // no 8-bit sample holds it
        SCOPED_TRACE(c.name);
        FilterUnderTest f(kId);
        Apply(f, c.sliders);
        const int size = c.sliders.size, amplitude = kAmplitudes[size], colourPct = 2 * c.sliders.saturation;
        FrameTestImage fine(kW, kH, bps), coarse(kW, kH, bps), fineBlurred(kW, kH, bps), coarseBlurred(kW, kH, bps);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const auto scaled = [&](int j) { return static_cast<int>(NoiseEntry(t, x, y, j) * c.scale); };
                const int a = scaled(1);
                const int a2 = static_cast<int>(a * c.scale);
                const auto layer = [&](int shared, int j) {
                    return ClampWorking((((shared + scaled(j) * colourPct / 100) * amplitude) >> 7) + 1024);
                };
                fine.SetWorking(x, y, {layer(a, 2), layer(a, 3), layer(a, 4)});
                coarse.SetWorking(x, y, {layer(a2, 6), layer(a2, 7), layer(a2, 8)});
            }
        const auto* services = HostImageServices();
        ASSERT_EQ(services->gaussianblur(fine.Buffer(), fineBlurred.Buffer(), kFine[size] * c.scale * 0.5, &kAll), IPM_OK);
        ASSERT_EQ(services->gaussianblur(coarse.Buffer(), coarseBlurred.Buffer(), kCoarse[size] * c.scale * 0.5, &kAll),
                  IPM_OK);
        FrameTestImage src(kW, kH, bps, 64), result(kW, kH, bps), expected(kW, kH, bps);
        src.FillWorking({c.grey, c.grey, c.grey});
        for (int y = kRect.y; y < kRect.y + kRect.h; ++y)
            for (int x = kRect.x; x < kRect.x + kRect.w; ++x) {
                const Rgb fb = fineBlurred.GetWorking(x, y), cb = coarseBlurred.GetWorking(x, y);
                const auto grained = [&](int f1, int c1) {
                    int n = f1 + 3 * (c1 - 1024);
                    if (size >= 3) n = 2 * n - 1024;
                    return (((n - 1024) * c.g) >> 12) + c.grey;
                };
                const int v[3] = {grained(fb.r, cb.r), grained(fb.g, cb.g), grained(fb.b, cb.b)};
                const int mean = (v[0] + v[1] + v[2]) / 3;
                const auto spread = [&](int vk) { return ClampWorking((((vk - mean) * (c.g + 4096)) >> 12) + mean); };
                expected.SetWorking(x, y, {spread(v[0]), spread(v[1]), spread(v[2])});
            }
        ASSERT_EQ(f.Render(src, result, kRect, level, c.scale), IPM_OK);
        EXPECT_EQ(result.Samples(), expected.Samples());
    }
}

// The grain depends on the image position alone: a region rendered whole equals the same
// region rendered as two abutting rectangles, split either way.
TEST_P(FilmGrainTest, WholeRegionEqualsTwoAbuttingRectangles) {
    const auto [level, bps] = GetParam();
    constexpr int kW = 200, kH = 60;
    FrameTestImage src(kW, kH, bps, 64);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) src.SetWorking(x, y, {(x * 24 + y * 8) % 2048, (x * x) % 2048 & ~7, 8 * ((x + 3 * y) % 256)});
    const Sliders settings[] = {{}, {60, 80, 100, 70, 4, 20, 30}, {30, 40, 50, 100, 2, 0, 0}};
    const TileRect whole{10, 5, 150, 40};
    const std::array<TileRect, 2> splits[] = {{{{10, 5, 77, 40}, {87, 5, 73, 40}}}, {{{10, 5, 150, 13}, {10, 18, 150, 27}}}};
    for (const Sliders& s : settings)
        for (double scale : {1.0, 0.5})
            for (const auto& parts : splits) {
                SCOPED_TRACE(testing::Message() << "size " << s.size << " scale " << scale << " split at "
                                                << parts[1].x << "," << parts[1].y);
                FilterUnderTest f(kId);
                Apply(f, s);
                FrameTestImage one(kW, kH, bps), two(kW, kH, bps);
                ASSERT_EQ(f.Render(src, one, whole, level, scale), IPM_OK);
                for (const TileRect& r : parts) ASSERT_EQ(f.Render(src, two, r, level, scale), IPM_OK);
                EXPECT_EQ(two.Samples(), one.Samples());
            }
}

// The noise layers far from the origin and across several runs of a row: a mid-grey region
// (g = 238 at the default tone sliders, whatever the grain size and saturation) in a single
// tile of a huge image, against the layers worked from the table pixel by pixel. Positions
// reach where 8x wraps past 2^32 and rows near the top of int; rows are wider than a run,
// start off a run's boundary, and the first case is clipped at the image's corner. The
// last case's layers are laid out and blurred; the others' are worked as the rows need them.
struct FarCase {
    const char* name;
    TileRect rect;
    int saturation, size;
    double scale;
};
const FarCase kFarCases[] = {
    {"at the corner, three runs a row", {3, 2, 700, 4}, 0, 0, 1.0},
    {"8x passes 2^32 inside the row, with saturation", {536870000, 4000000, 1100, 3}, 60, 3, 0.5},
    {"rows near the top of int, saturation 100", {70001, 2147480000, 530, 3}, 100, 4, 0.3},
    {"far out at a quarter scale, medium grain", {123456789, 987654321, 300, 3}, 35, 2, 0.25},
    {"far out with both layers blurred", {1000003, 50001, 300, 3}, 20, 4, 1.0},
};

TEST_P(FilmGrainTest, NoiseLayersFarOutAndAcrossRuns) {
    const auto [level, bps] = GetParam();
    const std::vector<int> t = GrainTable();
    constexpr int kAmplitudes[] = {180, 300, 380, 540, 640};
    constexpr double kFine[] = {0.2, 0.4, 0.65, 0.7, 0.9}, kCoarse[] = {0.6, 0.9, 1.3, 1.5, 1.7};
    constexpr int kG = 238;
    for (const FarCase& c : kFarCases) {
        SCOPED_TRACE(c.name);
        const TileRect r = c.rect;
        const int width = r.x + r.w + 50, height = r.y + r.h + 50;
        // The layers span the request and 8 pixels around it, inside the image.
        const int ex = std::max(r.x - 8, 0), ey = std::max(r.y - 8, 0);
        const TileRect e{ex, ey, r.x + r.w + 8 - ex, r.y + r.h + 8 - ey};
        const std::vector<TileRect> tile{e};
        FrameTestImage fine(width, height, bps, tile), coarse(width, height, bps, tile),
            fineBlurred(width, height, bps, tile), coarseBlurred(width, height, bps, tile);
        const int amplitude = kAmplitudes[c.size], colourPct = 2 * c.saturation;
        for (int y = e.y; y < e.y + e.h; ++y)
            for (int x = e.x; x < e.x + e.w; ++x) {
                const auto scaled = [&](int j) { return static_cast<int>(NoiseEntry(t, x, y, j) * c.scale); };
                const int a = scaled(1), a2 = static_cast<int>(a * c.scale);
                const auto layer = [&](int shared, int j) {
                    return ClampWorking((((shared + scaled(j) * colourPct / 100) * amplitude) >> 7) + 1024);
                };
                fine.SetWorking(x, y, {layer(a, 2), layer(a, 3), layer(a, 4)});
                coarse.SetWorking(x, y, {layer(a2, 6), layer(a2, 7), layer(a2, 8)});
            }
        const auto* services = HostImageServices();
        ASSERT_EQ(services->gaussianblur(fine.Buffer(), fineBlurred.Buffer(), kFine[c.size] * c.scale * 0.5, &r), IPM_OK);
        ASSERT_EQ(services->gaussianblur(coarse.Buffer(), coarseBlurred.Buffer(), kCoarse[c.size] * c.scale * 0.5, &r),
                  IPM_OK);
        FrameTestImage src(width, height, bps, tile), result(width, height, bps, tile), expected(width, height, bps, tile);
        for (int y = e.y; y < e.y + e.h; ++y)
            for (int x = e.x; x < e.x + e.w; ++x) src.SetWorking(x, y, {1024, 1024, 1024});
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) {
                const Rgb fb = fineBlurred.GetWorking(x, y), cb = coarseBlurred.GetWorking(x, y);
                const auto grained = [&](int f1, int c1) {
                    int n = f1 + 3 * (c1 - 1024);
                    if (c.size >= 3) n = 2 * n - 1024;
                    return (((n - 1024) * kG) >> 12) + 1024;
                };
                const int v[3] = {grained(fb.r, cb.r), grained(fb.g, cb.g), grained(fb.b, cb.b)};
                const int mean = (v[0] + v[1] + v[2]) / 3;
                const auto spread = [&](int vk) { return ClampWorking((((vk - mean) * (kG + 4096)) >> 12) + mean); };
                expected.SetWorking(x, y, {spread(v[0]), spread(v[1]), spread(v[2])});
            }
        FilterUnderTest f(kId);
        Apply(f, {10, 12, 15, c.saturation, c.size, 0, 0});
        ASSERT_EQ(f.Render(src, result, r, level, c.scale), IPM_OK);
        EXPECT_EQ(result.Samples(), expected.Samples());
    }
}

INSTANTIATE_TEST_SUITE_P(AllKernels, FilmGrainTest, kAllKernels);

// A host that asks to stop: the noise layers are laid, but no row of the result is written.
TEST(FilmGrainModuleTest, AnAbortBeforeTheFirstRowLeavesTheDestination) {
    for (ImplementationLevel level : {kImplAnsiC, kImplSse, kImplSse2}) {
        FilterUnderTest f(kId);
        Apply(f, {100, 100, 100, 100, 4, 0, 0});
        f.Host()->checkabort = [](HostInterface*) -> std::uint8_t { return 1; };
        RowSplitFixture fx(2);
        fx.source.FillWorking({1024, 512, 1600});
        EXPECT_EQ(f.Render(fx.source, fx.result, fx.kRect, level), IPM_OK) << level;
        EXPECT_EQ(fx.result.Samples(), fx.expected.Samples()) << level;
    }
}

TEST(FilmGrainModuleTest, DefaultsAndMargins) {
    FilterUnderTest f(kId);
    ASSERT_NE(f.Record(), nullptr);
    ExpectInts(f, {{"slider1val", 10}, {"slider2val", 12}, {"slider3val", 15}, {"slider4val", 0}, {"popup", 0},
                   {"slider1adv", 0}, {"slider2adv", 0}, {"slider1adv_2", 0}, {"slider2adv_2", 0}});
    EXPECT_EQ(MarginAt(f, 1.0), 300);
    EXPECT_EQ(MarginAt(f, 0.125), 37);
}

TEST(FilmGrainPrepareTest, EveryReadIsChecked) {
    ExpectEveryReadChecked(kId, {"slider1val", "slider2val", "slider3val", "slider4val", "popup", "slider1adv",
                                 "slider2adv"});
    ExpectNeverRead(kId, {"slider1adv_2"});
}

}  // namespace
