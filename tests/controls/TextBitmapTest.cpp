// Captions drawn large and reduced: cropped to their ink, alpha = average ink, colour
// premultiplied; recolouring keeps the alpha; a quarter turn keeps the pixels.
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/FontHelper.h"
#include "controls/TextBitmap.h"
#include "support/GuiTest.h"

namespace {

TextBitmap Caption(const wxString& text, double size = 10.5, int spacing = 4, bool bold = false,
                   const wxColour& colour = *wxWHITE) {
    return TextBitmap(text, colour, FontHelper::DefaultControlFont(), bold, size, spacing, 5, 6, false);
}

int MaxAlpha(const PremultipliedImage& pixels) {
    int most = 0;
    for (const PremultipliedPixel& p : pixels.pixels) most = std::max(most, int(p.a));
    return most;
}

}  // namespace

TEST(TextBitmap, TextWithoutInkIsOneTransparentPixel) {
    for (const wxString& text : {wxString(), wxString("   "), wxString(" ")}) {
        SCOPED_TRACE(text.utf8_string());
        const TextBitmap caption = Caption(text);
        EXPECT_EQ(caption.GetBitmap().GetWidth(), 1);
        EXPECT_EQ(caption.GetBitmap().GetHeight(), 1);
        ASSERT_EQ(caption.Pixels().pixels.size(), 1u);
        EXPECT_EQ(caption.Pixels().pixels[0].a, 0);
        EXPECT_EQ(caption.GetBitmap().ConvertToImage().GetAlpha(0, 0), 0);
    }
}

