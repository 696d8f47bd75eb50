#include <cmath>
#include <cstring>
#include <cstdint>
#include <vector>

#include "filters/FilterHarness.h"
#include "filters/LocalToneMap.h"

namespace {

TEST(ToneMapGeometryTest, WholeCellsAroundTheGrownRequestClippedToTheImage) {
    const struct {
        const char* name;
        TileRect request;
        double scale;
        int cell;
        TileRect grown, grid;
        int columns, rows;
    } kCases[] = {
        {"full size: 64-pixel cells, one more on each side", {100, 70, 50, 20}, 1.0, 64,
         {98, 68, 54, 24}, {0, 0, 256, 192}, 4, 3},
        {"1/8: 8-pixel cells over the same part of the image", {100, 70, 50, 20}, 0.125, 8,
         {98, 68, 54, 24}, {88, 56, 72, 48}, 9, 6},
        {"the image's corner: grown and grid stop at its edges", {0, 0, 10, 10}, 1.0, 64,
         {0, 0, 12, 12}, {0, 0, 128, 128}, 2, 2},
        {"the far corner: the last cells are narrower", {990, 790, 10, 10}, 1.0, 64,
         {988, 788, 12, 12}, {896, 704, 104, 96}, 2, 2},
        {"below 1/64 a cell is one pixel, never zero", {100, 70, 50, 20}, 0.01, 1,
         {98, 68, 54, 24}, {97, 67, 56, 26}, 56, 26},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const ToneMapGeometry g = ToneMapGeometry::For(c.request, c.scale, 1000, 800);
        EXPECT_EQ(g.cell, c.cell);
        EXPECT_EQ(g.middle, c.cell / 2);
        EXPECT_EQ(g.grown, c.grown);
        EXPECT_EQ(g.grid, c.grid);
        EXPECT_EQ(g.columns, c.columns);
        EXPECT_EQ(g.rows, c.rows);
    }
}

// The noise table every bleach bypass holds: draws of the one generator from state 0, mod 220.
std::vector<int> NoiseTable() {
    std::vector<int> noise(16384);
    std::uint32_t state = 0;
    for (int& n : noise) {
        state = state * 214013u + 2531011u;
        n = static_cast<int>((state >> 16) & 32767) % 220;
    }
    return noise;
}

TEST(LocalToneMapNoiseTest, TheGeneratorsDrawsModulo220FromStateZero) {
    std::vector<int> table(16384, -1);
    FillToneMapNoise(std::span<int, 16384>(table.data(), 16384));
    EXPECT_EQ(table, NoiseTable());
    EXPECT_EQ(table[0], 38);  // 2531011 >> 16: the first draw from state 0
}

// A pixel's map value from its mean bin V: f = (V - 1) x 2047 / 766 kept as a float, tenths
// k = trunc(f x 10 + 0.5) taken in double, then (k + noise) / 10. Worked by hand; the last two
// rows are means whose f x 10 lies just below a half (1496.49994, 18336.49902), which a
// float product or a float f rounds up to the next tenth.
TEST(LocalToneMapValueTest, TenthsAreTakenFromTheStoredFloatInDouble) {
    const struct {
        float meanBin;
        int noise, value;
    } kCases[] = {
        {1.0f, 0, 0},                 // the lowest bin is black
        {767.0f, 0, 2047},            // the highest is white
        {767.0f, 219, 2068},          // noise of 21.9 on top; the caller clamps
        {384.0f, 0, 1023},            // f 1023.5 exactly: k 10235
        {56.99995040893555f, 3, 149}, // f 149.649994: k 1496, not 1497
        {687.1630859375f, 3, 1833},   // f 1833.649902 (not 1833.650024): k 18336
    };
    for (const auto& c : kCases) EXPECT_EQ(ToneMapValue(c.meanBin, c.noise), c.value) << c.meanBin;
}

struct Run {
    FrameTestImage& source;
    TileRect request;
    double scale;
};

// Maps one request through the host's services into a buffer over the whole image.
int MapInto(const Run& run, FrameTestImage& out, int bytesPerSample, const std::vector<int>& noise) {
    DynamicParameters params;
    IPMHost host(nullptr, "tlv3::BleachBypass", &params);
    const HostProxy proxy(host.GetInterface());
    bool aborted = true;
    const std::span<const int, 16384> table(noise.data(), 16384);
    const int st = bytesPerSample == 1
                       ? MakeLocalToneMap<std::uint8_t>(proxy, run.source.Buffer(), run.request, run.scale, table,
                                                        out.Buffer(), &aborted)
                       : MakeLocalToneMap<std::uint16_t>(proxy, run.source.Buffer(), run.request, run.scale, table,
                                                         out.Buffer(), &aborted);
    EXPECT_FALSE(aborted);
    return st;
}

// Where every pixel's tonal neighbours share its brightness L, its mean bin is its own bin
// b = L * 766 / 2047 + 1, and the map is that bin back on the working scale, in tenths, plus
// 0..219 tenths of noise, truncated: the noise walks along each row of the request grown by
// two pixels, from an index made of the row's place in it and its left edge.
class LocalToneMapTest : public testing::TestWithParam<int> {};

TEST_P(LocalToneMapTest, PixelsAmongTheirOwnToneGetTheClosedForm) {
    const int bps = GetParam();
    constexpr int kW = 200, kH = 70;
    const std::vector<int> noise = NoiseTable();
    const struct {
        const char* name;
        Rgb left, right;  // the image's two halves
        TileRect request;
        double scale;  // at most 1/2, where the final Gaussian copies
        int slack;     // 1: single-precision sums over the other tone may move a tenth across
    } kCases[] = {
        {"uniform grey, 32-pixel cells", {1024, 1024, 1024}, {1024, 1024, 1024}, {5, 3, 150, 40}, 0.5, 0},
        {"uniform black", {0, 0, 0}, {0, 0, 0}, {5, 3, 150, 40}, 0.5, 0},
        {"uniform white, 8-pixel cells", {2040, 2040, 2040}, {2040, 2040, 2040}, {5, 3, 150, 40}, 0.125, 0},
        {"a colour maps by its brightness", {1600, 800, 400}, {1600, 800, 400}, {5, 3, 150, 40}, 0.125, 0},
        {"the whole image: the grid stops at every edge", {8, 8, 8}, {8, 8, 8}, {0, 0, kW, kH}, 0.125, 0},
        {"one-pixel cells at a tiny preview scale", {1024, 1024, 1024}, {1024, 1024, 1024}, {5, 3, 150, 40},
         0.01, 0},
        {"a sharp edge between far tones keeps both: the map preserves edges", {400, 400, 400},
         {1600, 1600, 1600}, {60, 3, 80, 40}, 0.5, 1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        FrameTestImage src(kW, kH, bps, 64), out(kW, kH, bps);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) src.SetWorking(x, y, x < kW / 2 ? c.left : c.right);
        ASSERT_EQ(MapInto({src, c.request, c.scale}, out, bps, noise), IPM_OK);

        const int left = c.request.x - 2 > 0 ? c.request.x - 2 : 0, top = c.request.y - 2 > 0 ? c.request.y - 2 : 0;
        for (int y = c.request.y; y < c.request.y + c.request.h; ++y) {
            const auto r = static_cast<std::uint32_t>(y - top);
            std::uint32_t n = 214013u * r * r + r * r % 20 + r * r % 91 + static_cast<std::uint32_t>(left);
            for (int x = left; x < c.request.x + c.request.w; ++x, ++n) {
                if (n >= 16384) n &= 16383;
                if (x < c.request.x) continue;
                const Rgb p = x < kW / 2 ? c.left : c.right;
                const int bin = (p.r + p.g + p.b) / 3 * 766 / 2047 + 1;
                const double tone = (bin - 1) * 2047.0 / 766;
                const int t = (static_cast<int>(tone * 10 + 0.5) + noise[n]) / 10;
                // The work buffers hold samples of the image's depth.
                auto stored = [&](int v) { return bps == 1 ? (v > 2047 ? 2047 : v) >> 3 << 3 : (v > 2047 ? 2047 : v); };
                const Rgb got = out.GetWorking(x, y);
                ASSERT_EQ(got.r, got.g);
                ASSERT_EQ(got.r, got.b);
                ASSERT_GE(got.r, stored(t - c.slack)) << x << ", " << y;
                ASSERT_LE(got.r, stored(t + c.slack)) << x << ", " << y;
            }
        }
    }
}

// Cells of one grey each, a few bins apart from their neighbours: every cell's mean over the
// pixel's tonal window is the cell's own bin B (its weighted and count histograms stay in
// proportion B through the smoothing), so the map is B interpolated bilinearly between the
// cell centres (cell x G + G / 2), a cell past the grid's edge being the edge cell. Checked
// against that plain bilinear form, not the quadrant table; the noise as above.
TEST_P(LocalToneMapTest, CellsInterpolateBetweenTheirCentres) {
    const int bps = GetParam();
    constexpr int kW = 200, kH = 100, kG = 32, kM = 16;  // scale 1/2: 32-pixel cells, the Gaussian copies
    const std::vector<int> noise = NoiseTable();
    auto level = [](int cx, int cy) { return 8 * (100 + 3 * cx + 5 * cy); };  // grey of cell (cx, cy)
    auto bin = [&](int cx, int cy) { return level(cx, cy) * 766 / 2047 + 1; };
    FrameTestImage src(kW, kH, bps, 64), out(kW, kH, bps);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const int v = level(x / kG, y / kG);
            src.SetWorking(x, y, {v, v, v});
        }
    const TileRect request{5, 3, 190, 90};  // grown (3, 1, 194, 94); the grid starts at 0, 0
    ASSERT_EQ(MapInto({src, request, 0.5}, out, bps, noise), IPM_OK);

