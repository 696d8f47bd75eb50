#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>

#include "filter_host/ImageServices.h"
#include "filters/PlannedBlur.h"
#include "filters/SolidRender.h"

namespace {

constexpr const char* kId = "tlv3::TonalContrast";

void SetMainSliders(FilterUnderTest& f, int high, int mid, int shadow, int saturation) {
    f.SetInts({{"slider1val", high}, {"slider2val", mid}, {"slider3val", shadow}, {"slider4val", saturation}});
}

void FillTexture(FrameTestImage& img) {
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
            img.SetWorking(x, y,
                           {(x * 37 + y * 101) % 2048, (x * 11 + y * 500) % 2048, (2047 - x * 7 - y) & 2047});
}

// Conventional mode over a planned box blur, so the reference P is known: with both protect
// sliders at 0, P is the blurred grey itself (a multiple of 8, the same at both depths).
// Gains K = t + 5 max(t, 0) / 2: 0 -> 0, 30 -> 105, 100 -> 350, -50 -> -50.
struct Case {
    const char* name;
    int high, mid, shadow, saturation, protectShadows, protectHighlights;
    int reference;  // grey of the blurred copy
    Rgb in, out;
};
const Case kCases[] = {
    {"P 1024: midtones alone, k 82", 0, 30, 100, 0, 0, 0, 1024, {1104, 1104, 1104}, {1206, 1206, 1206}},
    {"P 400: shadows alone, k 273", 0, 30, 100, 0, 0, 0, 400, {424, 424, 424}, {526, 526, 526}},
    {"P 704: half shadows, half midtones, k 177", 0, 30, 100, 0, 0, 0, 704, {800, 800, 800}, {1065, 1065, 1065}},
    {"P 1704, highlight contrast -50: detail inverted, k -40", -50, 30, 100, 0, 0, 0, 1704, {1800, 1800, 1800},
     {1740, 1740, 1740}},
    {"protect shadows 100 pushes 512 down to P 412", 0, 30, 100, 0, 100, 0, 512, {512, 512, 512},
     {932, 932, 932}},
    {"protect highlights 100 pushes 1536 up to P 1736", 100, 30, 100, 0, 0, 100, 1536, {1536, 1536, 1536},
     {720, 720, 720}},
    {"saturation 100 doubles each distance from the mean", 0, 0, 0, 100, 15, 15, 1024, {1200, 800, 400},
     {1600, 800, 0}},
    {"saturation -50 halves it", 0, 0, 0, -50, 15, 15, 1024, {1200, 800, 400}, {1000, 800, 600}},
    {"a saved shadow contrast beyond 100 counts as 100", 0, 30, 999, 0, 0, 0, 400, {424, 424, 424},
     {526, 526, 526}},
};

class TonalContrastTest : public testing::TestWithParam<LevelAndDepth> {};

TEST_P(TonalContrastTest, ConventionalModeCases) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        FilterUnderTest f(kId);
        ASSERT_NE(f.Record(), nullptr);
        PlannedBoxBlur blur(f);
        blur.Plan(40.0, {c.reference, c.reference, c.reference});
        SetMainSliders(f, c.high, c.mid, c.shadow, c.saturation);
        f.SetInts({{"slider1adv", c.protectShadows}, {"slider2adv", c.protectHighlights}, {"checkbox1", 1}});
        ExpectSolidRender(f, GetParam(), c.in, c.out);
        EXPECT_EQ(blur.Radii(), std::vector<double>{40.0});
    }
}

// With the four main sliders at 0 the reference no longer matters: the image comes back.
TEST_P(TonalContrastTest, MainSlidersAtZeroKeepTheImageOnBothPaths) {
    const auto [level, bps] = GetParam();
    for (int conventional : {0, 1}) {
        FilterUnderTest f(kId);
        SetMainSliders(f, 0, 0, 0, 0);
        f.SetInt("checkbox1", conventional);
        RowSplitFixture fx(bps);
        FillTexture(fx.source);
        for (int y = 0; y < fx.kHeight; ++y)
            for (int x = fx.kRect.x; x < fx.kWidth; ++x) fx.expected.SetWorking(x, y, fx.source.GetWorking(x, y));
        ASSERT_EQ(f.Render(fx.source, fx.result, fx.kRect, level), IPM_OK);
        EXPECT_EQ(fx.result.Samples(), fx.expected.Samples()) << "conventional " << conventional;
    }
}

