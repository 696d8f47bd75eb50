/*
 * Checks how image buffers describe their tiles: pixel size, tile lookup, data alignment, work
 * buffer strides and the rectangle helpers. Buffers are built through the factory functions and
 * held by an owning pointer, then reached either through their fields or through the acquire,
 * release and findtile entries of their access table. A region is acquired into a descriptor and
 * released from it afterwards, and both states of the descriptor are checked.
 */
#include "core/ImageBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Builds an image that is exactly one tile, with packed strides: a row takes w * bps bytes and a
// plane h such rows. Planes follow one another, so bps counts bytes per sample, not per pixel.
OwnedImageBuffer Tile(int colourType, int bps, TileRect t, std::uint8_t* data = nullptr) {
    return OwnedImageBuffer(NewImageBufferTile(t.w, t.h, t.x, t.y, t.w, t.h, colourType, bps, t.w * bps,
                                        t.w * t.h * bps, data, true));
}

TEST(ImageBuffer, BitsPerPixelFollowsColourTypeAndDepth) {
    struct Case { int colourType, bps, bits, channels; };
    const Case cases[] = {{kColourRgb, 2, 48, 3}, {kColourGrey, 1, 8, 1}, {kColourCmyk, 2, 64, 4},
                          {kColourLab, 1, 24, 3}, {kColourRgb, 1, 24, 3}};
    for (const Case& c : cases) {
        OwnedImageBuffer b = Tile(c.colourType, c.bps, {0, 0, 4, 4});
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->bitsPerPixel, c.bits);
        EXPECT_EQ(b->channels, c.channels);
        EXPECT_EQ(BytesPerSample(b.get()), c.bps);
    }
    // Colour types 3 and 0 match no known layout, so creation yields null instead of a buffer.
    EXPECT_EQ(Tile(3, 1, {0, 0, 4, 4}), nullptr);
    EXPECT_EQ(Tile(0, 1, {0, 0, 4, 4}), nullptr);
}

TEST(ImageBuffer, AcquireContainsClosedEdgesAndReportsTheTile) {
    OwnedImageBuffer b = Tile(kColourRgb, 1, {0, 0, 15, 15});
    struct Case { TileRect req; bool found; };
    // The far edge may be touched but not passed: 10 + 5 = 15 fits the 15-wide tile, 10 + 6 = 16
    // does not. An empty request at the corner (15, 15) still counts as inside.
    const Case cases[] = {{{10, 10, 5, 5}, true}, {{10, 10, 6, 5}, false}, {{15, 15, 0, 0}, true},
                          {{0, 0, 15, 15}, true}, {{-1, 0, 2, 2}, false}};
    for (const Case& c : cases) {
        RegionDescriptor d;
        b->access->acquire(b.get(), &c.req, kAccessRandom, &d);
        EXPECT_EQ(d.mode, kAccessRandom);
        if (c.found) {
            ASSERT_NE(d.tiles, nullptr);
            // The descriptor reports the whole tile that holds the request, not the requested
            // rectangle.
            EXPECT_EQ((TileRect{d.x, d.y, d.w, d.h}), (TileRect{0, 0, 15, 15}));
            EXPECT_EQ(d.tilesAcross * d.tilesDown, 1);
        } else {
            EXPECT_EQ(d.tiles, nullptr);
            EXPECT_EQ((TileRect{d.x, d.y, d.w, d.h}), (TileRect{-1, -1, 0, 0}));
        }
        b->access->release(b.get(), &d);
        EXPECT_EQ(d.tiles, nullptr);
        EXPECT_EQ(d.mode, kAccessRandom);  // release keeps the mode, also on an empty descriptor
        EXPECT_EQ(d.x, -1);
    }
}

