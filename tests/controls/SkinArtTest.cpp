// The painted skins: every picture the controls expect exists at its size, states and
// transparency, the shared sets reuse what they should, and a sheet of all of them is
// saved at 4x for looking at.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/pen.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "controls/BitmapHelper.h"
#include "controls/FontHelper.h"
#include "controls/SkinArt.h"
#include "controls/SkinSets.h"
#include "support/GuiTest.h"

namespace {

// What one picture must be. The size test compares these fields with each painted picture, and the
// sheet test takes only width and height from them to work out how large an assembled face has to
// come out.
struct Expected {
    int width, height;
    // How the picture encodes transparency. It has to equal the painted picture's own key, which
    // in turn picks the per-pixel rule in the size test.
    SkinKey key;
};

// Joins the three parts with dots, so N("TextualButton.4", "left", 7) gives
// "TextualButton.4.left.7". The result is looked up by exact match against the painted names, so
// spelling and letter case count.
std::string N(const std::string& prefix, const char* part, int entry) {
    return prefix + "." + part + "." + std::to_string(entry);
}

// What the controls expect: name -> size and transparency, written from their contracts.
std::map<std::string, Expected> ExpectedPictures() {
    std::map<std::string, Expected> e;
    // Stores by name, so adding a name twice keeps the last size and key without any notice.
    auto add = [&](const std::string& name, int w, int h, SkinKey key) { e[name] = {w, h, key}; };
    const SkinKey O = SkinKey::Opaque, M = SkinKey::Mask, B = SkinKey::BlueKey, L = SkinKey::Level;
    // s counts the five button states in the order idle, hover, on, pressed, disabled. Cap widths
    // may differ by state: the large left cap is 7 wide for on and pressed (2 and 3) and 4
    // otherwise.
    for (int s = 0; s < 5; ++s) {
        add(N("BigIconicButton.small", "left", s), 3, 19, SkinKey::BlueCorners);
        add(N("BigIconicButton.small", "middle", s), 1, 19, O);
        add(N("BigIconicButton.small", "right", s), 3, 19, SkinKey::BlueCorners);
        add(N("BigIconicButton.large", "left", s), (s == 2 || s == 3) ? 7 : 4, 27, M);
        add(N("BigIconicButton.large", "middle", s), 1, 27, O);
        add(N("BigIconicButton.large", "right", s), s == 0 ? 3 : 4, 27, M);
        add(N("IconicColourButton", "left", s), (s == 2 || s == 3) ? 5 : 4, 17, M);
        add(N("IconicColourButton", "middle", s), 1, 17, O);
        add(N("IconicColourButton", "right", s), 4, 17, M);
    }
    // Cap widths indexed by state. The strip's outer pieces (firstLeft, lastRight) are masked
    // because their outer corners are transparent; the edge pieces between two tabs are opaque.
    const int firstLeft[4] = {4, 4, 5, 6}, edgeLeft[4] = {2, 2, 4, 4}, lastRight[4] = {5, 4, 4, 4};
    for (int s = 0; s < 4; ++s) {
        add(N("CenteredTabControl", "middle", s), 1, 19, O);
        add(N("CenteredTabControl", "firstLeft", s), firstLeft[s], 19, M);
        add(N("CenteredTabControl", "edgeLeft", s), edgeLeft[s], 19, O);
        add(N("CenteredTabControl", "lastRight", s), lastRight[s], 19, M);
        add(N("CenteredTabControl", "edgeRight", s), 2, 19, O);
        add(N("RadioButtonBar", "left", s), 27, 18, M);
        add(N("RadioButtonBar", "middle", s), 27, 18, O);
        add(N("RadioButtonBar", "right", s), 27, 18, M);
        // The name holds neither ".left" nor ".right", so the size test takes this as a whole face
        // and expects all four corners to be transparent.
        add(N("ToolBarButton", "face", s), 24, 18, M);
        add(N("TwirlerButton", "arrow", s), 11, 11, B);
        add(N("FoldPanel", "checkBox", s), 14, 14, O);
    }
    add("FoldPanel.arrow.closed", 11, 13, O);
    add("FoldPanel.arrow.open", 11, 13, O);
    add("FoldPanel.reset.0", 14, 14, O);
    add("FoldPanel.reset.1", 14, 14, O);
    add("ProgressBar.fill", 1, 18, O);
    add("ProgressBar.end", 7, 18, O);
    add("NotebookArea.topLeft", 7, 8, O);
    add("NotebookArea.top", 1, 8, O);
    add("NotebookArea.left", 7, 1, O);
    add("NotebookArea.bottomLeft", 7, 4, O);
    add("NotebookArea.bottom", 1, 4, O);
    add("ScrollBarDark.trackTop", 18, 13, O);
    add("ScrollBarDark.trackMiddle", 18, 1, O);
    add("ScrollBarDark.trackBottom", 18, 14, O);
    add("ScrollBarDark.thumbTop", 12, 6, B);
    add("ScrollBarDark.thumbMiddle", 12, 1, O);
    add("ScrollBarDark.thumbGrip", 12, 8, O);
    add("ScrollBarDark.thumbBottom", 12, 6, B);
    for (int s = 0; s < 4; ++s) {
        add("ScrollBarSP.topArrow." + std::to_string(s), 14, 11, O);
        add("ScrollBarSP.bottomArrow." + std::to_string(s), 14, 11, O);
    }
    // Track and thumb pieces are one row high, to be repeated down the bar; the 11 x 11 grip has a
    // height of its own. The thumb's 11 columns are fewer than the track's 14, so track shows
    // beside it.
    for (int s = 0; s < 3; ++s) {
        const std::string n = "." + std::to_string(s);
        for (const char* part : {"trackTop", "trackMiddle", "trackBottom"}) add("ScrollBarSP." + std::string(part) + n, 14, 1, O);
        for (const char* part : {"thumbTop", "thumbMiddle", "thumbBottom"}) add("ScrollBarSP." + std::string(part) + n, 11, 1, O);
        add("ScrollBarSP.thumbGrip" + n, 11, 11, O);
    }
    // TextualButton: height, left widths by state, right width; skins 1-4 paint no pressed state.
    struct Textual {
        int height, left[5], right;
    } textual[5] = {{18, {4, 4, 5, 5, 4}, 4}, {27, {4, 4, 7, 7, 4}, 4}, {18, {4, 4, 5, 5, 4}, 4},
                    {27, {3, 3, 4, 4, 3}, 5}, {21, {3, 3, 4, 4, 3}, 5}};
    for (int k = 0; k < 5; ++k)
        for (int s = 0; s < 5; ++s) {
            // The widths at index 3 of skins 1 to 4 only fill out the table: no pressed picture is
            // listed for them, and SharedEntriesFollowTheStates checks that their pressed entry is
            // the on bitmap. Listing one here would make the size test report it as missing.
            if (k > 0 && s == 3) continue;
            const std::string p = "TextualButton." + std::to_string(k);
            add(N(p, "left", s), textual[k].left[s], textual[k].height, M);
            add(N(p, "middle", s), 1, textual[k].height, O);
            add(N(p, "right", s), textual[k].right, textual[k].height, M);
            // Skin 4 has highlighted pictures of its own, numbered five above the plain states.
            // Idle becomes entry 5 and disabled entry 9, while entry 8 (pressed) is absent because
            // the loop has already skipped state 3.
            if (k == 4) {
                const int highlighted[5] = {4, 4, 5, 5, 3};
                add(N(p, "left", 5 + s), highlighted[s], 21, M);
                add(N(p, "middle", 5 + s), 1, 21, O);
                add(N(p, "right", 5 + s), 5, 21, M);
            }
        }
    add("TitleBarButton.background", 15, 15, O);
    // ComboBox: groups 0-2 (skins 0, 1, 3) or 0-4 (skin 2).
    struct Combo {
        // left has room for the largest group count, and groups says how many of its values are
        // read: five for skin 2, three for the others. The arrow piece stands where other faces
        // have their right cap.
        int height, left[5], arrow, groups;
    } combo[4] = {{18, {4, 4, 4, 4, 4}, 14, 3}, {19, {4, 4, 4, 4, 4}, 13, 3}, {18, {4, 4, 5, 5, 4}, 16, 5},
                  {22, {3, 3, 3, 3, 3}, 15, 3}};
    for (int k = 0; k < 4; ++k)
        for (int g = 0; g < combo[k].groups; ++g) {
            const std::string p = "ComboBox." + std::to_string(k);
            add(N(p, "left", g), combo[k].left[g], combo[k].height, O);
            add(N(p, "middle", g), 1, combo[k].height, O);
            add(N(p, "arrow", g), combo[k].arrow, combo[k].height, O);
        }
    // DialogButton: the entries with pictures of their own and their cap widths.
    struct Dialog {
        int height;
        // Three parallel lists: position i in each describes one entry. For kind 0, position 6 is
        // entry 7 with a left cap of 15 and a right cap of 8. A value added to one list needs its
        // partner in the other two.
        std::vector<int> entries, left, right;
    } dialog[3] = {{28, {0, 1, 2, 4, 5, 6, 7}, {5, 5, 14, 5, 6, 6, 15}, {5, 5, 7, 5, 6, 6, 8}},
                   {23, {0, 1, 2, 4, 5, 6, 7, 9}, {4, 4, 7, 4, 5, 6, 9, 6}, {4, 4, 4, 4, 6, 6, 6, 5}},
                   {18, {0, 1, 2}, {4, 4, 4}, {4, 4, 3}}};
    for (int k = 0; k < 3; ++k)
        for (std::size_t i = 0; i < dialog[k].entries.size(); ++i) {
            // The name takes the entry number, not the position i. The two part ways after the gap
            // at entry 3: position 3 is entry 4.
            const std::string p = "DialogButton." + std::to_string(k);
            add(N(p, "left", dialog[k].entries[i]), dialog[k].left[i], dialog[k].height, O);
            add(N(p, "middle", dialog[k].entries[i]), 1, dialog[k].height, O);
            add(N(p, "right", dialog[k].entries[i]), dialog[k].right[i], dialog[k].height, O);
        }
    add("CheckBox.box.enabled", 10, 10, O);
    add("CheckBox.box.disabled", 10, 10, O);
    add("CheckBox.mark.enabled", 9, 9, L);
    add("CheckBox.mark.disabled", 9, 9, L);
    // FoldPanelArea frames, styles 0 and 2.
    const int f0[8][2] = {{4, 5}, {5, 5}, {4, 1}, {5, 1}, {1, 5}, {4, 1}, {5, 1}, {1, 1}};
    const int f2[8][2] = {{7, 8}, {5, 8}, {7, 2}, {5, 2}, {1, 8}, {7, 1}, {5, 1}, {1, 2}};
    // The order here must be that of the rows in both size tables, since one index reads all
    // three. Index 4 is "top", 1 x 5 in style 0 and 1 x 8 in style 2.
    const char* frameParts[8] = {"topLeft", "topRight", "bottomLeft", "bottomRight", "top", "left", "right", "bottom"};
    for (int i = 0; i < 8; ++i) {
        add(std::string("FoldPanelArea.0.") + frameParts[i], f0[i][0], f0[i][1], O);
        add(std::string("FoldPanelArea.2.") + frameParts[i], f2[i][0], f2[i][1], O);
    }
    add("IconicComboBox.highlightLeft", 1, 18, B);
    add("IconicComboBox.highlightGradient", 1, 18, O);
    add("IconicComboBox.highlightRight", 1, 18, B);
    add("IconicComboBox.marker", 5, 5, B);
    add("IconicComboBox.hoverMarker", 5, 6, B);
    add("RadioButtonGroup.on", 11, 12, B);
    add("RadioButtonGroup.off", 11, 12, B);
    add("LED.body", 15, 15, L);
    add("LED.shine", 15, 15, L);
    add("RoundEdgeControl.background", 25, 2, O);
    for (auto [name, w, up, mid, low] : {std::tuple{"tab", 18, 18, 3, 18}, {"selectedTab", 17, 18, 6, 18},
                                         {"lastTab", 18, 18, 1, 25}, {"lastSelectedTab", 17, 15, 1, 23}}) {
        const std::string p = std::string("RoundEdgeControl.") + name;
        add(p + ".upper", w, up, B);
        add(p + ".middle", w, mid, O);
        // rfind with position 0 can match only at the start, so this is a prefix test: true for
        // lastTab and lastSelectedTab, false for tab and selectedTab.
        const bool last = std::string(name).rfind("last", 0) == 0;
        add(p + ".lower", w, low, last ? O : B);
        // The last tab's lower piece is opaque and brings its transparency as a second picture of
        // the same size. SkinsInContext shows the pair being joined with ApplyAlphaMask.
        if (last) add(p + ".lowerMask", w, low, L);
    }
    add("HorizontalRoundEdgeControl.leftCap", 5, 17, B);
    add("HorizontalRoundEdgeControl.rightCap", 5, 17, B);
    add("HorizontalRoundEdgeControl.leftJoint", 7, 2, B);
    add("HorizontalRoundEdgeControl.rightJoint", 6, 2, B);
    add("SizeButton.grip.0", 20, 20, O);
    add("SizeButton.grip.1", 14, 13, O);
    add("ShadowLabel.filterNameBar", 1, 54, O);
    add("Slider.checkBox", 10, 10, O);
    add("Slider.checkMark", 9, 9, L);
    for (const char* o : {"selected", "unselected", "selectedDisabled", "unselectedDisabled"})
        add(std::string("Slider.option.") + o, 11, 12, B);
    add("Slider.stripes", 5, 5, O);
    add("ImageSlider.hue", 361, 5, O);
    add("TopPanel.background", 1, 24, O);
    // The skinned frame and dialog, the message icon, the curve editor's knobs, the
    // quick-save set button and the selection control point's icon.
    add("FrameBase.titleLeft", 13, 30, M);
    add("FrameBase.titleRight", 12, 30, M);
    add("FrameBase.title", 1, 30, O);
    add("DialogBase.titleLeft", 12, 26, O);
    add("DialogBase.titleRight", 12, 26, O);
    add("DialogBase.title", 1, 26, O);
    add("FrameBase.leftStrip", 3, 1, O);
    add("FrameBase.rightStrip", 3, 1, O);
    add("FrameBase.bottom", 1, 3, O);
    add("DialogBase.bottom", 1, 3, O);
    add("FrameBase.bottomLeft", 3, 3, M);
    add("FrameBase.bottomRight", 3, 3, M);
    add("FrameBase.maskLeft", 11, 11, L);
    add("FrameBase.maskRight", 11, 11, L);
    add("MessageDialog.icon", 38, 38, B);
    for (int s = 0; s < 2; ++s) {
        add("SplineControl.knob." + std::to_string(s), 10, 10, M);
        add("SplineControl.narrow." + std::to_string(s), 6, 10, M);
    }
    for (const char* state : {"normal", "hover", "pressed"}) {
        const std::string p = std::string("QuickSaveSlotPanel.") + state;
        // Only the pressed left cap is a pixel wider; the comparison is made on a std::string
        // because comparing two char pointers would compare addresses.
        add(p + ".left", std::string(state) == "pressed" ? 5 : 4, 14, M);
        add(p + ".middle", 1, 14, O);
        add(p + ".right", 4, 14, M);
    }
    add("ControlPointType.selectionOpacity", 7, 7, O);
    return e;
}

// True for the pixels that the rounded outer corners cut away: first or last row, and the first
// column if left is set, the last if right is set. In a 3 x 19 left cap these are (0,0) and
// (0,18), while (2,0) belongs to the joint with the middle and must be painted.
bool IsCorner(const wxImage& image, int x, int y, bool left, bool right) {
    const bool edgeRow = y == 0 || y == image.GetHeight() - 1;
    return edgeRow && ((left && x == 0) || (right && x == image.GetWidth() - 1));
}

// Pictures that carry hue because their control gives it.
bool MayHaveHue(const std::string& name) {
    // These names are let off the grey check here and the colour key check on the sheet.
    // "FoldPanelArea.2" is a prefix and covers all eight frame parts of style 2; the other names
    // are matched whole or, for the knobs, by the one entry that has colour.
    return name.rfind("FoldPanelArea.2", 0) == 0 || name == "ImageSlider.hue" || name == "Slider.stripes" ||
           name == "DialogBase.bottom" || name == "SplineControl.knob.1" || name == "SplineControl.narrow.1";
}

// Masked pictures whose transparent pixels follow a shape (curved title corners, bevelled
// bottom corners, round knobs) rather than the four corner pixels.
bool ShapedMask(const std::string& name) {
    // The trailing dots keep the prefixes to these two families. Pictures named here skip the
    // per-pixel mask rule, but they must still carry a mask if their key is Mask.
    return name.rfind("FrameBase.", 0) == 0 || name.rfind("SplineControl.", 0) == 0;
}

}  // namespace

