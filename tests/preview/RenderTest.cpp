/*
 * Checks the colours that Render and RenderChannel write, using small buffers whose samples come
 * from a function of x, y and channel, so the right output can be worked out by hand. A test
 * builds a buffer, renders a rectangle at a zoom given as two numbers, and reads the result back.
 * RenderOne shortens this to one pixel for the view and colour mode cases. The comparison tests
 * give a ComparedBuffer a pointer to its source, and the grey tests add a converter and vary the
 * order of filling and cache making. The last tests cover zoom, edges and requests that must write
 * nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <wx/image.h>

#include "PreviewTestSupport.h"
#include "controls/ColourConverter.h"

namespace {

using tlv::test::ComparedBuffer;
using tlv::test::PatternBuffer;
using Rgb = std::array<int, 3>;

// The channels are widened to int, so expected colours computed in int can be written as braced
// lists without narrowing.
Rgb PixelAt(const wxImage& image, int x, int y) {
    return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
}

// Renders a 1 x 1 buffer of one pixel with the view.
Rgb RenderOne(int mode, std::vector<unsigned> samples, int view, int layout = 0) {
    // The lambda keeps its own copy of the samples and indexes it unchecked, so the caller must
    // pass one value per channel of the mode: one for grey, three for RGB and Lab, four for CMYK.
    PatternBuffer b(wxRect(0, 0, 1, 1), 1, layout, mode, [=](int, int, int c) { return samples[c]; });
    wxImage image(1, 1);
    // A marker colour: if Render wrote nothing, the result would be 1, 2, 3 and could not pass for
    // the black that some cases expect.
    image.SetRGB(0, 0, 1, 2, 3);
    b.Render(image, wxRect(0, 0, 1, 1), 1, 1, view);
    return PixelAt(image, 0, 0);
}

TEST(Render, ViewsOfOneRGBPixel) {
    struct Case {
        std::vector<unsigned> rgb;
        int view, layout;
        Rgb want;
    };
    // Views 1 and 3 repeat one sample in all three channels, here 200 and 50. The second number is
    // the layout; view 3 still expects sample 2 under layout 5, so the lambda's c means the
    // channel and not its place in storage.
    const Case cases[] = {
        {{200, 100, 50}, 0, 0, {200, 100, 50}},  {{200, 100, 50}, 1, 0, {200, 200, 200}},
        {{200, 100, 50}, 3, 5, {50, 50, 50}},    {{200, 100, 50}, 11, 0, {125, 125, 125}},
        {{200, 100, 50}, 12, 0, {78, 78, 78}},   {{200, 100, 50}, 13, 5, {228, 228, 228}},
        {{200, 100, 50}, 14, 2, {192, 192, 192}}, {{10, 250, 10}, 12, 0, {0, 0, 0}},
        {{10, 250, 10}, 13, 0, {0, 0, 0}},       {{200, 100, 50}, 21, 0, {200, 100, 50}},  // no source: composite
        {{200, 100, 50}, 18, 0, {200, 100, 50}},
    };
    for (const Case& c : cases) EXPECT_EQ(RenderOne(kModeRGB, c.rgb, c.view, c.layout), c.want) << c.view;
}

TEST(Render, SixteenBitSamplesAreDividedBy257) {
    struct Case {
        unsigned sample;
        int shown;
    };
    // The division rounds down: 65534 / 257 is 254.99 and shows 254, and 256 shows 0. Merely
    // dropping the low byte would give 255 and 1, so these values tell the two methods apart.
    for (const Case& c : {Case{65535, 255}, Case{65534, 254}, Case{256, 0}, Case{257, 1}}) {
        EXPECT_EQ(RenderOne(kModeGrey16, {c.sample}, 0), (Rgb{c.shown, c.shown, c.shown}));
        EXPECT_EQ(RenderOne(kModeRGB16, {c.sample, 0, 0}, 0)[0], c.shown);
    }
}

TEST(Render, CMYKAndLab) {
    // The composite multiplies each of the first three samples by the fourth and divides by 255,
    // so 128 * 255 / 255 stays 128. A fourth sample of 0 therefore turns 200, 90, 30 black below.
    EXPECT_EQ(RenderOne(kModeCMYK, {255, 0, 128, 255}, 0), (Rgb{255, 0, 128}));
    EXPECT_EQ(RenderOne(kModeCMYK, {255, 0, 128, 255}, 4), (Rgb{255, 255, 255}));
    EXPECT_EQ(RenderOne(kModeCMYK, {255, 0, 128, 255}, 6), (Rgb{128, 128, 128}));
    EXPECT_EQ(RenderOne(kModeCMYK, {200, 90, 30, 0}, 0), (Rgb{0, 0, 0}));
    EXPECT_EQ(RenderOne(kModeCMYK, {255, 0, 128, 255}, 21), (Rgb{255, 0, 128}));
    // 16-bit: the product of the stored samples, reduced afterwards.
    EXPECT_EQ(RenderOne(kModeCMYK16, {65535, 0, 32896, 65535}, 0), (Rgb{255, 0, 128}));
    // Lab samples are expected unconverted in the composite. Views 8, 9 and 3 pick samples 0, 1
    // and 2 and show them as grey.
    EXPECT_EQ(RenderOne(kModeLab, {60, 130, 110}, 0), (Rgb{60, 130, 110}));
    EXPECT_EQ(RenderOne(kModeLab, {60, 130, 110}, 9), (Rgb{130, 130, 130}));
    EXPECT_EQ(RenderOne(kModeLab, {60, 130, 110}, 3), (Rgb{110, 110, 110}));
    EXPECT_EQ(RenderOne(kModeLab16, {65535, 0, 0}, 8), (Rgb{255, 255, 255}));
}

// The difference is twice the sum of the channel differences: at x = 0 only green differs, by 20,
// which gives 40. Over a base picture, red becomes 40 + 100 * (255 - 40) / 255 = 124 and the other
// channels only fade, 100 to 84. With the result as base, green fades from 120 to 101 instead.
TEST(Render, ComparisonWithTheSourceBuffer) {
    PatternBuffer source(wxRect(0, 0, 2, 1), 1, 0, kModeRGB, [](int, int, int) { return 100u; });
    ComparedBuffer filtered(wxRect(0, 0, 2, 1), kModeRGB, &source,
                            [](int x, int, int c) { return c == 1 ? (x ? 250u : 120u) : 100u; });
    wxImage image(2, 1);
    filtered.Render(image, wxRect(0, 0, 2, 1), 1, 1, kViewDifference);
    EXPECT_EQ(PixelAt(image, 0, 0), (Rgb{40, 40, 40}));
    EXPECT_EQ(PixelAt(image, 1, 0), (Rgb{255, 255, 255}));  // 300 caps at 255
    filtered.Render(image, wxRect(0, 0, 2, 1), 1, 1, kViewDifferenceOverSource);
    EXPECT_EQ(PixelAt(image, 0, 0), (Rgb{124, 84, 84}));
    filtered.Render(image, wxRect(0, 0, 2, 1), 1, 1, kViewDifferenceOverResult);
    EXPECT_EQ(PixelAt(image, 0, 0), (Rgb{124, 101, 84}));
}

// Whole rows, long enough for the row loops' wide steps and their ends, against the
// comparison's formula pixel by pixel.
TEST(Render, ComparisonViewsOverWholeRows) {
    // The unsigned product wraps at 32 bits and the shift keeps its top byte, so neighbouring
    // samples are scattered over 0 to 255 yet can be computed again for the check.
    auto value = [](int x, int y, int c) { return unsigned((x * 97 + y * 31 + c * 57) * 2654435761u >> 24); };
    // Each fifth column equals the source, so its difference is 0 and the base must come through
    // unchanged. Elsewhere the sum wraps at 256, so 250 + 10 becomes 4 and the difference is large
    // enough to reach the cap.
    auto shifted = [&](int x, int y, int c) { return x % 5 == 0 ? value(x, y, c) : unsigned((value(x, y, c) + 9 * c + x) % 256); };
    // 77 is no multiple of the usual step widths: steps of 16 leave 13 pixels over and steps of 8
    // leave 5, so the end of a row is tested as well.
    constexpr int kWidth = 77, kHeight = 3;
    PatternBuffer source(wxRect(0, 0, kWidth, kHeight), 1, 0, kModeRGB, value);
    ComparedBuffer filtered(wxRect(0, 0, kWidth, kHeight), kModeRGB, &source, shifted);
    ASSERT_TRUE(source.Fill());
    ASSERT_TRUE(filtered.Fill());
    for (const int view : {kViewDifference, kViewDifferenceOverSource, kViewDifferenceOverResult}) {
        wxImage image(kWidth, kHeight);
        filtered.Render(image, wxRect(0, 0, kWidth, kHeight), 1, 1, view);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                int s[3], f[3], sum = 0;
                for (int c = 0; c < 3; ++c) {
                    s[c] = int(value(x, y, c));
                    f[c] = int(shifted(x, y, c));
                    sum += std::abs(s[c] - f[c]);
                }
                // The cap keeps 255 - d from going negative, and d plus the faded red then never
                // exceeds 255.
                const int d = std::min(2 * sum, 255);
                const int* base = view == kViewDifferenceOverSource ? s : f;
                const Rgb want = view == kViewDifference
                                     ? Rgb{d, d, d}
                                     : Rgb{d + base[0] * (255 - d) / 255, base[1] * (255 - d) / 255, base[2] * (255 - d) / 255};
                ASSERT_EQ(PixelAt(image, x, y), want) << "view " << view << " at " << x << "," << y;
            }
    }
}

// Both caches are brought up to date before drawing. A grey difference of 10 counts once for each
// of the three display channels, giving 60; comparing the single grey sample would give 20.
TEST(Render, GreyFromTheDisplayCacheComparesCaches) {
    ColourConverterSimple converter;
    PatternBuffer source(wxRect(0, 0, 1, 1), 1, 0, kModeGrey, [](int, int, int) { return 100u; });
    ComparedBuffer filtered(wxRect(0, 0, 1, 1), kModeGrey, &source, [](int, int, int) { return 110u; });
    source.SetDisplayConverter(&converter);
    filtered.SetDisplayConverter(&converter);
    source.Fill();
    filtered.Fill();
    source.UpdateDisplayCache();
    filtered.UpdateDisplayCache();
    wxImage image(1, 1);
    filtered.Render(image, wxRect(0, 0, 1, 1), 1, 1, kViewDifference);
    EXPECT_EQ(PixelAt(image, 0, 0), (Rgb{60, 60, 60}));
    filtered.Render(image, wxRect(0, 0, 1, 1), 1, 1, kViewComposite);
    EXPECT_EQ(PixelAt(image, 0, 0), (Rgb{110, 110, 110}));
}

// A grey buffer is drawn from its display colours, made apart from its pixels: however and
// whenever the pixels came, the picture is them. The preview makes a photo's sources by
// copying another buffer's pixels before it gives them their display colours; drawn from
// the zeroed colours, such a source showed black.
TEST(Render, GreyShowsItsPixelsHoweverTheyCame) {
    enum class How { FilledBeforeItsCacheWasMade, FilledAfterItsCacheWasMade, FilledAgainAfterTheCache, NotFilledYet };
    struct Case {
        const char* what;
        How how;
    };
    const Case cases[] = {
        {"filled, then given its display colours (a copy, as the preview makes a shown photo's sources)",
         How::FilledBeforeItsCacheWasMade},
        {"given its display colours, then filled here", How::FilledAfterItsCacheWasMade},
        {"its display colours made, then filled again with other pixels", How::FilledAgainAfterTheCache},
        {"drawn before any fill", How::NotFilledYet},
    };
    // Declared before the buffers that receive its address, so it is destroyed after them.
    ColourConverterSimple converter;
    for (const int mode : {kModeGrey, kModeGrey16})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (mode == kModeGrey16 ? ", 16 bits" : ", 8 bits"));
            const unsigned one = mode == kModeGrey16 ? 257u : 1u;  // 16-bit samples show divided by 257
            unsigned base = 40;
            // Base is captured by reference, so raising it to 70 changes what the next Fill
            // produces. The largest value shown is then 70 + 20 + 50 = 140, still within 8 bits.
            PatternBuffer b(wxRect(0, 0, 3, 2), 1, 0, mode, [&](int x, int y, int) { return (base + 10 * x + 50 * y) * one; });
            switch (c.how) {
            case How::FilledBeforeItsCacheWasMade:
                ASSERT_TRUE(b.Fill());
                b.SetDisplayConverter(&converter);
                break;
            case How::FilledAfterItsCacheWasMade:
                b.SetDisplayConverter(&converter);
                ASSERT_TRUE(b.Fill());
                break;
            case How::FilledAgainAfterTheCache:
                b.SetDisplayConverter(&converter);
                ASSERT_TRUE(b.Fill());
                // The cache now holds the pixels made with base 40. The second Fill has to make it
                // stale, or pixel 0, 0 would show 40 instead of 70.
                b.UpdateDisplayCache();
                base = 70;
                ASSERT_TRUE(b.Fill());
                break;
            case How::NotFilledYet: b.SetDisplayConverter(&converter); break;
            }
            // Without a display cache the picture could come out right while the path under test
            // was never taken.
            ASSERT_TRUE(b.HasDisplayCache());
            wxImage image(3, 2);
            b.Render(image, wxRect(0, 0, 3, 2), 1, 1, kViewComposite);
            std::vector<Rgb> shown, want;
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 3; ++x) {
                    const int v = int(base) + 10 * x + 50 * y;
                    shown.push_back(PixelAt(image, x, y));
                    want.push_back({v, v, v});
                }
            EXPECT_EQ(shown, want);
        }
}

// The comparison views read the source's display colours too: a source filled after its
// colours were made is compared as it is.
TEST(Render, GreyComparisonReadsTheSourcesPixelsAsTheyAre) {
    ColourConverterSimple converter;
    PatternBuffer source(wxRect(0, 0, 1, 1), 1, 0, kModeGrey, [](int, int, int) { return 100u; });
    ComparedBuffer filtered(wxRect(0, 0, 1, 1), kModeGrey, &source, [](int, int, int) { return 110u; });
    ASSERT_TRUE(source.Fill());
    source.SetDisplayConverter(&converter);
    filtered.SetDisplayConverter(&converter);
    ASSERT_TRUE(filtered.Fill());
    // Only the filtered buffer is updated by hand; the source's display colours must be current by
    // the time the comparison reads them.
    filtered.UpdateDisplayCache();
    wxImage image(1, 1);
    filtered.Render(image, wxRect(0, 0, 1, 1), 1, 1, kViewDifference);
    EXPECT_EQ(PixelAt(image, 0, 0), (Rgb{60, 60, 60}));  // 2 x (10 + 10 + 10), not the whole 110 against black
}

// At 2:1, image pixel (5, 3) falls in buffer pixel (2, 1) and shows 12.
TEST(Render, MagnifiedPixelsBecomeBlocks) {
    PatternBuffer b(wxRect(0, 0, 8, 8), 1, 0, kModeGrey, [](int x, int y, int) { return unsigned(10 * y + x); });
    wxImage image(16, 16);
    b.Render(image, wxRect(0, 0, 8, 8), 2, 1, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(image.GetRed(x, y), 10 * (y / 2) + x / 2) << x << "," << y;
}

// For k = 1 and m = 2 the buffer pixel is (2, 4), which gives 42, 43, 44.
TEST(Render, ReducedViewSamplesEveryOtherBufferPixel) {
    // 1:4 on a scale-2 buffer of a 16 x 16 image: image pixel (k, m) is buffer pixel (2k, 2m).
    PatternBuffer b(wxRect(0, 0, 16, 16), 2, 5, kModeRGB, [](int x, int y, int c) { return unsigned(10 * y + x + c); });
    wxImage image(4, 4);
    b.Render(image, wxRect(0, 0, 16, 16), 1, 4, 0);
    for (int m = 0; m < 4; ++m)
        for (int k = 0; k < 4; ++k) ASSERT_EQ(PixelAt(image, k, m), (Rgb{20 * m + 2 * k, 20 * m + 2 * k + 1, 20 * m + 2 * k + 2}));
}

TEST(Render, ReadsAreClampedToTheBuffer) {
    // An image larger than the buffer can fill: edge pixels repeat, nothing is read beyond.
    PatternBuffer b(wxRect(0, 0, 4, 4), 1, 0, kModeGrey, [](int x, int, int) { return unsigned(x + 1); });
    wxImage image(8, 8);
    // Image pixel (7, 7) would need buffer column 9, and the last column, 3, stands in with its
    // value 4. At 4:1 below, the 2 x 2 rectangle fills the image exactly.
    b.Render(image, wxRect(2, 2, 2, 2), 1, 1, 0);
    EXPECT_EQ(image.GetRed(0, 0), 3);
    EXPECT_EQ(image.GetRed(1, 0), 4);
    EXPECT_EQ(image.GetRed(7, 7), 4);
    b.Render(image, wxRect(2, 2, 2, 2), 4, 1, 0);
    EXPECT_EQ(image.GetRed(3, 0), 3);
    EXPECT_EQ(image.GetRed(4, 0), 4);
    EXPECT_EQ(image.GetRed(7, 7), 4);
}

TEST(Render, NothingForARectOutsideOrAnUnknownLayout) {
    PatternBuffer b(wxRect(0, 0, 4, 4), 1, 0, kModeGrey, [](int, int, int) { return 200u; });
    wxImage image(2, 2);
    image.SetRGB(0, 0, 1, 2, 3);
    // The rectangle overlaps the buffer but runs one pixel past it, and then nothing is drawn at
    // all, so the marker colour survives.
    b.Render(image, wxRect(3, 3, 2, 2), 1, 1, 0);
    EXPECT_EQ(PixelAt(image, 0, 0), (Rgb{1, 2, 3}));
    PatternBuffer odd(wxRect(0, 0, 4, 4), 1, 3, kModeGrey);
    odd.Render(image, wxRect(0, 0, 2, 2), 1, 1, 0);
    EXPECT_EQ(PixelAt(image, 0, 0), (Rgb{1, 2, 3}));
}

// Channel 2 holds 200 + 10y + x. With rows of 8 bytes, index 31 is output pixel (7, 3), taken from
// buffer pixel (3, 1), hence 213.
TEST(RenderChannel, WritesRawSamplesOfOneChannel) {
    PatternBuffer b(wxRect(0, 0, 4, 2), 1, 0, kModeRGB, [](int x, int y, int c) { return unsigned(100 * c + 10 * y + x); });
    std::vector<unsigned char> alpha(8 * 4, 0);
    b.RenderChannel(alpha.data(), 1, 8, wxRect(0, 0, 4, 2), 2, 2, 1);  // magnified 2:1
    EXPECT_EQ(alpha[0], 200);
    EXPECT_EQ(alpha[1], 200);
    EXPECT_EQ(alpha[2], 201);
    EXPECT_EQ(alpha[8 + 7], 203);
    EXPECT_EQ(alpha[3 * 8 + 7], 213);

    // The fill value 7 is not zero, so a refused call that cleared the memory would be noticed
    // too.
    std::vector<unsigned char> untouched(32, 7);
    b.RenderChannel(untouched.data(), 1, 8, wxRect(0, 0, 4, 2), 3, 1, 1);  // no fourth channel
    PatternBuffer deep(wxRect(0, 0, 4, 2), 1, 0, kModeGrey16);
    deep.RenderChannel(untouched.data(), 1, 8, wxRect(0, 0, 4, 2), 0, 1, 1);  // expected 1 byte, has 2
    EXPECT_EQ(untouched, std::vector<unsigned char>(32, 7));
}

}  // namespace
