/*
 * Checks the pixel readers, writers and accessors against small images whose samples are known in
 * advance. Helpers drive an object through Open, MoveTo and then a sample call with Next or Skip
 * for each step, and return what was read or what reached the image. Templates repeat the checks
 * for 8-bit and 16-bit samples and for the SSE variants, with the plain writers as the reference.
 * Writers hold samples back, so their results are examined after Close or destruction, except in
 * FlushPoints, which watches the memory while staging. Accessors write straight into the tile.
 */
#include "core/PixelIterators.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/TestImage.h"

namespace {

using test::TestImage;

// Reads n samples of `plane` from (x, y) with a fresh reader over `rect`.
template <class Reader>
std::vector<unsigned> ReadRun(const TestImage& img, TileRect rect, int x, int y, int n, int plane = 0) {
    Reader r;
    r.Open(img.get(), rect);
    r.MoveTo(x, y);
    std::vector<unsigned> out;
    // Both arms of the conditional are compiled for each reader, so a reader needs Get8Plane and
    // Get16Plane whatever its sample size. Next also runs after the last sample, so the reader has
    // to bear one step beyond the run.
    for (int i = 0; i < n; ++i, r.Next()) out.push_back(Reader::kBytes == 1 ? r.Get8Plane(plane) : r.Get16Plane(plane));
    r.Close();
    return out;
}

// Carries no state: the tests take the reader class from TypeParam, and a reader added to the list
// below gets the whole set of typed tests.
template <class Reader>
class RowReaderTest : public testing::Test {};
using Readers = testing::Types<RowReader8H, RowReader16H, RowReader8, RowReader16, RowReader8L128, RowReader16L128,
                               RowReader8x3H, RowReader16x3H, RowReader8x3, RowReader16x3, RowReader8x3L128,
                               RowReader16x3L128>;
TYPED_TEST_SUITE(RowReaderTest, Readers);

// Sample value 10 * x + y + 100 * plane, plus 1000 in 16-bit images.
TestImage Ramp(int bytes, int width, int height, std::vector<TileRect> tiles) {
    TestImage img(width, height, kColourRgb, bytes, std::move(tiles), 3);
    // In 8-bit images the samples a test compares must stay below 256. On the 8 x 4 image plane 2
    // reaches 10 * 7 + 3 + 200 = 273 in the last column, so the cases there stop at 243. The 1000
    // puts 16-bit values beyond one byte, which exposes a reader that takes only half a sample.
    img.Fill([bytes](int x, int y, int k) { return 10u * x + y + 100u * k + (bytes == 2 ? 1000u : 0u); });
    return img;
}

TYPED_TEST(RowReaderTest, EdgesRepeatAndRowsClamp) {
    using R = TypeParam;
    const unsigned base = R::kBytes == 2 ? 1000 : 0;
    // Image 8 x 4 in one tile at its origin; the reader covers all of it.
    const TestImage img = Ramp(R::kBytes, 8, 4, {{0, 0, 8, 4}});
    const TileRect all{0, 0, 8, 4};
    struct Case {
        const char* name;
        int x, y, n, plane;
        std::vector<unsigned> expected;  // without the 16-bit base
    };
    // Expected values follow from the ramp after clamping. Starting at x = -3, columns -3 to 0 all
    // give 10 * 0 + 1 = 1, then come 11 and 21. Row 6 clamps to row 3, so plane 2 at x = 3 gives
    // 30 + 3 + 200 = 233.
    const std::vector<Case> cases = {
        {"three left of the tile: first sample four times, then the second", -3, 1, 6, 0, {1, 1, 1, 1, 11, 21}},
        {"past the right edge: the last sample repeats", 6, 2, 5, 0, {62, 72, 72, 72, 72}},
        {"y = -5 reads the first row", 0, -5, 3, 1, {100, 110, 120}},
        {"y = height + 2 reads the last row", 3, 6, 2, 2, {233, 243}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned> expected = c.expected;
        for (unsigned& v : expected) v += base;
        EXPECT_EQ(ReadRun<R>(img, all, c.x, c.y, c.n, c.plane), expected);
    }
}

TYPED_TEST(RowReaderTest, FollowsARowAcrossTilesWithoutRepeating) {
    using R = TypeParam;
    const unsigned base = R::kBytes == 2 ? 1000 : 0;
    // Tiles split every row at x = 7 and x = 13.
    const TestImage img = Ramp(R::kBytes, 20, 3, {{0, 0, 7, 3}, {7, 0, 6, 3}, {13, 0, 7, 3}});
    // Columns 2 to 19 give 18 values, 22 to 192, and the nineteenth read repeats 192. A reader
    // that clamped at each tile's edge instead of the rectangle's would repeat 62 at x = 7.
    std::vector<unsigned> expected;
    for (int x = 2; x < 20; ++x) expected.push_back(base + 10u * x + 2);
    expected.push_back(expected.back());  // then the last sample repeats
    EXPECT_EQ(ReadRun<R>(img, {2, 0, 18, 3}, 2, 2, 19), expected);
}

TYPED_TEST(RowReaderTest, ReadsZerosWhereNoTileHoldsThePixel) {
    using R = TypeParam;
    const unsigned base = R::kBytes == 2 ? 1000 : 0;
    // Columns 5..9 have no tile.
    const TestImage img = Ramp(R::kBytes, 10, 2, {{0, 0, 5, 2}});
    // Columns 3 and 4 of row 1 hold 31 and 41. The gap reads as plain 0, without the 16-bit base,
    // so a missing tile is not the same as a ramp value of 0.
    EXPECT_EQ(ReadRun<R>(img, {0, 0, 10, 2}, 3, 1, 5), (std::vector<unsigned>{base + 31, base + 41, 0, 0, 0}));
    // Here the rectangle itself touches no tile, so the reader has nothing to read from right from
    // the start.
    EXPECT_EQ(ReadRun<R>(img, {6, 0, 4, 2}, 7, 0, 3), (std::vector<unsigned>{0, 0, 0}));
    R unopened;
    // A getter must work before Open and return 0, also for a plane other than the first.
    EXPECT_EQ(unopened.Get8Plane(2), 0u);
}

// An access table whose acquire answers a one-row stripe with every tile it touches, side by
// side, as a host with several tiles per lock may.
void AcquireStripe(ImageBuffer* b, const TileRect* r, int mode, RegionDescriptor* out) {
    std::vector<TileInfo> found;
    for (int i = 0; i < b->tileCount; ++i) {
        const TileRect& t = b->tileRects[i];
        // Half-open overlap: a tile ending exactly at r->x, or starting at r->x + r->w, is left
        // out. The row test looks at r->y alone, which is enough for a stripe one row high.
        if (r->y >= t.y && r->y < t.y + t.h && t.x + t.w > r->x && t.x < r->x + r->w)
            found.push_back({b->tileData[i], b->planeStrides[i], b->rowStrides[i], t.x, t.y, t.w, t.h});
    }
    *out = RegionDescriptor{};
    out->mode = mode;
    // With no tile found the descriptor keeps its default state apart from the mode, and no array
    // is allocated.
    if (found.empty()) return;
    // The descriptor owns this array until ReleaseStripe deletes it, so each acquire needs its
    // matching release.
    out->tiles = new TileInfo[found.size()];
    std::copy(found.begin(), found.end(), out->tiles);
    out->x = found.front().x;
    out->y = found.front().y;
    // Taking the first and last tile as the outer edges relies on the image listing its tiles from
    // left to right without gaps. Tiles 0..9 and 10..19 give x = 0 and w = 20.
    out->w = found.back().x + found.back().w - out->x;
    out->h = found.front().h;
    out->tilesAcross = static_cast<int>(found.size());
    out->tilesDown = 1;
}
void ReleaseStripe(ImageBuffer*, RegionDescriptor* d) {
    delete[] d->tiles;
    // The mode is saved first because the reset on the next line would wipe it.
    const int mode = d->mode;
    *d = RegionDescriptor{};
    d->mode = mode;
}

TEST(RowReader, StepsThroughTheTilesOfAMultiTileLock) {
    TestImage img = Ramp(1, 20, 2, {{0, 0, 10, 2}, {10, 0, 10, 2}});
    // The table must be in place before ReadRun opens its reader, as that reader locks and unlocks
    // through these two functions.
    img->access->acquire = AcquireStripe;
    img->access->release = ReleaseStripe;
    std::vector<unsigned> expected;
    // Fifteen values, 51 to 191, with the step from x = 9 to x = 10 crossing from the first to the
    // second entry of one descriptor. The sixteenth read repeats 191.
    for (int x = 5; x < 20; ++x) expected.push_back(10u * x + 1);
    expected.push_back(191);
    EXPECT_EQ(ReadRun<RowReader8x3H>(img, {0, 0, 20, 2}, 5, 1, 16), expected);
}

TEST(RowReader, ScaledReadsShiftLeftByEight) {
    TestImage img(3, 1, kColourRgb, 1);
    img.Set(0, 0, 0, 255);
    img.Set(1, 0, 0, 1);
    img.Set(0, 0, 2, 128);
    RowReader8x3H r;
    r.Open(img.get(), {0, 0, 3, 1});
    // MoveTo returns the number of samples from x to the end of the tile, here 3 - 0.
    EXPECT_EQ(r.MoveTo(0, 0), 3);
    EXPECT_EQ(r.GetScaled8(), 65280u);
    EXPECT_EQ(r.GetScaled8Plane2(), 32768u);
    // The getter that takes a plane index must agree with the fixed Plane2 form: 128 * 256 =
    // 32768.
    EXPECT_EQ(r.GetScaled8Plane(2), 32768u);
    r.Next();
    EXPECT_EQ(r.GetScaled8(), 256u);
}

// ---- Writers ----

template <class W>
constexpr bool kSse2Line = W::kLineBytes == 128;

// A one-plane or three-plane image whose tile memory starts on a 128-byte boundary.
struct AlignedImage {
    // Planes lie one after another, rowStride * height bytes apart, and room for three is reserved
    // even for a grey image. With one row and a stride of 64, the planes start at bytes 0, 64 and
    // 128.
    AlignedImage(int width, int height, int colourType, int bytes, int rowStride)
        : memory(static_cast<std::size_t>(rowStride) * height * 3, 128) {
        // Zeroed so that a byte no writer has touched can be told from a written one; FlushPoints
        // depends on this.
        std::memset(memory.aligned, 0, static_cast<std::size_t>(rowStride) * height * 3);
        buffer = NewImageBufferTile(width, height, 0, 0, width, height, colourType, bytes, rowStride,
                                    rowStride * height, memory.aligned, true);
    }
    // The buffer points into memory, and this body runs before the members are destroyed, so the
    // buffer goes while its pixels still exist.
    ~AlignedImage() { FreeImageBuffer(buffer); }
    AlignedBuffer memory;
    ImageBuffer* buffer;
};

// The staged counts at which samples reached the tile, for one row staged sample by sample.
template <class W>
std::vector<int> FlushPoints(int x, int count) {
    // Finds the flushes from outside: after each staged sample it counts the non-zero samples in
    // the tile from x on, and a changed count means the writer has just flushed.
    constexpr int bytes = W::kBytes;
    AlignedImage img(512, 1, kColourGrey, bytes, 1024);
    W w;
    w.Open(img.buffer, {0, 0, 512, 1});
    w.MoveTo(x, 0);
    std::vector<int> points;
    int written = 0;
    for (int i = 1; i <= count; ++i) {
        // Values run from 1 to 200, never 0, so a written sample always shows. In 16-bit images
        // they sit in the low byte, which is the byte the scan looks at on a little-endian
        // machine.
        if constexpr (bytes == 1) w.Set8(1 + i % 200);
        else w.Set16(1 + i % 200);
        w.Next();
        int now = 0;
        while (now < 512 - x && img.memory.aligned[(x + now) * bytes] != 0) ++now;
        if (now != written) points.push_back(i);
        written = now;
    }
    // Closed after the loop, so the tail written at the end is not recorded as a flush point.
    w.Close();
    return points;
}

TEST(RowWriter, FirstFlushEndsOnALineBoundaryThenEveryLine) {
    struct Case {
        const char* name;
        std::vector<int> (*run)(int, int);
        int x;
        std::vector<int> expected;
    };
    // At x = 10 a 64-byte line has 64 - 10 = 54 bytes left, then each line takes 64 more: 54, 118,
    // 182. In 16-bit, x = 5 is also byte 10, so 27 samples fit first and 32 in each later line. A
    // 128-byte line leaves 118 bytes, and the next flush at 246 lies beyond the 200 staged
    // samples.
    const Case cases[] = {
        {"8-bit, 10 bytes past a 64-byte boundary", FlushPoints<RowWriter8x1>, 10, {54, 118, 182}},
        {"16-bit, 10 bytes past a 64-byte boundary", FlushPoints<RowWriter16x1>, 5, {27, 59, 91, 123, 155, 187}},
        {"8-bit SSE", FlushPoints<RowWriter8x1Sse>, 10, {54, 118, 182}},
        {"16-bit SSE", FlushPoints<RowWriter16x1Sse>, 5, {27, 59, 91, 123, 155, 187}},
        {"8-bit SSE2, 128-byte lines", FlushPoints<RowWriter8x1Sse2>, 10, {118}},
        {"16-bit SSE2, 128-byte lines", FlushPoints<RowWriter16x1Sse2>, 5, {59, 123, 187}},
        {"8-bit on a boundary: whole lines", FlushPoints<RowWriter8x1>, 64, {64, 128, 192}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.run(c.x, 200), c.expected);
    }
}

TEST(RowWriter, FloatStagersTruncateAndSaturate) {
    struct Case { float in; unsigned out8, out16; };
    // The fraction is cut off, not rounded, and the 8-bit result is the high byte of the whole
    // part: 255.9 becomes 255 and then 0, while 256.5 becomes 256 and then 1. Values outside
    // 0..65535 are held to the nearer end, even those far beyond the range of an int.
    const Case cases[] = {{65535.9f, 255, 65535}, {-3.0f, 0, 0},      {511.0f, 1, 511},   {70000.0f, 255, 65535},
                          {255.9f, 0, 255},       {1e20f, 255, 65535}, {-1e20f, 0, 0}, {256.5f, 1, 256}};
    AlignedImage img8(64, 1, kColourRgb, 1, 64), img16(64, 1, kColourRgb, 2, 128);
    RowWriter8 w8;
    RowWriter16 w16;
    RowWriter8Sse2 v8;
    RowWriter16Sse v16;
    w8.Open(img8.buffer, {0, 0, 64, 1});
    w16.Open(img16.buffer, {0, 0, 64, 1});
    w8.MoveTo(0, 0);
    w16.MoveTo(0, 0);
    for (const Case& c : cases) {
        // The two writers use different planes, 1 and 2, so the checks below also catch a stager
        // that ignores its plane argument.
        w8.SetFloat8(1, c.in);
        w16.SetFloat16(2, c.in);
        w8.Next();
        w16.Next();
    }
    w8.Close();
    w16.Close();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].in);
        EXPECT_EQ(img8.memory.aligned[64 + i], cases[i].out8);
        std::uint16_t v;
        // Plane 2 starts two strides of 128 bytes in, and each sample takes 2 bytes. The copy
        // avoids reading the byte buffer through a pointer of another type.
        std::memcpy(&v, img16.memory.aligned + 2 * 128 + 2 * i, 2);
        EXPECT_EQ(v, cases[i].out16);
    }
    // The four-wide stagers give the same values.
    AlignedImage four8(64, 1, kColourRgb, 1, 64), four16(64, 1, kColourRgb, 2, 128);
    v8.Open(four8.buffer, {0, 0, 64, 1});
    v16.Open(four16.buffer, {0, 0, 64, 1});
    v8.MoveTo(0, 0);
    v16.MoveTo(0, 0);
    // The number of cases must stay a multiple of four, since each pass reads cases[i] to cases[i
    // + 3].
    for (std::size_t i = 0; i < std::size(cases); i += 4) {
        const float in[4] = {cases[i].in, cases[i + 1].in, cases[i + 2].in, cases[i + 3].in};
        v8.SetFloat8x4(1, in);
        v16.SetFloat16x4(2, in);
        v8.Skip(4);
        v16.Skip(4);
    }
    v8.Close();
    v16.Close();
    // Compares the full three planes, so the planes that were not staged must match the
    // one-at-a-time result too.
    EXPECT_EQ(0, std::memcmp(four8.memory.aligned, img8.memory.aligned, 3 * 64));
    EXPECT_EQ(0, std::memcmp(four16.memory.aligned, img16.memory.aligned, 3 * 128));
}