    constexpr int kCols = (kW + kG - 1) / kG, kRows = (kH + kG - 1) / kG;
    auto clampCell = [](int c, int n) { return c < 0 ? 0 : c >= n ? n - 1 : c; };
    for (int y = request.y; y < request.y + request.h; ++y) {
        const auto r = static_cast<std::uint32_t>(y - 1);
        std::uint32_t n = 214013u * r * r + r * r % 20 + r * r % 91 + 3u;
        for (int x = 3; x < request.x + request.w; ++x, ++n) {
            if (n >= 16384) n &= 16383;
            if (x < request.x) continue;
            // Continuous cell coordinates of the pixel, 0 at the first cell's centre.
            const double u = static_cast<double>(x - kM) / kG, w = static_cast<double>(y - kM) / kG;
            const int c0 = static_cast<int>(std::floor(u)), r0 = static_cast<int>(std::floor(w));
            const double tx = u - c0, ty = w - r0;
            auto b = [&](int c, int rr) { return bin(clampCell(c, kCols), clampCell(rr, kRows)); };
            const double v = (1 - ty) * ((1 - tx) * b(c0, r0) + tx * b(c0 + 1, r0)) +
                             ty * ((1 - tx) * b(c0, r0 + 1) + tx * b(c0 + 1, r0 + 1));
            const int t = (static_cast<int>((v - 1) * 2047 / 766 * 10 + 0.5) + noise[n]) / 10;
            auto stored = [&](int s) { return bps == 1 ? s >> 3 << 3 : s; };
            const Rgb got = out.GetWorking(x, y);
            ASSERT_EQ(got.r, got.b);
            ASSERT_GE(got.r, stored(t - 1)) << x << ", " << y;
            ASSERT_LE(got.r, stored(t + 1)) << x << ", " << y;
        }
    }
}

