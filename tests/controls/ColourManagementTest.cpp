// Colour-managed drawing of preview tiles: the process-wide colour state, the transform
// built once per change of it, the 128-pixel blocks and the fallbacks to unmanaged pixels.
#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/rawbmp.h>

#include <cstdlib>
#include <functional>

#include "controls/BitmapHelperWin.h"
#include "controls/ColourManagement.h"
#include "controls/FontHelper.h"
#include "controls/ColourTestSupport.h"
#include "controls/TestProfiles.h"
#include "platform/ColorTransform.h"
#include "platform/DisplayProfile.h"
#include "support/GuiTest.h"

namespace {

using namespace tlv::test;
using Chain = BitmapHelperWin::Chain;

// The colour state is process-wide: every test starts and ends with none of it.
class ColourManagement : public testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    // One image call is enough: a null image context also drops any profile bytes set earlier, as
    // the test of the state below checks.
    static void Reset() {
        SetImageColorContext(nullptr, false);
        SetDisplayColorContext(nullptr);
    }
};

}  // namespace

// Setters are counted by call, not by effect. Setting the same display twice, or bytes that a
// context overrides, still raises the generation by one and costs one rebuild at the next drawing.
TEST_F(ColourManagement, EverySetterRaisesTheGenerationAndForcesExactlyOneRebuild) {
    BitmapHelperWin helper;
    const ColorContextRef srgb = ColorContext::Make(imaging::SrgbProfile());
    const std::vector<uint8_t> bytes = imaging::SrgbProfile();
    // The entries run in this order on one helper, each starting from the state the one before it
    // left. The image context is therefore still set when the two byte entries run.
    const std::pair<const char*, std::function<void()>> setters[] = {
        {"display", [&] { SetDisplayColorContext(srgb); }},
        {"same display again", [&] { SetDisplayColorContext(srgb); }},
        {"image context", [&] { SetImageColorContext(srgb, false); }},
        {"image bytes", [&] { SetImageColorProfile(bytes.data(), int(bytes.size()), false); }},
        {"no image bytes", [&] { SetImageColorProfile(nullptr, 0, true); }},
        {"no display", [&] { SetDisplayColorContext(nullptr); }},
    };
    Through(helper, 1, 2, 3);  // the first drawing builds even though nothing was set
    EXPECT_EQ(helper.GetStats().builds, 1);
    for (const auto& [name, set] : setters) {
        SCOPED_TRACE(name);
        // Both counters are read before the setter runs, so the checks measure this entry alone
        // and not the total so far.
        const int generation = ColourProfileGeneration(), builds = helper.GetStats().builds;
        set();
        EXPECT_EQ(ColourProfileGeneration(), generation + 1);
        Through(helper, 10, 20, 30);
        // A second drawing with another colour but the same state must reuse the transform; only
        // the generation, not the pixels, calls for a build.
        Through(helper, 40, 50, 60);
        EXPECT_EQ(helper.GetStats().builds, builds + 1);
    }
}

