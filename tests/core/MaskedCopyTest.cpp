/*
 * Checks copying a rectangle between two images with a mask that selects planes, across 8-bit and
 * 16-bit samples, colour types, tile layouts and implementation levels. A source is filled with a
 * pattern and a destination with a fixed value, the expected destination is computed sample by
 * sample in plain code, and the whole image is compared afterwards. Comparing everything also
 * catches writes outside the target. The expected samples must be computed before the copy,
 * because they start from the destination's old contents.
 */
#include "core/MaskedCopy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/TestImage.h"

namespace {

using test::TestImage;

// The plain level must stay first: the tiled test computes its expected samples on that pass and
// reuses them for the later levels.
constexpr int kLevels[] = {kImplAnsiC, kImplSse, kImplSse2};

// Gives a value that depends on column, row and plane, so a copy from the wrong place shows up. At
// 8 bits, x = 1, y = 2, k = 1 gives 7 + 26 + 29 = 62; larger sums wrap to the sample's range.
unsigned Pattern(int bytes, int x, int y, int k) {
    return bytes == 1 ? (x * 7u + y * 13u + k * 29u) & 255u : (x * 1031u + y * 4099u + k * 8191u) & 65535u;
}
// Fills destinations before a copy. Samples outside the target must still hold it afterwards.
unsigned Sentinel(int bytes) { return bytes == 1 ? 0x5Au : 0x5A5Au; }

void FillPattern(TestImage& img, int bytes) {
    img.Fill([bytes](int x, int y, int k) { return Pattern(bytes, x, y, k); });
}
void FillSentinel(TestImage& img, int bytes) {
    img.Fill([bytes](int, int, int) { return Sentinel(bytes); });
}

// Widening multiplies by 256, so 255 becomes 65280 and not 65535; narrowing drops the low byte, so
// 0x1280 becomes 0x12. A value taken from 8 to 16 bits and back is unchanged.
unsigned Convert(unsigned v, int from, int to) {
    if (from == to) return v;
    return from == 1 ? v * 256 : v >> 8;
}

// What the destination must hold after copying: selected planes of the target converted
// from the source, everything else as it was.
std::vector<unsigned> Expected(const TestImage& src, const TestImage& dst, TileRect r, int px, int py,
                               unsigned mask) {
    const int from = BytesPerSample(src.get()), to = BytesPerSample(dst.get());
    // Samples come as one list, plane after plane and row after row, so plane k, row y, column x
    // sits at (k * h + y) * w + x.
    std::vector<unsigned> out = dst.Samples();
    const int w = dst->width, h = dst->height;
    for (int k = 0; k < 3; ++k) {
        if (!(mask & (1u << k))) continue;
        // Nothing is clipped here, so the rectangle and the point must lie inside their images;
        // otherwise the index would leave the list. Tests of refused copies therefore don't call
        // this for refused cases.
        for (int y = 0; y < r.h; ++y)
            for (int x = 0; x < r.w; ++x)
                out[(k * h + py + y) * w + px + x] = Convert(src.Get(r.x + x, r.y + y, k), from, to);
    }
    return out;
}

// A tile layout together with the padding after each row. The padding is counted in samples and is
// multiplied by the sample size where an image is built.
struct Shape {
    const char* name;
    std::vector<TileRect> (*tiles)(int w, int h);
    int rowPad;
};
std::vector<TileRect> OneTile(int w, int h) { return {{0, 0, w, h}}; }
// 64-pixel-wide columns: every row is split.
std::vector<TileRect> Columns64(int w, int h) {
    // The last column takes what is left: a width of 300 gives four columns of 64 and one of 44.
    std::vector<TileRect> t;
    for (int x = 0; x < w; x += 64) t.push_back({x, 0, std::min(64, w - x), h});
    return t;
}
// Uneven bands: side-by-side tiles of different heights.
std::vector<TileRect> Uneven(int w, int h) {
    // For 300 x 6 this gives a 100 x 2 tile, a 200 x 6 tile beside it and a 100 x 4 tile below the
    // first. Crossing x = 100 thus changes tile in every row, while the left part also changes at
    // y = 2.
    const int a = w / 3, b = h / 3;
    return {{0, 0, a, b}, {a, 0, w - a, h}, {0, b, a, h - b}};
}

TEST(MaskedCopy, SampleConversionAtEveryLevel) {
    struct Case {
        int from, to;
        unsigned in, out;
    };
    const Case cases[] = {{1, 2, 255, 65280}, {1, 2, 1, 256},     {2, 1, 65535, 255}, {2, 1, 255, 0},
                          {1, 1, 200, 200},   {2, 2, 12345, 12345}, {2, 1, 0x1280, 0x12}};
    for (const Case& c : cases) {
        for (int level : kLevels) {
            // Mask 7 copies whole pixels and mask 2 a single plane. Both include plane 1, which is
            // why the checks below read that plane.
            for (unsigned mask : {7u, 2u}) {
                SCOPED_TRACE(std::to_string(c.from) + "->" + std::to_string(c.to) + " level " +
                             std::to_string(level) + " mask " + std::to_string(mask));
                TestImage src(5, 3, kColourRgb, c.from), dst(5, 3, kColourRgb, c.to);
                src.Fill([&](int, int, int) { return c.in; });
                FillSentinel(dst, c.to);
                // The 3 x 2 rectangle lands on columns 2 to 4 and rows 0 to 1. The checks look at
                // its first and last sample and at the neighbour just left of it.
                const TileRect rect{1, 1, 3, 2};
                const int point[2] = {2, 0};
                ASSERT_EQ(CopyRectToAtLevel(level, src.get(), dst.get(), &rect, point, mask), IPM_OK);
                EXPECT_EQ(dst.Get(2, 0, 1), c.out);
                EXPECT_EQ(dst.Get(4, 1, 1), c.out);
                EXPECT_EQ(dst.Get(1, 0, 1), Sentinel(c.to));
            }
        }
    }
}

TEST(MaskedCopy, ChannelMasksSelectPlanes) {
    struct Case {
        unsigned mask;
        unsigned planesWritten;
    };
    // With an RGB source and destination just the low three bits matter: 8 writes nothing, 15 acts
    // as 7 and 0x102 as 2. Stray higher bits are no error here.
    const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {4, 4}, {5, 5}, {7, 7}, {8, 0}, {15, 7}, {0x102, 2}};
    for (const Case& c : cases) {
        for (int level : kLevels) {
            SCOPED_TRACE("mask " + std::to_string(c.mask) + " level " + std::to_string(level));
            TestImage src(20, 6, kColourRgb, 1), dst(20, 6, kColourRgb, 2);
            FillPattern(src, 1);
            FillSentinel(dst, 2);
            const TileRect rect{3, 1, 14, 4};
            const int point[2] = {5, 2};
            // Taken before the copy, while the destination still holds its fill value.
            const std::vector<unsigned> expected = Expected(src, dst, rect, 5, 2, c.planesWritten);
            EXPECT_EQ(CopyRectToAtLevel(level, src.get(), dst.get(), &rect, point, c.mask), IPM_OK);
            EXPECT_EQ(dst.Samples(), expected);
        }
    }
}

