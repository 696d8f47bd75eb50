/*
 * Tests the kernel frame from whole runs down to its parts. The first half sends small images
 * through RunPointKernels or KernelRows with simple functors and checks the status, the pixels in
 * the rectangle and, mostly by a raw 7 laid down beforehand, the samples that must stay untouched.
 * The second half drives the row writer, the pixel accessor, the row reader and the random
 * generator directly, without a host or a request.
 */
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "filter_interface/FrameTestImage.h"
#include "filter_interface/KernelFrame.h"

namespace {

std::uint8_t AnswerGoOn(HostInterface*) { return 0; }
// A nonzero answer asks the frame to stop; zero lets it go on.
std::uint8_t AnswerStop(HostInterface*) { return 1; }
HostInterface MakeHost(std::uint8_t (*abort)(HostInterface*)) {
    return {1, nullptr, kHostId, nullptr, abort, nullptr, nullptr, nullptr, nullptr, nullptr};
}

// RunPointKernels takes the functor as a template over the sample type, so Copy has that parameter
// although it works on Rgb alone. It has no BeginRow, unlike Place below: the frame accepts
// functors of both kinds.
template <class Sample>
struct Copy {
    int unused;
    Rgb operator()(Rgb in) const { return in; }
};

// The host lives on this stack frame, which is enough because the run finishes before the return.
// Scale 1.0 and the trailing request values are the same in every test here.
int RunCopy(ImageBuffer* src, ImageBuffer* dst, TileRect r, std::uint8_t (*abort)(HostInterface*) = AnswerGoOn) {
    HostInterface h = MakeHost(abort);
    const ProcessRequest rq{src, dst, r, 1.0, 4, 0};
    return RunPointKernels<Copy>(rq, HostProxy(&h), 0);
}

// Source pixel (x, y) carries its own coordinates: red 8 (x + 1), green 8 (y + 1).
void FillCoordinates(FrameTestImage& img) {
    // Multiples of 8 survive the trip through 8-bit samples (8 * (x + 1) is stored as x + 1), so
    // one expected value serves both depths. The + 1 keeps column 0 and row 0 distinct from zeroed
    // memory.
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x) img.SetWorking(x, y, {8 * (x + 1), 8 * (y + 1), 1000});
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

class KernelFrameTest : public testing::TestWithParam<std::tuple<ImplementationLevel, int>> {
protected:
    // Built with the fixture, before the test body, so every dispatch in the body runs under the
    // level of the current parameter.
    ScopedKernelLevel level_{std::get<0>(GetParam())};
    int bps_ = std::get<1>(GetParam());
};

// A pixel outside the image must equal the nearest one inside. For the 10 x 3 source, x = -3 reads
// column 0 (red 8) and x = 11 reads column 9 (red 80). In the last case all columns, 11 to 13, lie
// right of the image, so each row is the edge pixel repeated.
TEST_P(KernelFrameTest, EdgesRepeatAndRowsCrossTiles) {
    struct Case {
        const char* name;
        int sourceTileW;  // 0: one tile
        TileRect rect;
    };
    const Case kCases[] = {
        {"left of x = 0, above row 0, past the right edge", 0, {-3, -1, 15, 5}},
        {"the same over source tiles of 4 columns", 4, {-3, -1, 15, 5}},
        {"inside, crossing two tile boundaries", 4, {2, 0, 7, 3}},
        {"1 x 1", 4, {5, 1, 1, 1}},
        {"past the bottom, starting right of the image", 4, {11, 2, 3, 3}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        FrameTestImage src(10, 3, bps_, c.sourceTileW);
        FillCoordinates(src);
        // The destination's only tile is the rectangle plus two pixels on each side, so a write
        // slightly out of place lands in real memory and shows up as a changed sentinel.
        const TileRect area{c.rect.x - 2, c.rect.y - 2, c.rect.w + 4, c.rect.h + 4};
        FrameTestImage dst(10, 3, bps_, std::vector<TileRect>{area});
        dst.FillRaw(7);  // a sentinel: only the rectangle may change
        ASSERT_EQ(RunCopy(src.Buffer(), dst.Buffer(), c.rect), IPM_OK);
        for (int y = area.y; y < area.y + area.h; ++y)
            for (int x = area.x; x < area.x + area.w; ++x) {
                const bool inside = x >= c.rect.x && x < c.rect.x + c.rect.w && y >= c.rect.y && y < c.rect.y + c.rect.h;
                if (!inside) {
                    ASSERT_EQ(dst.Get(x, y, 0), 7) << x << "," << y;
                    continue;
                }
                const Rgb want{8 * (Clamp(x, 0, 9) + 1), 8 * (Clamp(y, 0, 2) + 1), 1000};
                ASSERT_EQ(dst.GetWorking(x, y), want) << x << "," << y;
            }
    }
}

// Writes the place of each pixel instead of its value: red 8 (x + 3), green 8 (y + 3).
struct Place {
    // The place is state: BeginRow sets it and each call moves it one column on. The output is
    // right only if the frame announces each row and then goes through its pixels from left to
    // right, once each.
    int x = 0, y = 0;
    void BeginRow(int row, int x0) { x = x0, y = row; }
    Rgb operator()(Rgb) {
        // The + 3 keeps values positive from x = -2 on (red 8 there); a negative value would be
        // clamped to 0 and hide a wrong start.
        const Rgb out{8 * (x + 3), 8 * (y + 3), 0};
        ++x;
        return out;
    }
};

TEST_P(KernelFrameTest, PositionalFunctorsAreToldEveryRowsFirstPixel) {
    FrameTestImage src(40, 6, bps_, 16), dst(40, 6, bps_, std::vector<TileRect>{{-2, 0, 42, 6}});
    dst.FillRaw(7);
    HostInterface h = MakeHost(AnswerGoOn);
    const TileRect r{-2, 1, 39, 4};  // starts left of the image, crosses two source tiles
    const ProcessRequest rq{src.Buffer(), dst.Buffer(), r, 1.0, 4, 0};
    ASSERT_EQ(DispatchKernel(rq, [&](auto v) { return KernelRows<decltype(v)>(rq, HostProxy(&h), Place{}); }),
              IPM_OK);
    for (int y = 0; y < 6; ++y)
        for (int x = -2; x < 40; ++x) {
            // No test against r.x is needed, since the loop starts at -2, the rectangle's own left
            // edge.
            const bool inside = x < r.x + r.w && y >= r.y && y < r.y + r.h;
            if (inside) ASSERT_EQ(dst.GetWorking(x, y), (Rgb{8 * (x + 3), 8 * (y + 3), 0})) << x << "," << y;
            else ASSERT_EQ(dst.Get(x, y, 0), 7) << x << "," << y;
        }
}

// Stopping on request is not an error: the status is still IPM_OK, and all 3 * 20 * 4 = 240
// samples keep the sentinel.
TEST_P(KernelFrameTest, AbortBeforeTheFirstRowWritesNothingAndSucceeds) {
    FrameTestImage src(20, 4, bps_), dst(20, 4, bps_);
    src.FillWorking({800, 800, 800});
    dst.FillRaw(7);
    EXPECT_EQ(RunCopy(src.Buffer(), dst.Buffer(), {0, 0, 20, 4}, AnswerStop), IPM_OK);
    EXPECT_EQ(dst.Samples(), std::vector<int>(3 * 20 * 4, 7));
}

// In each case one tile covers the whole 8 x 2 rectangle on both sides, so only the pairing of
// formats can cause the refusal.
TEST_P(KernelFrameTest, UnsupportedPairsAnswer83AndLeaveTheDestination) {
    const int other = bps_ == 1 ? 2 : 1;
    struct Case {
        const char* name;
        int srcBps, srcColour, dstBps, dstColour;
    };
    const Case kCases[] = {
        {"32-bit destination", bps_, kColourRgb, 1, kColourCmyk},
        {"32-bit source", 1, kColourCmyk, bps_, kColourRgb},
        {"mixed sample sizes", bps_, kColourRgb, other, kColourRgb},
        {"one-plane source", bps_, kColourGrey, bps_, kColourRgb},
        {"one-plane destination", bps_, kColourRgb, bps_, kColourGrey},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        FrameTestImage src(8, 2, c.srcBps, FrameTestImage::Columns(8, 2, 0), 0, c.srcColour);
        FrameTestImage dst(8, 2, c.dstBps, FrameTestImage::Columns(8, 2, 0), 0, c.dstColour);
        dst.FillRaw(7);
        const std::vector<int> before = dst.Samples();
        EXPECT_EQ(RunCopy(src.Buffer(), dst.Buffer(), {0, 0, 8, 2}), IPM_UNSUPPORTED_DEPTH);
        EXPECT_EQ(dst.Samples(), before);
    }
}

// Edge repeat helps only beyond the image, not where a tile is absent inside it. In the second run
// the destination does hold row 0, yet even that row must stay 7: the rectangle is refused as a
// whole before anything is written.
TEST_P(KernelFrameTest, MissingTilesAreAStatusNotACrash) {
    // The source lacks its first column; the destination lacks the rectangle's last row.
    FrameTestImage src(8, 2, bps_, std::vector<TileRect>{{1, 0, 7, 2}});
    FrameTestImage whole(8, 2, bps_);
    FrameTestImage shortDst(8, 2, bps_, std::vector<TileRect>{{0, 0, 8, 1}});
    shortDst.FillRaw(7);
    EXPECT_EQ(RunCopy(src.Buffer(), whole.Buffer(), {0, 0, 8, 2}), IPM_OUT_OF_BOUNDS);
    EXPECT_EQ(RunCopy(whole.Buffer(), shortDst.Buffer(), {0, 0, 8, 2}), IPM_OUT_OF_BOUNDS);
    EXPECT_EQ(shortDst.Samples(), std::vector<int>(3 * 8, 7));
}

INSTANTIATE_TEST_SUITE_P(AllKernels, KernelFrameTest,
                         testing::Combine(testing::Values(kImplAnsiC, kImplSse, kImplSse2, kImplAltivec),
                                          testing::Values(1, 2)));

// ---- the writers' flush points ----

std::vector<int> gFlushBytes;  // plane 0's bytes per flush, in order

// Stands in for the writer's store policy and notes the size of each flush. The writer stores its
// three planes in turn, so each third call, starting with the first, is plane 0. The counter is
// static and never reset, so it stays in step between runs only because every flush makes exactly
// three calls. Line forwards to Part so that whole and partial lines are recorded alike.
template <int kLine>
struct RecordingStore {
    static constexpr int kLineBytes = kLine;
    static void Line(std::uint8_t* d, const std::uint8_t* s, int n) { Part(d, s, n); }
    static void Part(std::uint8_t* d, const std::uint8_t* s, int n) {
        std::memcpy(d, s, n);
        if (++calls_ % 3 == 1) gFlushBytes.push_back(n);
    }
    static void Done() {}
    static inline int calls_ = 0;
};

template <class Sample, int kLine>
std::vector<int> FlushesOfOneRow(int x, int count) {
    FrameTestImage dst(512, 1, sizeof(Sample));
    gFlushBytes.clear();
    {
        // The inner block ends the writer's life before the samples and sizes are looked at; the
        // last, partial line is flushed by then without an explicit call.
        KernelRowWriterT<Sample, RecordingStore<kLine>> w;
        EXPECT_EQ(w.Open(dst.Buffer(), {x, 0, count, 1}), IPM_OK);
        w.MoveTo(x, 0);
        for (int i = 0; i < count; ++i) w.Put(Sample(i + 1), Sample(i + 1), Sample(i + 1));
    }
    for (int i = 0; i < count; ++i) EXPECT_EQ(dst.Get(x + i, 0, 2), (i + 1) & (sizeof(Sample) == 1 ? 0xff : 0xffff));
    return gFlushBytes;
}

// The first flush is cut short to reach a line boundary. Column 48 of 8-bit samples leaves 64 - 48
// = 16 bytes, then comes a whole line of 64, then the remaining 20 of 100. With 16-bit samples
// column 24 is also at byte 48, so 8 pixels go first and the other 32 fill one line exactly,
// leaving no tail.
TEST(KernelRowWriterTest, FirstFlushEndsAtALineBoundaryThenWholeLines) {
    // Row 0 of the tile starts on a 128-byte boundary: column x sits x * sample size bytes past it.
    EXPECT_EQ((FlushesOfOneRow<std::uint8_t, 64>(48, 100)), (std::vector<int>{16, 64, 20}));
    EXPECT_EQ((FlushesOfOneRow<std::uint16_t, 64>(24, 40)), (std::vector<int>{16, 64}));  // 8 pixels first
    EXPECT_EQ((FlushesOfOneRow<std::uint8_t, 64>(63, 10)), (std::vector<int>{1, 9}));
    EXPECT_EQ((FlushesOfOneRow<std::uint8_t, 128>(127, 200)), (std::vector<int>{1, 128, 71}));
    EXPECT_EQ((FlushesOfOneRow<std::uint16_t, 128>(0, 70)), (std::vector<int>{128, 12}));
}

TEST(KernelPixelAccessorTest, PointsOutsideTheImageReadTheEdge) {
    FrameTestImage img(40, 20, 1, 16);
    FillCoordinates(img);
    KernelPixelAccessor a;
    ASSERT_EQ(a.Open(img.Buffer(), {0, 0, 40, 20}), IPM_OK);
    const TileRect window{-8, 2, 24, 16};
    // MoveTo answers how many columns remain from x to the end of the tile it reads, counted from
    // the unclamped x: from -5 to the first tile's end at 16 that is 21, and from 35 to 40 it is
    // 5.
    EXPECT_EQ(a.MoveTo<std::uint8_t>(-5, 10, window), 16 + 5);
    EXPECT_EQ(a.Working<std::uint8_t>(), (Rgb{8, 88, 1000}));
    EXPECT_EQ(a.MoveTo<std::uint8_t>(35, 25, window), 32 - 35 + 8);  // last tile, 8 wide at x = 32
    EXPECT_EQ(a.Working<std::uint8_t>(), (Rgb{8 * 36, 8 * 20, 1000}));
    // Reading a repeated edge does not count as a failure.
    EXPECT_FALSE(a.Failed());
}

// The reads jump back and forth, across tiles and rows, so each BeginRow must find its place
// afresh. Column 45 lies even beyond the opened rectangle, whose last column is 43, and still
// gives column 39: 8 * 40 = 320.
TEST(KernelRowReaderTest, ReadsAtArbitraryPositionsOfAGrownRectangle) {
    FrameTestImage img(40, 6, 2, 16);
    FillCoordinates(img);
    KernelRowReader r;
    ASSERT_EQ(r.Open(img.Buffer(), {-4, -4, 48, 14}), IPM_OK);
    const struct {
        int x, y;
        Rgb want;
    } kReads[] = {{-4, -4, {8, 8, 1000}}, {20, 3, {168, 32, 1000}}, {45, 9, {320, 48, 1000}}, {3, 2, {32, 24, 1000}}};
    for (const auto& c : kReads) {
        ASSERT_EQ(r.BeginRow(c.y, c.x), IPM_OK);
        EXPECT_EQ(r.Working<std::uint16_t>(), c.want) << c.x << "," << c.y;
    }
}

// The state is advanced first, then bits 16 to 30 are returned, so results lie in 0..32767. Seed
// 0xffffffff acts as -1: the state becomes 2531011 - 214013 = 2316998, which gives 35.
TEST(KernelRandomTest, IsTheThirtyTwoBitLcg) {
    KernelRandom r;
    r.Seed(0);
    EXPECT_EQ(r.Next(), 38);  // (2531011 >> 16) & 32767
    EXPECT_EQ(r.Next(), 7719);
    r.Seed(0xffffffffu);  // wraps modulo 2^32
    const std::uint32_t s = 0xffffffffu * 214013u + 2531011u;
    EXPECT_EQ(r.Next(), static_cast<int>((s >> 16) & 0x7fff));
}

}  // namespace
