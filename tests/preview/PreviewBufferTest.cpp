/*
 * Pins down how a preview buffer holds one rectangle of an image at a scale, using PatternBuffer,
 * whose pixels come from a function of x, y and channel and which counts its fills. A buffer
 * starts without storage; a fill, asked for directly or set off by GetData or Invalidate, brings
 * the storage, makes the buffer valid and raises its version. The converted second plane and the
 * display cache build on those samples, and links registered on a buffer hear of changed content
 * and of its end.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "PreviewTestSupport.h"
#include "controls/ColourConverter.h"
#include "support/RefuseAllocations.h"

namespace {

using tlv::test::PatternBuffer;

// At scale 3 the origin is cut down, 10 / 3 to 3 and 5 / 3 to 1, while the size goes up, 100 / 3
// to 34 and 50 / 3 to 17, so a partly covered last column or row still gets its pixel.
TEST(PreviewBuffer, ScaledRectDividesOriginAndRoundsSizeUp) {
    PatternBuffer b(wxRect(10, 5, 100, 50), 3, 0, kModeRGB);
    EXPECT_EQ(b.GetScaledRect(), wxRect(3, 1, 34, 17));
    EXPECT_FALSE(b.IsValid());
    EXPECT_FALSE(b.IsPrepared());
    EXPECT_EQ(b.GetVersion(), 0u);
}

// Rows are padded to a multiple of 16 bytes, and the size has 15 bytes on top, room to move the
// start to a 16-byte boundary. In the third case 5 samples of 2 bytes make 10, padded to 16; four
// rows make a plane of 64; three planes plus 15 make 207.
TEST(PreviewBuffer, LayoutTable) {
    struct Case {
        int width, height, channels, bytes, layout, pixel, row, plane, size;
    };
    const Case cases[] = {
        {5, 4, 3, 1, 0, 3, 16, 1, 79},    // interleaved RGB
        {5, 4, 3, 1, 1, 3, 16, 1, 79},    // the same
        {5, 4, 3, 2, 5, 2, 16, 64, 207},  // planes one after the other, 16-bit
        {5, 4, 3, 1, 2, 1, 16, 5, 79},    // channel runs inside each row
        {7, 2, 4, 2, 0, 8, 64, 2, 143},
    };
    for (const Case& c : cases) {
        int pixel = -1, row = -1, plane = -1, size = -1;
        ASSERT_TRUE(PreviewBuffer::ComputeLayout(c.width, c.height, c.channels, c.bytes, c.layout, &pixel, &row,
                                                 &plane, &size));
        EXPECT_EQ(pixel, c.pixel) << c.layout;
        EXPECT_EQ(row, c.row) << c.layout;
        EXPECT_EQ(plane, c.plane) << c.layout;
        EXPECT_EQ(size, c.size) << c.layout;
    }
    EXPECT_FALSE(PreviewBuffer::ComputeLayout(5, 4, 3, 1, 3, nullptr, nullptr, nullptr, nullptr));
    EXPECT_TRUE(PreviewBuffer::ComputeLayout(5, 4, 3, 1, 5, nullptr, nullptr, nullptr, nullptr));
}

TEST(PreviewBuffer, StorageComesWithTheFirstFillAlignedAndZeroed) {
    PatternBuffer b(wxRect(0, 0, 5, 4), 1, 5, kModeRGB16, [](int, int, int) { return 0u; });
    EXPECT_EQ(b.GetPlaneData(), nullptr);
    ASSERT_TRUE(b.Fill());
    EXPECT_EQ(b.GetAllocationSize(), 207);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b.GetPlaneData()) % 16, 0u);
    EXPECT_EQ(b.GetRowStride() % 16, 0);
    // Padding between rows is zero, not left-over heap.
    for (int y = 0; y < 4; ++y)
        for (int x = 10; x < 16; ++x) EXPECT_EQ(b.GetPlaneData()[y * 16 + x], 0);
}

// A fill that cannot have its memory (its storage, or the memory a step of the fill takes, as
// a filter's work buffers) fails and says so; it throws nothing, for fills run on the
// preview's worker and in the window's handlers. A fill that fails otherwise does not say it.
TEST(PreviewBuffer, AFillWithoutItsMemoryFailsAndSaysSo) {
    std::vector<char> work;
    PatternBuffer storage(wxRect(0, 0, 200, 100), 1, 0, kModeRGB);  // 60,000 bytes and more
    // The pattern function itself asks for 100,000 bytes, so this small buffer gets its own
    // storage and then fails in the middle of the fill.
    PatternBuffer step(wxRect(0, 0, 4, 4), 1, 0, kModeRGB, [&work](int, int, int) {
        work.resize(100000);
        return 0u;
    });
    for (PatternBuffer* b : {&storage, &step}) {
        bool filled = true;
        {
            // The limit holds for this block only; the same Fill must succeed after it, which
            // shows that lacking memory is not lasting and that success clears the flag.
            const tlv::test::RefuseAllocationsAbove refuse(50000);
            filled = b->Fill();
        }
        EXPECT_FALSE(filled);
        EXPECT_TRUE(b->LackedMemory());
        EXPECT_FALSE(b->IsValid());
        EXPECT_TRUE(b->Fill());
        EXPECT_FALSE(b->LackedMemory());
        EXPECT_TRUE(b->IsValid());
    }
    storage.failFill = true;
    EXPECT_FALSE(storage.Fill());
    EXPECT_FALSE(storage.LackedMemory());
}

TEST(PreviewBuffer, GetDataChecksTheRectAndFillsAnInvalidBuffer) {
    PatternBuffer b(wxRect(4, 6, 10, 8), 1, 0, kModeRGB, [](int x, int y, int c) { return unsigned(x + 10 * y + c); });
    unsigned char* data = nullptr;
    int pixel = 0, row = 0, plane = 0;
    EXPECT_FALSE(b.GetData(wxRect(4, 6, 11, 8), 1, &data, &pixel, &row, &plane));  // one pixel too wide
    EXPECT_FALSE(b.GetData(wxRect(3, 6, 2, 2), 1, &data, &pixel, &row, &plane));   // starts outside
    EXPECT_FALSE(b.GetData(wxRect(4, 6, 10, 8), 2, &data, &pixel, &row, &plane));  // another scale
    EXPECT_EQ(b.fills, 0);
    EXPECT_EQ(data, nullptr);

    ASSERT_TRUE(b.GetData(wxRect(4, 6, 10, 8), 1, &data, &pixel, &row, &plane));
    EXPECT_EQ(b.fills, 1);
    EXPECT_EQ(b.prepares, 1);
    EXPECT_TRUE(b.IsValid());
    EXPECT_EQ(b.GetVersion(), 1u);
    EXPECT_EQ(data, b.GetPlaneData());
    EXPECT_EQ(pixel, 3);
    EXPECT_EQ(plane, 1);

    ASSERT_TRUE(b.GetData(wxRect(7, 8, 2, 2), 1, &data, nullptr, nullptr, nullptr));
    // The pointer is at the first pixel of the asked rectangle, and the pattern counts from the
    // buffer's own corner: x = 7 - 4 = 3, y = 8 - 6 = 2, and channel 1 sits one byte on.
    EXPECT_EQ(data[1], 3 + 20 + 1);
    EXPECT_EQ(b.fills, 1);  // valid now: no second fill
}

TEST(PreviewBuffer, GetDataFillsNeitherOffTheGuiThreadNorInProgress) {
    PatternBuffer b(wxRect(0, 0, 4, 4), 1, 0, kModeGrey);
    b.MarkInProgress(true);
    EXPECT_FALSE(b.GetData(wxRect(0, 0, 4, 4), 1, nullptr, nullptr, nullptr, nullptr));  // no storage yet
    EXPECT_EQ(b.fills, 0);
    b.ClearInProgress();
    // Joined at once, so the count can be read without a race. The in-progress mark is already
    // gone, which leaves the thread as the reason not to fill.
    std::thread([&] { b.GetData(wxRect(0, 0, 4, 4), 1, nullptr, nullptr, nullptr, nullptr); }).join();
    EXPECT_EQ(b.fills, 0);
    b.SetHeldByJob(true);
    b.Invalidate(true);
    EXPECT_EQ(b.fills, 0);
    b.SetHeldByJob(false);
    b.Invalidate(true);
    EXPECT_EQ(b.fills, 1);
}

TEST(PreviewBuffer, InvalidateWithoutRefillKeepsPixelsValidAndVersion) {
    PatternBuffer b(wxRect(0, 0, 4, 4), 1, 0, kModeGrey);
    b.cost = 7;
    b.Prepare();
    ASSERT_TRUE(b.Fill());
    // Without a refill the prepared state is dropped, but the old pixels stay usable and the cost
    // stays 7. The failing fill further down does end validity, yet leaves the version at 1.
    b.Invalidate(false);
    EXPECT_TRUE(b.IsValid());
    EXPECT_EQ(b.GetVersion(), 1u);
    EXPECT_FALSE(b.IsPrepared());
    EXPECT_EQ(b.GetCost(), 7);
    b.failFill = true;
    EXPECT_FALSE(b.Fill());
    EXPECT_FALSE(b.IsValid());
    EXPECT_EQ(b.GetVersion(), 1u);
}

TEST(PreviewBuffer, ReadPixelReducesSixteenBitSamples) {
    // The reduction divides by 257 and drops the rest: 65535 gives 255, 257 gives 1 and 256 gives
    // 0, where a shift by eight bits would give 1. The fourth value, for a channel this mode
    // lacks, becomes 0 instead of keeping its 9.
    const unsigned samples[3] = {65535, 257, 256};
    PatternBuffer b(wxRect(0, 0, 2, 2), 1, 0, kModeRGB16, [&](int, int, int c) { return samples[c]; });
    std::uint16_t values[4] = {9, 9, 9, 9};
    EXPECT_FALSE(b.ReadPixel(wxPoint(1, 1), values));  // no storage: nothing is read
    ASSERT_TRUE(b.Fill());
    ASSERT_TRUE(b.ReadPixel(wxPoint(1, 1), values));
    EXPECT_EQ(values[0], 255);
    EXPECT_EQ(values[1], 1);
    EXPECT_EQ(values[2], 0);
    EXPECT_EQ(values[3], 0);
    EXPECT_FALSE(b.ReadPixel(wxPoint(2, 0), values));
}

TEST(PreviewBuffer, SecondPlaneAndDisplayCache) {
    ColourConverterSimple converter;
    PatternBuffer rgb(wxRect(0, 0, 4, 4), 1, 0, kModeRGB);
    rgb.SetConvertedMode(kModeRGB, &converter);
    EXPECT_FALSE(rgb.HasSecondPlane());
    EXPECT_EQ(rgb.GetImageMode(true), kModeRGB);
    rgb.SetDisplayConverter(&converter);
    EXPECT_FALSE(rgb.HasDisplayCache());

    PatternBuffer grey(wxRect(0, 0, 4, 2), 1, 5, kModeGrey, [](int x, int y, int) { return unsigned(x + 4 * y + 1); });
    grey.SetConvertedMode(kModeRGB, &converter);
    grey.SetDisplayConverter(&converter);
    ASSERT_TRUE(grey.HasSecondPlane());
    ASSERT_TRUE(grey.HasDisplayCache());
    EXPECT_EQ(grey.GetChannelCount(true), 3);
    unsigned char* data = nullptr;
    int pixel, row, plane;
    ASSERT_TRUE(grey.GetData(wxRect(1, 1, 1, 1), 1, &data, &pixel, &row, &plane, true));
    EXPECT_EQ(data[0], 6);  // converted on first use of the second plane
    EXPECT_EQ(data[plane], 6);
    EXPECT_EQ(data[2 * plane], 6);
    // The filter writes the second plane; writing back turns it into grey again.
    data[0] = 30, data[plane] = 60, data[2 * plane] = 91;
    // The edited samples 30, 60 and 91 become the grey 60, the whole part of their mean 181 / 3.
    // The display cache is updated after this, so that it shows 60 and not the edited 30.
    grey.WriteBackConverted();
    std::uint16_t values[4];
    ASSERT_TRUE(grey.ReadPixel(wxPoint(1, 1), values));
    EXPECT_EQ(values[0], 60);
    grey.UpdateDisplayCache();
    ASSERT_TRUE(grey.GetDisplayData(wxRect(1, 1, 1, 1), 1, &data, &pixel, &row, &plane));
    EXPECT_EQ(data[0], 60);
    EXPECT_EQ(data[2], 60);
    EXPECT_EQ(row, 12);
}

// Counts its calls by kind, which serves as an index and so must be 0 or 1. It takes itself off
// the buffer when told of the end, and with leaves_ set at a content change as well.
class RecordingLink : public PreviewBufferLink {
public:
    explicit RecordingLink(bool leaves) : leaves_(leaves) {}
    void BufferChanged(PreviewBuffer* buffer, int kind) override {
        ++calls[kind];
        if (leaves_ || kind == kGoingAway) buffer->RemoveLink(this);
    }
    int calls[2] = {0, 0};

private:
    bool leaves_;
};

TEST(PreviewBuffer, LinksAreToldAndMayLeaveWhileTold) {
    PatternBuffer b(wxRect(0, 0, 2, 2), 1, 0, kModeGrey);
    RecordingLink stays(false), leaves(true), last(false);
    b.AddLink(&stays);
    b.AddLink(&leaves);
    b.AddLink(&last);
    b.AddLink(nullptr);  // a count without an object
    EXPECT_EQ(b.GetLinkCount(), 4);
    b.NotifyLinks(PreviewBufferLink::kContentChanged);
    EXPECT_EQ(stays.calls[0], 1);
    EXPECT_EQ(leaves.calls[0], 1);
    EXPECT_EQ(last.calls[0], 1);  // not skipped when the one before it left
    EXPECT_EQ(b.GetLinkCount(), 3);
    b.NotifyLinks(PreviewBufferLink::kGoingAway);  // loops until every link left
    EXPECT_EQ(stays.calls[1], 1);
    EXPECT_EQ(last.calls[1], 1);
    EXPECT_EQ(leaves.calls[1], 0);
    EXPECT_EQ(b.GetLinkCount(), 1);
    b.RemoveLink(nullptr);
    EXPECT_FALSE(b.IsLinked());
}

// A link that ignores the end is told once and then dropped; a loop that waited for it to leave
// would never finish.
TEST(PreviewBuffer, GoingAwayEndsEvenWhenALinkStays) {
    struct Stubborn : PreviewBufferLink {
        void BufferChanged(PreviewBuffer*, int) override { ++calls; }
        int calls = 0;
    } stubborn;
    PatternBuffer b(wxRect(0, 0, 2, 2), 1, 0, kModeGrey);
    b.AddLink(&stubborn);
    b.NotifyLinks(PreviewBufferLink::kGoingAway);
    EXPECT_EQ(stubborn.calls, 1);
    EXPECT_FALSE(b.IsLinked());
}

}  // namespace