// Checks both directions: the main loop finds pictures that are painted but not expected, or
// painted wrongly, and the last loop finds expected ones that were not painted. The non-fatal
// EXPECT checks let one run report every bad picture instead of stopping at the first.
TEST(SkinArt, EveryPictureHasItsSizeAndTransparency) {
    ASSERT_TRUE(SkinArt::IsBuilt());
    const auto expected = ExpectedPictures();
    std::set<std::string> painted;
    for (const SkinPicture& p : SkinArt::Pictures()) {
        // Recorded before the lookup so that the closing loop has the full set of painted names.
        painted.insert(p.name);
        const auto at = expected.find(p.name);
        if (at == expected.end()) {
            ADD_FAILURE() << "unexpected picture " << p.name;
            // There is no contract to compare with, and at->second must not be read when the
            // lookup came back empty.
            continue;
        }
        const Expected& e = at->second;
        const wxImage& image = p.image;
        EXPECT_EQ(image.GetWidth(), e.width) << p.name;
        EXPECT_EQ(image.GetHeight(), e.height) << p.name;
        EXPECT_EQ(p.key, e.key) << p.name;
        // Which side of a cap is outer: left caps the left, right caps the right, whole faces both.
        const bool leftCap = p.name.find(".left") != std::string::npos || p.name.find("firstLeft") != std::string::npos;
        const bool rightCap = p.name.find(".right") != std::string::npos || p.name.find("lastRight") != std::string::npos;
        const bool both = !leftCap && !rightCap;
        // Mask pictures alone carry a wxImage mask. The blue kinds keep their key in the pixels
        // themselves, so a mask on one of them is as wrong as none on a Mask picture.
        EXPECT_EQ(image.HasMask(), p.key == SkinKey::Mask) << p.name;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x) {
                const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
                // For a cap only the outer side counts; a whole picture passes true for both sides
                // and has four corners.
                const bool corner = IsCorner(image, x, y, leftCap || both, rightCap || both);
                switch (p.key) {
                    case SkinKey::Mask:
                        if (ShapedMask(p.name)) break;
                        // Comparing for equality catches both mistakes: an outer corner left
                        // opaque and a hole inside the face.
                        EXPECT_EQ(image.IsTransparent(x, y), corner) << p.name << " " << x << "," << y;
                        // A transparent corner holds the mask's colour, which need not be grey, so
                        // the grey check leaves it out.
                        if (!corner) {
                            EXPECT_TRUE(r == g && g == b) << p.name << " " << x << "," << y;
                        }
                        break;
                    case SkinKey::BlueCorners:
                        // The corner must be exactly (0,0,255): Shown looks for that very value
                        // when it replaces the corner with the background.
                        if (corner) EXPECT_TRUE(r == 0 && g == 0 && b == 255) << p.name;
                        else EXPECT_TRUE(r == g && g == b) << p.name << " " << x << "," << y;
                        break;
                    case SkinKey::BlueKey:
                        // A grey blended with pure blue keeps red and green equal and blue at
                        // least as high. Grey 100 at half strength over blue gives about
                        // (50,50,177). Plain grey and pure blue both pass as the two ends of that
                        // range; any other tint fails.
                        EXPECT_EQ(r, g) << p.name;
                        EXPECT_GE(b, r) << p.name;
                        break;
                    case SkinKey::Opaque:
                    case SkinKey::Level:
                        if (!MayHaveHue(p.name)) {
                            EXPECT_TRUE(r == g && g == b) << p.name << " " << x << "," << y;
                        }
                        break;
                }
            }
    }
    // The reverse check. Without it a picture dropped from the painting would go unnoticed,
    // because the loop above visits only what exists.
    for (const auto& [name, e] : expected) EXPECT_TRUE(painted.count(name)) << "missing picture " << name;
}