TEST(TextBitmap, CharacterHeightsAreSixTimesTheSizeAndTheGlyphsComeOutAtTheNominalSize) {
    EXPECT_EQ(TextBitmap::CharacterHeight(10.5), 63);
    EXPECT_EQ(TextBitmap::CharacterHeight(9.5), 57);
    EXPECT_EQ(TextBitmap::CharacterHeight(9), 54);
    // A capital's ink is about 0.72 of the character height: 45 canvas rows, 7 to 8 output rows.
    const struct {
        double size;
        int low, high;
    } cases[] = {{10.5, 7, 9}, {9.5, 6, 8}, {9, 6, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const TextBitmap h = Caption("H", c.size);
        EXPECT_GE(h.GetBitmap().GetHeight(), c.low);
        EXPECT_LE(h.GetBitmap().GetHeight(), c.high);
        EXPECT_GT(MaxAlpha(h.Pixels()), 150);  // the stems are solid, not a grey haze
    }
}

TEST(TextBitmap, SpacingWidensBetweenCharactersOnlyAndDescentsAreKept) {
    // One character: no spacing is added.
    EXPECT_EQ(Caption("l", 10.5, 0).GetBitmap().GetWidth(), Caption("l", 10.5, 40).GetBitmap().GetWidth());
    // Three characters: two gaps of 30 canvas pixels, 12 output pixels at factor 5.
    const int tight = Caption("lll", 10.5, 0).GetBitmap().GetWidth();
    const int loose = Caption("lll", 10.5, 30).GetBitmap().GetWidth();
    EXPECT_NEAR(loose - tight, 12, 1);
    // Descenders reach below the baseline: "g" is taller than "o".
    EXPECT_GT(Caption("g").GetBitmap().GetHeight(), Caption("o").GetBitmap().GetHeight());
    // Bold ink is heavier.
    EXPECT_GT(Caption("Ill", 10.5, 4, true).GetBitmap().GetWidth(), Caption("Ill").GetBitmap().GetWidth());
}

// Characters the font lacks come from another font whose line on its own is taller: a
// Japanese counter word after "OK", a Korean word, symbols. Drawn one by one, each still
// stands on the line's baseline, so the caption's ink (one canvas pixel per output pixel, no
// spacing) is as tall as the toolkit's own run of the same text. Such a word sat lower, a
// tenth of the caption's height with a common Japanese font. Where no font has a character,
// its box stands in and shows the same.
TEST(TextBitmap, CharactersFromAnotherFontStandOnTheLinesBaseline) {
    constexpr double kSize = 30;  // a large canvas, so that a small shift is whole pixels
    wxFont font = FontHelper::DefaultControlFont();
    font.SetFaceName(FontHelper::InstalledFace("Arial"));
    font.SetPixelSize(wxSize(0, TextBitmap::CharacterHeight(kSize)));
    // Between Latin letters, so that the run and the characters one by one take each from the
    // same font (a parenthesis or a digit beside a Korean word goes with it in a run).
    for (const char* text : {"OK\xe6\x9e\x9aH", "H\xed\x99\x95\xec\x9d\xb8H", "H\xe2\x98\x85\xe2\x88\x80H"}) {
        const wxString caption = wxString::FromUTF8(text);
        SCOPED_TRACE(text);
        // The run: drawn in one piece, white on black; its ink's first and last rows.
        wxMemoryDC dc;
        dc.SetFont(font);
        wxCoord w = 0, h = 0;
        dc.GetTextExtent(caption, &w, &h);
        wxBitmap canvas(w, h, 24);
        dc.SelectObject(canvas);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        dc.SetTextForeground(*wxWHITE);
        dc.DrawText(caption, 0, 0);
        dc.SelectObject(wxNullBitmap);
        const wxImage run = canvas.ConvertToImage();
        int top = h, bottom = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (run.GetRed(x, y) > 0) top = std::min(top, y), bottom = std::max(bottom, y);
        ASSERT_GE(bottom, top) << "the run shows";
        const TextBitmap drawn(caption, *wxWHITE, FontHelper::DefaultControlFont(), false, kSize, 0, 1, 1, false);
        EXPECT_NEAR(drawn.GetBitmap().GetHeight(), bottom - top + 1, 1);
    }
}

TEST(TextBitmap, TheReductionAveragesFullBlocksOverTheInkedBox) {
    const wxColour colour(200, 100, 50);
    // One inked row, three columns: the box is re-centred by one column and each block
    // divides by the full 5 x 6 even where it runs past the ink.
    std::vector<uint8_t> ink(12 * 8, 0);
    for (int x = 4; x <= 6; ++x) ink[3 * 12 + x] = 255;
    PremultipliedImage out = TextBitmap::Reduce(ink.data(), 12, 8, 5, 6, colour);
    ASSERT_EQ(out.width, 1);
    ASSERT_EQ(out.height, 1);
    EXPECT_EQ(out.At(0, 0), (PremultipliedPixel{20, 10, 5, 25}));  // coverage 765 / 30 = 25.5

    // Ink from the left edge across two blocks: full block, then a block two columns in.
    std::fill(ink.begin(), ink.end(), 0);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 7; ++x) ink[y * 12 + x] = 255;
    out = TextBitmap::Reduce(ink.data(), 12, 8, 5, 6, colour);
    ASSERT_EQ(out.width, 2);
    ASSERT_EQ(out.height, 1);
    EXPECT_EQ(out.At(0, 0), (PremultipliedPixel{200, 100, 50, 255}));
    EXPECT_EQ(out.At(1, 0), (PremultipliedPixel{80, 40, 20, 102}));  // 2 of 5 columns inked

    std::fill(ink.begin(), ink.end(), 0);
    out = TextBitmap::Reduce(ink.data(), 12, 8, 5, 6, colour);
    EXPECT_EQ(out.width, 1);
    EXPECT_EQ(out.At(0, 0).a, 0);
}

TEST(TextBitmap, SetColourKeepsEveryAlphaAndScalesTheColourByIt) {
    TextBitmap caption = Caption("Ag 10.5", 10.5, 4, false, *wxWHITE);
    const PremultipliedImage before = caption.Pixels();
    ASSERT_GT(before.width, 10);
    caption.SetColour(wxColour(200, 100, 50));
    const PremultipliedImage& after = caption.Pixels();
    ASSERT_EQ(after.width, before.width);
    ASSERT_EQ(after.height, before.height);
    int partial = 0;
    for (size_t i = 0; i < after.pixels.size(); ++i) {
        const PremultipliedPixel& p = after.pixels[i];
        ASSERT_EQ(p.a, before.pixels[i].a);
        EXPECT_EQ(p.r, 200 * p.a / 255);
        EXPECT_EQ(p.g, 100 * p.a / 255);
        EXPECT_EQ(p.b, 50 * p.a / 255);
        partial += p.a > 0 && p.a < 255;
    }
    EXPECT_GT(partial, 10);  // the edges are smooth
    // The bitmap holds the same alpha (GTK keeps it straight beside the text colour).
    const wxImage shown = caption.GetBitmap().ConvertToImage();
    ASSERT_TRUE(shown.HasAlpha());
    for (int y = 0; y < after.height; ++y)
        for (int x = 0; x < after.width; ++x) {
            ASSERT_EQ(shown.GetAlpha(x, y), after.At(x, y).a);
            if (after.At(x, y).a == 255) {
                ASSERT_EQ(shown.GetRed(x, y), 200);
            }
        }
}