// Groups of four that do not divide the room overshoot the line boundary; the bytes must
// still be those of the one-at-a-time plain writer.
template <class Four, class One>
void CompareFourWide(int x) {
    constexpr int bytes = Four::kBytes;
    constexpr int plane = Four::kPlanes - 1;
    const int type = Four::kPlanes == 1 ? kColourGrey : kColourRgb;
    TestImage four(400, 1, type, bytes, 2), one(400, 1, type, bytes, 2);
    Four w4;
    One w1;
    w4.Open(four.get(), {0, 0, 400, 1});
    w1.Open(one.get(), {0, 0, 400, 1});
    w4.MoveTo(x, 0);
    w1.MoveTo(x, 0);
    // Stops while a full group still fits the row. With x = 1 there are 399 columns, so 99 groups
    // cover 396 and the last three stay untouched in both images.
    for (int i = 0; i + 4 <= 400 - x; i += 4) {
        float v[4];
        for (int j = 0; j < 4; ++j) {
            // Steps of 211 that wrap at 65536 vary the high and the low byte, so swapped or
            // shifted samples inside a group show up.
            v[j] = static_cast<float>((i + j) * 211 % 65536);
            if constexpr (bytes == 1) w1.SetFloat8(plane, v[j]);
            else w1.SetFloat16(plane, v[j]);
            w1.Next();
        }
        if constexpr (bytes == 1) w4.SetFloat8x4(plane, v);
        else w4.SetFloat16x4(plane, v);
        w4.Skip(4);
    }
    w4.Close();
    w1.Close();
    EXPECT_EQ(four.Samples(), one.Samples()) << "x " << x;
}

