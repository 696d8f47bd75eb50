#include <algorithm>
#include <cstdlib>

#include "filter_host/ImageServices.h"
#include "filters/PopupPictures.h"
#include "filters/SolidRender.h"
#include "filters/WorkBufferFailures.h"

namespace {

constexpr const char* kId = "tlv3::Flux";

int Clamp(int v, int lo, int hi) { return std::clamp(v, lo, hi); }

// 300 x 80 in 64-pixel tiles; rendered from (5, 10) so rows cross tiles.
constexpr int kW = 300, kH = 80;
constexpr TileRect kRect{5, 10, 290, 60};

// Red is uniform, so its blurred copy is too and every pixel moves by the same d; green
// and blue are ramps in x and y, so the sharp source read at (x + d, y + d) shows d.
struct Shift {
    const char* name;
    int size, strength;
    double scale;
    int red;  // working scale
    int d;    // the displacement it must give
};
const Shift kShifts[] = {
    {"defaults: K = 655; blurred 0 moves by -11", 25, 50, 1.0, 0, -11},
    {"defaults: 2040 moves by +10", 25, 50, 1.0, 2040, 10},
    {"defaults: just below mid-grey moves by -1 (floor)", 25, 50, 1.0, 1016, -1},
    {"defaults: mid-grey stays", 25, 50, 1.0, 1024, 0},
    {"scale 0.125: K = 20; below mid-grey -1", 25, 50, 0.125, 0, -1},
    {"scale 0.125: above mid-grey 0", 25, 50, 0.125, 2040, 0},
    {"size and strength 100: K = 3932, clamped to -50", 100, 100, 1.0, 0, -50},
    {"size and strength 100: clamped to +50", 100, 100, 1.0, 2040, 50},
    {"strength 0: K = 1 still moves dark tones by -1", 25, 0, 1.0, 0, -1},
    {"strength 0: bright tones stay", 25, 0, 1.0, 2040, 0},
    {"saved values past the range act as 100", 900, 400, 1.0, 0, -50},
};

int Green(int x) { return (8 * x) & 2047; }
int Blue(int y) { return 16 * y; }

class FluxTest : public testing::TestWithParam<LevelAndDepth> {};

TEST_P(FluxTest, SharpMethodMovesAlongTheRedDiagonal) {
    const auto [level, bps] = GetParam();
    for (const Shift& c : kShifts) {
        SCOPED_TRACE(c.name);
        FilterUnderTest f(kId);
        f.SetInt("slider1val", c.size);
        f.SetInt("slider2val", c.strength);
        f.SetInt("popup", 1);
        FrameTestImage src(kW, kH, bps, 64), dst(kW, kH, bps), want(kW, kH, bps);
        dst.FillRaw(7);
        want.FillRaw(7);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                src.SetWorking(x, y, {c.red, Green(x), Blue(y)});
                if (x >= kRect.x && x < kRect.x + kRect.w && y >= kRect.y && y < kRect.y + kRect.h)
                    want.SetWorking(x, y, {c.red, Green(Clamp(x + c.d, 0, kW - 1)), Blue(Clamp(y + c.d, 0, kH - 1))});
            }
        ASSERT_EQ(f.Prepare(src.Buffer()), IPM_OK);
        ScopedKernelLevel use(level);
        ASSERT_EQ(f.Process(src.Buffer(), dst.Buffer(), kRect, c.scale), IPM_OK);
        EXPECT_EQ(dst.Samples(), want.Samples());
    }
}

// Uniform channels blur to themselves, so the spread methods can be worked by hand.
struct Spread {
    const char* name;
    int method;
    Rgb in, out;
};
// Uniform values the host's blur returns exactly. (1000, 2000, 1504): m = 1501,
// S = 501 + 499 + 3 = 1003, m + 3 = 1504. (0, 2040, 1000): m = 1013, S = 2053, m + 3 = 1016.
const Spread kSpreads[] = {
    {"method 0 on mid-grey returns the blurred copy", 0, {1024, 1024, 1024}, {1024, 1024, 1024}},
    {"method 2 where the channels agree is black", 2, {1024, 1024, 1024}, {0, 0, 0}},
    {"method 3 where the channels agree is white", 3, {1024, 1024, 1024}, {2047, 2047, 2047}},
    {"method 4 where the channels agree is black", 4, {1024, 1024, 1024}, {0, 0, 0}},
    {"method 2: (S + S Q / (m + 3)) / 2", 2, {1000, 2000, 1504}, {834, 1168, 1003}},
    {"method 3: 2048 - S", 3, {1000, 2000, 1504}, {1045, 1045, 1045}},
    {"method 4: S Q / (m + 3)", 4, {1000, 2000, 1504}, {666, 1333, 1003}},
    {"method 2 clamps at the top", 2, {0, 2040, 1000}, {1026, 2047, 2036}},
    {"method 3 clamps a spread past 2048 to black", 3, {0, 2040, 1000}, {0, 0, 0}},
    {"method 4 clamps at the top", 4, {0, 2040, 1000}, {0, 2047, 2020}},
    {"a method past the list passes the source through", 7, {0, 2040, 1016}, {0, 2040, 1016}},
    {"a negative method passes the source through", -1, {8, 16, 24}, {8, 16, 24}},
};