TEST_P(LocalToneMapTest, TwoCallsForOneRectangleGiveTheSameBytes) {
    const int bps = GetParam();
    const std::vector<int> noise = NoiseTable();
    FrameTestImage src(300, 200, bps, 64);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) src.SetWorking(x, y, {(x * 40 + y * 8) % 2048, (x * x + y) * 8 % 2048, 8 * (y % 97)});
    FrameTestImage first(300, 200, bps), second(300, 200, bps);
    const TileRect request{37, 21, 190, 150};
    ASSERT_EQ(MapInto({src, request, 1.0}, first, bps, noise), IPM_OK);
    ASSERT_EQ(MapInto({src, request, 1.0}, second, bps, noise), IPM_OK);
    EXPECT_EQ(first.Samples(), second.Samples());
    // The map follows the picture: a smooth ramp stays within the noise of its own tones.
    EXPECT_NE(first.GetWorking(40, 30), first.GetWorking(200, 160));
}


// The vector finish is the plain one four cells at a time: the same bits for every bin of
// every cell, whatever the counts (empty cells, lone pixels at either end, a full 64 x 64
// cell in the last bin, clusters and scatter).
TEST(ToneMapFinishTest, TheVectorFinishGivesThePlainBits) {
    constexpr int kLanes = ToneMapHistograms::kLanes;
    std::uint32_t state = 12345;
    auto draw = [&](int n) {
        state = state * 1664525u + 1013904223u;
        return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(n));
    };
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::int32_t> counts(ToneMapHistograms::kGroupSize, 0);
        auto add = [&](int lane, int bin, int n) { counts[static_cast<std::size_t>(bin * kLanes + lane)] += n; };
        switch (round) {
            case 0: break;  // four empty cells
            case 1: add(0, 1, 1), add(1, 767, 1), add(2, 384, 1), add(3, 150, 1); break;
            case 2: for (int lane = 0; lane < kLanes; ++lane) add(lane, 767, 4096); break;
            default:
                for (int lane = 0; lane < kLanes; ++lane) {
                    const int pixels = lane == 3 && round % 2 ? 0 : 64 << draw(7);  // up to 4096
                    const int centre = 1 + draw(767), spread = 1 + draw(round * 40);
                    for (int p = 0; p < pixels; ++p) {
                        const int bin = centre + draw(2 * spread + 1) - spread;
                        add(lane, bin < 1 ? 1 : bin > 767 ? 767 : bin, 1);
                    }
                }
        }
        std::vector<float> plain(ToneMapHistograms::kGroupSize, 7.0f), vector(ToneMapHistograms::kGroupSize, 9.0f);
        ToneMapHistograms::FinishGroupPlain(counts.data(), plain.data());
        ToneMapHistograms::FinishGroupSse(counts.data(), vector.data());
        ASSERT_EQ(std::memcmp(plain.data(), vector.data(), plain.size() * sizeof(float)), 0);
        // Not vacuous: a cell with pixels has means, an empty one none.
        if (round == 1) {
            EXPECT_FLOAT_EQ(plain[1 * kLanes + 0], 1.0f);
            EXPECT_EQ(plain[700 * kLanes + 0], ToneMapHistograms::kNoTone);
        }
    }
}

