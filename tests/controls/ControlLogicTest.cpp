// The window-free rules of the small controls: button looks, the colour readout, segment
// geometry, progress arithmetic and what a number field reports.
#include <gtest/gtest.h>

#include "controls/ControlLogic.h"

using namespace controls;

// The expected codes follow one scheme: 0 idle, 1 hovered, 2 on, 3 hovered while pressed or on, 4
// disabled; highlighting adds five to each. Disabling outranks hover, press and value, so a
// disabled button gives 4, or 9 when highlighted.
TEST(ButtonVisualState, TenLooksFromEnabledHighlightedHoverPressedValue) {
    struct Case {
        bool enabled, highlighted, hover, pressed, value;
        int state;
    };
    const Case cases[] = {
        {true, false, false, false, false, 0}, {true, false, true, false, false, 1},
        {true, false, false, false, true, 2},  {true, false, true, true, false, 3},
        {true, false, true, false, true, 3},   {false, false, true, true, true, 4},
        {false, false, false, false, false, 4}, {true, true, false, false, false, 5},
        {true, true, true, false, false, 6},   {true, true, false, false, true, 7},
        {true, true, true, true, false, 8},    {true, true, true, false, true, 8},
        {false, true, true, false, false, 9},
        // A press whose pointer has left shows idle or on, never pressed.
        {true, false, false, true, false, 0},  {true, false, false, true, true, 2},
        {true, true, false, true, false, 5},   {true, true, false, true, true, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ButtonVisualState(c.enabled, c.highlighted, c.hover, c.pressed, c.value), c.state)
            << c.enabled << c.highlighted << c.hover << c.pressed << c.value;
    // Runs over all ten codes, so the hover looks must be exactly 1 and 3 and their highlighted
    // twins 6 and 8.
    for (int s = 0; s < 10; ++s) EXPECT_EQ(IsHoverState(s), s == 1 || s == 3 || s == 6 || s == 8) << s;
}

TEST(ColourTooltip, ReadsTheColourInItsModel) {
    // The components are stored as signed 16-bit values, so 60000 is held as -5536. The row
    // expecting B60000 passes only if the readout takes them back as unsigned.
    auto make = [](int model, int c0, int c1, int c2, int c3, int r, int g, int b) {
        ColorExt e;
        e.red = static_cast<std::int16_t>(r);
        e.green = static_cast<std::int16_t>(g);
        e.blue = static_cast<std::int16_t>(b);
        e.c[0] = static_cast<std::int16_t>(c0);
        e.c[1] = static_cast<std::int16_t>(c1);
        e.c[2] = static_cast<std::int16_t>(c2);
        e.c[3] = static_cast<std::int16_t>(c3);
        e.model = model;
        return e;
    };
    struct Case {
        ColorExt colour;
        const char* text;
    };
    // Model 1 holds its inks inverted, with 0 as full ink: 64 gives (255 - 64) / 255 = 74.9,
    // rounded to M75%. Model 2 is not inverted, so 128 gives 50%. Models 5 and -1 must yield an
    // empty text, not a fallback to RGB.
    const Case cases[] = {
        {make(0, 10, 20, 30, 0, 10, 20, 30), "R10 G20 B30"},
        {make(1, 0, 64, 191, 255, 255, 191, 64), "C100% M75% Y25% K0% \nR255 G191 B64"},
        {make(1, 128, 128, 128, 128, 1, 2, 3), "C50% M50% Y50% K50% \nR1 G2 B3"},
        {make(2, 128, 0, 0, 0, 128, 128, 128), "Gray 50%"},
        {make(2, 255, 0, 0, 0, 255, 255, 255), "Gray 100%"},
        {make(3, 50, 20, 60000, 0, 9, 8, 7), "L50 A20 B60000\nR9 G8 B7"},  // components are unsigned
        {make(5, 1, 2, 3, 4, 5, 6, 7), ""},
        {make(-1, 1, 2, 3, 4, 5, 6, 7), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ColourTooltip(c.colour), wxString::FromUTF8(c.text));
}

TEST(SegmentGeometry, HitTestAndSizeOfOneTwoAndFourSegments) {
    SegmentGeometry four{4, 27, 27, 27, 18};
    EXPECT_EQ(four.TotalWidth(), 108);
    struct Case {
        int x, y, index;
    };
    // Both axes are half-open: x = 26 is still segment 0 and 27 begins segment 1, while x = 108
    // and y = 18 already lie outside and give -1.
    const Case cases[] = {{-1, 5, -1}, {0, -1, -1}, {0, 18, -1}, {0, 0, 0},   {26, 17, 0}, {27, 0, 1},
                          {53, 0, 1},  {54, 0, 2},  {81, 0, 3},  {107, 0, 3}, {108, 0, -1}};
    for (const Case& c : cases) EXPECT_EQ(four.HitTest(c.x, c.y), c.index) << c.x << "," << c.y;
    EXPECT_EQ(four.SegmentX(3), 81);
    EXPECT_EQ(four.SegmentWidth(3), 27);

    // A lone segment is one piece wide; adding a left and a right end would give 54.
    SegmentGeometry one{1, 27, 27, 27, 18};
    EXPECT_EQ(one.TotalWidth(), 27);
    EXPECT_EQ(one.HitTest(26, 0), 0);
    EXPECT_EQ(one.HitTest(27, 0), -1);

    // Uneven pieces: the right end is its own width.
    SegmentGeometry uneven{3, 10, 8, 12, 18};
    // Widths add up as 10 + 8 + 12 = 30, so segment 1 covers x 10 to 17 and segment 2 covers 18 to
    // 29.
    EXPECT_EQ(uneven.TotalWidth(), 30);
    EXPECT_EQ(uneven.HitTest(17, 0), 1);
    EXPECT_EQ(uneven.HitTest(18, 0), 2);
    EXPECT_EQ(uneven.HitTest(29, 0), 2);
    EXPECT_EQ(uneven.HitTest(30, 0), -1);
}

TEST(SegmentState, SelectedPressedAndHovered) {
    // Arguments are the segment asked about, then the selected, pressed and hovered ones, with -1
    // for none. Hovering a selected segment looks the same as pressing it.
    EXPECT_EQ(SegmentState(1, 1, -1, 1), 3);
    EXPECT_EQ(SegmentState(1, 0, 1, 1), 3);
    EXPECT_EQ(SegmentState(1, 1, -1, 2), 2);
    EXPECT_EQ(SegmentState(1, 0, 1, 2), 0);  // pressed but the pointer left
    // Segment 2 is hovered while the press belongs to segment 1, so it shows plain hover, not
    // pressed.
    EXPECT_EQ(SegmentState(2, 0, 1, 2), 1);
    EXPECT_EQ(SegmentState(3, 0, -1, -1), 0);
}

TEST(Progress, FilledWidthAndGuardedFraction) {
    EXPECT_EQ(ProgressFilledWidth(100, 0.0), 0);
    EXPECT_EQ(ProgressFilledWidth(100, -0.5), 0);
    EXPECT_EQ(ProgressFilledWidth(100, 1.0), 100);
    // 25.7 pixels are cut down to 25, not rounded.
    EXPECT_EQ(ProgressFilledWidth(100, 0.257), 25);
    // The result is not capped at the control's width, only at the largest int: converting 1e14 to
    // int directly would be undefined behaviour.
    EXPECT_EQ(ProgressFilledWidth(100, 1e12), 2147483647);
    EXPECT_DOUBLE_EQ(ProgressFraction(3, 4), 0.75);
    EXPECT_DOUBLE_EQ(ProgressFraction(5, 0), 0.0);  // no division by zero
    EXPECT_DOUBLE_EQ(ProgressFraction(5, -2), 0.0);
}

TEST(NumberField, ReportsOnlyFinishedIntegersAndRewritesTheRest) {
    struct Case {
        const char* text;
        bool reported;
    };
    // A leading zero followed by more digits counts as unfinished, yet a lone "0" is reported.
    // Trailing letters do not prevent a report, as "12x" shows.
    const Case cases[] = {{"-", false}, {"+", false}, {"07", false}, {"-0", false}, {"+05", false},
                          {"abc", false}, {"", false},  {" - ", false}, {"-5", true},  {"0", true},
                          {"+5", true},  {"123", true}, {"12x", true}};
    for (const Case& c : cases) EXPECT_EQ(IsReportableNumber(c.text), c.reported) << c.text;
    // Text equal to the second argument is kept as it stands, although it holds no number.
    EXPECT_EQ(RewriteNumber(" - ", " - "), " - ");
    EXPECT_EQ(RewriteNumber("abc", " - "), "0");
    EXPECT_EQ(RewriteNumber("-007", " - "), "-7");
    EXPECT_EQ(RewriteNumber("99999999999", " - "), "0");  // out of range reads as nothing
}