TEST_P(FluxTest, SpreadMethodsOnUniformChannels) {
    ExpectUniformCases(kId, GetParam(), kSpreads,
                       [](FilterUnderTest& f, const Spread& c) { f.SetInt("popup", c.method); });
}

// Every method against a slow reference over the host's own blur of a varied picture: each
// channel moves on its own diagonal, and fetches past the image take its edge.
TEST_P(FluxTest, EveryMethodMatchesAReferenceOverTheRealBlur) {
    const auto [level, bps] = GetParam();
    FrameTestImage src(kW, kH, bps, 64), blurred(kW, kH, bps);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            src.SetWorking(x, y, {(x * 40 + y * 24) % 2048, (x * x + 8 * y) % 2048 & ~7, ((y * y * 3) % 256) * 8});
    const TileRect all{0, 0, kW, kH};
    ASSERT_EQ(HostImageServices()->gaussianblur(src.Buffer(), blurred.Buffer(), 4.5, &all), IPM_OK);
    constexpr int kGain = 655;  // defaults at scale 1
    const auto shift = [](int b) { return Clamp(static_cast<int>(std::floor((b - 1024) * kGain / 65536.0)), -50, 50); };
    const auto at = [&](const FrameTestImage& img, int x, int y) {
        return img.GetWorking(Clamp(x, 0, kW - 1), Clamp(y, 0, kH - 1));
    };
    for (int method = 0; method < 5; ++method) {
        SCOPED_TRACE(method);
        FilterUnderTest f(kId);
        f.SetInt("popup", method);
        FrameTestImage dst(kW, kH, bps), want(kW, kH, bps);
        for (int y = kRect.y; y < kRect.y + kRect.h; ++y)
            for (int x = kRect.x; x < kRect.x + kRect.w; ++x) {
                const Rgb b = blurred.GetWorking(x, y);
                const int dr = shift(b.r), dg = shift(b.g), db = shift(b.b);
                Rgb out;
                if (method == 0) out = at(blurred, x + dr, y + dr);
                else if (method == 1) out = at(src, x + dr, y + dr);
                else {
                    const int qr = at(blurred, x + dr, y + dr).r, qg = at(blurred, x - dg, y + dg).g,
                              qb = at(blurred, x + db, y - db).b;
                    const int m = (qr + qg + qb) / 3;
                    const int s = std::abs(qr - m) + std::abs(qg - m) + std::abs(qb - m);
                    if (method == 2) out = {(s + s * qr / (m + 3)) / 2, (s + s * qg / (m + 3)) / 2, (s + s * qb / (m + 3)) / 2};
                    else if (method == 3) out = {2048 - s, 2048 - s, 2048 - s};
                    else out = {s * qr / (m + 3), s * qg / (m + 3), s * qb / (m + 3)};
                }
                want.SetWorking(x, y, {ClampWorking(out.r), ClampWorking(out.g), ClampWorking(out.b)});
            }
        ASSERT_EQ(f.Render(src, dst, kRect, level), IPM_OK);
        EXPECT_EQ(dst.Samples(), want.Samples());
    }
}

INSTANTIATE_TEST_SUITE_P(AllKernels, FluxTest, kAllKernels);

TEST(FluxModuleTest, DefaultsPicturesAndMargins) {
    FilterUnderTest f(kId);
    ASSERT_NE(f.Record(), nullptr);
    ExpectInts(f, {{"slider1val", 25}, {"slider2val", 50}, {"popup", 0}});
    ExpectPopupPictures(kId, NumberedNames("popupa", 5), kFluxPopupBitmaps);
    EXPECT_EQ(MarginAt(f, 1.0), 102);
    EXPECT_EQ(MarginAt(f, 0.5), 76);
    EXPECT_EQ(MarginAt(f, 0.125), 56);
    // Below that the widest blur's taps (4 at sigma 1.25) outreach 52 x scale (3).
    EXPECT_EQ(MarginAt(f, 0.0625), 54);
    EXPECT_FALSE(f.Params().Has(f.Qualified("RedIntegral"))) << "Flux has no advanced histogram";
}