TEST(SkinArt, BlueKeyedPicturesHaveTransparentOutsidesAndOpaqueInsides) {
    for (const char* name : {"ScrollBarDark.thumbTop", "TwirlerButton.arrow.0", "RadioButtonGroup.on",
                             "RoundEdgeControl.tab.upper", "HorizontalRoundEdgeControl.leftCap"}) {
        const PremultipliedImage p = BitmapHelper::AlphaPixels(SkinArt::Image(ComposedName(name)));
        // Each comparison adds 0 or 1. Fully clear and fully solid pixels must both occur: a
        // picture whose key was ignored would have no clear ones, and one keyed away altogether no
        // solid ones. Partly transparent edge pixels count as neither.
        int clear = 0, solid = 0;
        for (const auto& q : p.pixels) {
            clear += q.a == 0;
            solid += q.a == 255;
        }
        EXPECT_GT(clear, 0) << name;
        EXPECT_GT(solid, 0) << name;
    }
    // The hue strip runs the circle: red at both ends, green at 120, blue at 240.
    const wxImage& hue = SkinArt::Image(pictures::ImageSlider::hue);
    // The column number is the hue in degrees, which is why the strip is 361 wide: column 360 has
    // to exist to close the circle on red. Row 2 is the middle of its five rows.
    EXPECT_EQ(wxColour(hue.GetRed(0, 2), hue.GetGreen(0, 2), hue.GetBlue(0, 2)), wxColour(255, 0, 0));
    EXPECT_EQ(wxColour(hue.GetRed(120, 2), hue.GetGreen(120, 2), hue.GetBlue(120, 2)), wxColour(0, 255, 0));
    EXPECT_EQ(wxColour(hue.GetRed(240, 2), hue.GetGreen(240, 2), hue.GetBlue(240, 2)), wxColour(0, 0, 255));
    EXPECT_EQ(wxColour(hue.GetRed(360, 2), hue.GetGreen(360, 2), hue.GetBlue(360, 2)), wxColour(255, 0, 0));
}

TEST(SkinArt, StatesLookApartWhereTheControlsShowThem) {
    // Hover lighter and pressed darker than idle, on a dark face's middle column.
    const wxImage& idle = SkinArt::Image(ComposedName("TextualButton.0.middle.0"));
    const wxImage& hover = SkinArt::Image(ComposedName("TextualButton.0.middle.1"));
    // Skin 0 is the one to test here, since it is the only textual skin with a pressed picture of
    // its own.
    const wxImage& pressed = SkinArt::Image(ComposedName("TextualButton.0.middle.3"));
    // For the 18-row face this is row 9. Reading red alone is enough, because the size test holds
    // these pictures to equal red, green and blue.
    const int mid = idle.GetHeight() / 2;
    EXPECT_GT(hover.GetRed(0, mid), idle.GetRed(0, mid));
    EXPECT_LT(pressed.GetRed(0, mid), idle.GetRed(0, mid));
    // Raised faces are lighter just inside the top outline than the bottom; sunk ones the other way.
    EXPECT_GT(idle.GetRed(0, 1), idle.GetRed(0, idle.GetHeight() - 2));
    // Rows 0 and height - 1 are the outline, so the light and shade are read one row further in:
    // rows 1 and 16 of 18.
    EXPECT_LT(pressed.GetRed(0, 1), pressed.GetRed(0, pressed.GetHeight() - 2));
    // The option marks and the check box marks tell their looks apart.
    EXPECT_FALSE(
        SkinArt::Image(pictures::Slider::optionSelected).IsSameAs(SkinArt::Image(pictures::Slider::optionUnselected)));
    // Ink is how far each pixel falls short of white, summed over the 9 x 9 mark. GetData holds
    // three bytes a pixel, so i * 3 is the red byte of pixel i.
    int enabledInk = 0, disabledInk = 0;
    for (int i = 0; i < 81; ++i) {
        enabledInk += 255 - SkinArt::Image(pictures::CheckBox::markEnabled).GetData()[i * 3];
        disabledInk += 255 - SkinArt::Image(pictures::CheckBox::markDisabled).GetData()[i * 3];
    }
    EXPECT_GT(enabledInk, 2 * disabledInk);
    // Needed beside the check above, which a blank disabled mark would pass with an ink of 0.
    EXPECT_GT(disabledInk, 0);
}