TEST(RowWriter, FourWideGroupsMayOvershootTheRoom) {
    // If the row starts on a line boundary, x = 1 leaves 63 bytes of a 64-byte line. Fifteen 8-bit
    // groups fill 60, and the sixteenth runs one sample over. Other starts give other overshoots,
    // and x = 0 gives none.
    for (int x : {0, 1, 2, 3, 6}) {
        CompareFourWide<RowWriter8Sse2, RowWriter8>(x);
        CompareFourWide<RowWriter16Sse2, RowWriter16>(x);
        CompareFourWide<RowWriter8x1Sse, RowWriter8x1>(x);
        CompareFourWide<RowWriter16x1Sse, RowWriter16x1>(x);
    }
}

TEST(RowWriter, ScaledStagersDropTheLowByte) {
    AlignedImage img(4, 1, kColourRgb, 1, 64);
    RowWriter8 w;
    w.Open(img.buffer, {0, 0, 4, 1});
    w.MoveTo(0, 0);
    // The staged value is divided by 256 with the remainder dropped: 65535 gives 255, 255 gives 0
    // and 256 gives 1.
    w.SetScaled8(65535);
    w.SetScaled8Plane1(255);
    w.SetScaled8Plane2(256);
    w.Next();
    w.Close();
    EXPECT_EQ(img.memory.aligned[0], 255);
    EXPECT_EQ(img.memory.aligned[64], 0);
    EXPECT_EQ(img.memory.aligned[128], 1);
}

