// The rows of GtkConventions.md that need the whole main window, each case carrying its row's
// id, the keys sent through the X server (xdotool) as a person types them: with no window
// manager, to the window under the pointer.
#include "MainWindowScene.h"

#include "controls/ComboBox.h"
#include "controls/RealInput.h"
#include "preview/PreviewControlPanel.h"
#include "preview/PreviewTools.h"
#include "support/RealPointer.h"

#include <gtest/gtest.h>

#include <string>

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
    // As the window opens for a person: the keyboard in the first slider's value field.
    w->FocusFirstControl();
    wxWindow* field = wxWindow::FindFocus();
    ASSERT_NE(field, nullptr);
    ctltest::RealMouse mouse(modes);
    ASSERT_TRUE(mouse.MoveTo(wxPoint(modes->GetClientSize().x / 3, modes->GetClientSize().y / 2)));
    ASSERT_TRUE(mouse.Click());
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return modes->IsPopupShown(); }));
    // Each tool letter alone (A after H would put the arrow back), the list's own move last:
    // once the list shows it, the keys before it were handled.
    for (const char* keys : {"h ctrl+a Down", "z ctrl+d Up"}) {
        SCOPED_TRACE(keys);
        const int highlighted = modes->GetComboPopup()->GetHighlighted();
        ASSERT_TRUE(ctltest::Xdotool(std::string("key --delay 30 ") + keys));
        ASSERT_TRUE(tlv::test::PumpUntil([&] { return modes->GetComboPopup()->GetHighlighted() != highlighted; }));
        EXPECT_TRUE(modes->IsPopupShown());
        EXPECT_EQ(preview->GetTool(), tool) << "a tool letter reached the window";
    }
    ASSERT_TRUE(ctltest::Xdotool("key Escape"));
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return !modes->IsPopupShown(); }));
    ASSERT_TRUE(ctltest::Xdotool("key h"));
    EXPECT_TRUE(tlv::test::PumpUntil([&] { return preview->GetTool() == PreviewTools::kHand; }))
        << "with the list closed, H is the window's";
}
