// Skin bitmaps: the bitmaps the blue-key, gain, three-part and mask rules make (their pixels
// are tested in BitmapHelperPixelsTest) keep their values and composite onto a window correctly.
#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "controls/BitmapHelper.h"
#include "support/GuiTest.h"

namespace {
// The image is created without clearing its memory, so the SetRGB rectangle has to cover all of
// it.
wxImage Solid(int w, int h, unsigned char r, unsigned char g, unsigned char b) {
    wxImage image(w, h, false);
    image.SetRGB(wxRect(0, 0, w, h), r, g, b);
    return image;
}
}  // namespace

TEST(BitmapHelperBitmaps, PremultipliedPixelsSurviveTheBitmap) {
    wxImage picture(5, 1, false);
    // Under the blue-key rule red is the grey and 255 - (blue - red) the alpha: 0x0C with 0xBD
    // gives 12 and 255 - 177 = 78. The last key has red above blue, so its alpha clamps to 255.
    const unsigned char keys[5][3] = {{0, 0, 255}, {0x58, 0x58, 0x58}, {0, 0, 0xCC}, {0x0C, 0x0C, 0xBD}, {0xC0, 0, 0x10}};
    for (int x = 0; x < 5; ++x) picture.SetRGB(x, 0, keys[x][0], keys[x][1], keys[x][2]);
    wxBitmap bitmap;
    BitmapHelper::MakeAlphaBitmap(bitmap, picture);
    ASSERT_TRUE(bitmap.IsOk());
    EXPECT_TRUE(bitmap.HasAlpha());
    const PremultipliedImage back = BitmapHelper::ReadPremultiplied(bitmap);
    // The expectation comes from the same rules run on the plain image, so a mismatch here points
    // at the step through the bitmap.
    const PremultipliedImage expected = BitmapHelper::AlphaPixels(picture);
    ASSERT_EQ(back.width, 5);
    for (int x = 0; x < 5; ++x) EXPECT_EQ(back.At(x, 0), expected.At(x, 0)) << x;

    // The plain helper converts the whole image whatever the rectangle.
    BitmapHelper plain;
    wxBitmap whole;
    plain.ImageToBitmap(whole, Solid(7, 3, 10, 20, 30), wxRect(1, 1, 2, 2));
    ASSERT_TRUE(whole.IsOk());
    EXPECT_EQ(whole.GetSize(), wxSize(7, 3));
    // Pixel (6, 2) is the far corner, well outside the rectangle passed in, which covers only
    // columns and rows 1 and 2.
    EXPECT_EQ(whole.ConvertToImage().GetGreen(6, 2), 20);

    BitmapHelper::ClearBitmap(bitmap);
    for (const auto& p : BitmapHelper::ReadPremultiplied(bitmap).pixels) EXPECT_EQ(p, PremultipliedPixel{});

    Gradient gradient(*wxBLACK, *wxWHITE, wxRect(0, 0, 256, 4));
    const wxImage track = gradient.GetBitmap()->ConvertToImage();
    ASSERT_EQ(track.GetWidth(), 256);
    ASSERT_EQ(track.GetHeight(), 4);
    // Steps of 15 land on both ends, 0 and 255, and over 256 columns from black to white column x
    // is grey x.
    for (int x = 0; x < 256; x += 15) EXPECT_EQ(track.GetRed(x, 3), x);
    // With a single column there is no span to interpolate over; it takes the first colour, so
    // blue is 60 and not white's 255.
    Gradient one(wxColour(40, 50, 60), *wxWHITE, wxRect(0, 0, 1, 4));
    EXPECT_EQ(one.GetBitmap()->ConvertToImage().GetBlue(0, 2), 60);
}

