// The slider's value model, thumb arithmetic, layout, best size and hit test, with
// made-up text extents: no window.
#include <gtest/gtest.h>
#include <wx/defs.h>
#include <wx/image.h>

#include "controls/SliderLayout.h"

using namespace controls;

namespace {

// The worked example: thumb 7, a 60 x 13 label, a 30 x 14 value text.
SliderMetrics Example(int style, int thumb = 7) {
    SliderMetrics m;
    m.style = style;
    m.thumb = thumb;
    m.label = wxSize(60, 13);
    m.fieldMaximum = m.fieldMinimum = m.fieldLongest = wxSize(30, 14);
    return m;
}

}  // namespace

TEST(SliderValueModel, RangeClampAndFormat) {
    SliderValueModel upside(100, 150, 0);
    EXPECT_EQ(upside.Minimum(), 0);
    EXPECT_EQ(upside.Maximum(), 100);
    EXPECT_EQ(upside.Value(), 100);
    EXPECT_EQ(SliderValueModel(100, -5, 0).Value(), 0);

    SliderValueModel signed_(-100, 0, 100);
    signed_.SetShowSign(true);
    EXPECT_EQ(signed_.Format(25), "+25");
    EXPECT_EQ(signed_.Format(0), "0");
    EXPECT_EQ(signed_.Format(-25), "-25");
    EXPECT_EQ(signed_.LongestText(), "-100");  // equally long: the minimum's

    SliderValueModel tenths(0, 15, 100);
    tenths.SetDivisor(10);
    tenths.SetShowSign(true);  // no sign with a divisor
    EXPECT_EQ(tenths.FormatValue(), "1.5");
    EXPECT_EQ(tenths.LongestText(), "10.0");

    // SetRange brings the value in, and reports the change.
    SliderValueModel m(0, 80, 100);
    EXPECT_TRUE(m.SetRange(50, 0));
    EXPECT_EQ(m.Value(), 50);
    EXPECT_FALSE(m.SetRange(0, 60));
    EXPECT_EQ(m.Value(), 50);
}

TEST(SliderValueModel, DivisorFromIncrement) {
    const std::pair<int, int> cases[] = {{1, 1}, {10, 10}, {100, 100}, {1000, 1000}, {5, 1},
                                         {11, 1}, {0, 1},  {-10, 1},   {2, 1}};
    for (const auto& [increment, divisor] : cases) EXPECT_EQ(SliderDivisorFromIncrement(increment), divisor) << increment;
}

TEST(SliderValueModel, TypedText) {
    SliderValueModel m(0, 0, 100);
    wxString shown;
    // Typing 5, 0, 0 into 0 ... 100: the field reads 5, 50, then 500, which ends at 100.
    EXPECT_EQ(m.TypedValue("5", &shown), 5);
    EXPECT_EQ(m.TypedValue("50", &shown), 50);
    EXPECT_EQ(m.TypedValue("500", &shown), 100);
    EXPECT_EQ(shown, "100");
    // An emptied field counts as 0, clamped, and stays empty for the digits to come.
    SliderValueModel high(10, 40, 100);
    EXPECT_EQ(high.TypedValue("", &shown), 10);
    EXPECT_EQ(shown, "");
    // On the way to a number of the range the text stays as typed; past a bound that no
    // further digit mends it reads the bound.
    SliderValueModel saturation(70, 100, 135);
    SliderValueModel signedRange(-100, 0, 100);
    const struct {
        SliderValueModel* model;
        const char* typed;
        int value;
        const char* shown;
    } steps[] = {{&saturation, "1", 70, "1"},       {&saturation, "10", 70, "10"},  {&saturation, "100", 100, "100"},
                 {&saturation, "2", 70, "2"},       {&saturation, "20", 70, "20"},  {&saturation, "200", 135, "135"},
                 {&signedRange, "-5", -5, "-5"},    {&signedRange, "-500", -100, "-100"},
                 {&signedRange, "007", 7, "007"},   {&high, "0", 10, "0"}};
    for (const auto& st : steps) {
        EXPECT_EQ(st.model->TypedValue(st.typed, &shown), st.value) << st.typed;
        EXPECT_EQ(shown, st.shown) << st.typed;
    }
    // Not (yet) a number: nothing.
    for (const char* text : {"-", "+", "1.5", "abc", "5x", " 5"}) EXPECT_FALSE(m.TypedValue(text, &shown)) << text;
    // With divisor 10, typing 3 sets 30 and shows 3.
    SliderValueModel tenths(0, 0, 100);
    tenths.SetDivisor(10);
    EXPECT_EQ(tenths.TypedValue("3", &shown), 30);
    EXPECT_EQ(shown, "3");
    EXPECT_EQ(tenths.TypedValue("-7", &shown), 0);
    EXPECT_EQ(shown, "0");
}

