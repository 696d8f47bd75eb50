/*
 * Checks a per-channel histogram count against images whose bins and sums can be worked out by
 * hand. Each test paints a FrameTestImage, passes its buffer, a host and a heap-allocated
 * ChannelHistograms to CountChannels, then reads the result. A refused image comes back as a
 * status with an emptied result, but a count that the host stopped still returns IPM_OK, so a
 * caller has to ask Complete whether the numbers cover the whole image.
 */
#include <gtest/gtest.h>

#include <memory>

#include "filter_interface/ChannelHistograms.h"
#include "filter_interface/FrameTestImage.h"

namespace {

std::uint8_t AnswerGoOn(HostInterface*) { return 0; }
std::uint8_t AnswerStop(HostInterface*) { return 1; }
// The fifth slot answers the abort question; it is the one place where this host and the stopping
// one below differ.
HostInterface gHost{1, nullptr, kHostId, nullptr, AnswerGoOn, nullptr, nullptr, nullptr, nullptr, nullptr};
HostProxy Host() { return HostProxy(&gHost); }

// Column x of a 70 x 3 image split into 16-pixel tiles holds red 8x, green 2040 - 8x and
// blue 0, except the last row, whose blue is 1024.
void FillColumns(FrameTestImage& img) {
    // Steps of 8 give each column a red and a green bin of its own; the last red is 8 * 69 = 552.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 70; ++x) img.SetWorking(x, y, {8 * x, 2040 - 8 * x, y == 2 ? 1024 : 0});
}

TEST(ChannelHistogramsTest, CountsEveryPixelAcrossTilesAtBothSampleSizes) {
    for (int bps : {1, 2}) {
        SCOPED_TRACE(bps);
        FrameTestImage img(70, 3, bps, 16);
        FillColumns(img);
        auto h = std::make_unique<ChannelHistograms>();
        ASSERT_EQ(CountChannels(img.Buffer(), Host(), *h), IPM_OK);
        EXPECT_EQ(h->pixels, 210);
        for (int x = 0; x < 70; ++x) {
            EXPECT_EQ(h->bins[0][8 * x], 3) << x;
            EXPECT_EQ(h->bins[1][2040 - 8 * x], 3) << x;
        }
        EXPECT_EQ(h->bins[2][0], 140);
        EXPECT_EQ(h->bins[2][1024], 70);
        // Columns 0 to 69 add up to 2415, so red sums to 3 * 8 * 2415 = 57960.
        EXPECT_EQ(h->sums[0], 3 * 8 * (69 * 70 / 2));
        EXPECT_EQ(h->sums[1], 3 * (70 * 2040 - 8 * (69 * 70 / 2)));
        EXPECT_EQ(h->sums[2], 70 * 1024);
    }
}

TEST(ChannelHistogramsTest, TheSampleSizeDecidesNotTheBitsPerPixel) {
    // Four planes of 2-byte samples: 64 bits per pixel, still read as 16-bit samples >> 5.
    FrameTestImage cmyk(5, 2, 2, FrameTestImage::Columns(5, 2, 0), 0, kColourCmyk);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x)
            for (int k = 0; k < 4; ++k) cmyk.Set(x, y, k, 65535 - k);
    auto h = std::make_unique<ChannelHistograms>();
    ASSERT_EQ(CountChannels(cmyk.Buffer(), Host(), *h), IPM_OK);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(h->bins[k][2047], 10) << k;
}

TEST(ChannelHistogramsTest, ImagesItCannotReadAreStatusesAndCountNothing) {
    auto h = std::make_unique<ChannelHistograms>();
    FrameTestImage grey(4, 4, 1, FrameTestImage::Columns(4, 4, 0), 0, kColourGrey);
    // A stale count makes the reset visible: the call has to clear the result even though it
    // refuses the image.
    h->pixels = 99;
    EXPECT_EQ(CountChannels(grey.Buffer(), Host(), *h), IPM_UNSUPPORTED_DEPTH);
    EXPECT_EQ(h->pixels, 0);
    // A tile missing from the middle of the image.
    FrameTestImage holed(48, 2, 1, std::vector<TileRect>{{0, 0, 16, 2}, {32, 0, 16, 2}});
    EXPECT_EQ(CountChannels(holed.Buffer(), Host(), *h), IPM_OUT_OF_BOUNDS);
    EXPECT_EQ(h->pixels, 0);
    EXPECT_EQ(h->bins[0][0], 0) << "the counted part is dropped";
    EXPECT_EQ(CountChannels(nullptr, Host(), *h), IPM_OK);
    EXPECT_EQ(h->pixels, 0);
}

TEST(ChannelHistogramsTest, AnAbortEndsTheCountIncomplete) {
    HostInterface stopping{1, nullptr, kHostId, nullptr, AnswerStop, nullptr, nullptr, nullptr, nullptr, nullptr};
    FrameTestImage img(70, 3, 1, 16);
    FillColumns(img);
    auto h = std::make_unique<ChannelHistograms>();
    ASSERT_EQ(CountChannels(img.Buffer(), HostProxy(&stopping), *h), IPM_OK);
    EXPECT_FALSE(h->Complete(img.Buffer()));
    // The same object is counted into again, so leftovers of the stopped run must not carry over.
    ASSERT_EQ(CountChannels(img.Buffer(), Host(), *h), IPM_OK);
    EXPECT_TRUE(h->Complete(img.Buffer()));
}

}  // namespace
