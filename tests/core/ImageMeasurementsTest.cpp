/*
 * Checks the two measurements taken from an image: the average colour of a square window around a
 * point, and the histogram with its clone and free functions. Small images with hand-computed
 * samples are measured, and the results are compared as fractions, of full scale for colours and
 * of the sample count for histograms. Histograms are held by a smart pointer that releases them
 * through the function table they carry.
 */
#include "core/ImageMeasurements.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/TestImage.h"

namespace {

using test::TestImage;

// Frees through the histogram's own dispose table, so a histogram and its clone are each released
// by the function they name.
struct HistogramDeleter {
    void operator()(HistogramData* h) const {
        if (h) h->dispose->free(h);
    }
};
using HistogramPtr = std::unique_ptr<HistogramData, HistogramDeleter>;

TEST(AverageColour, WindowsClampToTheEdgeAndCountEveryPixel) {
    // 8-bit 6 x 6 image: red = 10 * x, green = 10 * y, blue 255 except pixel (0, 0), which is 0.
    TestImage img(6, 6, kColourRgb, 1);
    img.Fill([](int x, int y, int k) { return k == 0 ? 10u * x : k == 1 ? 10u * y : (x == 0 && y == 0 ? 0u : 255u); });
    struct Case {
        const char* name;
        int x, y;
        double radius;
        double red, green, blue;  // means of the samples, before dividing by 255
    };
    // The radius is cut to a whole number: 2.9 gives 2, so the window runs from x = 1 to 5 and its
    // mean red is 30. In the corner case, four of the nine blue samples are the zero at (0, 0),
    // which leaves 5 * 255 / 9.
    const Case cases[] = {
        {"radius 0: the pixel itself", 3, 2, 0.0, 30, 20, 255},
        {"radius 2.9: a 5 x 5 window", 3, 3, 2.9, 30, 30, 255},
        // Columns -1..1 read as 0, 0, 10; rows likewise; (0, 0) counts four times.
        {"corner: the edge repeats and counts", 0, 0, 1.0, 10.0 / 3, 10.0 / 3, 255.0 * 5 / 9},
        {"far outside: the corner pixel", -20, -20, 0.5, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int point[2] = {c.x, c.y};
        // Starting at -1, outside the range of results, makes a channel that was not written fail
        // the comparison.
        double out[3] = {-1, -1, -1};
        EXPECT_EQ(AverageColour(img.get(), point, c.radius, out), IPM_OK);
        EXPECT_DOUBLE_EQ(out[0], c.red / 255);
        EXPECT_DOUBLE_EQ(out[1], c.green / 255);
        EXPECT_DOUBLE_EQ(out[2], c.blue / 255);
    }
}

TEST(AverageColour, FullScaleAtBothDepths) {
    struct Case {
        const char* name;
        int bytes;
        unsigned r, g, b;
        double radius;
        double expected[3];
    };
    // At radius 1500 even 8-bit samples overflow 32 signed bits: 3001 * 3001 * 255 is about 2.3e9.
    // The image is 4 x 3, so nearly all of these samples are repeated edge pixels.
    const Case cases[] = {
        {"8-bit pure red", 1, 255, 0, 0, 3, {1.0, 0.0, 0.0}},
        {"16-bit half scale", 2, 32768, 32768, 32768, 1, {32768.0 / 65535, 32768.0 / 65535, 32768.0 / 65535}},
        // 201 x 201 x 65535 passes 2^31: the sums must not wrap.
        {"16-bit white at radius 100", 2, 65535, 0, 65535, 100, {1.0, 0.0, 1.0}},
        {"8-bit white at radius 1500", 1, 255, 255, 255, 1500, {1.0, 1.0, 1.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestImage img(4, 3, kColourRgb, c.bytes);
        img.Fill([&](int, int, int k) { return k == 0 ? c.r : k == 1 ? c.g : c.b; });
        const int point[2] = {1, 1};
        double out[3];
        AverageColour(img.get(), point, c.radius, out);
        for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(out[k], c.expected[k]) << k;
    }
}

TEST(AverageColour, GreyBufferGivesItsGreyInEveryChannel) {
    TestImage img(3, 3, kColourGrey, 2);
    img.Fill([](int, int, int) { return 65535u; });
    const int point[2] = {1, 1};
    double out[3];
    AverageColour(img.get(), point, 1, out);
    // A single grey plane must fill all three outputs, since callers pass an array of three
    // whatever the colour type.
    for (double v : out) EXPECT_DOUBLE_EQ(v, 1.0);
}

TEST(Histogram, CountsPlanesTogetherAndApartThenNormalises) {
    TestImage img(2, 1, kColourRgb, 1);
    img.Set(0, 0, 0, 10), img.Set(0, 0, 1, 20), img.Set(0, 0, 2, 30);
    img.Set(1, 0, 0, 50), img.Set(1, 0, 1, 50), img.Set(1, 0, 2, 50);
    // Set 0 counts the samples of all planes together, sets 1 to 3 one plane each. Two pixels give
    // six samples in set 0 but two in each of the others, hence sixths against halves.
    HistogramPtr h(NewHistogram(img.get()));
    EXPECT_EQ(h->channelCount, 4);
    EXPECT_EQ(h->binCount, 256);
    EXPECT_EQ(h->dispose->free, FreeHistogram);
    EXPECT_DOUBLE_EQ(h->bins[0][10], 1.0 / 6);
    EXPECT_DOUBLE_EQ(h->bins[0][30], 1.0 / 6);
    EXPECT_DOUBLE_EQ(h->bins[0][50], 0.5);  // the grey pixel adds 3
    EXPECT_DOUBLE_EQ(h->bins[1][10], 0.5);
    EXPECT_DOUBLE_EQ(h->bins[1][50], 0.5);
    EXPECT_DOUBLE_EQ(h->bins[2][20], 0.5);
    EXPECT_DOUBLE_EQ(h->bins[3][30], 0.5);
    for (int k = 0; k < 4; ++k) {
        double sum = 0;
        for (int i = 0; i < 256; ++i) sum += h->bins[k][i];
        EXPECT_DOUBLE_EQ(sum, 1.0) << k;
    }
}

TEST(Histogram, SixteenBitSamplesUseTheirHighByte) {
    TestImage img(1, 1, kColourRgb, 2);
    // The bin is the sample shifted right by 8: 511 gives 1, 65535 gives 255 and 255 gives 0.
    img.Set(0, 0, 0, 511), img.Set(0, 0, 1, 65535), img.Set(0, 0, 2, 255);
    HistogramPtr h(NewHistogram(img.get()));
    EXPECT_DOUBLE_EQ(h->bins[1][1], 1.0);
    EXPECT_DOUBLE_EQ(h->bins[2][255], 1.0);
    EXPECT_DOUBLE_EQ(h->bins[3][0], 1.0);
    EXPECT_DOUBLE_EQ(h->bins[0][1], 1.0 / 3);
}

TEST(Histogram, OtherDepthsGiveZerosAndClonesCopy) {
    // These layouts are not counted, yet the caller still gets a valid histogram whose bins can be
    // read and freed.
    for (int type : {kColourGrey, kColourCmyk}) {
        TestImage img(3, 3, type, 1);
        img.Fill([](int, int, int) { return 7u; });
        HistogramPtr h(NewHistogram(img.get()));
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < 256; ++i) ASSERT_EQ(h->bins[k][i], 0.0) << type;
    }
    TestImage img(1, 1, kColourRgb, 1);
    img.Set(0, 0, 1, 9);
    HistogramPtr h(NewHistogram(img.get()));
    HistogramPtr c(CloneHistogram(h.get()));
    ASSERT_NE(c, nullptr);
    // The clone needs arrays of its own, because both histograms are freed separately when the
    // pointers go out of scope.
    EXPECT_NE(c->bins[2], h->bins[2]);
    EXPECT_EQ(c->dispose, h->dispose);
    EXPECT_EQ(c->binCount, 256);
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 256; ++i) ASSERT_EQ(c->bins[k][i], h->bins[k][i]);
    EXPECT_EQ(CloneHistogram(nullptr), nullptr);
    FreeHistogram(nullptr);
}

}  // namespace