TEST(MaskedCopy, GreySourceTakesOnlyPlaneZero) {
    struct Case {
        unsigned mask;
        IPMResult status;
        bool written;
    };
    // A grey source has one plane, so any mask bit above bit 0 is refused, even bit 3, which an
    // RGB source ignores: compare mask 9 here with mask 8 in the test above. Mask 0 succeeds
    // without writing.
    const Case cases[] = {{1, IPM_OK, true}, {0, IPM_OK, false}, {2, IPM_OUT_OF_BOUNDS, false},
                          {4, IPM_OUT_OF_BOUNDS, false}, {7, IPM_OUT_OF_BOUNDS, false}, {9, IPM_OUT_OF_BOUNDS, false}};
    for (const Case& c : cases) {
        for (int dstType : {kColourGrey, kColourRgb}) {
            SCOPED_TRACE("mask " + std::to_string(c.mask) + " destination type " + std::to_string(dstType));
            TestImage src(8, 4, kColourGrey, 2), dst(8, 4, dstType, 1);
            FillPattern(src, 2);
            FillSentinel(dst, 1);
            const TileRect rect{0, 0, 8, 4};
            // A refused copy is compared with mask 0, which gives the destination exactly as it
            // was.
            const std::vector<unsigned> expected = Expected(src, dst, rect, 0, 0, c.written ? 1 : 0);
            EXPECT_EQ(CopyRect(src.get(), dst.get(), &rect, c.mask), c.status);
            EXPECT_EQ(dst.Samples(), expected);
        }
    }
}