TEST(BitmapHelperBitmaps, WriteMaskToAlphaPremultipliesTheRectangleOnly) {
    wxBitmap target = BitmapHelper::ToBitmap([] {
        PremultipliedImage p(6, 4);
        for (auto& q : p.pixels) q = {200, 100, 50, 255};
        return p;
    }());
    // The array is 10 bytes a row, wider than the 6-pixel bitmap, so the stride has to be passed
    // as the last argument.
    std::vector<unsigned char> alpha(10 * 8, 128);
    BitmapHelper::WriteMaskToAlpha(target, alpha.data(), wxRect(1, 1, 3, 2), 10);
    PremultipliedImage back = BitmapHelper::ReadPremultiplied(target);
    // 200 × 128 / 255 is 100.4, stored as 100; 100 and 50 become 50 and 25 the same way.
    EXPECT_EQ(back.At(2, 2), (PremultipliedPixel{100, 50, 25, 128}));
    EXPECT_EQ(back.At(0, 0), (PremultipliedPixel{200, 100, 50, 255}));
    // Column 4 is the first one right of the rectangle, which starts at 1 and is 3 wide.
    EXPECT_EQ(back.At(4, 1), (PremultipliedPixel{200, 100, 50, 255}));
    // No array: opaque, colours kept; a rectangle beyond the bitmap is clipped.
    BitmapHelper::WriteMaskToAlpha(target, nullptr, wxRect(2, 2, 50, 50), 0);
    back = BitmapHelper::ReadPremultiplied(target);
    // This pixel was already premultiplied by the first call. Only its alpha rises to 255; the
    // colour is not scaled back to 200, 100, 50.
    EXPECT_EQ(back.At(2, 2), (PremultipliedPixel{100, 50, 25, 255}));
    EXPECT_EQ(back.At(1, 1), (PremultipliedPixel{100, 50, 25, 128}));
    // An empty rectangle touches nothing.
    BitmapHelper::WriteMaskToAlpha(target, alpha.data(), wxRect(0, 0, 0, 4), 10);
    EXPECT_EQ(BitmapHelper::ReadPremultiplied(target).At(0, 0).a, 255);
}

// The colour-managed drawing paints a fresh 32-bit bitmap through a memory DC and then
// writes the image's alpha: the colours drawn must come through premultiplied.
TEST(BitmapHelperBitmaps, WriteMaskToAlphaAfterDrawingThroughAMemoryDC) {
    // The result must be the same whether or not the bitmap had its alpha channel switched on
    // before the drawing.
    for (const bool alphaFirst : {false, true}) {
        wxBitmap target(8, 6, 32);
        if (alphaFirst) target.UseAlpha();
        {
            // The inner scope ends the DC and so deselects the bitmap before its pixels are
            // accessed directly.
            wxMemoryDC dc(target);
            dc.SetBackground(wxBrush(wxColour(200, 100, 50)));
            dc.Clear();
        }
        std::vector<unsigned char> alpha(8 * 6, 128);
        BitmapHelper::WriteMaskToAlpha(target, alpha.data(), wxRect(0, 0, 8, 6), 8);
        const PremultipliedImage back = BitmapHelper::ReadPremultiplied(target);
        ASSERT_EQ(back.width, 8) << alphaFirst;
        EXPECT_EQ(back.At(3, 3), (PremultipliedPixel{100, 50, 25, 128})) << alphaFirst;
        BitmapHelper::WriteMaskToAlpha(target, nullptr, wxRect(0, 0, 8, 6), 0);
        EXPECT_EQ(BitmapHelper::ReadPremultiplied(target).At(7, 5), (PremultipliedPixel{100, 50, 25, 255})) << alphaFirst;
    }
}