TEST(SkinSets, SharedEntriesFollowTheStates) {
    const SkinSets& sets = SkinSets::Get();
    // IsSameAs on bitmaps tells whether the two share the same data, not whether their pixels
    // match, so this tests that an entry was reused. Two empty bitmaps would count as the same
    // too, hence the IsOk first.
    auto same = [](const wxBitmap& a, const wxBitmap& b) { return a.IsOk() && a.IsSameAs(b); };
    for (int k = 0; k < 5; ++k) {
        // Entries 0 to 4 are the plain states and 5 to 9 the same states highlighted. Each
        // comparison below expects true or false by skin number, so skins that must not share are
        // checked as well as those that must.
        const TextualButtonSkin& t = sets.textualButton[k];
        // Skins 1 to 4: pressed shows the on pictures (also highlighted); skin 0 its own.
        EXPECT_EQ(same(t.left[3], t.left[2]), k > 0) << k;
        // 8 and 7 are the highlighted pressed and on entries (5 + 3 and 5 + 2).
        EXPECT_EQ(same(t.right[8], t.right[7]), k > 0) << k;
        // Highlighted entries are the plain ones except for skin 4.
        for (int s = 0; s < 5; ++s) EXPECT_EQ(same(t.left[5 + s], t.left[s]), k < 4) << k << " " << s;
        for (int e = 0; e < 10; ++e) {
            // Every one of the ten entries has to be filled, shared or not, because a control may
            // index with any state. The assert stops before the heights of an empty picture are
            // compared.
            ASSERT_TRUE(t.left[e].IsOk() && t.middle[e].IsOk() && t.right[e].IsOk()) << k << " " << e;
            // A face is painted cap, stretched middle, cap at one y; unequal heights would leave a
            // step at the joint.
            EXPECT_EQ(t.middle[e].GetHeight(), t.left[e].GetHeight());
        }
    }
    // Skin 4 highlights with pictures of its own: its idle left cap is 4 wide at entry 5 against 3
    // at entry 0.
    EXPECT_EQ(sets.textualButton[4].left[5].GetWidth(), 4);
    EXPECT_EQ(sets.textualButton[4].left[0].GetWidth(), 3);
    for (int e = 0; e < 5; ++e) {
        EXPECT_TRUE(same(sets.bigIconicButton.largeLeft[5 + e], sets.bigIconicButton.largeLeft[e]));
        EXPECT_EQ(sets.bigIconicButton.smallMiddle[e].GetHeight(), 19);
        EXPECT_EQ(sets.bigIconicButton.largeMiddle[e].GetHeight(), 27);
    }
    // Four faces are painted, so the fifth state (4) and its highlighted twin (9) reuse the idle
    // one, while pressed (3) keeps its own.
    EXPECT_TRUE(same(sets.toolBarButton[4], sets.toolBarButton[0]));
    EXPECT_FALSE(same(sets.toolBarButton[3], sets.toolBarButton[0]));
    EXPECT_TRUE(same(sets.toolBarButton[9], sets.toolBarButton[0]));
    // Blue-keyed thumb caps become bitmaps with alpha; masked caps keep their mask.
    EXPECT_TRUE(sets.scrollBarDark.thumbTop.HasAlpha());
    EXPECT_NE(sets.textualButton[0].left[0].GetMask(), nullptr);
    EXPECT_EQ(sets.topPanel.GetHeight(), 24);
    EXPECT_EQ(sets.progressBar.fill.GetHeight() + 1, 19);
}

namespace {
// Matches by prefix, so "TextualButton.2" takes in every piece and state of that skin. Names not
// listed fall through to the dark grey. The two greys are the board backgrounds of
// LightSkinsInContext and SkinsInContext.
wxColour SheetBackground(const std::string& name) {
    static const char* light[] = {"TextualButton.2", "TextualButton.3", "TextualButton.4", "ComboBox.1",
                                  "DialogButton.1", "ScrollBarSP", "FoldPanelArea.2", "HorizontalRoundEdgeControl"};
    for (const char* l : light)
        if (name.rfind(l, 0) == 0) return wxColour(219, 219, 219);
    return wxColour(53, 53, 53);
}

// A picture as its control draws it over `back`: masks show the background, blue-keyed
// pictures are composited with their alpha, and the blue outer corners of caps are painted
// over with the background.
wxImage Shown(const SkinPicture& p, const wxColour& back) {
    wxImage shown(p.image.GetWidth(), p.image.GetHeight());
    // Worked out once for the whole picture, and only for the key that needs it; the empty image
    // in the other cases is not read below.
    const PremultipliedImage keyed =
        p.key == SkinKey::BlueKey ? BitmapHelper::AlphaPixels(p.image) : PremultipliedImage();
    for (int y = 0; y < shown.GetHeight(); ++y)
        for (int x = 0; x < shown.GetWidth(); ++x) {
            // Asks for a corner position and for pure blue. All four corners are tried although a
            // cap has only two outer ones; the colour test leaves its grey inner corners as they
            // are.
            if (p.key == SkinKey::BlueCorners && IsCorner(p.image, x, y, true, true) &&
                wxColour(p.image.GetRed(x, y), p.image.GetGreen(x, y), p.image.GetBlue(x, y)) == wxColour(0, 0, 255)) {
                shown.SetRGB(x, y, back.Red(), back.Green(), back.Blue());
            } else if (p.key == SkinKey::BlueKey) {
                const PremultipliedPixel& q = keyed.At(x, y);
                // The colour is already multiplied by its alpha, so only the background is scaled.
                // With c = 40, alpha 102 and a background of 53 this gives 40 + 53 * 153 / 255 =
                // 40 + 31 = 71; alpha 0 with c = 0 gives the background itself.
                auto over = [&](int c, int bg) { return c + bg * (255 - q.a) / 255; };
                shown.SetRGB(x, y, over(q.r, back.Red()), over(q.g, back.Green()), over(q.b, back.Blue()));
            } else if (p.image.IsTransparent(x, y)) {
                shown.SetRGB(x, y, back.Red(), back.Green(), back.Blue());
            } else {
                // Opaque and Level pictures end up here as well as the painted part of masked
                // ones: a Level picture is shown as the grey values it holds.
                shown.SetRGB(x, y, p.image.GetRed(x, y), p.image.GetGreen(x, y), p.image.GetBlue(x, y));
            }
        }
    return shown;
}

// Left cap, `middle` stretched to `width` columns, right piece: a face as its control paints it.
wxImage Assembled(const wxImage& left, const wxImage& middle, const wxImage& right, int width) {
    // The middle sets the height and its first column is repeated. With width 0 the middle lends
    // nothing but its height, which the tab strip and the radio bar use to join two finished
    // images. TextualButton.0 idle at width 30 comes to 4 + 30 + 4 = 38 columns.
    const int h = middle.GetHeight();
    wxImage out(left.GetWidth() + width + right.GetWidth(), h);
    out.Paste(left, 0, 0);
    for (int x = 0; x < width; ++x) out.Paste(middle.GetSubImage(wxRect(0, 0, 1, h)), left.GetWidth() + x, 0);
    out.Paste(right, left.GetWidth() + width, 0);
    return out;
}
}  // namespace

