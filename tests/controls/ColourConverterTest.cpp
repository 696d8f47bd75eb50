/*
 * Feeds tiny hand-made pixel buffers through the simple colour converter and compares the bytes
 * that come out. A buffer is described by its bytes per sample, pixel step, row step and channel
 * offset, so the same calls cover packed, padded and planar layouts at 8 and 16 bits. The tests go
 * from grey to display, grey to RGB, RGB to grey and finally the general display path, which
 * passes packed grey on. Where a colour space or layout does not fit, the output must keep its
 * earlier bytes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "controls/ColourConverter.h"
#include "core/ColorExt.h"

namespace {

// The buffers' colour spaces, by the colour model's names.
constexpr int kGrey = kColorModelGray;
constexpr int kRgb = kColorModelRgb;

TEST(ColourConverterSimple, GreyToDisplayReadsTheHighByteAndHonoursSteps) {
    ColourConverterSimple conv;
    // 2 x 2 grey, 16-bit, pixel step 4 (a gap after each sample), row step 10.
    std::vector<unsigned char> src(20, 0xEE);
    // The high bytes are 255, 1, 0 and 128. 0x00FF must give 0, which rules out both rounding and
    // reading the low byte.
    const std::uint16_t samples[4] = {0xFFFF, 0x0100, 0x00FF, 0x8000};
    // The samples land at byte offsets 0, 4, 10 and 14; the 0xEE filler between them would show up
    // in the output if a step were ignored.
    for (int i = 0; i < 4; ++i) std::memcpy(&src[(i / 2) * 10 + (i % 2) * 4], &samples[i], 2);
    unsigned char out[12];
    std::memset(out, 7, sizeof out);
    conv.ConvertGreyToDisplay(wxSize(2, 2), kGrey, 2, 4, 10, 2, src.data(), out);
    const unsigned char want[12] = {255, 255, 255, 1, 1, 1, 0, 0, 0, 128, 128, 128};
    EXPECT_EQ(0, std::memcmp(out, want, 12));

    std::memset(out, 7, sizeof out);
    conv.ConvertGreyToDisplay(wxSize(2, 2), kRgb, 2, 4, 10, 2, src.data(), out);  // not grey: untouched
    EXPECT_EQ(out[0], 7);
}

TEST(ColourConverterSimple, ExpandGreyAtEveryDepthPairing) {
    ColourConverterSimple conv;
    const unsigned char grey8[2] = {255, 3};
    std::uint16_t rgb16[6] = {};
    conv.ExpandGrey(wxSize(2, 1), kGrey, 1, 1, 2, 1, grey8, 2, 6, 12, 2, reinterpret_cast<unsigned char*>(rgb16));
    EXPECT_EQ(rgb16[0], 65280);  // shifted, not scaled
    EXPECT_EQ(rgb16[2], 65280);
    EXPECT_EQ(rgb16[3], 768);

    const std::uint16_t grey16[1] = {0x1234};
    unsigned char rgb8[3] = {};
    conv.ExpandGrey(wxSize(1, 1), kGrey, 2, 2, 2, 2, reinterpret_cast<const unsigned char*>(grey16), 1, 3, 3, 1, rgb8);
    EXPECT_EQ(rgb8[0], 0x12);
    EXPECT_EQ(rgb8[2], 0x12);

    std::uint16_t planar16[3] = {};  // planar target: channel offset is the plane stride
    // With one pixel of two bytes a whole plane is 2 bytes, so a channel offset of 2 puts the
    // three channels in successive planes.
    conv.ExpandGrey(wxSize(1, 1), kGrey, 2, 2, 2, 2, reinterpret_cast<const unsigned char*>(grey16), 2, 2, 2, 2,
                    reinterpret_cast<unsigned char*>(planar16));
    EXPECT_EQ(planar16[1], 0x1234);
    EXPECT_EQ(planar16[2], 0x1234);
}

TEST(ColourConverterSimple, ReduceToGreyTruncatesTheMean) {
    ColourConverterSimple conv;
    const unsigned char rgb8[3] = {255, 255, 254};
    unsigned char grey8 = 0;
    conv.ReduceToGrey(wxSize(1, 1), kGrey, 1, 3, 3, 1, rgb8, 1, 1, 1, 1, &grey8);
    // 255 + 255 + 254 = 764, and 764 / 3 = 254.67, cut to 254.
    EXPECT_EQ(grey8, 254);

    std::uint16_t grey16 = 0;
    conv.ReduceToGrey(wxSize(1, 1), kGrey, 1, 3, 3, 1, rgb8, 2, 2, 2, 2, reinterpret_cast<unsigned char*>(&grey16));
    // Widening comes before the division: 195584 / 3 gives 65194, while widening the finished
    // 8-bit mean would give 254 * 256 = 65024.
    EXPECT_EQ(grey16, (764 * 256) / 3);

    const std::uint16_t rgb16[3] = {65535, 65535, 65534};
    // The sum, 196604, does not fit in 16 bits, so it has to be formed in a wider type before it
    // is divided.
    conv.ReduceToGrey(wxSize(1, 1), kGrey, 2, 6, 6, 2, reinterpret_cast<const unsigned char*>(rgb16), 2, 2, 2, 2,
                      reinterpret_cast<unsigned char*>(&grey16));
    EXPECT_EQ(grey16, 65534);
    conv.ReduceToGrey(wxSize(1, 1), kGrey, 2, 6, 6, 2, reinterpret_cast<const unsigned char*>(rgb16), 1, 1, 1, 1,
                      &grey8);
    EXPECT_EQ(grey8, 255);

    grey8 = 9;
    conv.ReduceToGrey(wxSize(1, 1), kRgb, 1, 3, 3, 1, rgb8, 1, 1, 1, 1, &grey8);  // target not grey
    EXPECT_EQ(grey8, 9);
}

TEST(ColourConverterSimple, ConvertToDisplayCopiesRGBAndHandsPackedGreyOn) {
    ColourConverterSimple conv;
    const unsigned char rgbx[8] = {1, 2, 3, 99, 4, 5, 6, 99};  // pixel step 4
    unsigned char out[6] = {};
    conv.ConvertToDisplay(wxSize(2, 1), kRgb, 1, 4, 8, 1, rgbx, out);
    const unsigned char want[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(0, std::memcmp(out, want, 6));

    const unsigned char grey[2] = {9, 10};
    conv.ConvertToDisplay(wxSize(2, 1), kGrey, 1, 1, 2, 1, grey, out);
    // Byte 3 is the red of the second pixel, so the second grey sample has been spread from there.
    EXPECT_EQ(out[3], 10);
    std::memset(out, 0, 6);
    conv.ConvertToDisplay(wxSize(2, 1), kGrey, 1, 3, 6, 1, rgbx, out);  // grey that is not packed: nothing
    EXPECT_EQ(out[0], 0);
}

}  // namespace