TEST(TextBitmap, RotateLeftTurnsTheTopRowIntoTheLeftColumnReadUpwards) {
    const TextBitmap caption = Caption("Tab");
    wxBitmap turned = caption.GetBitmap();
    TextBitmap::RotateLeft(turned);
    const wxImage before = caption.GetBitmap().ConvertToImage(), after = turned.ConvertToImage();
    ASSERT_EQ(after.GetWidth(), before.GetHeight());
    ASSERT_EQ(after.GetHeight(), before.GetWidth());
    ASSERT_TRUE(after.HasAlpha());
    const int w = before.GetWidth();
    for (int x = 0; x < w; ++x) {
        EXPECT_EQ(after.GetAlpha(0, w - 1 - x), before.GetAlpha(x, 0));
        EXPECT_EQ(after.GetAlpha(1, w - 1 - x), before.GetAlpha(x, 1));
    }
}

TEST(TextBitmap, CaptionsInSeveralSizesAndColoursOverAChecker) {
    struct Line {
        const char* text;
        double size;
        bool bold;
        wxColour colour;
        int spacing, across, down;
    };
    const Line lines[] = {
        {"Brightness  Contrast  Saturation", 10.5, false, wxColour(223, 223, 223), 4, 5, 6},
        {"Dialog button (9.5)", 9.5, false, wxColour(154, 154, 154), 4, 5, 6},
        {"BOLD TAB 9", 9, true, wxColour(255, 255, 255), 0, 5, 5},
        {"Highlighted OK", 10.5, true, wxColour(255, 170, 40), 4, 5, 6},
        {"Sunshine \xc3\xa9t\xc3\xa9 Hg\xc3\xbf", 10.5, false, wxColour(90, 160, 255), 4, 5, 6},
        {"", 10.5, false, *wxWHITE, 4, 5, 6},
    };
    // Left: over the panels' grey, as the windows show them. Right: over a checker.
    wxImage sheet(450, 18 * int(std::size(lines)) + 8, false);
    sheet.SetRGB(wxRect(sheet.GetSize()), 53, 53, 53);
    auto overPanel = [](const wxBitmap& bitmap) {
        wxImage picture = bitmap.ConvertToImage(), out(picture.GetWidth(), picture.GetHeight(), false);
        for (int y = 0; y < picture.GetHeight(); ++y)
            for (int x = 0; x < picture.GetWidth(); ++x) {
                const int a = picture.HasAlpha() ? picture.GetAlpha(x, y) : 255;
                auto over = [&](int c) { return (c * a + 53 * (255 - a) + 127) / 255; };
                out.SetRGB(x, y, over(picture.GetRed(x, y)), over(picture.GetGreen(x, y)),
                           over(picture.GetBlue(x, y)));
            }
        return out;
    };
    int y = 4;
    for (const Line& l : lines) {
        const TextBitmap caption(wxString::FromUTF8(l.text), l.colour, FontHelper::DefaultControlFont(), l.bold,
                                 l.size, l.spacing, l.across, l.down, false);
        // Each caption shows over the panel; the empty one leaves it as it is.
        const wxImage shown = overPanel(caption.GetBitmap());
        int inked = 0;
        for (int py = 0; py < shown.GetHeight(); ++py)
            for (int px = 0; px < shown.GetWidth(); ++px) inked += shown.GetRed(px, py) != 53 || shown.GetBlue(px, py) != 53;
        if (*l.text) {
            EXPECT_GT(inked, 20) << l.text;
        } else {
            EXPECT_EQ(inked, 0);
        }
        sheet.Paste(shown, 4, y);
        sheet.Paste(tlv::test::OverChecker(caption.GetBitmap()), 225, y);
        y += 18;
    }
    // The rotated tab label.
    TextBitmap tab("Details", *wxWHITE, FontHelper::DefaultControlFont(), true, 9, 0, 5, 5, true);
    wxBitmap turned = tab.GetBitmap();
    TextBitmap::RotateLeft(turned);
    sheet.Paste(overPanel(turned), 205, 4);
    sheet.Paste(tlv::test::OverChecker(turned), 430, 4);
    sheet.Rescale(sheet.GetWidth() * 3, sheet.GetHeight() * 3, wxIMAGE_QUALITY_NEAREST);
    EXPECT_FALSE(tlv::test::SaveScreenshot(sheet, "text-bitmaps").empty());
}