// The sheet: every skin assembled as its control draws it and every other picture, at 4x
// on the background its control stands on, labelled.
TEST(SkinArt, SheetOfEveryPicture) {
    // zoom is the enlargement; the other three are in sheet pixels, so an item takes its picture's
    // size times 4 plus one label line.
    const int zoom = 4, width = 1800, gap = 12, labelHeight = 14;
    struct Item {
        std::string family, label;
        wxImage image;
        // Worked out from ExpectedPictures and not from the image, so comparing the two at the end
        // sets a painted result against an independent figure.
        wxSize size;      // what the pictures' contracts make it
        wxColour back;    // the background it is shown on
        bool hue = false;  // a picture that carries hue (see MayHaveHue)
    };
    const auto expected = ExpectedPictures();
    auto sizeOf = [&](const std::string& name) {
        const auto at = expected.find(name);
        // An unknown name gives a size of 0 x 0, which makes the size check at the end fail
        // instead of the lookup reading past the map.
        return at == expected.end() ? wxSize() : wxSize(at->second.width, at->second.height);
    };
    std::vector<Item> items;
    std::set<std::string> used;
    auto shown = [&](const std::string& name) {
        // Marks the picture as shown, so the loop over the leftovers does not put it on the sheet
        // a second time.
        used.insert(name);
        // The result of Find is dereferenced at once, so the name must exist; the loop over
        // three-part faces looks up its partner pieces before it calls this.
        return Shown(*SkinArt::Find(ComposedName(name)), SheetBackground(name));
    };
    // A face's item: left cap, `width` columns of the middle, right piece.
    auto face = [&](const std::string& family, const std::string& label, const std::string& left,
                    const std::string& middle, const std::string& right, int width) {
        // The hue flag is set if any of the three pieces may have hue, because the colour check
        // later judges the face as a whole.
        items.push_back({family, label, Assembled(shown(left), shown(middle), shown(right), width),
                         wxSize(sizeOf(left).x + width + sizeOf(right).x, sizeOf(middle).y), SheetBackground(left),
                         MayHaveHue(left) || MayHaveHue(middle) || MayHaveHue(right)});
    };
    // Three-part faces: every "<prefix>.left.<entry>" with its middle and right (or arrow) piece.
    for (const SkinPicture& p : SkinArt::Pictures()) {
        const auto at = p.name.find(".left.");
        if (at == std::string::npos) continue;
        // 6 is the length of ".left.". "TextualButton.0.left.3" has it at 15, which gives the
        // prefix "TextualButton.0" and the entry "3". Names that merely end in ".left", like those
        // of QuickSaveSlotPanel, do not match and are shown piece by piece.
        const std::string prefix = p.name.substr(0, at), entry = p.name.substr(at + 6);
        const SkinPicture* right = SkinArt::Find(ComposedName(prefix + ".right." + entry));
        // Combo boxes have no right cap; their arrow piece closes the face.
        if (!right) right = SkinArt::Find(ComposedName(prefix + ".arrow." + entry));
        // Faces with a piece lacking are left to the loop over unused pictures. RadioButtonBar is
        // skipped because its middle is a whole 27-pixel segment, of which Assembled would repeat
        // only the first column; it gets an item of its own below.
        if (!right || !SkinArt::Find(ComposedName(prefix + ".middle." + entry)) || prefix == "RadioButtonBar") continue;
        face(prefix, "state " + entry, p.name, prefix + ".middle." + entry, right->name, 30);
    }
    const wxColour dark = SheetBackground("CenteredTabControl");
    for (int s = 0; s < 4; ++s) {
        const std::string n = std::to_string(s);
        const std::string tab = "CenteredTabControl.", bar = "RadioButtonBar.";
        // Two tabs side by side, so that both outer caps and both inner edges are seen once. In
        // state 0 the pair is 4 + 24 + 2 and 2 + 24 + 5, 61 columns in all.
        const wxImage first = Assembled(shown(tab + "firstLeft." + n), shown(tab + "middle." + n), shown(tab + "edgeRight." + n), 24);
        const wxImage last = Assembled(shown(tab + "edgeLeft." + n), shown(tab + "middle." + n), shown(tab + "lastRight." + n), 24);
        items.push_back({"CenteredTabControl", "state " + n, Assembled(first, last.GetSubImage(wxRect(0, 0, 1, 19)), last, 0),
                         wxSize(sizeOf(tab + "firstLeft." + n).x + 24 + sizeOf(tab + "edgeRight." + n).x +
                                    sizeOf(tab + "edgeLeft." + n).x + 24 + sizeOf(tab + "lastRight." + n).x,
                                19),
                         dark});
        // A bar of four segments: left end, two middles, right end.
        const wxImage middle = shown(bar + "middle." + n);
        // The 1 x 18 blank images only supply the height for a join of width 0. Left, middle,
        // middle and right come to 4 * 27 = 108 columns.
        items.push_back({"RadioButtonBar", "state " + n,
                         Assembled(Assembled(shown(bar + "left." + n), wxImage(1, 18), middle, 0),
                                   wxImage(1, 18), Assembled(middle, wxImage(1, 18), shown(bar + "right." + n), 0), 0),
                         wxSize(sizeOf(bar + "left." + n).x + 2 * sizeOf(bar + "middle." + n).x + sizeOf(bar + "right." + n).x, 18),
                         dark});
    }
    for (const SkinPicture& p : SkinArt::Pictures()) {
        // What remains are the pictures that no assembled face used.
        if (used.count(p.name)) continue;
        // The first dot parts family from label: "ScrollBarDark.thumbTop" goes under the heading
        // ScrollBarDark as "thumbTop".
        const auto dot = p.name.find('.');
        items.push_back({p.name.substr(0, dot), p.name.substr(dot + 1), Shown(p, SheetBackground(p.name)),
                         sizeOf(p.name), SheetBackground(p.name), MayHaveHue(p.name)});
    }

    // Families together, in the order they first appear.
    std::map<std::string, int> rank;
    // emplace leaves an existing entry alone, so a family keeps the number of its first
    // appearance, counted from 0.
    for (const Item& item : items) rank.emplace(item.family, static_cast<int>(rank.size()));
    // The sort has to be stable: items of one family compare equal, and their states should stay
    // in the order they were added.
    std::stable_sort(items.begin(), items.end(),
                     [&](const Item& a, const Item& b) { return rank[a.family] < rank[b.family]; });

    // Lay out: a heading per family, its items in rows; a new sheet when one grows tall.
    struct Placed {
        // Points into items, so that vector must not grow or be sorted again once the layout has
        // begun.
        const Item* item;
        int x, y;
    };
    struct Sheet {
        std::vector<Placed> placed;
        std::vector<std::pair<std::string, int>> headings;
        int height = 0;
    };
    std::vector<Sheet> sheets(1);
    // The first item differs from the empty family name and so opens a family, which sets x to gap
    // before it is used.
    int y = gap, x = width, rowHeight = 0;
    std::string family;
    for (const Item& item : items) {
        // A one-column picture is just 4 pixels wide at this zoom; 60 leaves its label some room
        // before the next item.
        const int w = std::max(item.image.GetWidth() * zoom, 60), h = item.image.GetHeight() * zoom + labelHeight;
        if (item.family != family) {
            family = item.family;
            // y first moves past the row still open from the family before. At the top of a sheet
            // there is no such row, and the extra gap is left out.
            y += rowHeight + (sheets.back().headings.empty() ? 0 : gap);
            // Looked at only where a family starts, so a family is not split between sheets and a
            // sheet may grow taller than 1200.
            if (y > 1200) {
                sheets.back().height = y;
                sheets.emplace_back();
                y = gap;
            }
            sheets.back().headings.emplace_back(family, y);
            y += labelHeight + 4;
            x = gap;
            rowHeight = 0;
        } else if (x + w > width - gap) {
            // The item would cross the right margin (1788), so it starts a new row below the
            // tallest item of this one.
            x = gap;
            y += rowHeight + gap;
            rowHeight = 0;
        }
        sheets.back().placed.push_back({&item, x, y});
        x += w + gap;
        // Rows are as high as their tallest item, label included.
        rowHeight = std::max(rowHeight, h);
    }
    // No family follows to close the last sheet, so its open row and bottom margin are added here.
    sheets.back().height = y + rowHeight + gap;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        wxBitmap sheet(width, sheets[i].height);
        {
            // The DC lives in a block of its own because the bitmap must be released from it
            // before ConvertToImage reads the pixels.
            wxMemoryDC dc(sheet);
            dc.SetBackground(wxBrush(wxColour(30, 30, 30)));
            dc.Clear();
            dc.SetFont(FontHelper::MakeFont(12, true));
            dc.SetTextForeground(wxColour(223, 223, 223));
            for (const auto& [name, hy] : sheets[i].headings) dc.DrawText(name, gap, hy);
            dc.SetFont(FontHelper::MakeFont(10));
            dc.SetTextForeground(wxColour(154, 154, 154));
            for (const Placed& at : sheets[i].placed) {
                // Nearest-neighbour scaling turns each pixel into a plain 4 x 4 block. A smoothing
                // filter would mix neighbours and make the pixel comparison below fail.
                wxImage big = at.item->image.Scale(at.item->image.GetWidth() * zoom,
                                                   at.item->image.GetHeight() * zoom, wxIMAGE_QUALITY_NEAREST);
                dc.DrawBitmap(wxBitmap(big), at.x, at.y);
                // The label stands under the picture, outside the cell that is compared.
                dc.DrawText(at.item->label, at.x, at.y + big.GetHeight() + 1);
            }
        }
        const std::string path = tlv::test::SaveScreenshot(sheet.ConvertToImage(), "skins-4x-" + std::to_string(i + 1));
        ASSERT_FALSE(path.empty());
        // The saved sheet shows every item in its cell: its picture at its size, 4x, over
        // nothing else, neither empty nor showing a key or mask colour.
        const wxImage saved(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG);
        ASSERT_TRUE(saved.IsOk()) << path;
        for (const Placed& at : sheets[i].placed) {
            const Item& item = *at.item;
            SCOPED_TRACE(item.family + " " + item.label);
            EXPECT_EQ(item.image.GetSize(), item.size);
            const wxRect cell(at.x, at.y, item.image.GetWidth() * zoom, item.image.GetHeight() * zoom);
            // Fatal, because the loops below read pixels by position and must not leave the saved
            // image.
            ASSERT_TRUE(wxRect(saved.GetSize()).Contains(cell));
            int wrong = 0, keyed = 0, ground = 0;
            for (int y = cell.y; y <= cell.GetBottom(); ++y)
                for (int x = cell.x; x <= cell.GetRight(); ++x) {
                    const int r = saved.GetRed(x, y), g = saved.GetGreen(x, y), b = saved.GetBlue(x, y);
                    // Integer division leads back to the source pixel: the four columns cell.x to
                    // cell.x + 3 all give px 0.
                    const int px = (x - cell.x) / zoom, py = (y - cell.y) / zoom;
                    wrong += r != item.image.GetRed(px, py) || g != item.image.GetGreen(px, py) ||
                             b != item.image.GetBlue(px, py);
                    // Hue pictures hold pure blue and magenta of their own.
                    keyed += !item.hue && ((r == 255 && g == 0 && b == 255) || b > r + 40);
                    // Some background is expected, at transparent corners for instance. The check
                    // below fails only when the whole cell is background, meaning nothing was
                    // drawn.
                    ground += wxColour(r, g, b) == item.back;
                }
            EXPECT_EQ(wrong, 0) << "pixels of the cell at " << cell.x << "," << cell.y << " not its picture's";
            EXPECT_EQ(keyed, 0) << "key or mask colour shows";
            EXPECT_LT(ground, cell.width * cell.height) << "only the background shows";
        }
    }
}

