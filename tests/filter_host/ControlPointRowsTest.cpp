/*
 * Works out what the control-point list shows from plain values, with no window involved. One
 * function fills a translated format with a point's number and opacity, another makes the text for
 * an empty list, and ControlPointListFor combines rows, selection and enabled flags into one
 * result.
 */
#include "filter_host/ControlPointRows.h"

#include <gtest/gtest.h>

TEST(ControlPointRows, RowTextsByReplacement) {
    struct Case {
        const char* format;
        int number;
        double opacity;
        const char* expected;
    };
    // Opacities are rounded, 37.6 up to 38 and 49.4 down to 49. In the "Point %s %d" case the
    // opacity 5 has no field and is dropped.
    const Case cases[] = {
        {"Control Point %d - %0.f%%", 1, 100.0, "Control Point 1 - 100%"},
        {"Control Point %d - %0.f%%", 1, 37.6, "Control Point 1 - 38%"},
        {"Control Point %d - %0.f%%", 12, 0.0, "Control Point 12 - 0%"},
        // A translation may reorder or repeat the fields; a stray conversion stays text.
        {"%0.f%% : Punkt %d (%d)", 3, 49.4, "49% : Punkt 3 (3)"},
        {"Point %s %d", 2, 5, "Point %s 2"},
        {"", 1, 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatControlPointRow(wxString::FromUTF8(c.format), c.number, c.opacity), wxString::FromUTF8(c.expected))
            << c.format;
    EXPECT_EQ(EmptyControlPointListText("%d Control Points used"), "0 Control Points used");
    // Each number field is replaced by 0, not just the first.
    EXPECT_EQ(EmptyControlPointListText("Used: %d / %d"), "Used: 0 / 0");
}

TEST(ControlPointRows, ListLook) {
    const wxString format = "Control Point %d - %0.f%%", empty = "0 Control Points used";
    ControlPointListLook none = ControlPointListFor({}, format, empty);
    EXPECT_EQ(none.rows, std::vector<wxString>{empty});
    EXPECT_FALSE(none.listEnabled);
    EXPECT_FALSE(none.resetEnabled);
    EXPECT_FALSE(none.deleteEnabled);

    ControlPointListLook two = ControlPointListFor({{100, false}, {37.6, true}}, format, empty);
    EXPECT_EQ(two.rows, (std::vector<wxString>{"Control Point 1 - 100%", "Control Point 2 - 38%"}));
    EXPECT_EQ(two.selected, (std::vector<bool>{false, true}));
    EXPECT_TRUE(two.listEnabled);
    EXPECT_TRUE(two.resetEnabled);
    EXPECT_TRUE(two.deleteEnabled);
    // Delete needs a selected point; having points is not enough.
    EXPECT_FALSE(ControlPointListFor({{50, false}}, format, empty).deleteEnabled);
}
