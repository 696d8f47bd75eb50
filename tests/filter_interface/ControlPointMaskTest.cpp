/*
 * Pins down the control-point mask from its arithmetic up to whole images. The first tests check
 * the falloff table, point preparation, single raw samples, the merge curve and the rectangle
 * helpers against numbers worked by hand. The engine tests then build a mask from points and
 * images and blend a source with a filtered image by it, at three implementation levels and both
 * sample sizes. Splitting a rectangle or changing the level must not change a sample. The last
 * tests expect refused input to return a status and leave the output as it was.
 */
#include "core/ControlPointMask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <latch>
#include <limits>
#include <memory>
#include <thread>
#include <tuple>
#include <vector>

#include "core/ImplementationLevel.h"
#include "filter_interface/FrameTestImage.h"

namespace {

// kImplAnsiC has to stay first, because AllLevelsWriteTheSameBytes takes its result as the
// reference for the levels after it.
constexpr ImplementationLevel kLevels[] = {kImplAnsiC, kImplSse, kImplSse2};

// A one-plane mask over the whole image, one tile.
std::unique_ptr<FrameTestImage> MakeMask(int w, int h, int bytes) {
    // One tile, because the engine refuses a rectangle that leaves the mask's tile, and
    // kColourGrey for a single plane, because it refuses a three-plane mask.
    return std::make_unique<FrameTestImage>(w, h, bytes, std::vector<TileRect>{{0, 0, w, h}}, 0, kColourGrey);
}

// Mask samples of a rectangle, row by row.
std::vector<int> MaskSamples(const FrameTestImage& mask, const TileRect& r) {
    std::vector<int> out;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) out.push_back(mask.Get(x, y, 0));
    return out;
}

// A busy but smooth picture: colour changes across the image, so points weigh pixels differently.
void FillPattern(FrameTestImage& img, int bytes) {
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
            for (int p = 0; p < 3; ++p) {
                const int v8 = (x * (3 + p) + y * (5 - p) + 40 * p + (x * y) % 7) % 256;
                // v8 * 257 has two equal bytes, 200 giving 51400; the x % 13 term breaks that
                // pattern, so the 16-bit picture is not just the 8-bit one stretched.
                img.Set(x, y, p, bytes == 1 ? v8 : v8 * 257 - (x % 13));
            }
}

MaskControlPoint Point(int x, int y, float size, float opacity, double r = 0.5, double g = 0.5, double b = 0.5) {
    return {x, y, size, opacity, r, g, b};
}

// ---- Tables and arithmetic ----

TEST(MaskFalloffTable, EntriesFallWithTheCubeOfTheStep) {
    // The step is i / 5 in whole numbers and the entry is 1000000 / (step + 1) cubed: i = 7 gives
    // step 1 and 1000000 / 8 = 125000. The check starts at 1 because that is the lowest index
    // FalloffIndex gives in the cases below.
    const float* f = BuildMaskTables();
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(f[i], 1000000.0f) << i;
    for (int i = 5; i <= 9; ++i) EXPECT_EQ(f[i], 125000.0f) << i;
    for (int i = 10; i <= 14; ++i) EXPECT_EQ(f[i], static_cast<float>(1000000.0 / 27.0)) << i;
    EXPECT_NEAR(f[10], 37037.04f, 0.01f);
    for (int i = MaskFalloffTable::kSize - 5; i < MaskFalloffTable::kSize; ++i) EXPECT_EQ(f[i], 1.5625e-5f) << i;
    EXPECT_EQ(f[MaskFalloffTable::kSize - 6], static_cast<float>(1000000.0 / std::pow(3999.0, 3.0)));
}

TEST(MaskFalloffTable, TwoThreadsAskingFirstFillItOnce) {
    // A table of its own, since the one behind BuildMaskTables may already have been filled by an
    // earlier test.
    auto table = std::make_unique<MaskFalloffTable>();
    ASSERT_EQ(table->Builds(), 0);
    std::latch start(2);
    const float* seen[2] = {};
    float last[2] = {};
    auto ask = [&](int i) {
        start.arrive_and_wait();
        seen[i] = table->Entries();
        last[i] = seen[i][MaskFalloffTable::kSize - 1];  // a reader must see the finished fill
    };
    std::thread a(ask, 0), b(ask, 1);
    a.join();
    b.join();
    EXPECT_EQ(table->Builds(), 1);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(last[0], 1.5625e-5f);
    EXPECT_EQ(last[1], 1.5625e-5f);
    table->Entries();
    EXPECT_EQ(table->Builds(), 1);
}