// The histogram blur keeps to each pixel's own tone: across a hard edge the reference is the
// pixel's own level (its bin's lower edge plus a dither of 0 to 21), so the contrast gain
// moves pixels three or more columns from the edge (out of the final Gaussian's reach) by
// little. A box blur of radius 40 mixes the two sides and pushes them far apart.
TEST_P(TonalContrastTest, HistogramBlurPreservesEdges) {
    const auto [level, bps] = GetParam();
    for (int conventional : {0, 1}) {
        FilterUnderTest f(kId);
        SetMainSliders(f, 30, 30, 30, 0);
        f.SetInts({{"slider1adv", 0}, {"slider2adv", 0}, {"checkbox1", conventional}});
        RowSplitFixture fx(bps);
        for (int y = 0; y < fx.kHeight; ++y)
            for (int x = 0; x < fx.kWidth; ++x)
                fx.source.SetWorking(x, y, x < 150 ? Rgb{400, 400, 400} : Rgb{1600, 1600, 1600});
        ASSERT_EQ(f.Render(fx.source, fx.result, fx.kRect, level), IPM_OK);
        int worst = 0;
        for (int y = 0; y < fx.kHeight; ++y)
            for (int x = fx.kRect.x; x < fx.kWidth; ++x) {
                if (x >= 147 && x < 153) continue;
                const int moved = std::abs(fx.result.GetWorking(x, y).g - fx.source.GetWorking(x, y).g);
                worst = std::max(worst, moved);
            }
        if (conventional == 0) EXPECT_LE(worst, 20);
        else EXPECT_GT(worst, 200);
    }
}

INSTANTIATE_TEST_SUITE_P(AllKernels, TonalContrastTest, kAllKernels);

// The grid's cells are aligned on the image and whole, so a cell holds the same pixels in
// every request and its smoothed histograms come out the same: a request that starts at the
// same corner renders its pixels exactly as a wider one does. Repeated renders and a second
// instance (the same noise table) agree too, and every level gives the same bytes.
TEST(TonalContrastStabilityTest, CellStatisticsDoNotDependOnTheRequest) {
    for (int bps : {1, 2})
        for (double scale : {1.0, 0.25}) {
            SCOPED_TRACE(testing::Message() << bps << " bytes, scale " << scale);
            FrameTestImage src(300, 40, bps, 64);
            FillTexture(src);
            std::vector<std::vector<int>> images;
            for (ImplementationLevel level : {kImplAnsiC, kImplSse, kImplSse2, kImplAnsiC}) {
                FilterUnderTest f(kId);
                FrameTestImage dst(300, 40, bps);
                ASSERT_EQ(f.Render(src, dst, {5, 3, 290, 34}, level, scale), IPM_OK);
                ASSERT_EQ(f.Render(src, dst, {5, 3, 290, 34}, level, scale), IPM_OK);
                images.push_back(dst.Samples());
            }
            EXPECT_EQ(images[1], images[0]);
            EXPECT_EQ(images[2], images[0]);
            EXPECT_EQ(images[3], images[0]);

            FilterUnderTest f(kId);
            FrameTestImage wide(300, 40, bps), narrow(300, 40, bps);
            ASSERT_EQ(f.Render(src, wide, {5, 3, 290, 34}, kImplAnsiC, scale), IPM_OK);
            ASSERT_EQ(f.Render(src, narrow, {5, 3, 97, 20}, kImplAnsiC, scale), IPM_OK);
            for (int y = 3; y < 23; ++y)
                for (int x = 5; x < 102; ++x)
                    ASSERT_EQ(narrow.GetWorking(x, y), wide.GetWorking(x, y)) << x << "," << y;
        }
}

