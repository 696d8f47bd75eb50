// The rows of GtkConventions.md that need the whole main window, each case carrying its row's
// id, the keys sent through the X server (xdotool) as a person types them: with no window
// manager, to the window under the pointer.
#include "MainWindowScene.h"

#include "controls/ComboBox.h"
#include "controls/ControlTestHelpers.h"
#include "preview/PreviewControlPanel.h"
#include "preview/PreviewTools.h"
#include "support/RealPointer.h"

#include <gtest/gtest.h>

using mainwindow::Scene;

// combo.open-list-takes-keys: with the Mode list open, the window's tool letters and its Ctrl
// shortcuts do nothing (they switched the tool under the list); the list's own keys still
// work, and once it is closed the window's keys are the window's again.
TEST(GtkConventionsMainWindow, TheOpenModeListKeepsTheWindowsKeys) {
    const char* const row = "combo.open-list-takes-keys";
    SCOPED_TRACE(row);
    Scene scene;
    scene.Show();
    IPMHostDialog* w = scene.Window();
    ComboBox* modes = w->GetControlPanel()->GetModes();
    Preview* preview = w->GetPreview();
    const tlv::test::PointerKept kept;
    const int tool = preview->GetTool();
    ASSERT_NE(tool, PreviewTools::kHand);
    ctltest::RealMouse mouse(modes);
    ASSERT_TRUE(mouse.MoveTo(wxPoint(modes->GetClientSize().x / 3, modes->GetClientSize().y / 2)));
    ASSERT_TRUE(mouse.Click());
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return modes->IsPopupShown(); }));
    const int highlighted = modes->GetComboPopup()->GetHighlighted();
    // Down last: once the list shows its move, the keys before it were handled.
    ASSERT_TRUE(ctltest::Xdotool("key --delay 30 h z a ctrl+a ctrl+d Down"));
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return modes->GetComboPopup()->GetHighlighted() != highlighted; }));
    EXPECT_TRUE(modes->IsPopupShown());
    EXPECT_EQ(preview->GetTool(), tool) << "a tool letter reached the window";
    ASSERT_TRUE(ctltest::Xdotool("key Escape"));
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return !modes->IsPopupShown(); }));
    ASSERT_TRUE(ctltest::Xdotool("key h"));
    EXPECT_TRUE(tlv::test::PumpUntil([&] { return preview->GetTool() == PreviewTools::kHand; }))
        << "with the list closed, H is the window's";
}