// The base Notify: "Reset" writes the defaults again; nothing is mirrored.
TEST(FluxModuleTest, ResetWritesTheDefaultsAgain) {
    FilterUnderTest f(kId);
    f.SetInts({{"slider1val", 90}, {"slider2val", 10}, {"popup", 4}});
    EXPECT_EQ(NotifyCommand(f, "Reset"), IPM_OK);
    ExpectInts(f, {{"slider1val", 25}, {"slider2val", 50}, {"popup", 0}});
}

int FailingGaussian(ImageBuffer*, ImageBuffer*, double, const TileRect*) { return IPM_UNSUPPORTED_DEPTH; }

// The flow field needs a work buffer and the host's Gaussian blur: when either fails, the
// failure is the status and the destination keeps every sample, whatever the method.
TEST(FluxModuleTest, WorkCopyFailuresAreReported) {
    for (const bool noBuffer : {true, false})
        for (const int method : {0, 1, 2})
            for (ImplementationLevel level : {kImplAnsiC, kImplSse2}) {
                SCOPED_TRACE(testing::Message() << (noBuffer ? "no work buffer" : "the blur fails") << ", method "
                                                << method);
                FilterUnderTest f(kId);
                f.SetInt("popup", method);
                ImageServicesTable table = *f.Host()->images;
                if (noBuffer) table.createbuffer = NoWorkBuffer;
                else table.gaussianblur = FailingGaussian;
                f.Host()->images = &table;
                RowSplitFixture fx(2);
                fx.source.FillWorking({400, 800, 1600});
                const int want = noBuffer ? IPM_NO_MEMORY : IPM_UNSUPPORTED_DEPTH;
                EXPECT_EQ(f.Render(fx.source, fx.result, fx.kRect, level), want);
                EXPECT_EQ(fx.result.Samples(), fx.expected.Samples());
            }
}

// An empty request writes nothing and is no failure, whatever the method.
TEST(FluxModuleTest, EmptyRequestsWriteNothing) {
    for (int method = 0; method < 5; ++method) {
        SCOPED_TRACE(method);
        FilterUnderTest f(kId);
        f.SetInt("popup", method);
        ExpectEmptyRequestsWriteNothing(f);
    }
}

TEST(FluxPrepareTest, EveryReadIsChecked) { ExpectEveryReadChecked(kId, {"slider1val", "slider2val", "popup"}); }

// The source as a preview hands it over: one tile over exactly the rectangle the filter
// asked for. Every acquire of the source is checked against that tile.
const ImageAccessTable* gRealAccess = nullptr;
TileRect gHeld;
int gImageW = 0, gImageH = 0;
bool gLeftTheMargin = false;

void CheckedAcquire(ImageBuffer* b, const TileRect* r, int mode, RegionDescriptor* out) {
    TileRect asked = *r;
    ClipRectToSize(asked, gImageW, gImageH);
    if (asked.w > 0 && asked.h > 0 && !RectContains(gHeld, asked)) gLeftTheMargin = true;
    gRealAccess->acquire(b, r, mode, out);
}

TEST(FluxMarginTest, NoReadOfTheSourceLeavesTheMarginAtAnyPreviewScale) {
    for (double scale : {1.0, 0.5, 0.25, 0.125, 0.1, 0.0625, 0.04, 1.0 / 32, 0.01}) {
        SCOPED_TRACE(scale);
        gImageW = 420;
        gImageH = 360;
        FilterUnderTest f(kId);
        f.SetInt("slider1val", 100);
        f.SetInt("slider2val", 100);
        const TileRect dest{180, 150, 40, 30};
        RegionRequest region{gImageW, gImageH, dest, dest, scale};
        ASSERT_EQ(f.Record()->getsourcerect(f.Record(), &region), IPM_OK);
        gHeld = region.source;
        FrameTestImage src(gImageW, gImageH, 1, std::vector<TileRect>{gHeld}), dst(gImageW, gImageH, 1);
        for (int y = gHeld.y; y < gHeld.y + gHeld.h; ++y)
            for (int x = gHeld.x; x < gHeld.x + gHeld.w; ++x) src.SetWorking(x, y, {8 * (x % 256), 1000, 16 * (y % 128)});
        ImageAccessTable checked = *src.Buffer()->access;
        gRealAccess = src.Buffer()->access;
        checked.acquire = CheckedAcquire;
        src.Buffer()->access = &checked;
        gLeftTheMargin = false;
        for (int method = 0; method < 5; ++method) {
            f.SetInt("popup", method);
            ASSERT_EQ(f.Prepare(src.Buffer(), scale), IPM_OK);
            EXPECT_EQ(f.Process(src.Buffer(), dst.Buffer(), dest, scale), IPM_OK);
        }
        src.Buffer()->access = const_cast<ImageAccessTable*>(gRealAccess);
        EXPECT_FALSE(gLeftTheMargin);
    }
}

}  // namespace