// Stands in for the host's Gaussian blur: keeps what the filter blurs (its reference
// luminance before the final softening) and hands it on unblurred.
class LuminanceCapture {
public:
    explicit LuminanceCapture(FilterUnderTest& f) : services_(*HostImageServices()) {
        services_.gaussianblur = &LuminanceCapture::Blur;
        f.Host()->images = &services_;
        active_ = this;
    }
    ~LuminanceCapture() { active_ = nullptr; }

    TileRect area{};  // the luminance buffer's rectangle
    std::map<std::pair<int, int>, Rgb> pixels;  // working scale
    std::vector<double> sigmas;

private:
    static int Blur(ImageBuffer* src, ImageBuffer* dst, double sigma, const TileRect* r) {
        LuminanceCapture& self = *active_;
        self.sigmas.push_back(sigma);
        self.area = src->tileRects[0];
        const int bps = BytesPerSample(src);
        for (int y = self.area.y; y < self.area.y + self.area.h; ++y)
            for (int x = self.area.x; x < self.area.x + self.area.w; ++x) {
                int c[3];
                for (int k = 0; k < 3; ++k) {
                    const std::uint8_t* p = src->tileData[0] + k * src->planeStrides[0] +
                                            (y - self.area.y) * src->rowStrides[0] + (x - self.area.x) * bps;
                    std::uint16_t v16 = 0;
                    if (bps == 2) std::memcpy(&v16, p, 2);
                    c[k] = bps == 1 ? *p << 3 : v16 >> 5;
                }
                self.pixels[{x, y}] = {c[0], c[1], c[2]};
            }
        const int at[2] = {r->x, r->y};
        return HostImageServices()->copyrect(src, dst, r, at, 7);
    }

    static inline LuminanceCapture* active_ = nullptr;
    ImageServicesTable services_;
};

// The dither table of every instance: rand() % 220 after srand(0), from the generator
// seed = seed x 214013 + 2531011, draw = (seed >> 16) & 32767.
std::vector<int> NoiseTable() {
    std::vector<int> t(16384);
    std::uint32_t seed = 0;
    for (int& v : t) {
        seed = seed * 214013u + 2531011u;
        v = static_cast<int>((seed >> 16) & 32767) % 220;
    }
    return t;
}

// Dither index at the start of row k of the grown rectangle: 214013 k^2 + k^2 mod 20 +
// k^2 mod 91 + its left column, with k^2 wrapping as a 32-bit int (negative from row
// 46341 on: 46341^2 wraps to -2147479015, whose remainders are -15 and -45).
std::uint32_t RowDither(int k, int left) {
    const auto k2 = static_cast<std::int32_t>(static_cast<std::uint32_t>(k) * static_cast<std::uint32_t>(k));
    return 214013u * static_cast<std::uint32_t>(k2) + static_cast<std::uint32_t>(k2 % 20) +
           static_cast<std::uint32_t>(k2 % 91) + static_cast<std::uint32_t>(left);
}