namespace {
// Draws a three-part face the way the skinned controls do: caps with their masks, the
// middle column's rows stretched between them.
void DrawFace(wxDC& dc, const wxBitmap& left, const wxImage& middle, const wxBitmap& right, int x, int y, int w) {
    // Caps go down at their own size and only the span between them varies with w. A face at x 8,
    // 84 wide, with caps of 4 has its middle from 12 up to 88. w must be at least the two caps
    // together. The DC is left without a pen and with the last row's brush, so callers set a pen
    // before they draw lines or points.
    dc.DrawBitmap(left, x, y, true);
    const int from = x + left.GetWidth(), to = x + w - right.GetWidth();
    // Without this the current pen would outline each one-row rectangle and hide the brush colour.
    dc.SetPen(*wxTRANSPARENT_PEN);
    for (int row = 0; row < middle.GetHeight(); ++row) {
        dc.SetBrush(wxBrush(wxColour(middle.GetRed(0, row), middle.GetGreen(0, row), middle.GetBlue(0, row))));
        dc.DrawRectangle(from, y + row, to - from, 1);
    }
    dc.DrawBitmap(right, to, y, true);
}
}  // namespace

// The skins drawn together as the controls draw them, on the panels they stand on.
TEST(SkinArt, SkinsInContext) {
    const SkinSets& sets = SkinSets::Get();
    wxBitmap board(600, 236);
    {
        // As for the sheets, the block ends the DC's hold on the bitmap before it is converted to
        // an image.
        wxMemoryDC dc(board);
        dc.SetBackground(wxBrush(wxColour(53, 53, 53)));
        dc.Clear();
        // The tool bar strip with tool bar buttons in their four looks and a radio bar.
        for (int row = 0; row < 24; ++row) {
            const wxImage& g = sets.topPanel;
            // The strip is grey, so red serves for all three channels; the other pixel-by-pixel
            // drawing in this test does the same.
            dc.SetPen(wxPen(wxColour(g.GetRed(0, row), g.GetRed(0, row), g.GetRed(0, row))));
            dc.DrawLine(0, row, 560, row);
        }
        // Buttons 24 wide at a step of 28 leave 4 pixels between them, and y = 3 centres 18 rows
        // in the strip's 24.
        for (int s = 0; s < 4; ++s) dc.DrawBitmap(sets.toolBarButton[s], 8 + 28 * s, 3, true);
        // Three 27-pixel segments set edge to edge at 130, 157 and 184, the middle one in its on
        // state.
        for (int s = 0; s < 3; ++s)
            dc.DrawBitmap(s == 0 ? sets.radioButtonBar.left[s == 1 ? 2 : 0]
                                 : s == 2 ? sets.radioButtonBar.right[0] : sets.radioButtonBar.middle[2],
                          130 + 27 * s, 3, true);
        dc.SetFont(FontHelper::DefaultControlFont());
        // Textual buttons, skins 0 and 1, in every state.
        const char* names[5] = {"Idle", "Hover", "On", "Pressed", "Disabled"};
        const wxColour text[5] = {wxColour(245, 245, 245), wxColour(255, 255, 255), wxColour(245, 245, 245),
                                  wxColour(255, 255, 255), wxColour(150, 150, 150)};
        for (int k = 0; k < 2; ++k)
            for (int s = 0; s < 5; ++s) {
                const TextualButtonSkin& t = sets.textualButton[k];
                // The step of 92 is the face's 84 plus a gap of 8.
                const int x = 8 + 92 * s, y = 36 + 36 * k, h = t.middle[s].GetHeight();
                DrawFace(dc, t.left[s], t.middle[s], t.right[s], x, y, 84);
                dc.SetTextForeground(text[s]);
                const wxSize e = dc.GetTextExtent(names[s]);
                dc.DrawText(names[s], x + (84 - e.x) / 2, y + (h - e.y) / 2);
            }
        // Big iconic buttons (small and large skins), a centred tab strip.
        for (int s = 0; s < 5; ++s) {
            DrawFace(dc, sets.bigIconicButton.smallLeft[s], sets.bigIconicButton.smallMiddle[s],
                     sets.bigIconicButton.smallRight[s], 8 + 50 * s, 110, 44);
            // The button paints its four corner pixels (pure blue in the caps) in the background.
            dc.SetPen(wxPen(wxColour(53, 53, 53)));
            // The face is 44 x 19, so the far corners are at 43 and 18. Left out, these points
            // would stay pure blue and fail the key count at the end of the test.
            for (const wxPoint& p : {wxPoint(0, 0), wxPoint(0, 18), wxPoint(43, 0), wxPoint(43, 18)})
                dc.DrawPoint(8 + 50 * s + p.x, 110 + p.y);
            DrawFace(dc, sets.bigIconicButton.largeLeft[s], sets.bigIconicButton.largeMiddle[s],
                     sets.bigIconicButton.largeRight[s], 260 + 56 * s, 106, 50);
        }
        const CenteredTabControlSkin& tabs = sets.centeredTabControl;
        // One tab idle, one on and one hovered. They are 80 wide at a step of 80, so each touches
        // the next.
        const int tabState[3] = {0, 2, 1};
        for (int i = 0; i < 3; ++i) {
            const int s = tabState[i], x = 8 + 80 * i;
            // Outer caps are used only at the ends of the strip; the tab between them has edge
            // pieces on both sides.
            DrawFace(dc, i == 0 ? tabs.firstLeft[s] : tabs.edgeLeft[s], tabs.middle[s],
                     i == 2 ? tabs.lastRight[s] : tabs.edgeRight[s], x, 146, 80);
            dc.SetTextForeground(s == 2 ? wxColour(223, 223, 223) : wxColour(154, 154, 154));
            dc.DrawText(i == 1 ? "Selected" : "Tab", x + 24, 149);
        }
        // A dark scroll bar with its thumb, a progress bar, check boxes and options.
        const ScrollBarDarkSkin& sb = sets.scrollBarDark;
        dc.SetBrush(wxBrush(wxColour(41, 41, 41)));
        dc.DrawBitmap(sb.trackTop, 530, 30);
        // trackTop is 13 high and starts at 30, so its rows end at 42. The one-row middle fills 43
        // to 199 and trackBottom follows at 200.
        for (int y = 43; y < 200; ++y) {
            for (int x = 0; x < 18; ++x) {
                dc.SetPen(wxPen(wxColour(sb.trackMiddle.GetRed(x, 0), sb.trackMiddle.GetRed(x, 0), sb.trackMiddle.GetRed(x, 0))));
                dc.DrawPoint(530 + x, y);
            }
        }
        dc.DrawBitmap(sb.trackBottom, 530, 200);
        // The thumb is 12 wide on an 18-wide track, which puts it 3 pixels in.
        dc.DrawBitmap(sb.thumbTop, 533, 70, true);
        for (int y = 76; y < 110; ++y)
            for (int x = 0; x < 12; ++x) {
                dc.SetPen(wxPen(wxColour(sb.thumbMiddle.GetRed(x, 0), sb.thumbMiddle.GetRed(x, 0), sb.thumbMiddle.GetRed(x, 0))));
                dc.DrawPoint(533 + x, y);
            }
        // Drawn after the thumb's middle rows because it lies on top of them. The thumb runs from
        // 70 to 115, 46 rows, so the 8-row grip is centred at 70 + 19 = 89.
        dc.DrawBitmap(sb.thumbGrip, 533, 89);
        dc.DrawBitmap(sb.thumbBottom, 533, 110, true);
        const ProgressBarSkin& pb = sets.progressBar;
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(wxColour(34, 34, 34)));
        dc.DrawRectangle(260, 147, 200, 18);
        for (int r = 0; r < 18; ++r) {
            dc.SetBrush(wxBrush(wxColour(pb.fill.GetRed(0, r), pb.fill.GetRed(0, r), pb.fill.GetRed(0, r))));
            // The fill covers 120 of the trough's 200 pixels, and the end piece goes on directly
            // after it at 380.
            dc.DrawRectangle(260, 147 + r, 120, 1);
        }
        dc.DrawBitmap(pb.end, 380, 147);
        dc.DrawBitmap(SkinArt::Bitmap(pictures::CheckBox::boxEnabled), 8, 186);
        dc.DrawBitmap(SkinArt::Bitmap(pictures::CheckBox::boxDisabled), 28, 186);
        for (int i = 0; i < 4; ++i)
            dc.DrawBitmap(SkinArt::Bitmap(i % 2 ? pictures::Slider::optionUnselected : pictures::Slider::optionSelected,
                                          i < 2 ? 1.0 : 0.6),
                          56 + 18 * i, 185, true);
        for (int i = 0; i < 4; ++i)
            dc.DrawBitmap(SkinArt::Bitmap(ComposedName("TwirlerButton.arrow." + std::to_string(i))), 140 + 16 * i, 186,
                          true);
        dc.DrawBitmap(SkinArt::Bitmap(ComposedName("ComboBox.0.left.0")), 220, 184);
        DrawFace(dc, SkinArt::Bitmap(ComposedName("ComboBox.0.left.0")),
                 SkinArt::Image(ComposedName("ComboBox.0.middle.0")),
                 SkinArt::Bitmap(ComposedName("ComboBox.0.arrow.0")), 220, 184, 140);
        dc.SetTextForeground(wxColour(152, 152, 152));
        dc.DrawText("Combo box", 228, 186);
        DrawFace(dc, SkinArt::Bitmap(ComposedName("ComboBox.3.left.1")),
                 SkinArt::Image(ComposedName("ComboBox.3.middle.1")),
                 SkinArt::Bitmap(ComposedName("ComboBox.3.arrow.1")), 370, 182, 140);
        dc.SetTextForeground(wxColour(223, 223, 223));
        dc.DrawText("Hovered", 378, 186);
        // A vertical column of rounded tabs as the settings strip draws them, the second selected.
        const wxImage& strip = SkinArt::Image(pictures::RoundEdgeControl::background);
        for (int x = 0; x < 25; ++x) {
            dc.SetPen(wxPen(wxColour(strip.GetRed(x, 0), strip.GetRed(x, 0), strip.GetRed(x, 0))));
            dc.DrawLine(570 + x, 0, 570 + x, 236);
        }
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(wxColour(49, 49, 49)));
        dc.DrawRectangle(595, 0, 5, 236);
        // Draws one tab of a vertical column from an upper piece, a middle repeated downward and a
        // lower piece. The tab reaches o pixels beyond top and bottom, so neighbours overlap and
        // the order of the calls decides which one lies in front.
        auto drawTab = [&](int index, int count, int top, int height, bool selected) {
            const bool last = index == count - 1;
            const std::string piece = std::string("RoundEdgeControl.") + (last ? (selected ? "lastSelectedTab" : "lastTab")
                                                                               : (selected ? "selectedTab" : "tab"));
            const wxBitmap upper = SkinArt::Bitmap(ComposedName(piece + ".upper"));
            wxBitmap lower;
            // The last tab's lower piece has no key in its own pixels, so its bitmap is made from
            // the picture and the separate mask.
            if (last)
                BitmapHelper::ApplyAlphaMask(lower, SkinArt::Image(ComposedName(piece + ".lower")),
                                             SkinArt::Image(ComposedName(piece + ".lowerMask")));
            else
                lower = SkinArt::Bitmap(ComposedName(piece + ".lower"));
            const wxImage& middle = SkinArt::Image(ComposedName(piece + ".middle"));
            // A selected tab is one column narrower and starts one further right, which keeps both
            // right edges in line. For the plain tab o is 18 / 2 - 2 = 7.
            const int x = 570 + (selected ? 1 : 0), o = lower.GetHeight() / 2 - 2;
            // The last tab's middle starts 10 rows earlier than its lower height alone would put
            // it. For lastTab d is 25 - 10 = 15.
            const int d = lower.GetHeight() - (last ? 10 : 0);
            dc.DrawBitmap(upper, x, top - o, true);
            dc.DrawBitmap(lower, x, top + height - upper.GetHeight() + o, true);
            for (int c = 0; c < middle.GetWidth(); ++c) {
                dc.SetBrush(wxBrush(wxColour(middle.GetRed(c, 0), middle.GetRed(c, 0), middle.GetRed(c, 0))));
                // Fills the space between the two pieces. With top 20 and height 60 the plain tab
                // has o = 7 and d = 18: the upper piece covers rows 13 to 30, the middle starts at
                // 31 and is 38 high, and the lower piece begins at 69, with no gap between them.
                dc.DrawRectangle(x + c, top + d - o, 1, height - d - upper.GetHeight() + 2 * o);
            }
        };
        drawTab(0, 3, 20, 60, false);
        drawTab(2, 3, 140, 60, false);
        // Drawn last so that the selected tab covers its neighbours: it starts at row 73 while the
        // first tab runs to 86.
        drawTab(1, 3, 80, 60, true);
        dc.SetPen(wxPen(wxColour(10, 10, 10)));
        dc.DrawLine(8, 220, 520, 220);
        dc.SetPen(wxPen(wxColour(71, 71, 71)));
        dc.DrawLine(8, 221, 520, 221);
    }
    wxImage shown = board.ConvertToImage();
    // The toolkit drew the masked and alpha pictures: no blue key or mask colour shows.
    int keyed = 0;
    // The colours set in this test are greys, so a pixel with blue more than 40 above red points
    // to a key that was drawn instead of cleared; pure blue has 255 against 0.
    for (int y = 0; y < shown.GetHeight(); ++y)
        for (int x = 0; x < shown.GetWidth(); ++x)
            keyed += shown.GetBlue(x, y) > shown.GetRed(x, y) + 40;
    EXPECT_EQ(keyed, 0);
    // Enlarged only after the count, for the saved picture.
    shown.Rescale(shown.GetWidth() * 2, shown.GetHeight() * 2, wxIMAGE_QUALITY_NEAREST);
    EXPECT_FALSE(tlv::test::SaveScreenshot(shown, "skins-in-context-2x").empty());
}

