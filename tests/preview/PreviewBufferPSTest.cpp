/*
 * Fills PreviewBufferPS objects from a PlaneHost whose planes hold values computed from x and y,
 * and compares the samples with results worked out separately in the test. The usual path is to
 * set the host's planes, build a buffer over the host's record, call Fill and read single samples
 * back through Sample. The host's counters and the fields left in its record show whether, and in
 * which pieces, pixels were requested. Failed fetches, a record that is in use and copying from an
 * already filled buffer are covered in the same way.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "PreviewTestSupport.h"
#include "preview/PreviewBufferPS.h"

namespace {

using tlv::test::PlaneHost;

// Reads one sample of channel c, with x and y counted in buffer samples from the buffer's corner.
// They are scaled back to image pixels for the lookup: in a buffer at (8, 4) with scale 4, sample
// (3, 2) is asked for at (20, 12). Adding c times the plane step reaches the channel in any
// layout. On failure it returns ~0u, which no 8 or 16 bit sample can equal, so the caller's
// comparison fails too.
unsigned Sample(PreviewBuffer& b, int x, int y, int c) {
    unsigned char* p = nullptr;
    int pixel, row, plane;
    const wxRect& r = b.GetRect();
    const int s = b.GetScale();
    EXPECT_TRUE(b.GetDataNoFill(wxRect(r.x + x * s, r.y + y * s, 1, 1), s, &p, &pixel, &row, &plane));
    if (!p) return ~0u;
    p += c * plane;
    if (b.GetBytesPerSample() == 1) return *p;
    std::uint16_t v;
    // Copying the two bytes avoids reading through a pointer that may not be aligned for a 16 bit
    // value.
    std::memcpy(&v, p, 2);
    return v;
}

TEST(PreviewBufferPS, WholeFetchCopiesPlanesIntoEveryLayout) {
    PlaneHost host(9, 5, kModeRGB);
    // The largest value is 8 + 40 + 200 = 248, so it fits in a byte, and the channel shows in the
    // hundreds.
    for (int c = 0; c < 3; ++c) host.Fill(c, [c](int x, int y) { return unsigned(x + 10 * y + 100 * c); });
    for (int layout : {0, 1, 2, 5}) {
        PreviewBufferPS b(wxRect(2, 1, 6, 3), 1, layout, kModeRGB, &host.record, false);
        ASSERT_TRUE(b.Fill()) << layout;
        // Sample (0, 0) is image pixel (2, 1), giving 2 + 10 = 12. Sample (5, 2) of channel 2 is
        // pixel (7, 3), giving 7 + 30 + 200 = 237.
        EXPECT_EQ(Sample(b, 0, 0, 0), 12u);
        EXPECT_EQ(Sample(b, 5, 2, 2), 237u) << layout;
        EXPECT_EQ(host.record.requestedLayout, layout);
    }
    EXPECT_EQ(host.record.inLoPlane, 0);
    EXPECT_EQ(host.record.inHiPlane, 2);
    EXPECT_EQ(host.fetchDepth, 0);  // every fetch bracketed by 1 and 0
    EXPECT_EQ(host.fetchBrackets, 4);
}

// The constructor without a layout and mode makes a mask buffer. With no transparency plane in the
// host the mask is 255 throughout; with one, its samples are reduced to 8 bits.
TEST(PreviewBufferPS, MaskPlanes) {
    PlaneHost plain(6, 4, kModeRGB);
    PreviewBufferPS full(wxRect(0, 0, 6, 4), 1, &plain.record, false);
    ASSERT_TRUE(full.Fill());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) ASSERT_EQ(Sample(full, x, y, 0), 255u);
    EXPECT_EQ(plain.advances, 0);  // nothing is fetched for it

    PlaneHost deep(4, 2, kModeRGB16, true);
    // Plane 3 follows the three colour planes. The values probe the reduction, a truncating
    // division by 257: 65535 gives 255, 256 gives 0 and 514 gives 2.
    deep.Fill(3, [](int x, int) { return x == 0 ? 65535u : x == 1 ? 256u : 514u; });
    PreviewBufferPS mask(wxRect(0, 0, 4, 2), 1, &deep.record, false);
    EXPECT_TRUE(mask.IsTransparencyMask());
    ASSERT_TRUE(mask.Fill());
    EXPECT_EQ(mask.GetBytesPerSample(), 1);
    EXPECT_EQ(Sample(mask, 0, 1, 0), 255u);
    EXPECT_EQ(Sample(mask, 1, 1, 0), 0u);
    EXPECT_EQ(Sample(mask, 2, 0, 0), 2u);
    EXPECT_EQ(deep.record.inLoPlane, 3);  // the transparency plane
    EXPECT_EQ(deep.record.inHiPlane, 3);

    // Down-scaled, the mean of the block is reduced after averaging.
    PreviewBufferPS scaled(wxRect(0, 0, 4, 2), 2, &deep.record, true);
    // At scale 2 the first block covers columns 0 and 1. Their mean is 32895, which divided by 257
    // truncates to 127.
    ASSERT_TRUE(scaled.Fill());
    EXPECT_EQ(Sample(scaled, 0, 0, 0), (65535u + 256u) / 2 / 257);
}

// Tile sides are rounded up to a multiple of the scale, so that no block is split between two
// tiles. At scale 8 a width of 300 becomes 304 and 512 stays; at scale 3 the width stays and 512
// becomes 513.
TEST(PreviewBufferPS, TileSizes) {
    PlaneHost host(8, 8, kModeGrey);
    EXPECT_EQ(PreviewBufferPS::TileSize(&host.record, 8), wxSize(256, 256));
    host.record.inTileWidth = 300;
    host.record.inTileHeight = 512;
    EXPECT_EQ(PreviewBufferPS::TileSize(&host.record, 8), wxSize(304, 512));
    EXPECT_EQ(PreviewBufferPS::TileSize(&host.record, 3), wxSize(300, 513));
}

TEST(PreviewBufferPS, TiledFetchAveragesTilesOfTheHost) {
    PlaneHost host(1000, 40, kModeRGB);
    host.Fill(0, [](int x, int) { return unsigned(x % 251); });
    host.Fill(1, [](int, int y) { return unsigned(y); });
    host.Fill(2, [](int x, int y) { return unsigned((x * 7 + y * 3) % 256); });
    PreviewBufferPS b(wxRect(0, 0, 1000, 40), 8, 0, kModeRGB, &host.record, true);
    ASSERT_TRUE(b.Fill());
    // 1000 pixels in steps of 256 make three full columns and a last one from 768, which is 232
    // wide.
    ASSERT_EQ(host.requests.size(), 4u);  // 4 columns, 1 row
    EXPECT_EQ(host.requests[3], wxRect(768, 0, 232, 40));
    EXPECT_EQ(host.largestRequest, wxSize(256, 40));
    EXPECT_EQ(b.GetScaledRect().width, 125);
    EXPECT_EQ(host.record.inputRate, 65536);
    // Every buffer sample is the truncated mean of its 8 x 8 block.
    for (int by = 0; by < 5; ++by)
        for (int bx = 0; bx < 125; ++bx)
            for (int c = 0; c < 3; ++c) {
                unsigned sum = 0;
                for (int y = by * 8; y < by * 8 + 8; ++y)
                    for (int x = bx * 8; x < bx * 8 + 8; ++x)
                        sum += c == 0 ? x % 251 : c == 1 ? y : (x * 7 + y * 3) % 256;
                ASSERT_EQ(Sample(b, bx, by, c), sum / 64) << bx << "," << by << "," << c;
            }
}

// A block cut off by the edge is divided by the pixels it really has, not by scale * scale.
// Otherwise the right and bottom samples would come out too dark.
TEST(PreviewBufferPS, TiledFetchAtTheEdgesAveragesWhatLiesInside) {
    PlaneHost host(21, 11, kModeGrey16);
    host.Fill(0, [](int x, int y) { return unsigned(1000 * x + y); });
    PreviewBufferPS b(wxRect(0, 0, 21, 11), 4, 5, kModeGrey16, &host.record, false);  // scale > 1: tiled anyway
    ASSERT_TRUE(b.Fill());
    EXPECT_EQ(host.requests.size(), 1u);
    // Partial blocks count as samples: 21 / 4 rounds up to 6 and 11 / 4 to 3.
    EXPECT_EQ(b.GetScaledRect(), wxRect(0, 0, 6, 3));
    EXPECT_EQ(Sample(b, 5, 2, 0), 20000u + 9u);  // a 1 x 3 block: x 20, y 8..10
    // The mean over x 0..3 and y 0..3 is 1500 + 1.5, truncated to 1501.
    EXPECT_EQ(Sample(b, 0, 0, 0), 1500u + 1u);
}

TEST(PreviewBufferPS, TiledFetchMatchesAPlainBlockMean) {
    // Sizes across tile edges, odd scales, partial last blocks, samples near the top of
    // their range (column sums must not overflow), 8 and 16 bits, a rectangle off the origin.
    const struct {
        int width, height, mode, scale;
        wxRect rect;
    } cases[] = {
        {600, 300, kModeRGB, 8, wxRect(0, 0, 600, 300)},    {600, 300, kModeRGB, 2, wxRect(0, 0, 600, 300)},
        {530, 270, kModeGrey, 3, wxRect(0, 0, 530, 270)},   {530, 270, kModeRGB, 5, wxRect(7, 3, 500, 261)},
        {530, 270, kModeRGB, 16, wxRect(0, 0, 530, 270)},   {530, 270, kModeRGB, 4, wxRect(16, 8, 514, 262)},
        {300, 280, kModeRGB16, 8, wxRect(0, 0, 300, 280)},  {300, 280, kModeGrey16, 3, wxRect(1, 2, 298, 277)},
        {300, 280, kModeRGB16, 16, wxRect(0, 0, 300, 280)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " mode " << c.mode << " scale " << c.scale);
        PlaneHost host(c.width, c.height, c.mode);
        const unsigned top = c.mode == kModeRGB16 || c.mode == kModeGrey16 ? 65535 : 255;
        const int channels = c.mode == kModeGrey || c.mode == kModeGrey16 ? 1 : 3;
        // Values stay within 36 of the maximum. Sixteen 16 bit rows then add up to over a million
        // per column, far more than a 16 bit sum could hold.
        auto value = [top](int x, int y, int ch) { return top - unsigned((x * 13 + y * 7 + ch * 29) % 37); };
        for (int ch = 0; ch < channels; ++ch) host.Fill(ch, [&](int x, int y) { return value(x, y, ch); });
        // Also averaged in bands of rows on threads of their own, from host tiles 512 rows
        // tall: the bands split a tile's rows (and the last falls off the image's end).
        for (int bandCount : {1, 3}) {
            SCOPED_TRACE(testing::Message() << bandCount << " bands");
            host.record.inTileHeight = bandCount > 1 ? 512 : 0;
            int runs = 0;
            // The runner must return only when every band is done, hence the joins: the samples
            // are read right after Fill.
            const BandRunner onThreads = [&runs](int count, const std::function<void(int)>& work) {
                ++runs;
                std::vector<std::thread> threads;
                for (int i = 0; i < count; ++i) threads.emplace_back(work, i);
                for (std::thread& t : threads) t.join();
            };
            PreviewBufferPS b(c.rect, c.scale, kLayoutPlanar, c.mode, &host.record, true);
            b.SetFetchBands(FetchBands{bandCount, onThreads});
            ASSERT_TRUE(b.Fill());
            // Two bands of 16 rows need at least 32 scaled rows in a tile. A 300 row image at
            // scale 8 has 38 and is split; a 270 row image at scale 16 has 17 and is not.
            const wxRect s = b.GetScaledRect();
            // Bands are at least 16 rows at the scale: only the taller tiles are split.
            EXPECT_EQ(runs > 0, bandCount > 1 && std::min(s.height, 512 / c.scale) >= 32);
            for (int by = 0; by < s.height; ++by)
                for (int bx = 0; bx < s.width; ++bx)
                    for (int ch = 0; ch < channels; ++ch) {
                        std::uint64_t sum = 0, count = 0;
                        // Blocks are clipped to the buffer's rectangle, not to the image. For the
                        // 500 x 261 rectangle at (7, 3) and scale 5, the last block row holds only
                        // image row 263, so each mean there is over 5 pixels although the image
                        // goes on below.
                        for (int y = c.rect.y + by * c.scale; y < std::min(c.rect.y + (by + 1) * c.scale, c.rect.GetBottom() + 1); ++y)
                            for (int x = c.rect.x + bx * c.scale; x < std::min(c.rect.x + (bx + 1) * c.scale, c.rect.GetRight() + 1);
                                 ++x, ++count)
                                sum += value(x, y, ch);
                        ASSERT_EQ(Sample(b, bx, by, ch), unsigned(sum / count)) << bx << "," << by << "," << ch;
                    }
        }
    }
}

// An error status, missing data and rows that are too short must each fail the fill, both at full
// size and averaged. The buffer stays invalid at version 0, and the host's fetch bracket is still
// closed.
TEST(PreviewBufferPS, FailedDeliveriesFailTheFill) {
    struct Case {
        const char* what;
        std::int16_t status;
        bool nothing;
        int shrink;
    };
    const Case cases[] = {{"status", -43, false, 0}, {"no data", 0, true, 0}, {"short rows", 0, false, 4}};
    for (const Case& c : cases) {
        for (int scale : {1, 2}) {
            PlaneHost host(16, 16, kModeGrey);
            host.status = c.status;
            host.deliverNothing = c.nothing;
            host.shrinkRowBytes = c.shrink;
            PreviewBufferPS b(wxRect(0, 0, 16, 16), scale, 0, kModeGrey, &host.record, true);
            EXPECT_FALSE(b.Fill()) << c.what << " at scale " << scale;
            EXPECT_FALSE(b.IsValid());
            EXPECT_EQ(b.GetVersion(), 0u);
            EXPECT_EQ(host.fetchDepth, 0);
        }
    }
}

TEST(PreviewBufferPS, ABusyRecordFailsAtOnceAndIsLeftAlone) {
    PlaneHost host(16, 16, kModeGrey);
    // A recognisable rectangle is planted in the record, so that any write by the refused Fill
    // would show.
    HostFilterRecord::SetInRect(&host.record, wxRect(1, 2, 3, 4));
    PreviewBufferPS b(wxRect(0, 0, 16, 16), 1, 0, kModeGrey, &host.record, false);
    // The lock is held by this same thread, so a Fill that waited for it would never return. It
    // has to give up at once and report FailedBusy.
    ASSERT_TRUE(PreviewMutex::Get().TryLock());
    EXPECT_FALSE(b.Fill());
    EXPECT_TRUE(b.FailedBusy());
    PreviewMutex::Get().Unlock();
    EXPECT_EQ(host.advances, 0);
    EXPECT_EQ(host.fetchBrackets, 0);
    EXPECT_EQ(HostFilterRecord::GetInRect(&host.record), wxRect(1, 2, 3, 4));
    // With the lock released the same buffer fills normally, and the busy mark from the earlier
    // attempt is cleared.
    EXPECT_TRUE(b.Fill());
    EXPECT_FALSE(b.FailedBusy());
}

TEST(PreviewBufferPS, MadeByNameHasNoRecordAndFailsToFill) {
    // wxWidgets finds the class by its name at run time and returns null if it is not registered.
    // The caller owns the object.
    std::unique_ptr<wxObject> made(wxCreateDynamicObject("PreviewBufferPS"));
    ASSERT_TRUE(made);
    auto* b = dynamic_cast<PreviewBufferPS*>(made.get());
    ASSERT_TRUE(b);
    EXPECT_FALSE(b->Fill());
    EXPECT_EQ(b->EstimateCost(), 1);
}

// A buffer inside a finished one copies its pixels where their blocks line up and end alike,
// and gives the bytes a fetch of its own gives; any other is left to fetch.
TEST(PreviewBufferPS, ABufferInsideAFilledOneCopiesWhatAFetchWouldGive) {
    struct Case {
        const char* what;
        wxRect donor, rect;
        int scale, layout;
        bool copies;
    };
    // Alignment is measured from the donor's corner: an offset of 8 is a multiple of 4, an offset
    // of 2 is not. A cut last block matches only if the donor's is cut at the same place. Donor
    // 4..98 and rectangle 8..98 both end with block 96..98, whereas a rectangle ending at 69 would
    // need half of the donor's block 68..71.
    const Case cases[] = {
        {"same rectangle", {0, 0, 100, 60}, {0, 0, 100, 60}, 4, 0, true},
        {"inside, blocks aligned", {0, 0, 100, 60}, {8, 4, 64, 48}, 4, 0, true},
        {"inside, planar rows", {0, 0, 100, 60}, {8, 4, 64, 48}, 4, 5, true},
        {"inside, row planes", {0, 0, 100, 60}, {8, 4, 64, 48}, 4, 2, true},
        {"a cut last block at the donor's edge", {4, 0, 95, 59}, {8, 4, 91, 55}, 4, 0, true},
        {"full size", {3, 1, 90, 50}, {10, 7, 33, 21}, 1, 0, true},
        {"blocks shifted by half", {0, 0, 100, 60}, {2, 4, 64, 48}, 4, 0, false},
        {"a cut last block inside the donor", {0, 0, 100, 60}, {8, 4, 62, 48}, 4, 0, false},
        {"reaching out of the donor", {0, 0, 100, 60}, {40, 4, 64, 48}, 4, 0, false},
        {"another scale", {0, 0, 100, 60}, {8, 4, 64, 48}, 2, 0, false},
    };
    PlaneHost host(100, 60, kModeRGB);
    for (int c = 0; c < 3; ++c) host.Fill(c, [c](int x, int y) { return unsigned((x * 7 + y * 13 + c * 50) % 256); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the "another scale" case has scale 2; its donor is made at 4, so the scale is the
        // one thing that differs.
        const int donorScale = c.scale == 2 ? 4 : c.scale;
        PreviewBufferPS donor(c.donor, donorScale, c.layout, kModeRGB, &host.record, true);
        donor.Prepare();
        ASSERT_TRUE(donor.Fill());
        PreviewBufferPS copied(c.rect, c.scale, c.layout, kModeRGB, &host.record, true);
        PreviewBufferPS fetched(c.rect, c.scale, c.layout, kModeRGB, &host.record, true);
        ASSERT_TRUE(fetched.Fill());
        EXPECT_EQ(copied.CanFillFrom(donor), c.copies);
        // Taken after the donor and the reference buffer are filled, so any later change comes
        // from the copied buffer alone.
        const int advances = host.advances;
        // The donor is offered even where it cannot serve. Fill must then fetch for itself and
        // still succeed with the same samples.
        copied.FillNextFrom(&donor);
        ASSERT_TRUE(copied.Fill());
        EXPECT_EQ(copied.FilledFromDonor(), c.copies);
        EXPECT_EQ(host.advances == advances, c.copies);
        const wxRect s = fetched.GetScaledRect();
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                for (int k = 0; k < 3; ++k) ASSERT_EQ(Sample(copied, x, y, k), Sample(fetched, x, y, k)) << x << "," << y;
    }
}

// A mask plane never serves a source, nor an unfinished or invalidated buffer anything.
TEST(PreviewBufferPS, OnlyFinishedBuffersOfTheSameKindServe) {
    PlaneHost host(40, 40, kModeRGB);
    // The mask has the same rectangle and scale as the source, so only its kind can rule it out.
    PreviewBufferPS mask(wxRect(0, 0, 40, 40), 2, &host.record, true);
    PreviewBufferPS donor(wxRect(0, 0, 40, 40), 2, 0, kModeRGB, &host.record, true);
    PreviewBufferPS source(wxRect(0, 0, 40, 40), 2, 0, kModeRGB, &host.record, true);
    ASSERT_TRUE(mask.Fill());
    EXPECT_FALSE(source.CanFillFrom(mask));
    EXPECT_FALSE(source.CanFillFrom(donor));  // not filled yet
    donor.Prepare();
    ASSERT_TRUE(donor.Fill());
    EXPECT_TRUE(source.CanFillFrom(donor));
    // Being filled once is not enough: invalidating the donor withdraws it again, though its
    // rectangle, scale and layout still match.
    donor.Invalidate(false);
    EXPECT_FALSE(source.CanFillFrom(donor));
}

}  // namespace