TEST(ImageBuffer, ARequestOverTwoTilesFindsNothing) {
    // 300 bytes hold three planes of 10 x 10 samples. The vectors own this memory, hence the
    // borrowed flags below.
    std::vector<std::uint8_t> a(300), c(300);
    const TileRect rects[] = {{0, 0, 10, 10}, {10, 0, 10, 10}};
    const int rows[] = {10, 10}, planes[] = {100, 100};
    std::uint8_t* data[] = {a.data(), c.data()};
    const std::uint8_t borrowed[] = {1, 1};
    OwnedImageBuffer b(NewImageBuffer(2, 20, 10, kColourRgb, 1, rects, rows, planes, data, borrowed));
    RegionDescriptor d;
    // Spans x = 5 to 15 and so crosses the seam at x = 10; no single tile contains it.
    const TileRect across{5, 0, 10, 1};
    b->access->acquire(b.get(), &across, kAccessRead, &d);
    EXPECT_EQ(d.tiles, nullptr);
    TileInfo t;
    EXPECT_EQ(b->access->findtile(b.get(), 12, 3, &t), 0);
    EXPECT_EQ(t.x, 10);
    // The sevens show that a miss leaves the caller's struct as it was.
    TileInfo untouched{nullptr, 7, 7, 7, 7, 7, 7};
    EXPECT_EQ(b->access->findtile(b.get(), 20, 3, &untouched), 2);
    EXPECT_EQ(untouched.planeStride, 7);
}

TEST(ImageBuffer, TileDataIsAlignedUpTo16Bytes) {
    alignas(16) static std::uint8_t block[64];
    for (int offset : {0, 3, 15}) {
        OwnedImageBuffer b = Tile(kColourGrey, 1, {0, 0, 2, 2}, block + offset);
        // Offsets 3 and 15 both move up to the next multiple of 16, while the raw pointer keeps
        // the address passed in.
        const std::ptrdiff_t expected = offset == 0 ? 0 : 16;
        EXPECT_EQ(b->tileData[0] - block, expected) << "offset " << offset;
        EXPECT_EQ(b->tileRawData[0], block + offset);
    }
}

TEST(ImageBuffer, WorkBufferStridesAndAlignment) {
    struct Case { int bps, w, rowStride; };
    // Row stride is w * bps rounded up to 16: 10 * 2 = 20 gives 32, and 8 * 2 = 16 stays 16.
    const Case cases[] = {{1, 10, 16}, {2, 10, 32}, {1, 17, 32}, {2, 8, 16}, {1, 1, 16}};
    for (const Case& c : cases) {
        OwnedImageBuffer src = Tile(kColourRgb, c.bps, {0, 0, 100, 50});
        OwnedImageBuffer w(NewWorkBuffer(src.get(), {3, 4, c.w, 5}));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->rowStrides[0], c.rowStride);
        EXPECT_EQ(w->planeStrides[0], c.rowStride * 5);
        EXPECT_EQ(w->tileRects[0], (TileRect{3, 4, c.w, 5}));
        EXPECT_EQ(w->width, 100);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(w->tileData[0]) % 16, 0u);
        // Writing every byte of every plane stays inside the allocation (ASan build checks).
        for (int i = 0; i < w->planeStrides[0] * 3; ++i) w->tileData[0][i] = 1;
    }
    OwnedImageBuffer deep = Tile(kColourRgb, 4, {0, 0, 4, 4});
    EXPECT_EQ(NewWorkBuffer(deep.get(), {0, 0, 4, 4}), nullptr);
}

TEST(ImageBuffer, RectangleUtilities) {
    TileRect r{2, 3, 4, 5};
    // Each side moves outwards: x = 2 - 2, w = 4 + 2 * 2, y = 3 - 1, h = 5 + 2 * 1.
    InflateRect(r, 2, 1);
    EXPECT_EQ(r, (TileRect{0, 2, 8, 7}));
    TileRect c{-3, -2, 10, 10};
    ClipRectToSize(c, 5, 6);
    EXPECT_EQ(c, (TileRect{0, 0, 5, 6}));
    TileRect outside{10, 10, 2, 2};
    ClipRectToSize(outside, 5, 5);
    // An empty result is marked by a width of zero or less, so callers must not test for zero
    // alone.
    EXPECT_LE(outside.w, 0);
    TileRect i{0, 0, 10, 10};
    IntersectRect(i, {5, -5, 10, 10});
    EXPECT_EQ(i, (TileRect{5, 0, 5, 5}));
    TileRect disjoint{0, 0, 2, 2};
    IntersectRect(disjoint, {5, 5, 2, 2});
    EXPECT_LE(disjoint.w, 0);
}

}  // namespace