// On a flat grey of 1024 every cell's histogram is one bin, 64 (1024 x 126 / 2047 + 1), and
// every mean is 64, so W = 63 x 2047 / 126 = 1023.5 and trunc(10 W + 0.5) = 10235: the
// reference over the rectangle grown by 2 (clipped) is (noise + 10235) / 10, 1023 to 1044,
// the dither index running along each row from the row's start.
TEST(TonalContrastReferenceTest, FlatGreyGivesTheDitheredMeanOfItsBin) {
    const std::vector<int> noise = NoiseTable();
    ASSERT_EQ((std::vector<int>{noise[0], noise[1], noise[2]}), (std::vector<int>{38, 19, 118}));
    struct Case {
        int width, height;
        TileRect rect, grown;
        std::vector<int> rows;  // rows of the grown rectangle checked (all when empty)
    };
    const Case kCases[] = {
        {40, 6, {10, 1, 20, 3}, {8, 0, 24, 6}, {}},
        {3, 46345, {0, 0, 3, 46345}, {0, 0, 3, 46345}, {0, 1, 46339, 46340, 46341, 46344}},
    };
    for (int bps : {1, 2})
        for (const Case& c : kCases) {
            SCOPED_TRACE(testing::Message() << bps << " bytes, " << c.width << " x " << c.height);
            FilterUnderTest f(kId);
            LuminanceCapture lum(f);
            FrameTestImage src(c.width, c.height, bps), dst(c.width, c.height, bps);
            src.FillWorking({1024, 1024, 1024});
            ASSERT_EQ(f.Render(src, dst, c.rect, kImplAnsiC), IPM_OK);
            EXPECT_EQ(lum.sigmas, std::vector<double>{0.7});
            EXPECT_EQ(lum.area, c.grown);
            std::vector<int> rows = c.rows;
            if (rows.empty())
                for (int k = 0; k < c.grown.h; ++k) rows.push_back(k);
            for (int k : rows)
                for (int j = 0; j < c.grown.w; ++j) {
                    const int n = static_cast<int>((RowDither(k, c.grown.x) + static_cast<std::uint32_t>(j)) & 16383u);
                    int v = (noise[n] + 10235) / 10;
                    if (bps == 1) v = v >> 3 << 3;
                    ASSERT_EQ(lum.pixels[std::pair(c.grown.x + j, c.grown.y + k)], (Rgb{v, v, v})) << j << "," << k;
                }
        }
}

// Two cells side by side, grey 1024 (bin 64) on the left and 1200 (bin 74) on the right.
// Each cell's mean for either bin is its own grey's bin (the smoothed histograms spread one
// spike, so the weighted and the plain counts keep its bin as their ratio), so the
// interpolated mean V runs from 64 at the left cell's centre (column u / 2) to 74 at the
// right one's (column 3u / 2) in a straight line, and stays flat beyond the centres; the
// rows (one row of cells) do not change it. The reference is (noise + trunc(10 W + 0.5)) / 10
// with W = (V - 1) x 2047 / 126. The cell u is the cell size ("popup" 0 to 4: 16 to 256
// pixels) at the request's scale: 64 by default at full size, 8 at 1/8. With 1600 (bin 99)
// on the right, neither cell holds pixels within the smoothing's reach of the other's bin,
// so each pixel keeps its own cell's mean: the edge stays sharp.
TEST(TonalContrastReferenceTest, MeansRunStraightBetweenCellCentres) {
    const std::vector<int> noise = NoiseTable();
    struct Case {
        int popup;
        double scale;
        int u, right, rightBin;
        bool ramp;
    };
    for (const Case c : {Case{2, 1.0, 64, 1200, 74, true}, Case{2, 0.125, 8, 1200, 74, true},
                         Case{0, 1.0, 16, 1200, 74, true}, Case{1, 0.5, 16, 1200, 74, true},
                         Case{2, 1.0, 64, 1600, 99, false}})
        for (int bps : {1, 2}) {
            SCOPED_TRACE(testing::Message() << "popup " << c.popup << " at " << c.scale << ", right " << c.right
                                            << ", " << bps << " bytes");
            FilterUnderTest f(kId);
            f.SetInt("popup", c.popup);
            LuminanceCapture lum(f);
            const int w = 2 * c.u, h = c.u;
            FrameTestImage src(w, h, bps), dst(w, h, bps);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    src.SetWorking(x, y, x < c.u ? Rgb{1024, 1024, 1024} : Rgb{c.right, c.right, c.right});
            ASSERT_EQ(f.Render(src, dst, {0, 0, w, h}, kImplAnsiC, c.scale), IPM_OK);
            ASSERT_EQ(lum.area, (TileRect{0, 0, w, h}));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const double v = c.ramp ? 64.0 + (c.rightBin - 64.0) * std::clamp(x - c.u / 2, 0, c.u) / c.u
                                            : x < c.u ? 64.0 : c.rightBin;
                    const int t = static_cast<int>(std::floor(10.0 * (v - 1.0) * 2047.0 / 126.0 + 0.5));
                    int expected = (noise[(RowDither(y, 0) + static_cast<std::uint32_t>(x)) & 16383u] + t) / 10;
                    if (bps == 1) expected = expected >> 3 << 3;
                    ASSERT_EQ(lum.pixels[std::pair(x, y)].g, expected) << x << "," << y;
                }
        }
}

