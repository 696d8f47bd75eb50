// Skin bitmaps: the blue-key, gain, three-part and mask rules give the documented
// premultiplied values, and the bitmaps they make composite onto a window correctly.
#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "controls/BitmapHelper.h"
#include "support/GuiTest.h"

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

// --- With the toolkit running ---

TEST(BitmapHelperBitmaps, PremultipliedPixelsSurviveTheBitmap) {
    wxImage picture(5, 1, false);
    const unsigned char keys[5][3] = {{0, 0, 255}, {0x58, 0x58, 0x58}, {0, 0, 0xCC}, {0x0C, 0x0C, 0xBD}, {0xC0, 0, 0x10}};
    for (int x = 0; x < 5; ++x) picture.SetRGB(x, 0, keys[x][0], keys[x][1], keys[x][2]);
    wxBitmap bitmap;
    BitmapHelper::MakeAlphaBitmap(bitmap, picture);
    ASSERT_TRUE(bitmap.IsOk());
    EXPECT_TRUE(bitmap.HasAlpha());
    const PremultipliedImage back = BitmapHelper::ReadPremultiplied(bitmap);
    const PremultipliedImage expected = BitmapHelper::AlphaPixels(picture);
    ASSERT_EQ(back.width, 5);
    for (int x = 0; x < 5; ++x) EXPECT_EQ(back.At(x, 0), expected.At(x, 0)) << x;

    BitmapHelper::ClearBitmap(bitmap);
    for (const auto& p : BitmapHelper::ReadPremultiplied(bitmap).pixels) EXPECT_EQ(p, PremultipliedPixel{});

    Gradient gradient(*wxBLACK, *wxWHITE, wxRect(0, 0, 256, 4));
    const wxImage track = gradient.GetBitmap()->ConvertToImage();
    ASSERT_EQ(track.GetWidth(), 256);
    ASSERT_EQ(track.GetHeight(), 4);
    for (int x = 0; x < 256; x += 15) EXPECT_EQ(track.GetRed(x, 3), x);
    Gradient one(wxColour(40, 50, 60), *wxWHITE, wxRect(0, 0, 1, 4));
    EXPECT_EQ(one.GetBitmap()->ConvertToImage().GetBlue(0, 2), 60);
}

TEST(BitmapHelperBitmaps, WriteMaskToAlphaPremultipliesTheRectangleOnly) {
    wxBitmap target = BitmapHelper::ToBitmap([] {
        PremultipliedImage p(6, 4);
        for (auto& q : p.pixels) q = {200, 100, 50, 255};
        return p;
    }());
    std::vector<unsigned char> alpha(10 * 8, 128);
    BitmapHelper::WriteMaskToAlpha(target, alpha.data(), wxRect(1, 1, 3, 2), 10);
    PremultipliedImage back = BitmapHelper::ReadPremultiplied(target);
    EXPECT_EQ(back.At(2, 2), (PremultipliedPixel{100, 50, 25, 128}));
    EXPECT_EQ(back.At(0, 0), (PremultipliedPixel{200, 100, 50, 255}));
    EXPECT_EQ(back.At(4, 1), (PremultipliedPixel{200, 100, 50, 255}));
    // No array: opaque, colours kept; a rectangle beyond the bitmap is clipped.
    BitmapHelper::WriteMaskToAlpha(target, nullptr, wxRect(2, 2, 50, 50), 0);
    back = BitmapHelper::ReadPremultiplied(target);
    EXPECT_EQ(back.At(2, 2), (PremultipliedPixel{100, 50, 25, 255}));
    EXPECT_EQ(back.At(1, 1), (PremultipliedPixel{100, 50, 25, 128}));
    // An empty rectangle touches nothing.
    BitmapHelper::WriteMaskToAlpha(target, alpha.data(), wxRect(0, 0, 0, 4), 10);
    EXPECT_EQ(BitmapHelper::ReadPremultiplied(target).At(0, 0).a, 255);
}

TEST(BitmapHelperBitmaps, EachOperationCompositesRightOnAPanel) {
    const int back = 53;
    wxImage keyed(4, 1, false);
    const unsigned char keys[4][3] = {{0, 0, 255}, {0x58, 0x58, 0x58}, {0, 0, 0xCC}, {0x0C, 0x0C, 0xBD}};
    for (int x = 0; x < 4; ++x) keyed.SetRGB(x, 0, keys[x][0], keys[x][1], keys[x][2]);
    // Each entry: the bitmap and its expected premultiplied pixels, drawn 8 px apart.
    std::vector<std::pair<wxBitmap, PremultipliedImage>> items;
    auto add = [&](const wxBitmap& bitmap) { items.emplace_back(bitmap, BitmapHelper::ReadPremultiplied(bitmap)); };
    wxBitmap b;
    BitmapHelper::MakeAlphaBitmap(b, keyed.Scale(16, 8, wxIMAGE_QUALITY_NEAREST));
    items.emplace_back(b, BitmapHelper::AlphaPixels(keyed.Scale(16, 8, wxIMAGE_QUALITY_NEAREST)));
    BitmapHelper::MakeAlphaBitmap(b, Solid(8, 8, 100, 100, 100), 0.5);
    items.emplace_back(b, BitmapHelper::AlphaPixels(Solid(8, 8, 100, 100, 100), 0.5));
    BitmapHelper::MakeThreePartBitmap(b, 20, Solid(4, 8, 0, 0, 0xCC), Solid(1, 8, 0x58, 0x58, 0x58),
                                      Solid(5, 8, 0x0C, 0x0C, 0xBD));
    items.emplace_back(b, BitmapHelper::ThreePartPixels(20, Solid(4, 8, 0, 0, 0xCC),
                                                        Solid(1, 8, 0x58, 0x58, 0x58),
                                                        Solid(5, 8, 0x0C, 0x0C, 0xBD)));
    BitmapHelper::ApplyAlphaMask(b, Solid(8, 8, 200, 100, 50), Solid(8, 8, 128, 128, 128));
    items.emplace_back(b, BitmapHelper::MaskedPixels(Solid(8, 8, 200, 100, 50), Solid(8, 8, 128, 0, 0)));
    add(*Gradient(*wxBLACK, *wxWHITE, wxRect(0, 0, 256, 4)).GetBitmap());

    auto* frame = new wxFrame(nullptr, wxID_ANY, "composite", wxPoint(10, 10), wxSize(300, 100));
    auto* panel = new wxPanel(frame);
    panel->SetBackgroundColour(wxColour(back, back, back));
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
                EXPECT_NEAR(shot.GetRed(4 + px, y + py), over(p.r), 1.6) << px << "," << py;
                EXPECT_NEAR(shot.GetBlue(4 + px, y + py), over(p.b), 1.6) << px << "," << py;
                ++checked;
            }
        y += bitmap.GetHeight() + 4;
    }
    EXPECT_GT(checked, 1000);
    tlv::test::SaveScreenshot(shot, "bitmap-helper-composite");
    frame->Destroy();
}
