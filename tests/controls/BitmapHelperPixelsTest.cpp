// Skin pixels: the blue-key, gain, three-part and mask rules give the documented
// premultiplied values (plain images; the bitmaps they make are tested with the toolkit
// running, in BitmapHelperTest).
#include <gtest/gtest.h>

#include "controls/BitmapHelper.h"

namespace {
wxImage Solid(int w, int h, unsigned char r, unsigned char g, unsigned char b) {
    wxImage image(w, h, false);
    image.SetRGB(wxRect(0, 0, w, h), r, g, b);
    return image;
}
}  // namespace

TEST(BitmapHelperPixels, BlueKeyGainAndMaskGiveTheDocumentedValues) {
    struct Case {
        unsigned char r, b;
        double gain;
        PremultipliedPixel expected;
    } cases[] = {
        {0x00, 0xFF, 1.0, {0, 0, 0, 0}},            // pure blue: transparent
        {0x58, 0x58, 1.0, {0x58, 0x58, 0x58, 255}},  // grey: opaque
        {0x00, 0xCC, 1.0, {0, 0, 0, 51}},
        {0x0C, 0xBD, 1.0, {12, 12, 12, 78}},
        {0xC0, 0x10, 1.0, {0xC0, 0xC0, 0xC0, 255}},  // red above blue clamps to opaque
        {100, 100, 0.5, {50, 50, 50, 127}},
        {200, 200, 2.0, {255, 255, 255, 255}},       // a gain above 1 saturates, never wraps
        {0x0C, 0xBD, 3.0, {36, 36, 36, 234}},
        {100, 100, -1.0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BitmapHelper::BlueKey(c.r, c.b, c.gain), c.expected)
            << int(c.r) << "," << int(c.b) << " gain " << c.gain;
    EXPECT_EQ(BitmapHelper::Masked(200, 100, 50, 128), (PremultipliedPixel{100, 50, 25, 128}));
    EXPECT_EQ(BitmapHelper::Masked(200, 100, 50, 0), (PremultipliedPixel{0, 0, 0, 0}));
    EXPECT_EQ(BitmapHelper::Masked(200, 100, 50, 255), (PremultipliedPixel{200, 100, 50, 255}));
}

TEST(BitmapHelperPixels, ThreePartRepeatsTheMiddleAndClipsShortInput) {
    // Caps of grey 10 and 30, a middle whose first column is grey 20 (the second is never read).
    const wxImage left = Solid(4, 3, 10, 10, 10), right = Solid(5, 3, 30, 30, 30);
    wxImage middle = Solid(2, 3, 20, 20, 20);
    middle.SetRGB(1, 1, 0, 0, 255);
    PremultipliedImage out = BitmapHelper::ThreePartPixels(20, left, middle, right);
    ASSERT_EQ(out.width, 20);
    ASSERT_EQ(out.height, 3);
    int middles = 0;
    for (int x = 0; x < 20; ++x) {
        const int expected = x < 4 ? 10 : x < 15 ? 20 : 30;
        EXPECT_EQ(out.At(x, 1).r, expected) << x;
        middles += out.At(x, 1).r == 20;
    }
    EXPECT_EQ(middles, 11);

    // Narrower than both caps: the left cap's first columns and the right cap's last ones.
    wxImage marked = Solid(5, 3, 30, 30, 30);
    marked.SetRGB(4, 0, 90, 90, 90);
    out = BitmapHelper::ThreePartPixels(6, left, middle, marked);
    ASSERT_EQ(out.width, 6);
    EXPECT_EQ(out.At(3, 0).r, 10);
    EXPECT_EQ(out.At(4, 0).r, 30);
    EXPECT_EQ(out.At(5, 0).r, 90);
    out = BitmapHelper::ThreePartPixels(2, left, middle, right);
    EXPECT_EQ(out.At(1, 0).r, 10);

    // Caps shorter than the middle leave their missing rows transparent.
    out = BitmapHelper::ThreePartPixels(12, Solid(4, 1, 10, 10, 10), Solid(1, 3, 20, 20, 20),
                                        Solid(4, 2, 30, 30, 30));
    EXPECT_EQ(out.At(0, 0).a, 255);
    EXPECT_EQ(out.At(0, 2), PremultipliedPixel{});
    EXPECT_EQ(out.At(11, 1).r, 30);
    EXPECT_EQ(out.At(11, 2), PremultipliedPixel{});
    EXPECT_EQ(out.At(6, 2).r, 20);

    EXPECT_TRUE(BitmapHelper::ThreePartPixels(0, left, middle, right).IsEmpty());
    EXPECT_TRUE(BitmapHelper::ThreePartPixels(10, left, wxImage(), right).IsEmpty());
}

TEST(BitmapHelperPixels, MaskSmallerThanTheImageLeavesTheRestTransparent) {
    const PremultipliedImage out =
        BitmapHelper::MaskedPixels(Solid(4, 4, 200, 100, 50), Solid(2, 3, 128, 0, 0));
    ASSERT_EQ(out.width, 4);
    EXPECT_EQ(out.At(1, 2), (PremultipliedPixel{100, 50, 25, 128}));
    EXPECT_EQ(out.At(2, 0), PremultipliedPixel{});
    EXPECT_EQ(out.At(0, 3), PremultipliedPixel{});
}

TEST(BitmapHelperPixels, GradientColumns) {
    for (int x = 0; x < 256; ++x)
        EXPECT_EQ(Gradient::ColumnColour(*wxBLACK, *wxWHITE, x, 256), wxColour(x, x, x));
    EXPECT_EQ(Gradient::ColumnColour(wxColour(10, 20, 30), wxColour(200, 100, 0), 0, 1),
              wxColour(10, 20, 30));
    EXPECT_EQ(Gradient::ColumnColour(wxColour(10, 20, 30), wxColour(200, 100, 0), 6, 7),
              wxColour(200, 100, 0));
}