TEST_F(ColourManagement, TheStateKeepsTheImageContextBeforeTheBytesAndTheGreyFlagOnlyWithAProfile) {
    const ColorContextRef grey = ColorContext::Make(tlv::test::GreyProfile());
    SetImageColorContext(grey, true);
    // The getter hands out a plain pointer to the same object that the reference holds, so
    // identity is compared here, while the profile bytes are compared by content below.
    EXPECT_EQ(GetImageColorContext(), grey.get());
    EXPECT_TRUE(CurrentColourState().grey);
    EXPECT_EQ(*CurrentColourState().imageProfile, grey->Profile());

    // Bytes beside a context: the context is used. Bytes alone: the bytes are.
    const std::vector<uint8_t> srgb = imaging::SrgbProfile();
    SetImageColorProfile(srgb.data(), int(srgb.size()), false);
    EXPECT_EQ(*CurrentColourState().imageProfile, grey->Profile());
    // The flag follows the latest setter even when that setter's bytes are not the ones in use:
    // the grey context still supplies the profile, but the flag is now false.
    EXPECT_FALSE(CurrentColourState().grey);
    SetImageColorContext(nullptr, true);  // no profile: the grey flag is not kept
    EXPECT_EQ(GetImageColorContext(), nullptr);
    EXPECT_FALSE(CurrentColourState().grey);
    // Clearing the context does not bring back the sRGB bytes set beside it; they are gone too,
    // and the profile is empty rather than null.
    EXPECT_TRUE(CurrentColourState().imageProfile->empty());
    SetImageColorProfile(srgb.data(), int(srgb.size()), true);
    EXPECT_EQ(*CurrentColourState().imageProfile, srgb);
    EXPECT_TRUE(CurrentColourState().grey);
    // A valid pointer with length 0 counts as no profile, so the grey flag passed with it is
    // dropped as well.
    SetImageColorProfile(srgb.data(), 0, true);
    EXPECT_TRUE(CurrentColourState().imageProfile->empty());
    EXPECT_FALSE(CurrentColourState().grey);
}

TEST_F(ColourManagement, SrgbOntoSrgbKeepsEveryColourWithinOneLevel) {
    BitmapHelperWin helper;
    // The tag is what makes the transform run. An untagged image on an sRGB display is copied as
    // it is, and the comparison below would then hold without any conversion.
    SetImageColorContext(ColorContext::Make(imaging::SrgbProfile()), false);  // the display stays sRGB
    wxImage ramp(256, 3, false);
    // Row 0 holds every neutral level. Rows 1 and 2 mix rising, falling and wrapping channels, so
    // that swapped channels would show as large errors.
    for (int x = 0; x < 256; ++x) {
        ramp.SetRGB(x, 0, x, x, x);
        ramp.SetRGB(x, 1, x, 255 - x, (x * 7) & 255);
        ramp.SetRGB(x, 2, 255 - x, (x * 3) & 255, x);
    }
    // The target starts with alpha 0, so an alpha of 255 afterwards must have been written by the
    // drawing.
    wxBitmap target = Filled(256, 3, 0, 0, 0, 0);
    helper.ImageToBitmap(target, ramp, wxRect(0, 0, 256, 3));
    EXPECT_EQ(helper.GetChain(), Chain::Transform);
    int worst = 0;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 256; ++x) {
            const Rgba p = PixelAt(target, x, y);
            worst = std::max({worst, std::abs(p.r - ramp.GetRed(x, y)), std::abs(p.g - ramp.GetGreen(x, y)),
                              std::abs(p.b - ramp.GetBlue(x, y))});
            EXPECT_EQ(p.a, 255);
        }
    EXPECT_LE(worst, 1);
}

TEST_F(ColourManagement, ALinearDisplayShowsSrgbGrey128As55AndUntaggedImagesCountAsSrgb) {
    BitmapHelperWin helper;
    SetDisplayColorContext(ColorContext::Make(tlv::test::LinearSrgbProfile()));
    const Rgba untagged = Through(helper, 128, 128, 128);
    EXPECT_EQ(helper.GetChain(), Chain::Transform);
    // The sRGB curve takes 128 / 255 = 0.502 to about 0.216 of full light, and 0.216 * 255 is
    // about 55 on a linear display.
    EXPECT_NEAR(untagged.r, 55, 1);
    EXPECT_EQ(untagged.r, untagged.g);
    EXPECT_EQ(untagged.r, untagged.b);
    // The untagged photo looks like its sRGB-tagged twin.
    SetImageColorContext(ColorContext::Make(imaging::SrgbProfile()), false);
    const Rgba tagged = Through(helper, 128, 128, 128);
    EXPECT_EQ(tagged.r, untagged.r);
    EXPECT_EQ(tagged.g, untagged.g);
    EXPECT_EQ(tagged.b, untagged.b);
}