TEST(MaskedCopy, RefusalsLeaveTheDestinationUntouched) {
    // Source and destination 10 x 8; the destination may be grey or lack tiles.
    struct Case {
        const char* name;
        TileRect rect;
        int px, py;
        unsigned mask;
        IPMResult status;
        int dstType = kColourRgb;
    };
    // Edges may be touched: 2 + 8 = 10 columns and 3 + 5 = 8 rows just fit. Height 0 succeeds, but
    // width 0 with rows to copy is refused. Bounds are checked even when the mask selects nothing.
    // For the huge width, 1 + 2147483647 does not fit an int, so a plain sum would turn negative
    // and pass.
    const Case cases[] = {
        {"last column and row of both images", {2, 3, 8, 5}, 0, 3, 7, IPM_OK},
        {"height 0 copies nothing", {2, 3, 5, 0}, 1, 1, 7, IPM_OK},
        {"one column past the source", {3, 3, 8, 5}, 0, 0, 7, IPM_OUT_OF_BOUNDS},
        {"one row past the destination", {0, 0, 4, 5}, 0, 4, 7, IPM_OUT_OF_BOUNDS},
        {"out of bounds with mask 0", {3, 3, 8, 5}, 0, 0, 0, IPM_OUT_OF_BOUNDS},
        {"negative source x", {-1, 0, 4, 4}, 0, 0, 7, IPM_OUT_OF_BOUNDS},
        {"negative source y", {0, -2, 4, 4}, 0, 0, 1, IPM_OUT_OF_BOUNDS},
        {"negative point x", {0, 0, 4, 4}, -3, 0, 7, IPM_OUT_OF_BOUNDS},
        {"negative point y", {0, 0, 4, 4}, 0, -1, 2, IPM_OUT_OF_BOUNDS},
        {"width 0 with a positive height", {0, 0, 0, 3}, 0, 0, 7, IPM_OUT_OF_BOUNDS},
        {"negative width", {4, 0, -3, 3}, 0, 0, 7, IPM_OUT_OF_BOUNDS},
        {"negative height", {0, 4, 3, -2}, 0, 0, 7, IPM_OUT_OF_BOUNDS},
        {"huge width does not wrap", {1, 0, 2147483647, 1}, 0, 0, 7, IPM_OUT_OF_BOUNDS},
        {"whole pixels into a grey destination", {0, 0, 4, 4}, 0, 0, 7, IPM_OUT_OF_BOUNDS, kColourGrey},
        {"plane 1 into a grey destination", {0, 0, 4, 4}, 0, 0, 2, IPM_OUT_OF_BOUNDS, kColourGrey},
        {"plane 0 into a grey destination", {0, 0, 4, 4}, 0, 0, 1, IPM_OK, kColourGrey},
        {"mask 8 into a grey destination", {0, 0, 4, 4}, 0, 0, 8, IPM_OK, kColourGrey},
    };
    for (const Case& c : cases) {
        for (int level : kLevels) {
            SCOPED_TRACE(std::string(c.name) + ", level " + std::to_string(level));
            TestImage src(10, 8, kColourRgb, 1), dst(10, 8, c.dstType, 1);
            FillPattern(src, 1);
            FillSentinel(dst, 1);
            const int point[2] = {c.px, c.py};
            // A grey destination has plane 0 alone, so mask 8 succeeds there without writing
            // anything.
            const unsigned planes = c.dstType == kColourGrey ? (c.mask & 1) : (c.mask & 7);
            // Refused rectangles reach outside the images and must not be passed to Expected, so
            // the old samples serve as the expectation.
            const std::vector<unsigned> expected =
                c.status == IPM_OK ? Expected(src, dst, c.rect, c.px, c.py, planes) : dst.Samples();
            EXPECT_EQ(CopyRectToAtLevel(level, src.get(), dst.get(), &c.rect, point, c.mask), c.status);
            EXPECT_EQ(dst.Samples(), expected);
        }
    }
}

