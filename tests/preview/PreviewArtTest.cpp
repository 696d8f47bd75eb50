// The preview's pictures and cursors: their sizes and hot spots, and a sheet to look at.
#include <gtest/gtest.h>

#include "controls/SkinArt.h"
#include "preview/PreviewArt.h"
#include "support/GuiTest.h"

TEST(PreviewArt, PicturesAndCursorsAtTheirSizes) {
    // Each row pairs a composed picture name with its exact size in pixels. A renamed or resized
    // picture fails with its name in the message.
    const std::pair<const char*, wxSize> sizes[] = {
        {"PreviewCursor.1", {16, 16}},          {"PreviewCursor.2", {16, 16}},
        {"PreviewCursor.3", {16, 16}},          {"PreviewCursor.4", {16, 16}},
        {"PreviewCursor.5", {16, 16}},          {"PreviewCursor.6", {16, 16}},
        {"ControlPoint.cursor.move", {12, 21}}, {"ControlPoint.cursor.duplicate", {12, 21}},
        {"ControlPoint.marker", {11, 11}},      {"ControlPoint.sizeKnob", {9, 9}},
        {"ControlPoint.valueKnob", {7, 7}},     {"ControlPoint.label.left", {3, 12}},
        {"ControlPoint.label.middle", {1, 12}}, {"ControlPoint.label.right", {3, 12}},
        {"ControlPoint.iconFrame", {9, 9}},     {"Navigator.pin.0", {24, 18}},
        {"Navigator.pin.3", {24, 18}},          {"PreviewControlPanel.tool.hand.normal", {14, 14}},
        {"Preview.zoomLabel.cap", {18, 15}},    {"Preview.zoomLabel.stretch", {1, 15}},
        {"Preview.0.gap.gradient.2", {25, 1}},  {"Preview.2.gap.gradient.3", {1, 25}},
        {"Preview.1.gap.cap.2.top", {45, 20}},  {"Preview.1.gap.cap.2.bottom", {45, 20}},
        {"Preview.2.gap.cap.3.left", {20, 45}}, {"Preview.2.gap.cap.3.right", {20, 45}},
        {"Preview.0.toggle.0", {15, 15}},       {"Preview.2.toggle.1", {15, 15}},
        {"Preview.0.frame.pane.0", {10, 10}},   {"Preview.2.frame.client.3", {10, 10}},
        {"Preview.1.frame.pane.edge.0", {1, 10}}, {"Preview.1.frame.pane.edge.1", {10, 1}},
        {"Preview.2.frame.client.edge.2", {1, 10}}, {"Preview.0.frame.client.edge.3", {10, 1}},
    };
    // Cells are 45 * 4 = 180 pixels apart, six to a row, 45 being the longest side in the table.
    // The seventh picture (i = 6) lands in column 0 of the second row, at (0, 180).
    wxImage sheet(45 * 4 * 6, 45 * 4 * 5);
    // A new wxImage starts out black, so it is painted white before the pictures are pasted.
    sheet.SetRGB(wxRect(0, 0, sheet.GetWidth(), sheet.GetHeight()), 255, 255, 255);
    int i = 0;
    for (const auto& [name, size] : sizes) {
        const SkinPicture* p = SkinArt::Find(ComposedName(name));
        // This has to be an ASSERT, as the next line dereferences p.
        ASSERT_NE(p, nullptr) << name;
        EXPECT_EQ(p->image.GetSize(), size) << name;
        wxImage shown = PreviewArt::Bitmap(ComposedName(name)).ConvertToImage();
        if (shown.HasMask()) shown.InitAlpha();  // masked pixels shown as the checker
        const wxImage big = tlv::test::OverChecker(wxBitmap(shown), 4);
        sheet.Paste(big, (i % 6) * 45 * 4, (i / 6) * 45 * 4);
        ++i;
    }
    tlv::test::SaveScreenshot(sheet, "preview_cursors");
    // Cursor numbers start at 1. The unused entry 0 lets hot[c] be indexed directly, so cursor 2
    // is expected at (3, 2).
    const wxPoint hot[7] = {{0, 0}, {5, 6}, {3, 2}, {7, 7}, {7, 7}, {5, 5}, {5, 5}};
    for (int c = 1; c <= 6; ++c) {
        EXPECT_EQ(PreviewArt::ToolCursorHotSpot(c), hot[c]);
        EXPECT_TRUE(PreviewArt::ToolCursor(c).IsOk());
    }
    // Only the validity of the cursor is checked here; the 1 and 2 passed in are not read back.
    EXPECT_TRUE(PreviewArt::Cursor(pictures::ControlPoint::cursorMove, 1, 2).IsOk());
}