TEST_F(ColourManagement, AnEmptyRectangleDrawsNothingAndLeavesTheAlpha) {
    BitmapHelperWin helper;
    const wxImage image = Uniform(20, 20, 200, 100, 50);
    // The first two rectangles have no width or no height; the third has a size but lies wholly
    // outside the 20 x 20 image, so it is empty only after clipping.
    for (const wxRect& empty : {wxRect(3, 3, 0, 10), wxRect(3, 3, 10, 0), wxRect(30, 30, 5, 5)}) {
        wxBitmap target = Filled(20, 20, 9, 8, 7, 77);
        helper.ImageToBitmap(target, image, empty);
        const Rgba p = PixelAt(target, 5, 5);
        EXPECT_EQ(p.r, 9);
        EXPECT_EQ(p.a, 77);
    }
    // The helper is shared by the three rounds, so a count of 0 at the end covers them all.
    EXPECT_EQ(helper.GetStats().blocks, 0);
}

TEST_F(ColourManagement, A300By130RectangleIsSixBlocksThatCoverItExactly) {
    BitmapHelperWin helper;
    wxImage image(320, 140, false);
    for (int y = 0; y < 140; ++y)
        for (int x = 0; x < 320; ++x) image.SetRGB(x, y, x & 255, y, (x + y) & 255);
    wxBitmap target = Filled(320, 140, 1, 2, 3, 4);
    const wxRect rect(7, 5, 300, 130);
    helper.ImageToBitmap(target, image, rect);
    // 300 pixels need three columns of at most 128, and 130 pixels need two rows: 3 * 2 = 6. The
    // last row is only a sliver, which is where a rounding slip would lose pixels.
    EXPECT_EQ(helper.GetStats().blocks, 6);
    EXPECT_EQ(helper.GetChain(), Chain::PlainCopy);  // untagged on an sRGB display: nothing to convert
    int wrongInside = 0, wrongOutside = 0;
    for (int y = 0; y < 140; ++y)
        for (int x = 0; x < 320; ++x) {
            const Rgba p = PixelAt(target, x, y);
            // The rectangle applies to the image and the target alike: a pixel inside it must
            // match the image at the same x and y, not at an offset from the rectangle's corner.
            if (rect.Contains(x, y))
                wrongInside += p.r != image.GetRed(x, y) || p.g != image.GetGreen(x, y) ||
                               p.b != image.GetBlue(x, y) || p.a != 255;
            else
                wrongOutside += p.r != 1 || p.g != 2 || p.b != 3 || p.a != 4;
        }
    EXPECT_EQ(wrongInside, 0);
    EXPECT_EQ(wrongOutside, 0);
}

TEST_F(ColourManagement, AlphaOfTheImageIsWrittenAfterTheColours) {
    BitmapHelperWin helper;
    wxBitmap target = Filled(4, 2, 0, 0, 0, 0);
    helper.ImageToBitmap(target, Uniform(4, 2, 200, 100, 50), wxRect(0, 0, 4, 2));
    EXPECT_EQ(PixelAt(target, 3, 1).a, 255);  // an image without alpha is opaque

    wxImage translucent = Uniform(4, 2, 200, 100, 50);
    translucent.InitAlpha();
    // InitAlpha makes the image opaque, and only row 1 is then lowered to 128. Row 0 must
    // therefore still come out as 255.
    for (int x = 0; x < 4; ++x) translucent.SetAlpha(x, 1, 128);
    target = Filled(4, 2, 0, 0, 0, 0);
    helper.ImageToBitmap(target, translucent, wxRect(0, 0, 4, 2));
    EXPECT_EQ(PixelAt(target, 2, 0).a, 255);
    const PremultipliedImage half = BitmapHelper::ReadPremultiplied(target, wxRect(2, 1, 1, 1));
    ASSERT_EQ(half.pixels.size(), 1u);
    // Premultiplied by 128 / 255, the colour 200, 100, 50 becomes 100.4, 50.2 and 25.1, stored as
    // 100, 50 and 25. Colours written after the alpha, or not scaled by it, would not match.
    EXPECT_EQ(half.At(0, 0), (PremultipliedPixel{100, 50, 25, 128}));
}

