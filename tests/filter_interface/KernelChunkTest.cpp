// The kernel frame's row loops run in chunks: rows longer than a chunk, tile boundaries
// and edge repeats inside a chunk, an extra reader at an offset and a functor that counts
// its own pixels must give what one pixel at a time gives, at every level and depth.
#include <gtest/gtest.h>

#include <array>
#include <tuple>
#include <vector>

#include "filter_interface/FrameTestImage.h"
#include "filter_interface/KernelFrame.h"
#include "filter_interface/KernelPass.h"
#include "filter_interface/RowVisitor.h"

namespace {

std::uint8_t AnswerGoOn(HostInterface*) { return 0; }

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// Repeatable working values that differ from pixel to pixel, exact at both depths.
Rgb SourceAt(int x, int y) {
    const auto h = static_cast<unsigned>(x * 7919 + y * 104729) * 2654435761u;
    return {static_cast<int>((h >> 8) % 256) * 8, static_cast<int>((h >> 16) % 256) * 8,
            static_cast<int>((h >> 24) % 256) * 8};
}

// Mixes the pixel, the offset reader's pixel and the place, and leaves the working range
// on both sides so the frame's clamp shows.
Rgb Mix(int x, int y, Rgb in, Rgb near) {
    return {in.r * 2 - 1024 + (x % 5), near.g + (y % 3) * 8, (in.b + near.r) / 2 - (x & 31)};
}

struct Mixer {
    int x = 0, y = 0;
    void BeginRow(int row, int x0) { x = x0, y = row; }
    Rgb operator()(Rgb in, Rgb near) { return Mix(x++, y, in, near); }
};

// What the stored result of a working value reads back as.
int Stored(int v, int bps) {
    const int c = Clamp(v, 0, 2047);
    return bps == 1 ? c >> 3 << 3 : c;
}

class KernelChunkTest : public testing::TestWithParam<std::tuple<ImplementationLevel, int>> {
protected:
    ScopedKernelLevel level_{std::get<0>(GetParam())};
    int bps_ = std::get<1>(GetParam());
};

TEST_P(KernelChunkTest, LongRowsGiveWhatSinglePixelsGive) {
    constexpr int kW = 700, kH = 5;
    constexpr int kDx = -3, kDy = 1;
    struct Case {
        const char* name;
        int tileW;
        TileRect rect;
        TileRect dstTile = {};  // empty: the rect itself
        int dstPad = 0;         // bytes added to each destination row
    };
    const Case kCases[] = {
        {"one tile, from left of the image to past its right edge", 0, {-9, -1, 723, 7}},
        {"tiles of 300 columns, boundaries inside chunks", 300, {-9, 0, 723, 5}},
        {"a whole chunk and a tail, inside", 130, {17, 1, 259, 3}},
        // The results go straight into the destination's rows: starts and ends inside lines,
        // and planes whose lines do not start alike (plain stores only).
        {"destination rows start and end inside lines", 0, {13, 1, 601, 3}, {0, 0, kW, kH}},
        {"destination planes out of line with each other", 250, {37, 0, 650, 5}, {0, 0, kW, kH}, 8},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        FrameTestImage src(kW, kH, bps_, c.tileW);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) src.SetWorking(x, y, SourceAt(x, y));
        FrameTestImage dst(kW, kH, bps_, std::vector<TileRect>{c.dstTile.w > 0 ? c.dstTile : c.rect}, c.dstPad);
        HostInterface h{1, nullptr, kHostId, nullptr, AnswerGoOn, nullptr, nullptr, nullptr, nullptr, nullptr};
        const ProcessRequest rq{src.Buffer(), dst.Buffer(), c.rect, 1.0, 4, 0};
        KernelOffsetReader near(kDx, kDy);
        ASSERT_EQ(near.Open(src.Buffer(), c.rect), IPM_OK);
        ASSERT_EQ(DispatchKernel(rq, [&](auto v) { return KernelRows<decltype(v)>(rq, HostProxy(&h), Mixer{}, near); }),
                  IPM_OK);
        // Over the whole image the offset reader reads the image's pixels, repeating its edges.
        for (int y = c.rect.y; y < c.rect.y + c.rect.h; ++y)
            for (int x = c.rect.x; x < c.rect.x + c.rect.w; ++x) {
                const Rgb in = SourceAt(Clamp(x, 0, kW - 1), Clamp(y, 0, kH - 1));
                const Rgb n = SourceAt(Clamp(x + kDx, 0, kW - 1), Clamp(y + kDy, 0, kH - 1));
                const Rgb m = Mix(x, y, in, n);
                const Rgb want{Stored(m.r, bps_), Stored(m.g, bps_), Stored(m.b, bps_)};
                ASSERT_EQ(dst.GetWorking(x, y), want) << x << "," << y;
            }
    }
}

