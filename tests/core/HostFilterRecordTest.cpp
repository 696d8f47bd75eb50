/*
 * Checks how a filter record exchanges sizes, points and rectangles with wxWidgets types when
 * coordinates may be held in 16-bit fields or in an attached 32-bit block. Image size, filter
 * rectangle, float coordinate and whole size come from the block whenever one is attached. The in,
 * out and mask rectangles use it only once its flag is on. A final test checks the start values
 * that InitHostFilterRecord writes.
 */
#include <gtest/gtest.h>

#include "core/HostFilterRecord.h"

namespace {

// Fields not set here are zero. The record only points to the block, so the block must outlive it.
HostFilterRecord Record(ExtendedCoordinates* extended) {
    HostFilterRecord record{};
    record.imageSize = {300, 400};  // v = height, h = width
    record.filterRect = {1, 2, 3, 4};
    record.floatCoord = {7, 8};
    record.wholeSize = {9, 10};
    record.extended = extended;
    return record;
}

ExtendedCoordinates Block(int flag) {
    // The image size and filter rectangle exceed what 16 bits can hold, and the other values
    // differ from those in Record, so a read from the wrong place shows.
    ExtendedCoordinates block{};
    block.use32Bit = flag;
    block.imageSize32 = {70000, 80000};
    block.filterRect32 = {10, 20, 70010, 90020};
    block.floatCoord32 = {100, 200};
    block.wholeSize32 = {300, 400};
    return block;
}

TEST(HostFilterRecord, WithoutBlockEverythingIsSixteenBit) {
    HostFilterRecord record = Record(nullptr);
    HostFilterRecord::SetUse32BitCoordinates(&record, 1);  // ignored
    EXPECT_EQ(HostFilterRecord::GetImageSize(&record), wxSize(400, 300));
    // The fields run top, left, bottom, right, so {1, 2, 3, 4} is x 2, y 1, width 4 - 2 and height
    // 3 - 1.
    EXPECT_EQ(HostFilterRecord::GetFilterRect(&record), wxRect(2, 1, 2, 2));
    EXPECT_EQ(HostFilterRecord::GetFloatCoord(&record), wxPoint(8, 7));
    EXPECT_EQ(HostFilterRecord::GetWholeSize(&record), wxSize(10, 9));
    HostFilterRecord::SetOutRect(&record, wxRect(5, 6, 7, 8));
    EXPECT_EQ(record.outRect.left, 5);
    EXPECT_EQ(record.outRect.top, 6);
    // Right and bottom are exclusive edges: 5 + 7 = 12 and 6 + 8 = 14.
    EXPECT_EQ(record.outRect.right, 12);
    EXPECT_EQ(record.outRect.bottom, 14);
    EXPECT_EQ(HostFilterRecord::GetOutRect(&record), wxRect(5, 6, 7, 8));
}

TEST(HostFilterRecord, BlockWithFlagOffKeepsInOutMaskInSixteenBits) {
    ExtendedCoordinates block = Block(0);
    HostFilterRecord record = Record(&block);
    EXPECT_EQ(HostFilterRecord::GetImageSize(&record), wxSize(80000, 70000));
    // The block's edges give width 90020 - 20 = 90000 and height 70010 - 10 = 70000, although the
    // flag is off.
    EXPECT_EQ(HostFilterRecord::GetFilterRect(&record), wxRect(20, 10, 90000, 70000));
    EXPECT_EQ(HostFilterRecord::GetFloatCoord(&record), wxPoint(200, 100));
    EXPECT_EQ(HostFilterRecord::GetWholeSize(&record), wxSize(400, 300));
    HostFilterRecord::SetInRect(&record, wxRect(1, 2, 3, 4));
    EXPECT_EQ(record.inRect.right, 4);
    EXPECT_EQ(block.inRect32.right, 0);
    EXPECT_EQ(HostFilterRecord::GetInRect(&record), wxRect(1, 2, 3, 4));
}

TEST(HostFilterRecord, BlockWithFlagOnUsesThirtyTwoBits) {
    ExtendedCoordinates block = Block(0);
    HostFilterRecord record = Record(&block);
    HostFilterRecord::SetUse32BitCoordinates(&record, 5);
    // A non-zero argument is stored as 1, not as the 5 passed in.
    EXPECT_EQ(block.use32Bit, 1);
    HostFilterRecord::SetMaskRect(&record, wxRect(40000, 0, 10, 10));
    EXPECT_EQ(block.maskRect32.left, 40000);
    EXPECT_EQ(record.maskRect.left, 0);
    EXPECT_EQ(HostFilterRecord::GetMaskRect(&record), wxRect(40000, 0, 10, 10));
}

TEST(HostFilterRecord, SixteenBitFieldsKeepTheLowBits) {
    HostFilterRecord record = Record(nullptr);
    HostFilterRecord::SetInRect(&record, wxRect(40000, 0, 10, 10));
    // 40000 - 65536 = -25536. The right edge wraps by the same amount, 40010 - 65536 = -25526, so
    // the width read back is still 10.
    EXPECT_EQ(record.inRect.left, -25536);
    EXPECT_EQ(HostFilterRecord::GetInRect(&record).x, -25536);
    EXPECT_EQ(HostFilterRecord::GetInRect(&record).width, 10);
}

// The test compares only the addresses of this callback and the next one, and calls neither.
std::int16_t Deliver(HostFilterRecord*) {
    return 0;
}
void NoteFetch(HostFilterRecord*, int) {}

TEST(HostFilterRecord, InitWritesTheStartValues) {
    HostFilterRecord record{};
    ExtendedCoordinates block = Block(1);
    // Both pointers are set beforehand so that the null checks below show that the initialiser
    // clears them.
    record.extended = &block;
    record.inData = &block;
    int context = 0;
    InitHostFilterRecord(&record, 0, 0, Deliver, NoteFetch, &context);
    EXPECT_TRUE(HostFilterRecord::GetImageSize(&record) == wxSize(0, 0));
    EXPECT_TRUE(HostFilterRecord::GetFilterRect(&record).IsEmpty());
    EXPECT_EQ(record.imageMode, 1);
    EXPECT_EQ(record.planes, 3);
    EXPECT_EQ(record.channels, 3);
    EXPECT_EQ(record.depth, 8);
    EXPECT_EQ(record.extended, nullptr);
    EXPECT_EQ(record.inData, nullptr);
    EXPECT_EQ(record.transparencyKind, kTransparencyNone);
    EXPECT_EQ(record.requestedLayout, 5);
    EXPECT_EQ(record.acceptsLayoutRequest, 1);
    // The abort and progress callbacks can be called right after initialisation, without the
    // caller supplying any.
    EXPECT_FALSE(record.abort());
    record.progress(50, nullptr);
    EXPECT_EQ(record.advanceState, &Deliver);
    EXPECT_EQ(record.setFetchState, &NoteFetch);
    EXPECT_EQ(record.hostData, &context);

    // A second call on the same record replaces the earlier zero size. The filter rectangle covers
    // the full image, starting at the origin.
    InitHostFilterRecord(&record, 640, 480, Deliver, NoteFetch, nullptr);
    EXPECT_EQ(HostFilterRecord::GetImageSize(&record), wxSize(640, 480));
    EXPECT_EQ(HostFilterRecord::GetFilterRect(&record), wxRect(0, 0, 640, 480));
    EXPECT_EQ(HostFilterRecord::GetWholeSize(&record), wxSize(640, 480));
}

}  // namespace