TEST_F(ColourManagement, GreyImagesFeedTheRedByteToAGreyTransformOrFallBackToRgbThenToACopy) {
    BitmapHelperWin helper;
    // Through a grey profile the red byte alone decides, and the result is neutral.
    SetImageColorContext(ColorContext::Make(tlv::test::GreyProfile()), true);
    const Rgba grey = Through(helper, 128, 0, 255);
    EXPECT_EQ(helper.GetChain(), Chain::Transform);
    EXPECT_EQ(grey.r, grey.g);
    EXPECT_EQ(grey.r, grey.b);
    // Same red, different green and blue: an equal result shows that the other two bytes played no
    // part in the first drawing.
    const Rgba same = Through(helper, 128, 128, 128);
    EXPECT_EQ(same.r, grey.r);
    EXPECT_GT(grey.r, 100);  // a gamma-2.2 grey lands near sRGB's grey, not at a stray level
    EXPECT_LT(grey.r, 160);

    // A grey flag beside an RGB profile: lcms2 refuses grey pixels, RGB is tried.
    SetImageColorContext(ColorContext::Make(tlv::test::LinearSrgbProfile()), true);
    const Rgba rgb = Through(helper, 55, 0, 255);
    EXPECT_EQ(helper.GetChain(), Chain::RgbTransform);
    EXPECT_NEAR(rgb.r, 128, 1);
    // The blue byte passed in was 255, so equal red and blue mean that the fallback still spreads
    // the red byte over all three channels. Linear 55 becomes sRGB 128, the reverse of the linear
    // display case.
    EXPECT_EQ(rgb.r, rgb.b);

    // A profile that is neither: the pixels are copied as they are.
    SetImageColorContext(ColorContext::Make(std::vector<uint8_t>(300, 0x5a)), true);
    // Unlike the RGB fallback, the plain copy keeps the three bytes apart, so blue stays 77
    // although the grey flag is set.
    const Rgba copied = Through(helper, 55, 66, 77);
    EXPECT_EQ(helper.GetChain(), Chain::PlainCopy);
    EXPECT_EQ(copied.r, 55);
    EXPECT_EQ(copied.b, 77);
}

TEST_F(ColourManagement, ADamagedProfileDrawsUnmanagedUntilTheStateChanges) {
    BitmapHelperWin helper;
    std::vector<uint8_t> damaged = tlv::test::LinearSrgbProfile();
    // Half of a valid profile: the bytes are there, so the state counts as having a profile, but
    // no transform can be built from them.
    damaged.resize(damaged.size() / 2);
    const std::pair<const char*, std::function<void()>> damages[] = {
        {"image", [&] { SetImageColorContext(ColorContext::Make(damaged), false); }},
        {"image bytes", [&] { SetImageColorProfile(damaged.data(), int(damaged.size()), false); }},
        {"display", [&] { SetDisplayColorContext(ColorContext::Make(damaged)); }},
    };
    for (const auto& [name, damage] : damages) {
        SCOPED_TRACE(name);
        // Clears the damage of the round before, so that one broken profile at a time is
        // responsible for the fallback.
        Reset();
        damage();
        // Read after the damage is set but before anything is drawn. The failed attempt itself
        // counts as one build, and the second drawing must not add another.
        const int builds = helper.GetStats().builds;
        const Rgba p = Through(helper, 200, 100, 50);
        EXPECT_EQ(helper.GetChain(), Chain::PlainCopy);
        EXPECT_EQ(p.r, 200);  // unmanaged, in the right channel order, not nothing
        EXPECT_EQ(p.g, 100);
        EXPECT_EQ(p.b, 50);
        Through(helper, 1, 2, 3);
        EXPECT_EQ(helper.GetStats().builds, builds + 1);  // the failed build is not repeated
    }
    // A sound state again: managed again.
    Reset();
    SetDisplayColorContext(ColorContext::Make(tlv::test::LinearSrgbProfile()));
    // The same helper recovers: the remembered failure belongs to the old generation, and the new
    // display profile leads to a fresh build.
    EXPECT_NEAR(Through(helper, 128, 128, 128).r, 55, 1);
}