// Two results from the place, the pixel and an offset pixel, with floating-point terms: the
// wide loop must round them as the plain one does (no fused multiply-add).
std::array<Rgb, 2> Fields(int x, int y, Rgb in, Rgb near) {
    const double d = in.r * 0.37 + x / 7.0 - y * 1.3;
    return {Rgb{static_cast<int>(d), near.b - in.g, 8 * x - 3000},
            Rgb{static_cast<int>(near.r / 3.0 + in.b * 0.61), 4 * y + (x & 7), 2100 - in.r}};
}

TEST_P(KernelChunkTest, PassesOverLongRowsFillEveryBufferAsSinglePixelsDo) {
    constexpr int kW = 700, kH = 4;
    constexpr int kDx = 5, kDy = -1;
    struct Case {
        const char* name;
        int tileW;
        TileRect area;
        int srcPad = 0;  // bytes added to each source row
    };
    // Inside a tile both readers serve the functor the source where it lies; at edges and
    // seams they gather first.
    const Case kCases[] = {
        {"tiles of 300 columns, area from left of the image to past its right edge", 300, {-9, -1, 723, 6}},
        {"one tile, a whole chunk and a tail inside", 0, {40, 0, 300, 4}},
        {"one tile, an odd width starting and ending inside lines", 0, {13, 1, 601, 2}},
        {"tiles of 130 columns, seams inside chunks, area inside the image", 130, {17, 0, 559, 4}},
        {"source planes out of line with each other", 250, {37, 0, 650, 4}, 8},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        FrameTestImage src(kW, kH, bps_, c.tileW, c.srcPad);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) src.SetWorking(x, y, SourceAt(x, y));
        FrameTestImage a(kW, kH, bps_, std::vector<TileRect>{c.area}), b(kW, kH, bps_, std::vector<TileRect>{c.area});
        HostInterface h{1, nullptr, kHostId, nullptr, AnswerGoOn, nullptr, nullptr, nullptr, nullptr, nullptr};
        const ProcessRequest rq{src.Buffer(), a.Buffer(), c.area, 1.0, 4, 0};
        ASSERT_EQ(DispatchKernel(rq,
                                 [&](auto v) {
                                     KernelRowReader in;
                                     KernelOffsetReader near(kDx, kDy);
                                     if (in.Open(src.Buffer(), c.area) != IPM_OK ||
                                         near.Open(src.Buffer(), c.area) != IPM_OK)
                                         return IPM_OUT_OF_BOUNDS;
                                     return KernelPass<decltype(v)>(HostProxy(&h), c.area,
                                                                    std::array{a.Buffer(), b.Buffer()}, Fields, in,
                                                                    near);
                                 }),
                  IPM_OK);
        for (int y = c.area.y; y < c.area.y + c.area.h; ++y)
            for (int x = c.area.x; x < c.area.x + c.area.w; ++x) {
                const Rgb in = SourceAt(Clamp(x, 0, kW - 1), Clamp(y, 0, kH - 1));
                const Rgb n = SourceAt(Clamp(x + kDx, 0, kW - 1), Clamp(y + kDy, 0, kH - 1));
                const std::array<Rgb, 2> f = Fields(x, y, in, n);
                const FrameTestImage* out[2] = {&a, &b};
                for (int k = 0; k < 2; ++k) {
                    const Rgb want{Stored(f[k].r, bps_), Stored(f[k].g, bps_), Stored(f[k].b, bps_)};
                    ASSERT_EQ(out[k]->GetWorking(x, y), want) << "buffer " << k << " at " << x << "," << y;
                }
            }
    }
}

TEST(KernelVisitChunkTest, LongRowsAreVisitedInOrderAcrossTilesAndEdges) {
    constexpr int kW = 700, kH = 3;
    const TileRect r{-9, -1, 723, 5};
    for (int bps : {1, 2}) {
        SCOPED_TRACE(bps);
        FrameTestImage src(kW, kH, bps, 300);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) src.SetWorking(x, y, SourceAt(x, y));
        HostInterface h{1, nullptr, kHostId, nullptr, AnswerGoOn, nullptr, nullptr, nullptr, nullptr, nullptr};
        int x = r.x, y = r.y, bad = 0;
        auto visit = [&](int vx, int vy, Rgb in) {
            if (vx != x || vy != y || in != SourceAt(Clamp(x, 0, kW - 1), Clamp(y, 0, kH - 1))) ++bad;
            if (++x == r.x + r.w) x = r.x, ++y;
        };
        const int st = bps == 1 ? KernelVisitRows<std::uint8_t>(src.Buffer(), r, HostProxy(&h), visit)
                                : KernelVisitRows<std::uint16_t>(src.Buffer(), r, HostProxy(&h), visit);
        EXPECT_EQ(st, IPM_OK);
        EXPECT_EQ(bad, 0);
        EXPECT_EQ(y, r.y + r.h) << "every row visited";
    }
}

INSTANTIATE_TEST_SUITE_P(AllKernels, KernelChunkTest,
                         testing::Combine(testing::Values(kImplAnsiC, kImplSse, kImplSse2), testing::Values(1, 2)));

}  // namespace