TEST(BitmapHelperBitmaps, EachOperationCompositesRightOnAPanel) {
    const int back = 53;
    wxImage keyed(4, 1, false);
    const unsigned char keys[4][3] = {{0, 0, 255}, {0x58, 0x58, 0x58}, {0, 0, 0xCC}, {0x0C, 0x0C, 0xBD}};
    for (int x = 0; x < 4; ++x) keyed.SetRGB(x, 0, keys[x][0], keys[x][1], keys[x][2]);
    // Each entry: the bitmap and its expected premultiplied pixels, drawn 8 px apart.
    std::vector<std::pair<wxBitmap, PremultipliedImage>> items;
    // Here the expectation is read back from the bitmap itself, so such an entry tests the
    // compositing and not the pixel values.
    auto add = [&](const wxBitmap& bitmap) { items.emplace_back(bitmap, BitmapHelper::ReadPremultiplied(bitmap)); };
    wxBitmap b;
    // Nearest-neighbour scaling makes each key a block 4 wide and 8 high without blending
    // neighbours, which would create other keys.
    BitmapHelper::MakeAlphaBitmap(b, keyed.Scale(16, 8, wxIMAGE_QUALITY_NEAREST));
    items.emplace_back(b, BitmapHelper::AlphaPixels(keyed.Scale(16, 8, wxIMAGE_QUALITY_NEAREST)));
    BitmapHelper::MakeAlphaBitmap(b, Solid(8, 8, 100, 100, 100), 0.5);
    items.emplace_back(b, BitmapHelper::AlphaPixels(Solid(8, 8, 100, 100, 100), 0.5));
    // Caps of 4 and 5 pixels leave 11 columns for the one-pixel middle to fill.
    BitmapHelper::MakeThreePartBitmap(b, 20, Solid(4, 8, 0, 0, 0xCC), Solid(1, 8, 0x58, 0x58, 0x58),
                                      Solid(5, 8, 0x0C, 0x0C, 0xBD));
    items.emplace_back(b, BitmapHelper::ThreePartPixels(20, Solid(4, 8, 0, 0, 0xCC),
                                                        Solid(1, 8, 0x58, 0x58, 0x58),
                                                        Solid(5, 8, 0x0C, 0x0C, 0xBD)));
    BitmapHelper::ApplyAlphaMask(b, Solid(8, 8, 200, 100, 50), Solid(8, 8, 128, 128, 128));
    // The bitmap was made with a grey mask and this one has only red set; they agree because the
    // mask's red channel gives the alpha.
    items.emplace_back(b, BitmapHelper::MaskedPixels(Solid(8, 8, 200, 100, 50), Solid(8, 8, 128, 0, 0)));
    // The Gradient is a temporary, but the entry keeps its own wxBitmap, which shares the
    // reference-counted pixels and outlives it.
    add(*Gradient(*wxBLACK, *wxWHITE, wxRect(0, 0, 256, 4)).GetBitmap());

    auto* frame = new wxFrame(nullptr, wxID_ANY, "composite", wxPoint(10, 10), wxSize(300, 100));
    auto* panel = new wxPanel(frame);
    panel->SetBackgroundColour(wxColour(back, back, back));
    // The tops fall at 4, 16, 28, 40 and 52. The checking loop below repeats this arithmetic, so
    // the two must change together, and the frame must stay large enough for the 256-pixel
    // gradient.
    panel->Bind(wxEVT_PAINT, [&](wxPaintEvent&) {
        wxPaintDC dc(panel);
        int y = 4;
        for (auto& [bitmap, pixels] : items) {
            dc.DrawBitmap(bitmap, 4, y, true);
            y += bitmap.GetHeight() + 4;
        }
    });
    frame->Show();
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return panel->IsShownOnScreen(); }));
    const wxImage shot = tlv::test::CaptureWindow(panel);
    ASSERT_TRUE(shot.IsOk());
    int y = 4, checked = 0;
    for (auto& [bitmap, pixels] : items) {
        for (int py = 0; py < pixels.height; ++py)
            for (int px = 0; px < pixels.width; ++px) {
                const PremultipliedPixel& p = pixels.At(px, py);
                // Over an opaque background: premultiplied colour + background × (1 − α).
                auto over = [&](int c) { return c + back * (255 - p.a) / 255.0; };
                // The expected value is fractional while the screen holds whole numbers, hence the
                // tolerance. For example, black at alpha 51 over 53 gives 53 × 204 / 255 = 42.4.
                EXPECT_NEAR(shot.GetRed(4 + px, y + py), over(p.r), 1.6) << px << "," << py;
                EXPECT_NEAR(shot.GetBlue(4 + px, y + py), over(p.b), 1.6) << px << "," << py;
                ++checked;
            }
        y += bitmap.GetHeight() + 4;
    }
    // The five entries have 128 + 64 + 160 + 64 + 1024 = 1440 pixels. Without the gradient only
    // 416 would remain, so an empty entry there cannot pass unnoticed.
    EXPECT_GT(checked, 1000);
    tlv::test::SaveScreenshot(shot, "bitmap-helper-composite");
    frame->Destroy();
}