// Digits typed after the bound that a number typed past it shows continue that number.
TEST(SliderValueModel, DigitsAfterABoundContinueTheNumberTypedPastIt) {
    SliderValueModel zeroUp(0, 0, 100), fiveUp(5, 5, 100), negative(-100, -50, -10);
    const struct {
        SliderValueModel* model;
        const char *passed, *text, *stands;
    } cases[] = {
        {&zeroUp, "-9", "09", "-99"},        {&zeroUp, "-99", "0999", "-99999"}, {&fiveUp, "-3", "59", "-39"},
        {&negative, "5", "-109", "59"},      {&zeroUp, "500", "1009", "5009"},
        // anything but digits after the bound stands for itself
        {&zeroUp, "-9", "0", "0"},           {&zeroUp, "-9", "7", "7"},          {&zeroUp, "-9", "0-", "0-"},
        {&zeroUp, "", "09", "09"},           {&fiveUp, "-3", "15", "15"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.passed) + " then " + c.text);
        EXPECT_EQ(c.model->ContinuedTyping(c.passed, c.text), c.stands);
    }
    wxString shown;
    EXPECT_EQ(zeroUp.TypedValue(zeroUp.ContinuedTyping("-9", "09"), &shown), 0);
    EXPECT_EQ(shown, "0");
}

TEST(SliderValueModel, DefaultTextAndThumbValue) {
    SliderValueModel m(0, 20, 100);
    for (const char* bad : {"1.5", "abc", "", "150", "-1", "5 "}) EXPECT_FALSE(m.SetDefaultText(bad)) << bad;
    EXPECT_TRUE(m.DefaultText().empty());
    EXPECT_EQ(m.ThumbValue(false), 20);  // no default: the value even when disabled
    EXPECT_TRUE(m.SetDefaultText("50"));
    EXPECT_FALSE(m.SetDefaultText("x"));  // keeps the old default
    EXPECT_EQ(m.DefaultText(), "50");
    EXPECT_EQ(m.ThumbValue(true), 20);
    EXPECT_EQ(m.ThumbValue(false), 50);
}