TEST(RowWriter, WritesNothingUntilFlushedAndNothingOutsideItsTile) {
    TestImage img(10, 2, kColourGrey, 1, {{0, 0, 6, 2}});
    {
        RowWriter8x1 w;  // closed right after MoveTo
        w.Open(img.get(), {0, 0, 6, 2});
        w.MoveTo(1, 0);
        w.Close();
    }
    {
        RowWriter8x1 w;  // no tile holds the rectangle
        // The rectangle spans columns 4 to 9, while the tile ends at column 5. Overlapping is not
        // enough, so columns 4 and 5 must stay 0 as well.
        w.Open(img.get(), {4, 0, 6, 2});
        w.MoveTo(4, 0);
        for (int i = 0; i < 6; ++i, w.Next()) w.Set8(9);
    }
    {
        RowWriter8x1Sse2 w;  // a row starting outside the tile, then one running past its end
        w.Open(img.get(), {0, 0, 6, 2});
        w.MoveTo(7, 0);
        for (int i = 0; i < 3; ++i, w.Next()) w.Set8(7);
        w.MoveTo(3, 1);
        // Only columns 3 to 5 lie in the tile, so three of the ten samples land. There is no
        // Close, so they must have arrived by the time the writer is destroyed.
        for (int i = 0; i < 10; ++i, w.Next()) w.Set8(5);
    }
    std::vector<unsigned> expected(20, 0);
    // Samples come row by row, so 10 + x is column x of row 1.
    for (int x = 3; x < 6; ++x) expected[10 + x] = 5;
    EXPECT_EQ(img.Samples(), expected);
}