TEST(MaskedCopy, UnsupportedDepthsAndMissingTilesAreReported) {
    // Depth here means bits per pixel: 8-bit CMYK has 4 * 8 = 32, and RGB with four bytes per
    // sample has 3 * 32 = 96. Neither has a copy routine, whichever side it is on.
    TestImage rgb8(10, 4, kColourRgb, 1), cmyk8(10, 4, kColourCmyk, 1), deep(10, 4, kColourRgb, 4);
    // The destination covers only columns 0..5.
    TestImage partial(10, 4, kColourRgb, 1, {{0, 0, 6, 4}});
    FillPattern(rgb8, 1);
    FillPattern(cmyk8, 1);
    FillSentinel(partial, 1);
    // Eight columns fit the 10-wide images, so the plain bounds check passes. The refusal for the
    // partial image must come from columns 6 and 7, which no tile covers.
    const TileRect rect{0, 0, 8, 4};
    const int origin[2] = {0, 0};
    struct Case {
        const char* name;
        const TestImage& src;
        const TestImage& dst;
        unsigned mask;
        IPMResult status;
    };
    const Case cases[] = {
        {"32-bit source", cmyk8, rgb8, 7, IPM_UNSUPPORTED_DEPTH},
        {"32-bit destination", rgb8, cmyk8, 7, IPM_UNSUPPORTED_DEPTH},
        {"32-bit destination, one plane", rgb8, cmyk8, 2, IPM_UNSUPPORTED_DEPTH},
        {"96-bit source", deep, rgb8, 7, IPM_UNSUPPORTED_DEPTH},
        {"destination without a tile for part of the target", rgb8, partial, 7, IPM_OUT_OF_BOUNDS},
        {"source without a tile for part of the rectangle", partial, rgb8, 7, IPM_OUT_OF_BOUNDS},
    };
    for (const Case& c : cases) {
        for (int level : kLevels) {
            SCOPED_TRACE(std::string(c.name) + ", level " + std::to_string(level));
            // The images are shared by all cases and levels, and rgb8 serves as source and as
            // destination. The snapshot is taken anew before each copy.
            const std::vector<unsigned> before = c.dst.Samples();
            EXPECT_EQ(CopyRectToAtLevel(level, c.src.get(), c.dst.get(), &rect, origin, c.mask), c.status);
            EXPECT_EQ(c.dst.Samples(), before);
        }
    }
}

TEST(MaskedCopy, CopyRectOntoItselfTouchesNothing) {
    TestImage img(6, 6, kColourRgb, 1);
    FillPattern(img, 1);
    const std::vector<unsigned> before = img.Samples();
    // Reaches to 13 in a 6 x 6 image. The result is still IPM_OK, because the same image on both
    // sides ends the call before the bounds are looked at.
    const TileRect outside{4, 4, 9, 9};
    EXPECT_EQ(CopyRect(img.get(), img.get(), &outside, 7), IPM_OK);
    EXPECT_EQ(img.Samples(), before);
}

TEST(MaskedCopy, CopyRectUsesTheRectangleOrigin) {
    TestImage src(6, 6, kColourRgb, 2), dst(6, 6, kColourRgb, 2);
    FillPattern(src, 2);
    FillSentinel(dst, 2);
    // CopyRect takes no target point; the samples land at (1, 2) in the destination as well. Mask
    // 5 leaves plane 1 untouched.
    const TileRect rect{1, 2, 3, 3};
    const std::vector<unsigned> expected = Expected(src, dst, rect, 1, 2, 5);
    EXPECT_EQ(CopyRect(src.get(), dst.get(), &rect, 5), IPM_OK);
    EXPECT_EQ(dst.Samples(), expected);
}