TEST(TonalContrastModuleTest, MarginRenderingQueryAndDefaults) {
    FilterUnderTest f(kId);
    ASSERT_NE(f.Record(), nullptr);
    for (const auto& [scale, margin] : {std::pair{1.0, 514}, std::pair{0.125, 514}, std::pair{4.28, 514},
                                        std::pair{5.0, 600}})
        EXPECT_EQ(MarginAt(f, scale), margin) << scale;
    ExpectInts(f, {{"slider1val", 30}, {"slider2val", 30}, {"slider3val", 30}, {"slider4val", 20}, {"popup", 2},
                   {"popup2", 0}, {"slider1adv", 15}, {"slider2adv", 15}, {"slider1adv_2", 15}, {"slider2adv_2", 15},
                   {"checkbox1", 0}, {"checkbox2", 0}});

    auto affects = [&](const char* name) {
        RenderQuery q{name, 7};
        EXPECT_EQ(f.Record()->affectsrendering(f.Record(), &q), IPM_OK);
        return static_cast<int>(q.result);
    };
    ASSERT_EQ(f.Prepare(), IPM_OK);
    EXPECT_EQ(affects("popup2"), 0);
    EXPECT_EQ(affects("slider4val"), 1);  // saturation is rendered on both paths
    EXPECT_EQ(affects("slider1val"), 1);
    EXPECT_EQ(affects("RedIntegral"), 0);
    f.SetInt("checkbox1", 1);
    ASSERT_EQ(f.Prepare(), IPM_OK);
    EXPECT_EQ(affects("popup2"), 1);

    NotifyInt(f, "slider1adv", 40);
    EXPECT_EQ(f.GetInt("slider1adv_2"), 40);
}

TEST(TonalContrastModuleTest, EveryReadIsCheckedAndTheTwinsAreNotRead) {
    ExpectEveryReadChecked(kId, {"slider1val", "slider2val", "slider3val", "slider4val", "popup", "popup2",
                                 "slider1adv", "slider2adv", "checkbox1", "checkbox2"});
    ExpectNeverRead(kId, {"slider1adv_2"});
}

// Cells shorter than a pixel (a scale below 1/64 with the default cell, or below 1/256
// with any) are held at one pixel; 1- and 2-pixel images render every pixel.
TEST(TonalContrastModuleTest, TinyScalesTinyImagesAndEveryCellSize) {
    for (int width : {1, 2, 40})
        for (int cells : {0, 4, 9})
            for (double scale : {1.0, 0.01, 0.001}) {
                SCOPED_TRACE(testing::Message() << width << " wide, cells " << cells << ", scale " << scale);
                FilterUnderTest f(kId);
                f.SetInt("popup", cells);
                FrameTestImage src(width, 3, 1), dst(width, 3, 1);
                src.FillWorking({0, 0, 0});
                dst.FillRaw(255);
                ASSERT_EQ(f.Render(src, dst, {0, 0, width, 3}, kImplAnsiC, scale), IPM_OK);
                for (int v : dst.Samples()) ASSERT_LT(v, 16);  // black, lifted by the contrast of its dither
                EXPECT_EQ(f.Process(src.Buffer(), dst.Buffer(), {0, 0, 0, 3}), IPM_OK);
            }
}

// The abort query, answering "stop" from its query number `stopFrom` on (counting from 0).
struct CountedAbort {
    static inline int asked = 0, stopFrom = 0;
    static std::uint8_t Answer(HostInterface*) { return asked++ >= stopFrom ? 1 : 0; }
};