// Asking for a picture before the build is a programming error the toolkit reports; the
// build then paints everything again.
TEST(SkinArt, UseBeforeTheBuildAsserts) {
    // Clears state that the whole test program shares, so the build further down must run before
    // this test ends; others, such as the size test, begin by asserting that the pictures are
    // built.
    SkinArt::Reset();
    EXPECT_FALSE(SkinArt::IsBuilt());
    // Passes only if the call produces a non-fatal test failure whose text holds these words, so
    // rewording the assertion means changing the text here too.
    EXPECT_NONFATAL_FAILURE(SkinArt::Image(pictures::TopPanel::background), "skins are used before SkinArt::Build");
    SkinArt::Build();
    ASSERT_TRUE(SkinArt::IsBuilt());
    EXPECT_EQ(SkinArt::Image(pictures::TopPanel::background).GetHeight(), 24);
    // Checks that the ready-made sets can be used again after the rebuild, not just the single
    // pictures.
    EXPECT_EQ(SkinSets::Get().topPanel.GetHeight(), 24);
    EXPECT_NONFATAL_FAILURE(SkinArt::Image(ComposedName("No.such.picture")), "no skin picture");
}

// The light skins on a light dialog page: textual buttons 2 to 4, dialog buttons of kind 1,
// the light combo box and the light scroll bar.
TEST(SkinArt, LightSkinsInContext) {
    const SkinSets& sets = SkinSets::Get();
    wxBitmap board(520, 200);
    {
        wxMemoryDC dc(board);
        dc.SetBackground(wxBrush(wxColour(219, 219, 219)));
        dc.Clear();
        dc.SetFont(FontHelper::DefaultControlFont());
        const char* names[5] = {"Idle", "Hover", "On", "Pressed", "Disabled"};
        for (int k = 2; k < 5; ++k)
            for (int s = 0; s < 5; ++s) {
                const TextualButtonSkin& t = sets.textualButton[k];
                // Rows start at 8, 42 and 76; the step of 34 clears the tallest of these faces, 27
                // rows.
                const int x = 8 + 92 * s, y = 8 + 34 * (k - 2), h = t.middle[s].GetHeight();
                DrawFace(dc, t.left[s], t.middle[s], t.right[s], x, y, 84);
                dc.SetTextForeground(s == 4 ? wxColour(165, 165, 165) : *wxBLACK);
                const wxSize e = dc.GetTextExtent(names[s]);
                dc.DrawText(names[s], x + (84 - e.x) / 2, y + (h - e.y) / 2);
            }
        // The default (highlighted) button of skin 4.
        const TextualButtonSkin& t4 = sets.textualButton[4];
        // Entry 5 is the highlighted idle state, and skin 4 is the textual skin with pictures of
        // its own for it.
        DrawFace(dc, t4.left[5], t4.middle[5], t4.right[5], 8, 110, 84);
        dc.SetTextForeground(*wxBLACK);
        dc.DrawText("OK", 40, 113);
        for (int i = 0; i < 4; ++i) {
            // Shows entries 0, 1, 2 and 5. Counting straight on would reach entry 3, for which
            // kind 1 has no picture.
            const int e = i == 3 ? 5 : i;
            DrawFace(dc, SkinArt::Bitmap(ComposedName("DialogButton.1.left." + std::to_string(e))),
                     SkinArt::Image(ComposedName("DialogButton.1.middle." + std::to_string(e))),
                     SkinArt::Bitmap(ComposedName("DialogButton.1.right." + std::to_string(e))), 100 + 92 * i, 108, 84);
            dc.SetTextForeground(wxColour(49, 49, 49));
            dc.DrawText(i == 3 ? "Default" : "Cancel", 120 + 92 * i, 112);
        }
        DrawFace(dc, SkinArt::Bitmap(ComposedName("ComboBox.1.left.0")),
                 SkinArt::Image(ComposedName("ComboBox.1.middle.0")),
                 SkinArt::Bitmap(ComposedName("ComboBox.1.arrow.0")), 8, 150, 160);
        dc.SetTextForeground(wxColour(67, 67, 67));
        dc.DrawText("English", 16, 152);
        // The light tab row of the settings pages, its middle tab selected (raised by 2).
        {
            const int top = 172, strip = 21;
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(wxColour(227, 227, 227)));
            // The row's base: a lighter line at 191, a darker one at 192 and the page colour from
            // 193 down. The tabs stop at 190, just above it.
            dc.DrawRectangle(200, top + strip - 2, 260, 1);
            dc.SetBrush(wxBrush(wxColour(201, 201, 201)));
            dc.DrawRectangle(200, top + strip - 1, 260, 1);
            dc.SetBrush(wxBrush(wxColour(233, 233, 233)));
            dc.DrawRectangle(200, top + strip, 260, 8);
            const wxBitmap leftCap = SkinArt::Bitmap(pictures::HorizontalRoundEdgeControl::leftCap);
            const wxBitmap rightCap = SkinArt::Bitmap(pictures::HorizontalRoundEdgeControl::rightCap);
            const char* labels[3] = {"General", "Colour", "Files"};
            int x = 210;
            for (int i = 0; i < 3; ++i) {
                const bool selected = i == 1;
                // Text width plus 7 pixels on each side. The selected tab starts at 172 and is 19
                // high, the others start at 174 and are 17 high, so all of them end at row 190.
                const int w = dc.GetTextExtent(labels[i]).x + 14, y = top + (selected ? 0 : 2), h = strip - (selected ? 0 : 2) - 2;
                dc.SetBrush(wxBrush(wxColour(246, 246, 246)));
                dc.DrawRectangle(x + 5, y, w - 10, 1);
                dc.SetBrush(wxBrush(wxColour(233, 233, 233)));
                dc.DrawRectangle(x + 5, y + 1, w - 10, h - 1);
                dc.DrawBitmap(leftCap, x, y, true);
                dc.DrawBitmap(rightCap, x + w - 5, y, true);
                if (selected) {
                    // The caps are 17 rows high and the selected tab 19, so these two-row joints
                    // fill its last rows, 189 and 190. They reach past the tab's sides, the left
                    // one by 2 pixels and the right one by 1, to meet the line.
                    dc.DrawBitmap(SkinArt::Bitmap(pictures::HorizontalRoundEdgeControl::leftJoint), x + 5 - 7, y + 17,
                                  true);
                    dc.DrawBitmap(SkinArt::Bitmap(pictures::HorizontalRoundEdgeControl::rightJoint), x + w - 5, y + 17,
                                  true);
                }
                dc.SetTextForeground(wxColour(105, 105, 105));
                dc.DrawText(labels[i], x + 7, y + 4);
                x += w + 5;
            }
        }
        const ScrollBarSPSkin& sp = sets.scrollBarSP;
        dc.DrawBitmap(sp.topArrow[0], 490, 8);
        // The track fills rows 19 to 169, between the end of the 11-row top arrow at 8 and the
        // bottom arrow at 170.
        for (int y = 19; y < 170; ++y) dc.DrawBitmap(sp.trackMiddle[0], 490, y);
        // The middle rows are laid over the full thumb, 60 to 109, and the end rows and the grip
        // are then drawn over them, so the caps and grip have to come after this loop. The thumb
        // uses entry 1 while the track and arrows use entry 0.
        for (int y = 60; y < 110; ++y) dc.DrawBitmap(sp.thumbMiddle[1], 492, y);
        dc.DrawBitmap(sp.thumbTop[1], 492, 60);
        dc.DrawBitmap(sp.thumbGrip[1], 492, 79);
        dc.DrawBitmap(sp.thumbBottom[1], 492, 109);
        dc.DrawBitmap(sp.bottomArrow[0], 490, 170);
    }
    wxImage shown = board.ConvertToImage();
    // As over the dark panels: no blue key or mask colour shows.
    int keyed = 0;
    for (int y = 0; y < shown.GetHeight(); ++y)
        for (int x = 0; x < shown.GetWidth(); ++x)
            keyed += shown.GetBlue(x, y) > shown.GetRed(x, y) + 40;
    EXPECT_EQ(keyed, 0);
    shown.Rescale(shown.GetWidth() * 2, shown.GetHeight() * 2, wxIMAGE_QUALITY_NEAREST);
    EXPECT_FALSE(tlv::test::SaveScreenshot(shown, "skins-light-in-context-2x").empty());
}