// Stages `n` samples from (x, y) in every plane with one value pattern; the image's bytes after.
template <class W>
std::vector<unsigned> WriteRun(int x, int n) {
    constexpr int planes = W::kPlanes;
    TestImage img(400, 2, planes == 1 ? kColourGrey : kColourRgb, W::kBytes, 5 * W::kBytes);
    W w;
    w.Open(img.get(), {0, 0, 400, 2});
    for (int y = 0; y < 2; ++y) {
        // Row 1 starts without a Close in between, so the unfinished tail of row 0 must not be
        // lost when the writer moves.
        w.MoveTo(x, y);
        for (int i = 0; i < n; ++i, w.Next()) {
            // Stays within 1..250, so v + 2 still fits a byte and no staged sample is 0, the value
            // of an untouched one. The 16-bit form below reaches 250 * 251 = 62750, which also
            // fits.
            const unsigned v = (37u * i + 11u * y) % 250 + 1;
            if constexpr (W::kBytes == 1) {
                w.Set8(v);
                if constexpr (planes == 3) {
                    w.Set8Plane1(v + 1);
                    w.Set8Plane2(v + 2);
                }
            } else {
                w.Set16(v * 251);
                if constexpr (planes == 3) {
                    w.Set16Plane1(v + 1);
                    w.Set16Plane2(v + 2);
                }
            }
        }
    }
    w.Close();
    return img.Samples();
}