TEST(SliderValueModel, Keys) {
    struct Case {
        const char* name;
        int min, value, max, zeroMode, key;
        bool shift;
        std::optional<long long> target;
    };
    const Case cases[] = {
        {"left -1", 0, 50, 100, 0, WXK_LEFT, false, 49},
        {"down -1", 0, 50, 100, 0, WXK_DOWN, false, 49},
        {"right +1", 0, 50, 100, 0, WXK_RIGHT, false, 51},
        {"up +10 with shift", 0, 50, 100, 0, WXK_UP, true, 60},
        {"left -10 with shift", 0, 50, 100, 0, WXK_LEFT, true, 40},
        {"page up a tenth", 0, 50, 100, 0, WXK_PAGEUP, false, 60},
        {"page down a tenth", 0, 50, 100, 0, WXK_PAGEDOWN, false, 40},
        {"page up on 0..5 moves nothing", 0, 2, 5, 0, WXK_PAGEUP, false, 2},
        {"home", -20, 50, 100, 0, WXK_HOME, false, -20},
        {"end", -20, 50, 100, 0, WXK_END, false, 100},
        {"0 in mode 0 is not ours", -20, 50, 100, 0, '0', false, std::nullopt},
        {"0 in mode 1 sets 0", -20, 50, 100, 1, '0', false, 0},
        {"0 in mode 1 outside the range is not ours", 10, 50, 100, 1, '0', false, std::nullopt},
        {"0 in mode 2 sets the middle", -20, 50, 101, 2, '0', false, 40},
        {"other keys are not ours", 0, 50, 100, 0, 'a', false, std::nullopt},
        {"keypad left -1", 0, 50, 100, 0, WXK_NUMPAD_LEFT, false, 49},
        {"keypad down -10 with shift", 0, 50, 100, 0, WXK_NUMPAD_DOWN, true, 40},
        {"keypad up +1", 0, 50, 100, 0, WXK_NUMPAD_UP, false, 51},
        {"keypad right +1", 0, 50, 100, 0, WXK_NUMPAD_RIGHT, false, 51},
        {"keypad page up a tenth", 0, 50, 100, 0, WXK_NUMPAD_PAGEUP, false, 60},
        {"keypad page down a tenth", 0, 50, 100, 0, WXK_NUMPAD_PAGEDOWN, false, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SliderValueModel m(c.min, c.value, c.max);
        m.SetZeroKeyMode(c.zeroMode);
        EXPECT_EQ(m.KeyTarget(c.key, c.shift), c.target);
    }
    // Page Up on 0 ... 5 does not change the value.
    SliderValueModel small(0, 2, 5);
    EXPECT_FALSE(small.SetValue(*small.KeyTarget(WXK_PAGEUP, false)));
    // Steps at the ends of int do not wrap.
    SliderValueModel wide(INT_MIN, INT_MAX, INT_MAX);
    EXPECT_EQ(wide.Clamp(*wide.KeyTarget(WXK_RIGHT, true)), INT_MAX);
}

TEST(SliderThumb, PlacementAndValue) {
    // Track (6, w 188), thumb 7: the centre column runs from 6 to 193.
    EXPECT_EQ(ThumbLeftForValue(0, 0, 100, 6, 188, 7), 0);
    EXPECT_EQ(ThumbLeftForValue(100, 0, 100, 6, 188, 7), 187);
    EXPECT_EQ(ThumbLeftForValue(50, 0, 100, 6, 188, 7), 93);  // trunc(187 * 0.5) = 93
    // An empty range puts the thumb at the track's start (no division by zero).
    EXPECT_EQ(ThumbLeftForValue(5, 5, 5, 6, 188, 7), 0);
    // Dragged past either end, the centre stays on the track.
    EXPECT_EQ(ClampThumbLeft(-40, 6, 188, 7), 0);
    EXPECT_EQ(ClampThumbLeft(400, 6, 188, 7), 187);
    EXPECT_EQ(ValueForThumbLeft(-40, 0, 100, 6, 188, 7), 0);
    EXPECT_EQ(ValueForThumbLeft(400, 0, 100, 6, 188, 7), 100);
    for (int v : {0, 1, 37, 50, 99, 100})
        EXPECT_EQ(ValueForThumbLeft(ThumbLeftForValue(v, 0, 100, 6, 188, 7), 0, 100, 6, 188, 7), v) << v;
    // Rounds half up: a 3-column track over 0 ... 9, the middle column is 4.5 -> 5; over -9 ... 0, -4.5 -> -4.
    EXPECT_EQ(ValueForThumbLeft(6, 0, 9, 6, 3, 2), 5);
    EXPECT_EQ(ValueForThumbLeft(6, -9, 0, 6, 3, 2), -4);
    // Empty range and one-column track: the minimum.
    EXPECT_EQ(ValueForThumbLeft(50, 5, 5, 6, 188, 7), 5);
    EXPECT_EQ(ValueForThumbLeft(50, 0, 100, 6, 1, 7), 0);
}

TEST(SliderThumb, ProposedBandIn64Bits) {
    EXPECT_EQ(ProposedBand(0, 100, 25, 75, 6, 188)->x, 6 + 47);
    EXPECT_EQ(ProposedBand(0, 100, 25, 75, 6, 188)->width, 94);
    // 32-bit products of these would overflow.
    const auto wide = ProposedBand(-2000000000, 2000000000, -1000000000, 1000000000, 6, 188);
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->x, 6 + 47);
    EXPECT_EQ(wide->width, 94);
    EXPECT_FALSE(ProposedBand(5, 5, 5, 5, 6, 188));    // empty range
    EXPECT_FALSE(ProposedBand(0, 100, 60, 40, 6, 188));  // no width
}