// The whole map, plain finish against the vector one, at the preview's 1/8 with cells of 8
// pixels and at full size across tiles of the source.
TEST_P(LocalToneMapTest, PlainAndVectorLevelsGiveTheSameBytes) {
    const int bps = GetParam();
    const std::vector<int> noise = NoiseTable();
    FrameTestImage src(420, 300, bps, 128);
    std::uint32_t state = 99;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 420; ++x) {
            state = state * 1664525u + 1013904223u;
            const int grain = static_cast<int>(state >> 26) * 8;
            const int edge = (x / 50 + y / 40) % 3 == 0 ? 800 : 0;
            src.SetWorking(x, y, {(x * 5 + edge + grain) % 2048, (y * 6 + grain) % 2048, (2040 - x * 3 + edge) & 2047});
        }
    for (const double scale : {0.125, 1.0}) {
        SCOPED_TRACE(scale);
        const TileRect request{30, 20, 360, 250};
        FrameTestImage plain(420, 300, bps), vector(420, 300, bps);
        {
            ScopedKernelLevel use(kImplAnsiC);
            ASSERT_EQ(MapInto({src, request, scale}, plain, bps, noise), IPM_OK);
        }
        {
            ScopedKernelLevel use(kImplSse2);
            ASSERT_EQ(MapInto({src, request, scale}, vector, bps, noise), IPM_OK);
        }
        EXPECT_EQ(plain.Samples(), vector.Samples());
        EXPECT_NE(plain.GetWorking(40, 30), plain.GetWorking(300, 200));
    }
}

INSTANTIATE_TEST_SUITE_P(BothDepths, LocalToneMapTest, kBothDepths);

}  // namespace