TEST_F(ColourManagement, ATileShownUnmanagedAndForTwoProfiledDisplays) {
    // A scene with saturated and neutral colours: hue ramp, grey ramp, skin tone, sky.
    wxImage scene(192, 96, false);
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 192; ++x) {
            // The hue runs once round the circle over the width, and the brightness falls from 1.0
            // to about 0.5 over the 48 rows. Pixel (0, 0) is therefore pure red, which the checks
            // below rely on.
            const wxImage::HSVValue hsv(x / 192.0, 1.0, 1.0 - (y % 48) / 96.0);
            const wxImage::RGBValue rgb = wxImage::HSVtoRGB(hsv);
            if (y < 48) scene.SetRGB(x, y, rgb.red, rgb.green, rgb.blue);
            else if (y < 72) scene.SetRGB(x, y, x * 255 / 191, x * 255 / 191, x * 255 / 191);
            else if (x < 96) scene.SetRGB(x, y, 224, 172, 140);
            else scene.SetRGB(x, y, 110, 160, 225);
        }
    struct Panel {
        const char* label;
        std::vector<uint8_t> display;
        wxBitmap tile;
    };
    // The checks use these by index: 0 is the unmanaged reference, 1 the wide-gamut display. An
    // empty profile becomes a null display context.
    Panel panels[] = {{"unmanaged (sRGB display)", {}, {}},
                      {"wide-gamut display", tlv::test::WideGamutProfile(), {}},
                      {"linear display", tlv::test::LinearSrgbProfile(), {}}};
    BitmapHelperWin helper;
    for (Panel& p : panels) {
        // One helper draws all three tiles; each change of display makes it rebuild before the
        // next tile, so the tiles cannot share a transform.
        SetDisplayColorContext(p.display.empty() ? nullptr : ColorContext::Make(p.display));
        p.tile = Filled(192, 96, 0, 0, 0, 0);
        helper.ImageToBitmap(p.tile, scene, wxRect(0, 0, 192, 96));
    }
    // Pure red on a wide-gamut display needs less than full red of it.
    const Rgba red = PixelAt(panels[1].tile, 0, 0);
    EXPECT_LT(red.r, 255);
    EXPECT_GT(red.r, 200);
    EXPECT_EQ(PixelAt(panels[0].tile, 0, 0).r, 255);

    // Each tile takes 204 pixels, 192 of its own and a gap of 12, starting at x = 8. The paint
    // handler and the pixel check below repeat these numbers and must change with them.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "tiles", wxPoint(10, 10), wxSize(3 * 204 + 12, 140));
    auto* area = new wxPanel(frame);
    area->SetBackgroundColour(wxColour(53, 53, 53));
    // The handler uses the tiles and the panel by reference, so the tiles are finished before the
    // frame is shown and have to outlive its painting.
    area->Bind(wxEVT_PAINT, [&](wxPaintEvent&) {
        wxPaintDC dc(area);
        dc.SetFont(FontHelper::DefaultControlFont());
        dc.SetTextForeground(wxColour(223, 223, 223));
        for (int i = 0; i < 3; ++i) {
            dc.DrawBitmap(panels[i].tile, 8 + 204 * i, 26, true);
            dc.DrawText(panels[i].label, 8 + 204 * i, 8);
        }
    });
    frame->Show();
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return area->IsShownOnScreen(); }));
    const wxImage shot = tlv::test::CaptureWindow(area);
    ASSERT_TRUE(shot.IsOk());
    // Column 212, row 26 is the top left corner of the second tile, the same red pixel that was
    // read from the bitmap above.
    EXPECT_EQ(shot.GetRed(8 + 204, 26), red.r);  // the screen shows the managed pixels
    EXPECT_FALSE(tlv::test::SaveScreenshot(shot, "colour-managed-tiles").empty());
    frame->Destroy();
}