TEST(SliderThumb, OrPatternOnPixels) {
    wxImage target(8, 2, false);
    target.SetRGB(wxRect(0, 0, 8, 2), 0x80, 53, 53);
    wxImage pattern(2, 1, false);
    pattern.SetRGB(0, 0, 0, 0, 0);
    pattern.SetRGB(1, 0, 0x90, 0, 255);
    OrPattern(target, wxRect(3, 0, 10, 2), pattern);  // clipped at the right
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) EXPECT_EQ(target.GetRed(x, y), 0x80) << x;
        for (int x = 3; x < 8; ++x) {
            const bool stripe = (x - 3) % 2 == 1;
            // A true OR: 0x80 | 0x90 is 0x90, not a saturated 0xFF.
            EXPECT_EQ(target.GetRed(x, y), stripe ? 0x90 : 0x80) << x;
            EXPECT_EQ(target.GetGreen(x, y), 53);
            EXPECT_EQ(target.GetBlue(x, y), stripe ? 255 : 53);
        }
    }
}

TEST(SliderLayout, PlainWorkedExample) {
    const SliderParts p = LayoutSliderParts(Example(0), 200);
    EXPECT_EQ(p.label, wxRect(6, 1, 60, 13));
    EXPECT_EQ(p.field, wxRect(162, 0, 34, 15));
    EXPECT_EQ(p.text, wxRect(163, 1, 32, 13));
    EXPECT_EQ(p.track, wxRect(6, 16, 188, 2));
    EXPECT_EQ(p.thumb, wxRect(0, 18, 13, 7));
    EXPECT_EQ(ThumbLeftForValue(100, 0, 100, p.track.x, p.track.width, 7), 187);
    // The field is as wide as the wider of the two bounds' texts.
    SliderMetrics m = Example(0);
    m.fieldMinimum = wxSize(36, 14);
    EXPECT_EQ(LayoutSliderParts(m, 200).field, wxRect(156, 0, 40, 15));
    // A shown proposed range: a 4-high track, the thumb below it.
    m = Example(0);
    m.trackMin = wxSize(1, 4);
    EXPECT_EQ(LayoutSliderParts(m, 200).track, wxRect(6, 16, 188, 4));
    EXPECT_EQ(LayoutSliderParts(m, 200).thumb, wxRect(0, 20, 13, 7));
    // Descriptions: the maximum's text ends half a thumb from the right edge, on the label row.
    m = Example(0);
    m.descriptions = true;
    m.maxDescription = wxSize(40, 13);
    EXPECT_EQ(LayoutSliderParts(m, 200).maxDescription, wxRect(200 - 40 - 6, 1, 40, 13));
}