// A stop answer ends the pass in which it comes and every later pass at its first query:
// the destination rows not rendered keep what they held, and the result is 0. The final
// pass asks once per row, so a stop at its last two queries leaves the last two rows; with
// the histogram blur a stop in its counting pass (the second query) leaves every row.
TEST(TonalContrastModuleTest, AStopAnswerLeavesTheRowsNotRendered) {
    for (int conventional : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "conventional " << conventional);
        FilterUnderTest f(kId);
        f.SetInt("checkbox1", conventional);
        f.Host()->checkabort = &CountedAbort::Answer;
        RowSplitFixture full(2);
        FillTexture(full.source);
        CountedAbort::asked = 0;
        CountedAbort::stopFrom = 1 << 30;
        ASSERT_EQ(f.Render(full.source, full.result, full.kRect, kImplAnsiC), IPM_OK);
        // Histogram blur: 4 rows counted, 5 cells weighted, 4 reference rows, 4 final rows.
        const int queries = CountedAbort::asked;
        ASSERT_EQ(queries, conventional == 1 ? 4 : 17);

        for (int stopFrom : {queries - 2, 1, 0}) {
            SCOPED_TRACE(stopFrom);
            RowSplitFixture fx(2);
            FillTexture(fx.source);
            // The conventional path has the final pass alone: a stop at query 1 keeps row 0.
            const int rowsDone = stopFrom == queries - 2 ? fx.kHeight - 2 : conventional == 1 ? stopFrom : 0;
            for (int y = 0; y < rowsDone; ++y)
                for (int x = fx.kRect.x; x < fx.kWidth; ++x) fx.expected.SetWorking(x, y, full.result.GetWorking(x, y));
            CountedAbort::asked = 0;
            CountedAbort::stopFrom = stopFrom;
            ASSERT_EQ(f.Render(fx.source, fx.result, fx.kRect, kImplAnsiC), IPM_OK);
            EXPECT_EQ(fx.result.Samples(), fx.expected.Samples());
        }
    }
}

// The box's row is 0..1 but read as stored: a saved value off the box (2, -1) renders as
// the box off, as it always did, and never as the nearest end.
TEST(TonalContrastModuleTest, ASavedBoxValueOffTheBoxRendersAsOff) {
    std::vector<int> off;
    for (int saved : {0, 2, -1}) {
        SCOPED_TRACE(saved);
        FilterUnderTest f(kId);
        f.SetInt("checkbox1", saved);
        RowSplitFixture fx(2);
        FillTexture(fx.source);
        ASSERT_EQ(f.Render(fx.source, fx.result, fx.kRect, kImplAnsiC), IPM_OK);
        if (saved == 0) off = fx.result.Samples();
        else EXPECT_EQ(fx.result.Samples(), off);
    }
}

ImageBuffer* NoWorkBuffer(ImageBuffer*, const TileRect*) { return nullptr; }
int FailingBlur(ImageBuffer*, ImageBuffer*, double, const TileRect*) { return IPM_OUT_OF_BOUNDS; }

TEST(TonalContrastModuleTest, AMissingWorkBufferOrAFailedBlurIsAStatus) {
    for (int conventional : {0, 1})
        for (int which = 0; which < 2; ++which) {
            FilterUnderTest f(kId);
            f.SetInt("checkbox1", conventional);
            ImageServicesTable services = *HostImageServices();
            if (which == 0) services.createbuffer = NoWorkBuffer;
            else if (conventional == 1) services.boxblur = FailingBlur;
            else services.gaussianblur = FailingBlur;
            f.Host()->images = &services;
            FrameTestImage src(8, 2, 1), dst(8, 2, 1);
            dst.FillRaw(7);
            ASSERT_EQ(f.Prepare(), IPM_OK);
            EXPECT_EQ(f.Process(src.Buffer(), dst.Buffer(), {0, 0, 8, 2}),
                      which == 0 ? IPM_NO_MEMORY : IPM_OUT_OF_BOUNDS);
            EXPECT_EQ(dst.Samples(), std::vector<int>(48, 7));
        }
}

}  // namespace