TEST(MaskFalloff, IndexIsHeldToTheTable) {
    const double kInf = std::numeric_limits<double>::infinity();
    // The index is v / 32768 cut to a whole number, plus 1, held to 1 .. 19999. For 32768.0 that
    // is 1 + 1 = 2; for 19999.0 * 32768 it would be 20000, one past the end. Values such as 1e15,
    // infinity and not-a-number give no valid int, and converting them unchecked is undefined
    // behaviour, so the limits have to be applied while the value is still a double.
    const struct {
        double v;
        int index;
    } kCases[] = {
        {0.0, 1},
        {32767.9, 1},
        {32768.0, 2},
        {19998.0 * 32768 + 32767, 19999},  // the last value the table holds
        {19999.0 * 32768, 19999},          // first value past it
        {1e15, 19999},
        {kInf, 19999},
        {std::nan(""), 19999},
        {-5e9, 1},
        {-kInf, 1},
    };
    for (const auto& c : kCases) EXPECT_EQ(FalloffIndex(c.v), c.index) << c.v;
}

TEST(MaskPoints, PreparedPositionColourAndReach) {
    const RegionSize region{1200, 800};  // half perimeter 1000 at full size
    // The distance factor is 1.536e9 / ((600 * size + 5) * half perimeter), so a larger size gives
    // a smaller factor and a slower falloff. Above size 0.92 it is also multiplied by (1 - size) *
    // 12.5, which is 1 at 0.92, 0.5 at 0.96 and 0 at 1, so the reach grows without a jump until
    // distance no longer counts. At scale 1/8 the half perimeter is 125, which gives 1.536e9 / (5
    // * 125) = 2457600.
    const struct {
        const char* name;
        double scale;
        MaskControlPoint point;
        float px, py, factor;
        // Colours are scaled by 65536 and combined in whole numbers as L = (R + G + B) / 2, Ca = 2
        // * (G - R) and Cb = G - B. Grey 0.5 gives L = 3 * 32768 / 2 = 49152 and no colour part.
        int L, Ca, Cb;
    } kCases[] = {
        {"size 0: 1.536e9 / (5 x 1000)", 1.0, Point(10, 20, 0.0f, 1.0f), 10.0f, 20.0f, 307200.0f, 49152, 0, 0},
        {"size 0.5", 1.0, Point(10, 20, 0.5f, 1.0f), 10.0f, 20.0f, static_cast<float>(1.536e9 / (305.0 * 1000)),
         49152, 0, 0},
        {"size 0.92 takes no extra factor", 1.0, Point(0, 0, 0.92f, 1.0f), 0.0f, 0.0f,
         static_cast<float>(1.536e9 / ((600.0 * 0.92f + 5.0) * 1000)), 49152, 0, 0},
        {"size 0.96 halves it", 1.0, Point(0, 0, 0.96f, 1.0f), 0.0f, 0.0f,
         static_cast<float>(1.536e9 / ((600.0 * 0.96f + 5.0) * 1000)) * (std::fabs(1.0f - 0.96f) * 12.5f), 49152, 0,
         0},
        {"size 1 reaches everywhere", 1.0, Point(0, 0, 1.0f, 1.0f), 0.0f, 0.0f, 0.0f, 49152, 0, 0},
        {"scale 1/8: position and half perimeter shrink", 0.125, Point(100, 36, 0.0f, 1.0f), 12.5f, 4.5f,
         2457600.0f, 49152, 0, 0},
        {"colour: R 0.25 G 0.75 B 0.5", 1.0, Point(0, 0, 0.0f, 1.0f, 0.25, 0.75, 0.5), 0.0f, 0.0f, 307200.0f,
         (16384 + 49152 + 32768) / 2, 2 * (49152 - 16384), 49152 - 32768},
        {"colour truncates toward zero: 0.1 x 65536 = 6553.6", 1.0, Point(0, 0, 0.0f, 1.0f, 0.1, 0.1, 0.1), 0.0f,
         0.0f, 307200.0f, 3 * 6553 / 2, 0, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const PreparedMaskPoint p = PrepareMaskPoint(c.point, c.scale, region);
        EXPECT_EQ(p.px, c.px);
        EXPECT_EQ(p.py, c.py);
        EXPECT_EQ(p.radiusFactor, c.factor);
        EXPECT_EQ(p.L, c.L);
        EXPECT_EQ(p.Ca, c.Ca);
        EXPECT_EQ(p.Cb, c.Cb);
        EXPECT_EQ(p.opacity, c.point.opacity);
    }
    const double unscaled = 1.536e9 / ((600.0 * 0.96f + 5.0) * 1000);
    EXPECT_NEAR(PrepareMaskPoint(Point(0, 0, 0.96f, 1.0f), 1.0, region).radiusFactor / unscaled, 0.5, 1e-6);
}

TEST(MaskPoints, RawSamples) {
    const RegionSize region{200, 200};
    // With base 1 the sample is (25 + sum of weight * opacity) / (25 + sum of weights), scaled and
    // then cut to a whole number. A point of opacity 0 therefore pulls the mask towards 0, and one
    // of opacity 0.5 at its centre gives 500025 / 1000025 * 255 = 127.5, stored as 127.
    const PreparedMaskPoint clear = PrepareMaskPoint(Point(50, 60, 0.3f, 0.0f), 1.0, region);
    // At this distance the table's last weight, 1.5625e-5, applies. It is not zero, so 25 /
    // 25.0000156 * 255 falls just short of 255 and is cut to 254.
    const PreparedMaskPoint far = PrepareMaskPoint(Point(2000000000, 0, 0.0f, 0.0f), 1.0, region);
    const PreparedMaskPoint wide = PrepareMaskPoint(Point(0, 0, 1.0f, 0.0f), 1.0, region);
    const PreparedMaskPoint half = PrepareMaskPoint(Point(50, 60, 0.3f, 0.5f), 1.0, region);
    constexpr int kGrey = 32768;  // the points' colour, 0.5 x 65536
    const struct {
        const char* name;
        const PreparedMaskPoint* point;
        float base;
        int x, y, rgb, fullScale, expected;
    } kCases[] = {
        {"no point, base 0.5", nullptr, 0.5f, 0, 0, kGrey, 255, 127},
        {"no point, base 0.5, 16 bits", nullptr, 0.5f, 0, 0, kGrey, 65535, 32767},
        {"no point, base 1", nullptr, 1.0f, 0, 0, kGrey, 255, 255},
        {"the point's centre in its own colour: trunc(25 / 1000025 x 255)", &clear, 1.0f, 50, 60, kGrey, 255, 0},
        {"the same at 16 bits: trunc(25 / 1000025 x 65535)", &clear, 1.0f, 50, 60, kGrey, 65535, 1},
        {"a far point still takes one step off full scale", &far, 1.0f, 0, 0, kGrey, 255, 254},
        {"size 1 weighs by colour alone, even 190 pixels away", &wide, 1.0f, 190, 190, kGrey, 255, 0},
        {"opacity 0.5 at the centre: (25 + 500000) / 1000025", &half, 1.0f, 50, 60, kGrey, 255, 127},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const int count = c.point != nullptr ? 1 : 0;
        EXPECT_EQ(RawMaskSample(c.point, count, c.base, c.x, c.y, c.rgb, c.rgb, c.rgb, c.fullScale), c.expected);
    }
    // A small colour difference stays in the first entry: v = 90 x 256 + 170 x 1 < 32768.
    EXPECT_EQ(RawMaskSample(&clear, 1, 1.0f, 50, 60, kGrey + 171, kGrey + 171, kGrey + 170, 255), 0);
    // Blue 964 lower: v = 90 x 482 + 170 x 964 gives entry 7, weight 125000: trunc(25 / 125025 x 65535).
    EXPECT_EQ(RawMaskSample(&clear, 1, 1.0f, 50, 60, kGrey, kGrey, kGrey - 5 * 32768 / 170 - 1, 65535), 13);
}

TEST(MaskMerge, ConstantsMeetTheIdentityAtTheThreshold) {
    // Up to the threshold t a change passes as it is. Above it the expected values fit a * d^0.7 +
    // b for a change of d, with a = 0.7 * t^0.3 and b = 0.3 * t. At d = t the two parts are 0.7 *
    // t and 0.3 * t, so curve and identity meet without a jump: for t = 3 that is 2.1 + 0.9 = 3.
    const MergeCurve c8 = MakeMergeCurve(3);
    EXPECT_NEAR(c8.a, 0.97327f, 1e-5f);
    EXPECT_NEAR(c8.b, 0.9f, 1e-5f);
    const MergeCurve c16 = MakeMergeCurve(655);
    EXPECT_NEAR(c16.a, 4.89746f, 1e-5f);
    EXPECT_NEAR(c16.b, 196.5f, 1e-3f);
}

TEST(MaskMerge, LargeSmoothingChangesAreCompressed) {
    // The curve works on the size of the change and the direction is put back afterwards. From 0
    // to 100 it gives 0.97327 * 25.12 + 0.9 = 25.3, cut to 25; from 255 down to 128 the change of
    // 127 is cut to 29, so the result is 226.
    const struct {
        int threshold, raw, smoothed, expected;
    } kCases[] = {
        {3, 100, 103, 103}, {3, 100, 97, 97},  // up to 3 pass in full, either way
        {3, 0, 4, 3},       {3, 0, 5, 3},      {3, 0, 10, 5},      {3, 0, 100, 25}, {3, 0, 255, 47},
        {3, 0, 128, 29},    {3, 255, 128, 226}, {3, 255, 0, 208},  {3, 40, 40, 40},
        {655, 0, 655, 655}, {655, 0, 1000, 813}, {655, 0, 65535, 11717}, {655, 65535, 0, 65535 - 11717},
    };
    for (const auto& c : kCases) {
        const MergeCurve curve = MakeMergeCurve(c.threshold);
        EXPECT_EQ(MergeSample(curve, c.raw, c.smoothed), c.expected)
            << "t " << c.threshold << " raw " << c.raw << " smoothed " << c.smoothed;
    }
}

TEST(MaskRects, UnionAndInflate) {
    TileRect a{10, 20, 5, 5}, b{2, 30, 4, 10};
    // The union spans x 2 to 15 and y 20 to 40. Since the first input is also the output, an edge
    // must not be overwritten while another one still depends on it.
    UnionRect(&a, &b, &a);  // out may be an input
    EXPECT_EQ(a, (TileRect{2, 20, 13, 20}));
    const RegionSize grid{100, 50};
    TileRect out;
    const TileRect in{30, 10, 20, 10};
    // The margin is 24 * scale, so 3 at 1/8 and 12 at 0.5. It matches how far smoothing reads
    // around a sample.
    EXPECT_EQ(InflateAndClipRect(&in, &grid, 1.0, &out), 0);
    EXPECT_EQ(out, (TileRect{6, 0, 68, 44}));  // 24 each side, top clipped at 0
    EXPECT_EQ(InflateAndClipRect(&in, &grid, 0.125, &out), 0);
    EXPECT_EQ(out, (TileRect{27, 7, 26, 16}));
    const TileRect corner{90, 45, 10, 5};
    InflateAndClipRect(&corner, &grid, 0.5, &out);
    EXPECT_EQ(out, (TileRect{78, 33, 22, 17}));
}

// ---- The engine at every level and both depths ----

class MaskEngineTest : public testing::TestWithParam<std::tuple<ImplementationLevel, int>> {
protected:
    int level_ = std::get<0>(GetParam());
    int bytes_ = std::get<1>(GetParam());
    int full_ = bytes_ == 1 ? 255 : 65535;
};

TEST_P(MaskEngineTest, BoxMeanTruncatesAndRepeatsEdges) {
    auto buf = MakeMask(9, 9, bytes_);
    buf->Set(4, 4, 0, 90);
    buf->Set(0, 0, 0, 90);
    // Radius 1 averages a 3 x 3 window, so the lone 90 in the middle spreads as 90 / 9 = 10 over
    // the nine samples around it.
    BoxBlurMask(level_, buf->Buffer(), {0, 0, 9, 9}, 1);
    EXPECT_EQ(buf->Get(0, 0, 0), 40);  // (0, 0) counts four times in its clamped window: 360 / 9
    EXPECT_EQ(buf->Get(1, 1, 0), 10);
    EXPECT_EQ(buf->Get(2, 2, 0), 0);
    for (int y = 3; y <= 5; ++y)
        for (int x = 3; x <= 5; ++x) EXPECT_EQ(buf->Get(x, y, 0), 10) << x << "," << y;
    EXPECT_EQ(buf->Get(6, 4, 0), 0);

    auto same = MakeMask(9, 9, bytes_);
    same->Set(4, 4, 0, 90);
    BoxBlurMask(level_, same->Buffer(), {0, 0, 9, 9}, 0);
    EXPECT_EQ(same->Get(4, 4, 0), 90);

    // Only the rectangle changes; reads around it see the unblurred samples.
    auto part = MakeMask(9, 9, bytes_);
    part->FillRaw(18);
    part->Set(2, 4, 0, 99);
    // The blur works in place but has to average the samples as they were. (3, 4) takes in the 99
    // from outside the rectangle, giving 243 / 9 = 27, while the window of (5, 5) holds nothing
    // but 18.
    BoxBlurMask(level_, part->Buffer(), {3, 3, 3, 3}, 1);
    EXPECT_EQ(part->Get(2, 4, 0), 99);
    EXPECT_EQ(part->Get(3, 4, 0), (8 * 18 + 99) / 9);
    EXPECT_EQ(part->Get(5, 5, 0), 18);
}

TEST_P(MaskEngineTest, WorkedMasksAndBlends) {
    constexpr int kW = 40, kH = 24;
    const RegionSize region{kW, kH};
    const int grey = bytes_ == 1 ? 128 : 128 * 256;  // reads as 0.5 x 65536 at both depths
    const MaskControlPoint clear = Point(20, 12, 1.0f, 0.0f, 0.5, 0.5, 0.5);
    const MaskControlPoint far = Point(-1000000, 5, 0.0f, 0.0f);
    struct Case {
        const char* name;
        std::vector<MaskControlPoint> points;
        float base;
        int lo, hi;  // every mask sample lies in lo .. hi
    };
    const Case kCases[] = {
        {"no points, base 1: full scale", {}, 1.0f, full_, full_},
        {"no points, base 0.5", {}, 0.5f, full_ / 2, full_ / 2},
        {"no points, base above 1 holds at full scale", {}, 1.5f, full_, full_},
        {"size 1 in the image's colour, opacity 0: the source (16 bits: 25 / 1000025 of full scale)", {clear}, 1.0f,
         0, bytes_ == 1 ? 0 : 1},
        {"a far point of opacity 0 keeps every sample below full scale", {far}, 1.0f, full_ - 1, full_ - 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        FrameTestImage src(kW, kH, bytes_, 16), flt(kW, kH, bytes_, 16);  // tiles split the rows
        src.FillRaw(grey);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                for (int p = 0; p < 3; ++p) flt.Set(x, y, p, (x * 7 + y * 3 + p * 50) % 256 * (bytes_ == 1 ? 1 : 257));
        auto mask = MakeMask(kW, kH, bytes_);
        const TileRect rect{0, 0, kW, kH};
        ASSERT_EQ(ControlPointMaskAtLevel(level_, static_cast<int>(c.points.size()), c.points.data(), c.base, 1.0,
                                          &region, &rect, src.Buffer(), flt.Buffer(), mask->Buffer()),
                  IPM_OK);
        for (const int m : MaskSamples(*mask, rect)) {
            ASSERT_GE(m, c.lo);
            ASSERT_LE(m, c.hi);
        }
        FrameTestImage out(kW, kH, bytes_);  // the output must be one tile over rect
        ASSERT_EQ(BlendByMaskAtLevel(level_, &rect, src.Buffer(), flt.Buffer(), mask->Buffer(), out.Buffer()), IPM_OK);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                for (int p = 0; p < 3; ++p) {
                    const auto m = static_cast<unsigned>(mask->Get(x, y, 0));
                    const auto s = static_cast<unsigned>(src.Get(x, y, p)), f = static_cast<unsigned>(flt.Get(x, y, p));
                    // The products have to be unsigned: at 16 bits the sum can reach 65535 * 65535
                    // = 4294836225, which fits 32 unsigned bits but overflows int. The division
                    // cuts and does not round.
                    const unsigned expected = ((full_ - m) * s + m * f) / full_;
                    ASSERT_EQ(out.Get(x, y, p), static_cast<int>(expected)) << x << "," << y << "," << p;
                    // At both ends of the mask the blend must return one input exactly, which is
                    // why full scale is the divisor and not 256 or 65536.
                    if (m == static_cast<unsigned>(full_)) {
                        ASSERT_EQ(out.Get(x, y, p), flt.Get(x, y, p));
                    }
                    if (m == 0) {
                        ASSERT_EQ(out.Get(x, y, p), src.Get(x, y, p));
                    }
                }
    }
}

TEST_P(MaskEngineTest, BaseHalfBlendsOneStepTowardsTheSource) {
    FrameTestImage src(20, 4, bytes_, 8), flt(20, 4, bytes_);
    const int s = bytes_ == 1 ? 200 : 51400, f = bytes_ == 1 ? 10 : 2570;
    src.FillRaw(s);
    flt.FillRaw(f);
    auto mask = MakeMask(20, 4, bytes_);
    const RegionSize region{20, 4};
    const TileRect rect{1, 1, 18, 2};
    ASSERT_EQ(ControlPointMaskAtLevel(level_, 0, nullptr, 0.5f, 1.0, &region, &rect, src.Buffer(), flt.Buffer(),
                                      mask->Buffer()),
              IPM_OK);
    EXPECT_EQ(mask->Get(1, 1, 0), bytes_ == 1 ? 127 : 32767);
    EXPECT_EQ(mask->Get(0, 0, 0), 0);  // outside rect: untouched
    // out is the filtered image itself, as in a full-size render.
    ASSERT_EQ(BlendByMaskAtLevel(level_, &rect, src.Buffer(), flt.Buffer(), mask->Buffer(), flt.Buffer()), IPM_OK);
    // At 8 bits mask 127 leaves 128 for the source, so (25600 + 1270) / 255 = 105. The 16-bit sum
    // is 1768486390, still within int.
    const int expected = bytes_ == 1 ? (128 * 200 + 127 * 10) / 255 : (32768 * 51400 + 32767 * 2570) / 65535;
    EXPECT_EQ(flt.Get(5, 2, 1), expected);
    EXPECT_EQ(flt.Get(0, 0, 1), f);
}

// Every sample depends only on the raw mask within 24 x scale of it, so splitting a
// rectangle into calls changes nothing, also at the region's border and at preview scales.
TEST_P(MaskEngineTest, TwoHalvesGiveTheMaskOfTheirUnion) {
    constexpr int kRegionW = 160, kRegionH = 96;
    const RegionSize region{kRegionW, kRegionH};
    const MaskControlPoint points[] = {Point(30, 20, 0.1f, 0.0f, 0.2, 0.3, 0.4), Point(120, 70, 0.5f, 1.0f, 0.6, 0.5, 0.2),
                                       Point(80, 10, 0.95f, 0.3f, 0.4, 0.4, 0.4)};
    // n is the zoom and the scale is 1 / n. The grid shrinks to 160 x 96, 80 x 48 and 20 x 12
    // while the points stay in full-size coordinates, and the smoothing margin shrinks with it to
    // 24, 12 and 3.
    for (const int n : {1, 2, 8}) {
        const int gw = (kRegionW + n - 1) / n, gh = (kRegionH + n - 1) / n;
        // The first split runs down the middle and the second across at a third. The last
        // rectangle lies far enough inside the grid for its whole margin to hold real samples
        // instead of meeting the border.
        const struct {
            TileRect whole, first, second;
        } kSplits[] = {
            {{0, 0, gw, gh}, {0, 0, gw / 2, gh}, {gw / 2, 0, gw - gw / 2, gh}},
            {{0, 0, gw, gh}, {0, 0, gw, gh / 3}, {0, gh / 3, gw, gh - gh / 3}},
            {{gw / 4, gh / 4, gw / 2, gh / 2}, {gw / 4, gh / 4, gw / 4, gh / 2}, {gw / 2, gh / 4, gw / 2 - gw / 4, gh / 2}},
        };
        FrameTestImage src(gw, gh, bytes_, 24);
        FillPattern(src, bytes_);
        for (const auto& s : kSplits) {
            SCOPED_TRACE(testing::Message() << "zoom " << n << " rect " << s.whole.x << "," << s.whole.y << " "
                                            << s.whole.w << "x" << s.whole.h);
            auto whole = MakeMask(gw, gh, bytes_), halves = MakeMask(gw, gh, bytes_);
            auto run = [&](FrameTestImage& mask, const TileRect& r) {
                return ControlPointMaskAtLevel(level_, 3, points, 0.6f, 1.0 / n, &region, &r, src.Buffer(), src.Buffer(),
                                               mask.Buffer());
            };
            ASSERT_EQ(run(*whole, s.whole), IPM_OK);
            // Both calls write into one mask, so the second must also leave the first half as it
            // is.
            ASSERT_EQ(run(*halves, s.first), IPM_OK);
            ASSERT_EQ(run(*halves, s.second), IPM_OK);
            const std::vector<int> a = MaskSamples(*whole, s.whole);
            EXPECT_EQ(a, MaskSamples(*halves, s.whole));
            int lo = full_, hi = 0;  // the points must actually shape the mask
            for (const int v : a) lo = std::min(lo, v), hi = std::max(hi, v);
            // A flat mask would make the comparison above pass for nothing, so the samples have to
            // spread over more than a tenth of full scale.
            EXPECT_LT(lo + full_ / 10, hi);
        }
    }
}

// Three levels times two sample sizes, so each MaskEngineTest runs six times.
INSTANTIATE_TEST_SUITE_P(AllLevels, MaskEngineTest,
                         testing::Combine(testing::ValuesIn(kLevels), testing::Values(1, 2)));

// Source tiles of 64 columns split every row; rect starts at x = 5; rows of 301 pixels leave
// a tail after the four-pixel groups. The points include a far one (past the table) and one of
// negative size (measures below 0).
TEST(MaskEngineLevels, AllLevelsWriteTheSameBytes) {
    constexpr int kW = 301, kH = 40;
    const RegionSize region{kW * 2, kH * 2};
    // Size -0.5 makes 600 * size + 5 equal to -295, so the distance factor is negative and v can
    // drop below 0, where the index is held at 1. The point at x = -2000000000 lands on the last
    // entry instead. The levels have to agree at both ends of that limit.
    const MaskControlPoint points[] = {Point(60, 30, 0.2f, 0.0f, 0.3, 0.6, 0.2), Point(400, 50, 0.7f, 0.8f),
                                       Point(500, 10, 0.0f, 0.1f, 0.9, 0.1, 0.1), Point(-2000000000, 7, 0.0f, 0.0f),
                                       Point(300, 40, -0.5f, 0.5f)};
    // 291 columns are 72 groups of four with 3 left over.
    const TileRect rect{5, 3, 291, 33};
    for (const int bytes : {1, 2}) {
        SCOPED_TRACE(bytes);
        FrameTestImage src(kW, kH, bytes, 64), flt(kW, kH, bytes, 64);
        FillPattern(src, bytes);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                for (int p = 0; p < 3; ++p) flt.Set(x, y, p, src.Get(kW - 1 - x, y, (p + 1) % 3));
        std::vector<int> reference[2];
        for (const ImplementationLevel level : kLevels) {
            SCOPED_TRACE(level);
            for (const double scale : {1.0, 0.5}) {
                auto mask = MakeMask(kW, kH, bytes);
                FrameTestImage out(kW, kH, bytes);
                ASSERT_EQ(ControlPointMaskAtLevel(level, 5, points, 0.9f, scale, &region, &rect, src.Buffer(),
                                                  flt.Buffer(), mask->Buffer()),
                          IPM_OK);
                ASSERT_EQ(BlendByMaskAtLevel(level, &rect, src.Buffer(), flt.Buffer(), mask->Buffer(), out.Buffer()),
                          IPM_OK);
                // Mask and blended pixels go into one vector, borders included, so a write outside
                // rect by one level shows up too.
                std::vector<int> bytesOut = mask->Samples();
                const std::vector<int> pixels = out.Samples();
                bytesOut.insert(bytesOut.end(), pixels.begin(), pixels.end());
                std::vector<int>& ref = reference[scale == 1.0 ? 0 : 1];
                if (level == kImplAnsiC) ref = bytesOut;
                else EXPECT_EQ(bytesOut, ref);
            }
        }
    }
}

// The preview worker and the GUI thread may make their first masks at the same moment:
// both race on the process's falloff table and must still see it whole.
TEST(MaskEngineThreads, FirstCallsOnTwoThreadsAgreeWithOneThread) {
    constexpr int kW = 64, kH = 32;
    const RegionSize region{kW, kH};
    const MaskControlPoint points[] = {Point(10, 10, 0.2f, 0.0f, 0.3, 0.6, 0.2), Point(50, 20, 0.6f, 1.0f)};
    const TileRect rect{0, 0, kW, kH};
    FrameTestImage src(kW, kH, 1);
    FillPattern(src, 1);
    auto masks = std::vector<std::unique_ptr<FrameTestImage>>();
    for (int i = 0; i < 3; ++i) masks.push_back(MakeMask(kW, kH, 1));
    std::latch start(2);
    int status[2] = {-1, -1};
    auto run = [&](int i) {
        start.arrive_and_wait();
        status[i] = ControlPointMask(2, points, 0.4f, 1.0, &region, &rect, src.Buffer(), src.Buffer(), masks[i]->Buffer());
    };
    std::thread a(run, 0), b(run, 1);
    // The joins come before the first ASSERT, because a failed ASSERT returns from the test and
    // destroying a joinable std::thread ends the process.
    a.join();
    b.join();
    ASSERT_EQ(status[0], IPM_OK);
    ASSERT_EQ(status[1], IPM_OK);
    // The third mask is made after both threads have ended and serves as the single-thread result.
    ASSERT_EQ(ControlPointMask(2, points, 0.4f, 1.0, &region, &rect, src.Buffer(), src.Buffer(), masks[2]->Buffer()),
              IPM_OK);
    EXPECT_EQ(masks[0]->Samples(), masks[2]->Samples());
    EXPECT_EQ(masks[1]->Samples(), masks[2]->Samples());
}

// ---- Refused input: a status, and nothing written ----

TEST(MaskEngineErrors, BadDepthsRectanglesAndScales) {
    const RegionSize region{32, 16};
    const MaskControlPoint point = Point(10, 8, 0.3f, 0.0f);
    FrameTestImage src8(32, 16, 1), src16(32, 16, 2);
    FrameTestImage grey8(32, 16, 1, std::vector<TileRect>{{0, 0, 32, 16}}, 0, kColourGrey);
    auto mask8 = MakeMask(32, 16, 1), mask16 = MakeMask(32, 16, 2);
    auto smallMask = MakeMask(16, 16, 1);  // holds only the left half
    FrameTestImage rgbMask(32, 16, 1);     // three planes where one belongs
    const double kNan = std::numeric_limits<double>::quiet_NaN();
    const TileRect all{0, 0, 32, 16};
    struct Case {
        const char* name;
        int count;
        double scale;
        TileRect rect;
        ImageBuffer *source, *filtered;
        FrameTestImage* mask;
        // 83 answers a sample size or plane count that does not fit, 80 a bad rectangle or scale
        // or an absent image. Both kinds are also tried with no points, where the base alone would
        // fill the mask and the images might go unchecked.
        int status;
    };
    // At scale 0.5 the 32 x 16 region gives a 16 x 8 grid, so a width of 17 is one too many. Scale
    // 4 means a zoom of 1 / 4, which rounds to 0 and describes no grid. {8, 0, 16, 16} ends at 24,
    // past the 16 columns of smallMask.
    const Case kCases[] = {
        {"source and filtered depths differ", 1, 1.0, all, src8.Buffer(), src16.Buffer(), mask8.get(), 83},
        {"one-plane source", 1, 1.0, all, grey8.Buffer(), grey8.Buffer(), mask8.get(), 83},
        {"one-plane source, no points", 0, 1.0, all, grey8.Buffer(), grey8.Buffer(), mask8.get(), 83},
        {"16-bit mask for an 8-bit image", 1, 1.0, all, src8.Buffer(), src8.Buffer(), mask16.get(), 83},
        {"8-bit mask for a 16-bit image, no points", 0, 1.0, all, src16.Buffer(), src16.Buffer(), mask8.get(), 83},
        {"three-plane mask", 1, 1.0, all, src8.Buffer(), src8.Buffer(), &rgbMask, 83},
        {"rect leaves the region", 1, 1.0, {20, 0, 13, 16}, src8.Buffer(), src8.Buffer(), mask8.get(), 80},
        {"rect leaves the region at zoom 2", 1, 0.5, {0, 0, 17, 8}, src8.Buffer(), src8.Buffer(), mask8.get(), 80},
        {"rect starts left of the region", 1, 1.0, {-1, 0, 4, 4}, src8.Buffer(), src8.Buffer(), mask8.get(), 80},
        {"rect leaves the mask's tile", 1, 1.0, {8, 0, 16, 16}, src8.Buffer(), src8.Buffer(), smallMask.get(), 80},
        {"rect leaves the mask's tile, no points", 0, 1.0, {8, 0, 16, 16}, src8.Buffer(), src8.Buffer(),
         smallMask.get(), 80},
        {"scale 0", 1, 0.0, all, src8.Buffer(), src8.Buffer(), mask8.get(), 80},
        {"negative scale", 1, -1.0, all, src8.Buffer(), src8.Buffer(), mask8.get(), 80},
        {"scale not a number", 1, kNan, all, src8.Buffer(), src8.Buffer(), mask8.get(), 80},
        {"scale 4: zoom rounds to 0", 1, 4.0, all, src8.Buffer(), src8.Buffer(), mask8.get(), 80},
        {"no source", 1, 1.0, all, nullptr, src8.Buffer(), mask8.get(), 80},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Several cases share a mask, so it is filled anew for each; a changed 77 would show a
        // write before the refusal.
        c.mask->FillRaw(77);
        for (const ImplementationLevel level : kLevels) {
            EXPECT_EQ(ControlPointMaskAtLevel(level, c.count, &point, 1.0f, c.scale, &region, &c.rect, c.source,
                                              c.filtered, c.mask->Buffer()),
                      c.status);
        }
        for (const int v : c.mask->Samples()) ASSERT_EQ(v, 77);
    }
    auto mask = MakeMask(32, 16, 1);
    EXPECT_EQ(ControlPointMask(1, &point, 1.0f, 1.0, &region, &all, src8.Buffer(), src8.Buffer(), nullptr), 80);
    EXPECT_EQ(ControlPointMask(1, &point, 1.0f, 1.0, nullptr, &all, src8.Buffer(), src8.Buffer(), mask->Buffer()), 80);
    // Zero width is no error: there is nothing to write, so the call succeeds.
    const TileRect empty{3, 3, 0, 5};
    EXPECT_EQ(ControlPointMask(1, &point, 1.0f, 1.0, &region, &empty, src8.Buffer(), src8.Buffer(), mask->Buffer()),
              IPM_OK);
}

TEST(MaskEngineErrors, BlendRefusesMismatchedImages) {
    FrameTestImage src8(32, 16, 1), flt8(32, 16, 1), out8(32, 16, 1), src16(32, 16, 2);
    FrameTestImage grey8(32, 16, 1, std::vector<TileRect>{{0, 0, 32, 16}}, 0, kColourGrey);
    FrameTestImage split(32, 16, 1, 16);  // no one tile holds a rect across x = 16
    FrameTestImage small(16, 16, 1);
    auto mask8 = MakeMask(32, 16, 1), mask16 = MakeMask(32, 16, 2);
    const TileRect all{0, 0, 32, 16};
    struct Case {
        const char* name;
        TileRect rect;
        ImageBuffer *source, *filtered, *mask;
        FrameTestImage* out;
        int status;
    };
    // The output must hold rect in one tile, while source and filtered image may be tiled, as in
    // WorkedMasksAndBlends. In split the full rect crosses x = 16. The rect starting at -2 is
    // refused as a whole and not clipped to its visible part.
    const Case kCases[] = {
        {"filtered of another depth", all, src8.Buffer(), src16.Buffer(), mask8->Buffer(), &out8, 83},
        {"one-plane images", all, grey8.Buffer(), grey8.Buffer(), mask8->Buffer(), &out8, 83},
        {"16-bit mask for 8-bit images", all, src8.Buffer(), flt8.Buffer(), mask16->Buffer(), &out8, 83},
        {"three-plane mask", all, src8.Buffer(), flt8.Buffer(), flt8.Buffer(), &out8, 83},
        {"rect across two tiles of out", all, src8.Buffer(), flt8.Buffer(), mask8->Buffer(), &split, 80},
        {"rect beyond the source", all, small.Buffer(), flt8.Buffer(), mask8->Buffer(), &out8, 80},
        {"rect left of the images", {-2, 0, 8, 8}, src8.Buffer(), flt8.Buffer(), mask8->Buffer(), &out8, 80},
        {"no mask", all, src8.Buffer(), flt8.Buffer(), nullptr, &out8, 80},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        c.out->FillRaw(77);
        for (const ImplementationLevel level : kLevels)
            EXPECT_EQ(BlendByMaskAtLevel(level, &c.rect, c.source, c.filtered, c.mask, c.out->Buffer()), c.status);
        // One look after all three levels is enough, since a stray write by one of them stays in
        // the image.
        for (const int v : c.out->Samples()) ASSERT_EQ(v, 77);
    }
}

}  // namespace