TEST(RowWriter, EveryLevelWritesThePlainBytes) {
    // Odd starts and lengths: partial first lines, whole lines and tails.
    for (int x : {0, 1, 5, 13, 64}) {
        // 127, 128 and 129 lie around one 128-byte line, while 1 and 7 are too short to fill any
        // line and depend on the final flush.
        for (int n : {1, 7, 54, 64, 127, 128, 129, 300}) {
            if (x + n > 400) continue;
            SCOPED_TRACE("x " + std::to_string(x) + " n " + std::to_string(n));
            EXPECT_EQ(WriteRun<RowWriter8Sse>(x, n), WriteRun<RowWriter8>(x, n));
            EXPECT_EQ(WriteRun<RowWriter8Sse2>(x, n), WriteRun<RowWriter8>(x, n));
            EXPECT_EQ(WriteRun<RowWriter16Sse>(x, n), WriteRun<RowWriter16>(x, n));
            EXPECT_EQ(WriteRun<RowWriter16Sse2>(x, n), WriteRun<RowWriter16>(x, n));
            EXPECT_EQ(WriteRun<RowWriter8x1Sse>(x, n), WriteRun<RowWriter8x1>(x, n));
            EXPECT_EQ(WriteRun<RowWriter8x1Sse2>(x, n), WriteRun<RowWriter8x1>(x, n));
            EXPECT_EQ(WriteRun<RowWriter16x1Sse>(x, n), WriteRun<RowWriter16x1>(x, n));
            EXPECT_EQ(WriteRun<RowWriter16x1Sse2>(x, n), WriteRun<RowWriter16x1>(x, n));
            // And the plain bytes are the staged values.
            const std::vector<unsigned> plain = WriteRun<RowWriter8x1>(x, n);
            // Comparing writers with each other would miss a fault they share, so the plain row is
            // checked against the formula. For n = 64 the last sample is 37 * 63 % 250 + 1 = 82.
            EXPECT_EQ(plain[x], 1u);
            EXPECT_EQ(plain[x + n - 1], (37u * (n - 1)) % 250 + 1);
            // When the run ends at column 400 the next index would already be the first sample of
            // row 1.
            if (x + n < 400) {
                EXPECT_EQ(plain[x + n], 0u);
            }
        }
    }
}