// Every level writes the same bytes as the plain one, at every depth pair, for one- and
// three-plane sources, on images whose tiles split rows and whose rows sit at odd addresses.
TEST(MaskedCopy, EveryLevelWritesThePlainBytesOnTiledImages) {
    // Odd padding makes rows of 8-bit samples start at odd addresses, so routines that work on 16
    // bytes at a time meet unaligned data. Source and destination layouts are combined freely, so
    // their seams rarely coincide.
    const Shape shapes[] = {{"one tile", OneTile, 0}, {"64-pixel columns", Columns64, 3}, {"uneven bands", Uneven, 5}};
    const int w = 300, h = 6;
    for (int colourType : {kColourRgb, kColourGrey}) {
        for (int from : {1, 2}) {
            for (int to : {1, 2}) {
                for (const Shape& srcShape : shapes) {
                    for (const Shape& dstShape : shapes) {
                        // Grey has a single plane and allows just mask 1; RGB runs both the
                        // whole-pixel copy and a copy that skips the middle plane.
                        for (unsigned mask : colourType == kColourGrey ? std::vector<unsigned>{1}
                                                                       : std::vector<unsigned>{7, 5}) {
                            SCOPED_TRACE(std::string(colourType == kColourGrey ? "grey " : "rgb ") +
                                         std::to_string(from) + "->" + std::to_string(to) + " src " + srcShape.name +
                                         " dst " + dstShape.name + " mask " + std::to_string(mask));
                            TestImage src(w, h, colourType, from, srcShape.tiles(w, h), srcShape.rowPad * from);
                            FillPattern(src, from);
                            // A whole row from x = 0, and a piece from x = 5 ending 3 short.
                            const TileRect rects[] = {{0, 0, w, h}, {5, 1, w - 8, h - 2}};
                            // The second piece is 292 wide and goes from columns 5 to 296 of the
                            // source to columns 3 to 294 of the destination. The shift of two
                            // columns gives the two sides different alignment and puts their tile
                            // seams at different places within the piece.
                            const int points[][2] = {{0, 0}, {3, 0}};
                            for (int i = 0; i < 2; ++i) {
                                // Lives outside the level loop, so the samples computed on the
                                // plain pass also judge the SSE levels.
                                std::vector<unsigned> expected;
                                for (int level : kLevels) {
                                    // A fresh destination per level keeps the output of one level
                                    // from hiding a missing write in the next.
                                    TestImage dst(w, h, colourType, to, dstShape.tiles(w, h), dstShape.rowPad * to);
                                    FillSentinel(dst, to);
                                    if (level == kImplAnsiC)
                                        expected = Expected(src, dst, rects[i], points[i][0], points[i][1], mask);
                                    ASSERT_EQ(IPM_OK, CopyRectToAtLevel(level, src.get(), dst.get(), &rects[i],
                                                                        points[i], mask));
                                    EXPECT_EQ(dst.Samples(), expected) << "level " << level << " piece " << i;
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}

TEST(MaskedCopy, DispatchersRunTheProcessLevel) {
    // CopyRectTo and the one-piece dispatchers go through the level chosen for the process;
    // ALTIVEC and unknown levels run the plain bodies.
    TestImage src(40, 3, kColourRgb, 1), dst(40, 3, kColourRgb, 1);
    FillPattern(src, 1);
    const TileRect rect{0, 0, 40, 3};
    const int point[2] = {0, 0};
    // The braces turn the enumerator into an int, since the elements of such a list must share one
    // type.
    for (int level : {int{kImplAltivec}, 0, 99}) {
        FillSentinel(dst, 1);
        const std::vector<unsigned> expected = Expected(src, dst, rect, 0, 0, 7);
        EXPECT_EQ(CopyRectToAtLevel(level, src.get(), dst.get(), &rect, point, 7), IPM_OK);
        EXPECT_EQ(dst.Samples(), expected);
    }
    // The fill is renewed before each entry point is tried; otherwise the result of the previous
    // copy would already satisfy the comparison.
    FillSentinel(dst, 1);
    const std::vector<unsigned> expected = Expected(src, dst, rect, 0, 0, 7);
    EXPECT_EQ(CopyRectTo(src.get(), dst.get(), &rect, point, 7), IPM_OK);
    EXPECT_EQ(dst.Samples(), expected);
    FillSentinel(dst, 1);
    EXPECT_EQ(CopyMaskedColor({src.get(), dst.get(), &rect, point, 7}), IPM_OK);
    EXPECT_EQ(dst.Samples(), expected);
    TestImage grey(40, 3, kColourGrey, 2);
    EXPECT_EQ(CopyMaskedGrey({src.get(), grey.get(), &rect, point, 1}), IPM_OK);
    // Checks the last pixel of the copy: one plane of an RGB source may go into a grey image,
    // widened from 8 to 16 bits on the way.
    EXPECT_EQ(grey.Get(39, 2, 0), src.Get(39, 2, 0) << 8);
}

}  // namespace