TEST(SliderLayout, EveryStyle) {
    struct Case {
        const char* name;
        int style;
        bool bitmap;
        wxRect label, field, track, thumb, area;
    };
    const Case cases[] = {
        {"single row", 1, false, {0, 1, 60, 13}, {166, 0, 34, 15}, {66, 7, 94, 2}, {60, 9, 13, 7}, {}},
        {"check box", 2, false, {21, 1, 60, 13}, {162, 0, 34, 15}, {6, 16, 188, 2}, {0, 18, 13, 7}, {6, 2, 11, 11}},
        {"button and swatch", 3, false, {42, 1, 60, 13}, {162, 0, 34, 15}, {42, 16, 152, 2}, {36, 18, 13, 7}, {}},
        {"icon and label", 4, true, {30, 2, 60, 13}, {162, 0, 34, 15}, {6, 18, 188, 2}, {0, 20, 13, 7}, {6, 1, 20, 16}},
        {"icon style without a bitmap is plain", 4, false, {6, 1, 60, 13}, {162, 0, 34, 15}, {6, 16, 188, 2},
         {0, 18, 13, 7}, {}},
        {"icon only without a bitmap is plain", 5, false, {6, 1, 60, 13}, {162, 0, 34, 15}, {6, 16, 188, 2},
         {0, 18, 13, 7}, {}},
        {"options stacked", 7, false, {21, 1, 60, 13}, {162, 33, 34, 15}, {6, 50, 188, 2}, {0, 52, 13, 7},
         {6, 2, 11, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SliderMetrics m = Example(c.style);
        if (c.bitmap) {
            m.labelBitmapValid = true;
            m.labelBitmap = wxSize(20, 16);
        }
        const SliderParts p = LayoutSliderParts(m, 200);
        EXPECT_EQ(p.label, c.label);
        EXPECT_EQ(p.field, c.field);
        EXPECT_EQ(p.track, c.track);
        EXPECT_EQ(p.thumb, c.thumb);
        EXPECT_EQ(p.area, c.area);
    }
    // The check box and its tick: the tick overhangs the box right and top by one pixel.
    const SliderParts box = LayoutSliderParts(Example(2), 200);
    EXPECT_EQ(box.checkBox, wxRect(6, 3, 10, 10));
    EXPECT_EQ(box.checkMark, wxRect(8, 2, 9, 9));
    // Button and swatch, 18 wide, as high as the row.
    const SliderParts bs = LayoutSliderParts(Example(3), 200);
    EXPECT_EQ(bs.button, wxRect(0, 0, 18, 16));
    EXPECT_EQ(bs.swatch, wxRect(21, 0, 18, 16));
    // Options side by side and stacked.
    SliderMetrics six = Example(6);
    six.option0 = wxSize(30, 13);
    six.option1 = wxSize(20, 13);
    const SliderParts row = LayoutSliderParts(six, 200);
    EXPECT_EQ(row.option0, wxRect(6, 20, 44, 13));
    EXPECT_EQ(row.option1, wxRect(60, 20, 34, 13));
    EXPECT_EQ(row.track, wxRect(6, 38, 188, 2));
    EXPECT_EQ(row.field.y, 20);
    const SliderParts stacked = LayoutSliderParts(Example(7), 200);
    EXPECT_EQ(stacked.option0, wxRect(18, 20, 182, 12));
    EXPECT_EQ(stacked.option1, wxRect(18, 33, 182, 12));
}

TEST(SliderLayout, IconOnly) {
    SliderMetrics m = Example(5, 5);
    m.labelBitmapValid = true;
    m.labelBitmap = wxSize(20, 16);
    for (int w : {200, 120}) {
        const SliderParts p = LayoutSliderParts(m, w);
        EXPECT_EQ(p.track, wxRect(29, 8, w - 50, 2));
        EXPECT_EQ(p.area, wxRect(4, 0, 20, 16));
        EXPECT_TRUE(p.field.IsEmpty());
        EXPECT_TRUE(p.text.IsEmpty());
        EXPECT_TRUE(p.label.IsEmpty());
    }
}

TEST(SliderLayout, BestSizeOfEveryStyle) {
    // Label 60 x 13, longest value text 30 x 14 (field 34 x 16), track 1 x 2, thumb 7,
    // icon 20 x 16, check box 10 x 10.
    struct Case {
        int style;
        bool bitmap;
        wxSize best;
    };
    const Case cases[] = {
        {0, false, {121, 29}}, {1, false, {107, 20}}, {2, false, {136, 29}}, {3, false, {157, 29}},
        {4, true, {146, 30}},  {4, false, {121, 29}}, {5, true, {121, 29}},  {5, false, {121, 29}},
        {6, false, {136, 50}}, {7, false, {136, 63}},
    };
    for (const Case& c : cases) {
        SliderMetrics m = Example(c.style);
        if (c.bitmap) {
            m.labelBitmapValid = true;
            m.labelBitmap = wxSize(20, 16);
        }
        EXPECT_EQ(SliderBestSize(m), c.best) << "style " << c.style << (c.bitmap ? " with bitmap" : "");
    }
    // A wide track picture sets the width; a 5-high one the height.
    SliderMetrics picture = Example(4);
    picture.trackMin = wxSize(361, 5);
    EXPECT_EQ(SliderBestSize(picture), wxSize(373, 32));
}

TEST(SliderLayout, HitTest) {
    const SliderParts p = LayoutSliderParts(Example(0), 200);
    const SliderLook plain = SliderLookOf(0, false);
    const wxSize client(200, 29);
    struct Case {
        const char* name;
        wxPoint at;
        bool active;
        int part;
    };
    const Case cases[] = {
        {"thumb", {6, 22}, true, kPartThumb},
        {"thumb grown by 2", {14, 17}, true, kPartThumb},
        {"track", {100, 16}, true, kPartTrack},
        {"field", {170, 5}, true, kPartField},
        {"free area below the top 7 rows", {100, 10}, true, kPartFree},
        {"top rows", {100, 3}, true, kPartNone},
        {"inactive thumb", {6, 22}, false, kPartNone},
        {"inactive field", {170, 5}, false, kPartNone},
    };
    for (const Case& c : cases) EXPECT_EQ(SliderHitTest(p, plain, client, c.active, c.at), c.part) << c.name;

    // The check box answers also while inactive (unchecked), on the box or the label.
    const SliderParts box = LayoutSliderParts(Example(2), 200);
    const SliderLook check = SliderLookOf(2, false);
    EXPECT_EQ(SliderHitTest(box, check, client, false, wxPoint(10, 6)), kPartCheckBox);
    EXPECT_EQ(SliderHitTest(box, check, client, false, wxPoint(40, 6)), kPartCheckBox);
    EXPECT_EQ(SliderHitTest(box, check, client, false, wxPoint(100, 16)), kPartNone);

    SliderMetrics six = Example(6);
    six.option0 = wxSize(30, 13);
    six.option1 = wxSize(20, 13);
    const SliderParts row = LayoutSliderParts(six, 200);
    const SliderLook options = SliderLookOf(6, false);
    const wxSize tall(200, 50);
    EXPECT_EQ(SliderHitTest(row, options, tall, true, wxPoint(10, 25)), kPartOption0);
    EXPECT_EQ(SliderHitTest(row, options, tall, true, wxPoint(65, 25)), kPartOption1);
    EXPECT_EQ(SliderHitTest(row, options, tall, true, wxPoint(150, 25)), kPartOptionBand);

    const SliderParts bs = LayoutSliderParts(Example(3), 200);
    const SliderLook buttons = SliderLookOf(3, false);
    EXPECT_EQ(SliderHitTest(bs, buttons, client, false, wxPoint(5, 5)), kPartButton);
    EXPECT_EQ(SliderHitTest(bs, buttons, client, false, wxPoint(25, 5)), kPartSwatch);
}