TEST(RowWriter, CopyFromConvertsBetweenDepths) {
    TestImage src8(100, 1, kColourRgb, 1), src16(100, 1, kColourRgb, 2);
    src8.Fill([](int x, int, int k) { return (x * 3u + k) % 256; });
    // The largest value is 99 * 655 + 2 = 64847, so the 16-bit source needs no wrap, unlike the
    // 8-bit one above, which reaches 299.
    src16.Fill([](int x, int, int k) { return x * 655u + k; });
    struct Case {
        const char* name;
        const TestImage& src;
        int dstBytes;
        unsigned (*expected)(unsigned);
    };
    const Case cases[] = {
        {"8 to 16: times 256", src8, 2, [](unsigned v) { return v * 256; }},
        {"16 to 8: low byte dropped", src16, 1, [](unsigned v) { return v >> 8; }},
        {"16 to 16 unchanged", src16, 2, [](unsigned v) { return v; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestImage dst(100, 1, kColourRgb, c.dstBytes, 6);
        RowReader8x3H r8;
        RowReader16x3H r16;
        // Generic because the two writers are unrelated types. The reader is picked from the
        // source depth, where 24 bits per pixel means three 8-bit planes.
        auto copy = [&](auto& writer) {
            writer.Open(dst.get(), {0, 0, 100, 1});
            writer.MoveTo(0, 0);
            if (c.src->bitsPerPixel == 24) {
                r8.Open(c.src.get(), {0, 0, 100, 1});
                r8.MoveTo(0, 0);
                writer.CopyFrom(r8, 100);
            } else {
                r16.Open(c.src.get(), {0, 0, 100, 1});
                r16.MoveTo(0, 0);
                writer.CopyFrom(r16, 100);
            }
            writer.Close();
        };
        if (c.dstBytes == 1) {
            RowWriter8 w;
            copy(w);
        } else {
            RowWriter16 w;
            copy(w);
        }
        for (int x = 0; x < 100; ++x)
            for (int k = 0; k < 3; ++k) ASSERT_EQ(dst.Get(x, 0, k), c.expected(c.src.Get(x, 0, k))) << x << " " << k;
    }
}

// ---- Accessors ----

TEST(PixelAccessor, LeftOfTheTileWritesTheFirstColumn) {
    // The tile covers columns 4..9 of a 10-pixel row; the accessor's rectangle starts in it.
    TestImage img(10, 1, kColourRgb, 2, {{4, 0, 6, 1}});
    PixelAccessor16 a;
    a.Open(img.get(), {4, 0, 6, 1});
    // The count runs to the tile's right edge and includes the columns left of it: 4 + 6 - 1 = 9.
    EXPECT_EQ(a.MoveTo(1, 0), 9);
    std::vector<unsigned> first;
    for (unsigned v = 1; v <= 5; ++v, a.Next()) {
        a.SetPlane(v, 1);
        // Read back before Close, which works because an accessor's write reaches the image at
        // once.
        first.push_back(img.Get(4, 0, 1));
    }
    a.Close();
    EXPECT_EQ(first, (std::vector<unsigned>{1, 2, 3, 4, 4}));  // x = 1, 2, 3 and 4 land on column 4
    EXPECT_EQ(img.Get(5, 0, 1), 5u);
}

TEST(PixelAccessor, MovesOnToTheNextTileAndStaysOnTheLastSample) {
    TestImage img = TestImage::Columns(10, 2, kColourGrey, 1, 4);  // tiles 0..3, 4..7, 8..9
    PixelAccessor8 a;
    a.Open(img.get(), {0, 0, 10, 2});
    a.MoveTo(2, 1);
    // Ten writes start at column 2, so 8 lands on the last column, 9. The accessor then stays
    // there, and 9 and 10 overwrite it in turn.
    for (unsigned v = 1; v <= 10; ++v, a.Next()) a.Set(v);
    a.Close();
    EXPECT_EQ(img.Samples(), (std::vector<unsigned>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
                                                    0, 0, 1, 2, 3, 4, 5, 6, 7, 10}));
}

TEST(PixelAccessor, ScaledWritesAndNoTile) {
    TestImage img(4, 1, kColourRgb, 1, {{0, 0, 2, 1}});
    PixelAccessor8 a;
    a.Open(img.get(), {0, 0, 4, 1});
    a.MoveTo(1, 0);
    a.SetScaled(65535);
    a.SetScaledPlane(256, 2);
    EXPECT_EQ(a.Get(), 255u);
    EXPECT_EQ(a.MoveTo(3, 0), 0);  // no tile holds column 3: a scratch sample takes the writes
    a.SetPlane(9, 1);
    a.Next();
    a.Set(9);
    a.Close();
    PixelAccessor8 none;
    // This rectangle has no tile at all, and the write of 7 must leave no trace in the image.
    none.Open(img.get(), {2, 0, 2, 1});
    none.MoveTo(2, 0);
    none.Set(7);
    none.Close();
    // Samples are listed plane by plane, four to a plane: index 1 is column 1 of plane 0, and
    // index 9 is column 1 of plane 2.
    EXPECT_EQ(img.Samples(), (std::vector<unsigned>{0, 255, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}));
}

// ---- Utilities ----

TEST(AlignedBuffer, AlignedPointerLiesStrictlyAboveRaw) {
    for (std::size_t alignment : {16u, 64u, 128u}) {
        AlignedBuffer b(100, alignment);
        const auto raw = reinterpret_cast<std::uintptr_t>(b.raw);
        const auto aligned = reinterpret_cast<std::uintptr_t>(b.aligned);
        EXPECT_EQ(aligned % alignment, 0u);
        EXPECT_GT(aligned, raw);
        EXPECT_LE(aligned - raw, alignment);
        // An address that is already aligned still moves up by a full step, so the gap is 1 to
        // alignment bytes and never 0. The allocation therefore has to hold up to alignment bytes
        // more than the requested size.
        if (raw % alignment == 0) {
            EXPECT_EQ(aligned, raw + alignment);
        }
        std::memset(b.aligned, 1, 100);  // the whole size fits (ASan build checks)
        b.Free();
        EXPECT_EQ(b.raw, nullptr);
        EXPECT_EQ(b.aligned, nullptr);
    }
}

TEST(PixelHelpers, ClampAndScale) {
    EXPECT_EQ(Clamp(-1, 0, 5), 0);
    EXPECT_EQ(Clamp(6, 0, 5), 5);
    EXPECT_EQ(Clamp(3, 0, 5), 3);
    EXPECT_EQ(ScaleByteTo16(255), 65280);
    EXPECT_EQ(ScaleToByte(65535), 255);
    // The sign is kept: -256 / 256 is -1, not a wrapped 255.
    EXPECT_EQ(ScaleToByte(-256), -1);
    ScalarFloat s = ScalarFloat::FromInt(3);
    // 3 * 2.5 = 7.5, and the next line adds 0.25 * 2 = 0.5, which makes exactly 8.
    s *= 2.5f;
    s += 0.25f * ScalarFloat(2.0f);
    EXPECT_EQ(s.ToInt(), 8);
    // Cuts toward zero; rounding down would give -8.
    EXPECT_EQ(ScalarFloat(-7.9f).ToInt(), -7);
    float out = 0;
    ScalarFloat::Load(&s.v).Store(&out);
    EXPECT_EQ(out, 8.0f);
}

}  // namespace
