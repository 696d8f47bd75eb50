/*
 * Builds ImageBufferSet objects on a PlaneHost, which serves known pixels and counts how often it
 * is asked to advance. Most sets get no manager, so the source, mask and filtered buffers are
 * filled while the set is being built and can be checked at once. The tests follow the choice
 * between preparing a filter on the whole image, on regions or on tiles, and the choice between
 * copying a previous set's pixels and fetching them again. The advance counter tells a copy from a
 * fetch, and RegionFilter records what the preparation hands to the filter.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "PreviewTestSupport.h"
#include "controls/ColourConverter.h"
#include "core/NotificationEvent.h"
#include "preview/FilterThreadManager.h"
#include "preview/ImageBufferSet.h"
#include "preview/PreviewBufferPS.h"

namespace {

using tlv::test::BufferSamples;
using tlv::test::OffsetFilter;
using tlv::test::PlaneHost;

// Asks for the regions it is given and records how it is prepared.
class RegionFilter : public OffsetFilter {
public:
    // With `answer` empty the filter behaves like its base, so a set can be built before a test
    // chooses the regions.
    RegionFilter(int w, int h) : OffsetFilter(w, h, kModeRGB) {}
    int GetRequiredRegions(int, int, wxRect** regions, int* regionScale, int* count, bool* tileable) override {
        ++asked;
        // This path gives the base's own result; `status` counts only when regions were set.
        if (answer.empty()) return OffsetFilter::GetRequiredRegions(0, 0, regions, regionScale, count, tileable);
        *regions = new wxRect[answer.size()];
        std::copy(answer.begin(), answer.end(), *regions);
        *count = int(answer.size());
        *regionScale = scaleAnswer;
        *tileable = tileableAnswer;
        return status;
    }
    int PrepareTile(PreviewBuffer* tile, int, int tileCount, int index, bool* done) override {
        tiles.push_back(tile->GetRect());
        EXPECT_EQ(tileCount, expectedTiles);
        // The index has to start at 0 again in each pass. With 6 tiles, the 8th call is in the
        // second pass: 8 - 1 - 6 * 1 = 1.
        EXPECT_EQ(index, int(tiles.size()) - 1 - tileCount * (passes));
        EXPECT_TRUE(tile->IsValid());
        // Only the last tile of a pass decides whether another pass is wanted.
        if (index == tileCount - 1) {
            ++passes;
            if (passes < wantedPasses) *done = false;
        }
        return 0;
    }
    int PrepareRegion(PreviewBuffer** buffers, int count, int, int) override {
        regionCalls.push_back(count);
        for (int i = 0; i < count; ++i) EXPECT_TRUE(buffers[i]->IsValid());
        return 0;
    }

    std::vector<wxRect> answer;
    int scaleAnswer = 1, status = 0, asked = 0, passes = 0, wantedPasses = 1, expectedTiles = 0;
    bool tileableAnswer = true;
    std::vector<wxRect> tiles;
    // One entry per PrepareRegion call, holding the number of buffers it was given.
    std::vector<int> regionCalls;
};

TEST(ImageBufferSet, WithoutAFilterOnlySourceAndMask) {
    PlaneHost host(64, 32, kModeRGB);
    host.Fill(0, [](int, int) { return 80u; });
    ImageBufferSet set(&host.record, nullptr, nullptr, 8, nullptr);
    EXPECT_EQ(set.GetFilteredBuffer(), nullptr);
    EXPECT_TRUE(set.GetSourceBuffer()->IsValid());
    EXPECT_TRUE(set.GetMaskBuffer()->IsValid());
    // 64 x 32 pixels at scale 8 give 8 x 4 blocks.
    EXPECT_EQ(set.GetSourceBuffer()->GetScaledRect(), wxRect(0, 0, 8, 4));
    set.PrepareFilter();  // nothing to prepare
    std::uint16_t v[4];
    // The point is in image coordinates, not in blocks: (8, 8) is the second block across and
    // down.
    ASSERT_TRUE(set.GetSourceBuffer()->ReadPixel(wxPoint(8, 8), v));
    EXPECT_EQ(v[0], 80);
}

TEST(ImageBufferSet, BuildingRunsTheFilterOnceAtTheSetsScale) {
    PlaneHost host(64, 32, kModeGrey);
    host.Fill(0, [](int, int) { return 100u; });
    ColourConverterSimple converter;
    OffsetFilter filter(64, 32, kModeRGB);  // grey is not its type: it works on a second plane
    ImageBufferSet set(&host.record, &converter, &filter, 8, nullptr);
    PreviewBuffer* filtered = set.GetFilteredBuffer();
    ASSERT_NE(filtered, nullptr);
    EXPECT_EQ(filter.fills, 1);
    EXPECT_EQ(filter.imagePrepares, 1);
    EXPECT_TRUE(set.GetSourceBuffer()->HasSecondPlane());
    EXPECT_TRUE(filtered->HasSecondPlane());
    EXPECT_TRUE(filtered->HasDisplayCache());
    std::uint16_t v[4];
    ASSERT_TRUE(filtered->ReadPixel(wxPoint(16, 8), v));
    // 100 + 10: the filter ran on the colour plane, and its result was converted back into the
    // grey one.
    EXPECT_EQ(v[0], 110);  // written back into the image's grey
    unsigned char* cache = nullptr;
    ASSERT_TRUE(filtered->GetDisplayData(wxRect(16, 8, 1, 1), 8, &cache, nullptr, nullptr, nullptr));
    EXPECT_EQ(cache[1], 110);
    set.InvalidateFiltered();
    EXPECT_FALSE(filtered->IsPrepared());
    // Only the preparation is dropped; the old pixels stay readable until the next fill.
    EXPECT_TRUE(filtered->IsValid());
}

TEST(ImageBufferSet, PreparationByRegions) {
    struct Case {
        const char* what;
        std::vector<wxRect> regions;
        int scale;
        bool tileable;
        int passes;
        int tiles;              // PrepareTile calls
        std::vector<int> regionCalls;
    };
    // Tiling starts above 1,000,000 pixels and uses tiles of up to 512 x 512. 1025 x 1000 is cut
    // into widths 512, 512 and 1 and heights 512 and 488, so 3 x 2 = 6 tiles; 101 x 9901 has one
    // column of 20.
    const Case cases[] = {
        {"default regions: one call without buffers", {}, 1, false, 1, 0, {0}},
        {"one million pixels are not tiled", {wxRect(0, 0, 1000, 1000)}, 1, true, 1, 0, {1}},
        {"one more pixel is", {wxRect(0, 0, 101, 9901)}, 1, true, 1, 20, {}},
        {"1025 x 1000 gives 3 x 2 tiles", {wxRect(0, 0, 1025, 1000)}, 1, true, 1, 6, {}},
        {"not tileable: one buffer per region", {wxRect(0, 0, 1025, 1000)}, 1, false, 1, 0, {1}},
        {"two regions at scale 2", {wxRect(0, 0, 10, 10), wxRect(5, 5, 10, 10)}, 2, true, 1, 0, {2}},
        {"a filter asking again gets one more pass", {wxRect(0, 0, 1025, 1000)}, 1, true, 2, 12, {}},
        {"a filter that never finishes is cut off", {wxRect(0, 0, 1025, 1000)}, 1, true, 100,
         6 * ImageBufferSet::kMaxPreparePasses, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool tall = c.tiles == 20;  // 101 x 9901 = 1,000,001 pixels
        PlaneHost host(tall ? 101 : 1025, tall ? 9901 : 1000, kModeGrey);
        RegionFilter filter(tall ? 101 : 1025, tall ? 9901 : 1000);
        ImageBufferSet set(&host.record, nullptr, &filter, 8, nullptr);
        // Set after the constructor has prepared the filter once, so the counts below come from
        // the PrepareFilter call alone.
        filter.answer = c.regions;
        filter.scaleAnswer = c.scale;
        filter.tileableAnswer = c.tileable;
        filter.wantedPasses = c.passes;
        filter.expectedTiles = tall ? 20 : 6;
        const int prepares = filter.imagePrepares;
        set.PrepareFilter();
        EXPECT_EQ(int(filter.tiles.size()), c.tiles);
        EXPECT_EQ(filter.regionCalls, c.regionCalls);
        // Preparing by regions takes the place of preparing the whole image, so this counter must
        // not move.
        EXPECT_EQ(filter.imagePrepares, prepares);
        if (c.tiles == 6) {
            // Tiles run row by row: the third is the end of the first row at x = 1024, the sixth
            // the end of the second row, with 1000 - 512 = 488 rows left.
            EXPECT_EQ(filter.tiles[2], wxRect(1024, 0, 1, 512));  // the last column is 1 pixel wide
            EXPECT_EQ(filter.tiles[5], wxRect(1024, 512, 1, 488));
        }
    }
}

TEST(ImageBufferSet, OneRegionAtTheSetsScalePreparesTheImage) {
    PlaneHost host(64, 32, kModeRGB);
    RegionFilter filter(64, 32);
    ImageBufferSet set(&host.record, nullptr, &filter, 8, nullptr);
    filter.answer = {wxRect(0, 0, 64, 32)};
    filter.scaleAnswer = 8;
    set.PrepareFilter();
    // One from building the set and one from this call: the region has the set's own scale, so the
    // filter is prepared on the image and not on region buffers.
    EXPECT_EQ(filter.imagePrepares, 2);
    filter.status = 1;  // a failing answer skips the preparation
    set.PrepareFilter();
    EXPECT_EQ(filter.imagePrepares, 2);
}

TEST(ImageBufferSet, ASwitchOfFilterReusesTheSourceAndMaskOfTheSameImage) {
    for (const bool transparency : {false, true}) {
        SCOPED_TRACE(transparency ? "with transparency" : "opaque");
        PlaneHost host(200, 120, kModeRGB, transparency);
        // A different pattern in each plane, so that mixed up channels or rows would show in the
        // comparisons.
        for (int c = 0; c < 4; ++c) host.Fill(c, [c](int x, int y) { return unsigned(x * 3 + y * 5 + c * 40) & 255u; });
        OffsetFilter first(200, 120, kModeRGB), second(200, 120, kModeRGB);
        second.offset = 20;
        ImageBufferSet a(&host.record, nullptr, &first, 8, nullptr);
        // Read after the first set is built, so its own fetches are not counted.
        const int advances = host.advances;
        ImageBufferSet b(&host.record, nullptr, &second, 8, nullptr, &a);
        EXPECT_EQ(host.advances, advances);  // nothing fetched again
        auto* source = static_cast<PreviewBufferPS*>(b.GetSourceBuffer());
        EXPECT_TRUE(source->FilledFromDonor());
        EXPECT_TRUE(source->IsValid());
        EXPECT_NE(source, a.GetSourceBuffer());  // its own buffer: the old set may go first
        EXPECT_EQ(BufferSamples(source), BufferSamples(a.GetSourceBuffer()));
        EXPECT_EQ(BufferSamples(b.GetMaskBuffer()), BufferSamples(a.GetMaskBuffer()));
        // The new filter ran over the copied source.
        std::uint16_t v[4], f[4];
        ASSERT_TRUE(source->ReadPixel(wxPoint(40, 16), v));
        ASSERT_TRUE(b.GetFilteredBuffer()->ReadPixel(wxPoint(40, 16), f));
        // The filter stops at 255: a source sample of 250 would give 255 and not 270. The offset
        // 20 also shows that the second filter ran and not the first, which adds 10.
        EXPECT_EQ(f[1], std::min(255, v[1] + 20));
        EXPECT_EQ(second.imagePrepares, 1);
    }
}

TEST(ImageBufferSet, TheSourceIsFetchedAgainWhenTheImageOrItsDeliveryChanged) {
    struct Case {
        const char* what;
        std::function<void(PlaneHost& host, ImageBufferSet& previous)> change;
    };
    const Case cases[] = {
        {"the previous source was invalidated (the image was edited)",
         [](PlaneHost&, ImageBufferSet& p) { p.GetSourceBuffer()->Invalidate(false); }},
        {"the image is another size",
         [](PlaneHost& h, ImageBufferSet&) {
             h.record.imageSize.h = 190;
             h.record.filterRect.right = 190;
         }},
        {"the image has another format", [](PlaneHost& h, ImageBufferSet&) { h.record.depth = 16; }},
        {"the image gained transparency",
         [](PlaneHost& h, ImageBufferSet&) {
             h.record.hasTransparency = 1;
             h.record.transparencyKind = kTransparencyPlane;
         }},
        {"another host delivers", [](PlaneHost& h, ImageBufferSet&) { h.record.hostData = nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlaneHost host(200, 120, kModeRGB);
        PlaneHost other(200, 120, kModeRGB);  // serves the "another host" case
        host.Fill(0, [](int, int) { return 30u; });
        other.Fill(0, [](int, int) { return 90u; });
        OffsetFilter first(200, 120, kModeRGB), second(200, 120, kModeRGB);
        ImageBufferSet a(&host.record, nullptr, &first, 8, nullptr);
        // A wrong copy from the old set would read 30, a new fetch gives 60, or 90 from the other
        // host.
        host.Fill(0, [](int, int) { return 60u; });  // the pixels change with it
        c.change(host, a);
        if (!host.record.hostData) host.record.hostData = &other;
        // Both counters are added, since either host may be the one that delivers.
        const int advances = host.advances + other.advances;
        ImageBufferSet b(&host.record, nullptr, &second, 8, nullptr, &a);
        EXPECT_GT(host.advances + other.advances, advances);
        EXPECT_FALSE(static_cast<PreviewBufferPS*>(b.GetSourceBuffer())->FilledFromDonor());
        std::uint16_t v[4];
        ASSERT_TRUE(b.GetSourceBuffer()->ReadPixel(wxPoint(8, 8), v));
        EXPECT_EQ(v[0], host.record.hostData == &other ? 90 : 60);
    }
    // Without a previous set (the caller knows the image changed) the source is fetched.
    PlaneHost host(200, 120, kModeRGB);
    OffsetFilter filter(200, 120, kModeRGB);
    ImageBufferSet a(&host.record, nullptr, &filter, 8, nullptr);
    const int advances = host.advances;
    // Same image and same filter, yet fetched: without a previous set there is nothing to copy
    // from.
    ImageBufferSet b(&host.record, nullptr, &filter, 8, nullptr);
    EXPECT_GT(host.advances, advances);
}

TEST(PreviewBuffer, CopyingPixelsNeedsTheSameKindOfBufferWithAFinishedFill) {
    PlaneHost host(64, 32, kModeRGB);
    host.Fill(1, [](int x, int) { return unsigned(x); });
    auto fetched = [&](const wxRect& r, int scale, int layout, int mode) {
        auto b = std::make_unique<PreviewBufferPS>(r, scale, layout, mode, &host.record, true);
        b->Prepare();
        b->Fill();
        return b;
    };
    // Each block averages 2 x 2 pixels, so another buffer can take these blocks only if its own
    // blocks cover the same pixels.
    const auto donor = fetched(wxRect(0, 0, 64, 32), 2, kLayoutPlanar, kModeRGB);
    const struct {
        const char* what;
        wxRect rect;
        int scale, layout, mode;
        bool copies;
    } cases[] = {
        {"same kind", wxRect(0, 0, 64, 32), 2, kLayoutPlanar, kModeRGB, true},
        {"a rectangle inside, its blocks lined up", wxRect(2, 4, 60, 26), 2, kLayoutPlanar, kModeRGB, true},
        {"a rectangle inside, its last block cut short", wxRect(0, 0, 64, 31), 2, kLayoutPlanar, kModeRGB, false},
        {"a rectangle inside, its blocks astride", wxRect(1, 0, 62, 32), 2, kLayoutPlanar, kModeRGB, false},
        {"other scale", wxRect(0, 0, 64, 32), 4, kLayoutPlanar, kModeRGB, false},
        {"other layout", wxRect(0, 0, 64, 32), 2, kLayoutInterleaved, kModeRGB, false},
        {"other mode", wxRect(0, 0, 64, 32), 2, kLayoutPlanar, kModeRGB16, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PreviewBufferPS b(c.rect, c.scale, c.layout, c.mode, &host.record, true);
        EXPECT_EQ(b.CopyPixelsFrom(*donor), c.copies);
        if (c.copies && c.rect == donor->GetRect()) {
            EXPECT_EQ(BufferSamples(&b), BufferSamples(donor.get()));
        } else if (c.copies) {
            // A part of the donor is compared with a buffer fetched directly for the same
            // rectangle, so a copy from the wrong place would show.
            EXPECT_EQ(BufferSamples(&b), BufferSamples(fetched(c.rect, c.scale, c.layout, c.mode).get()));
        }
    }
    // A mask never takes a colour buffer's pixels, and an invalidated donor gives none.
    PreviewBufferPS mask(wxRect(0, 0, 64, 32), 2, &host.record, true);
    // Only offers a donor for the next fill. The kinds differ, so the fill falls back to the host.
    mask.FillNextFrom(donor.get());
    mask.Prepare();
    mask.Fill();
    EXPECT_FALSE(mask.FilledFromDonor());
    donor->Invalidate(false);
    PreviewBufferPS late(wxRect(0, 0, 64, 32), 2, kLayoutPlanar, kModeRGB, &host.record, true);
    EXPECT_FALSE(late.CopyPixelsFrom(*donor));
}

TEST(ImageBufferSet, DeletingWithAnIdleManagerDeletesEverything) {
    PlaneHost host(64, 32, kModeRGB);
    OffsetFilter filter(64, 32, kModeRGB);
    // Declared before the set, so it is destroyed after it; the set calls on the manager when it
    // is deleted.
    FilterThreadManager manager(kNotifyFilterJobDone, nullptr);
    auto set = std::make_unique<ImageBufferSet>(&host.record, nullptr, &filter, 8, &manager);
    manager.SetLowResBuffer(set->GetFilteredBuffer());
    // No job is running, so nothing has to be put off, and deleting the filtered buffer must also
    // clear it from the manager.
    set.reset();
    EXPECT_EQ(manager.GetLowResBuffer(), nullptr);  // no dangling low-resolution buffer
    EXPECT_FALSE(manager.IsBusy());
}

}  // namespace
