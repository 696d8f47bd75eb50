// A later start's waiting window: Escape and Cancel stop the waiting, once; a Return meant for
// another window stops nothing; a list of images taller than the work area scrolls, with Cancel
// on the screen.
#include "IPMHost/WaitingWindow.h"
#include "dialogs/MessageText.h"
#include "dialogs/WindowGeometry.h"
#include "support/GuiTest.h"
#include "support/PumpUntil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A key as the toolkit first offers it to the window (its hook); whether the window took it.
bool Key(WaitingWindow* w, int code) {
    wxKeyEvent hook(wxEVT_CHAR_HOOK);
    hook.m_keyCode = code;
    hook.SetEventObject(w);
    return w->GetEventHandler()->ProcessEvent(hook);
}

TEST(WaitingWindow, EscapeAndCancelStopTheWaitingOnceAndReturnStopsNothing) {
    int stops = 0;
    auto* w = new WaitingWindow("Talvane Pro 3.0", WaitingMessage({"/p/a.jpg"}, 4711), [&] { ++stops; });
    w->Show();
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return w->IsShownOnScreen(); }));
    EXPECT_TRUE(Key(w, WXK_RETURN)) << "Return is taken, and does nothing";
    EXPECT_TRUE(Key(w, WXK_NUMPAD_ENTER));
    EXPECT_EQ(stops, 0);
    EXPECT_TRUE(Key(w, WXK_ESCAPE));
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(Key(w, WXK_ESCAPE));
    EXPECT_FALSE(w->Close()) << "the window stays until its owner destroys it";
    EXPECT_EQ(stops, 1) << "stopped once";
    w->Destroy();

    stops = 0;
    w = new WaitingWindow("Talvane Pro 3.0", WaitingMessage({}, 4711), [&] { ++stops; });
    w->Show();
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return w->IsShownOnScreen(); }));
    ASSERT_NE(w->GetCancelButton(), nullptr);
    wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
    click.SetEventObject(w->GetCancelButton());
    w->GetCancelButton()->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(stops, 1);
    w->Destroy();
    tlv::test::PumpPending();
}

TEST(WaitingWindow, ManyImagesScrollWithCancelOnTheScreen) {
    std::vector<std::string> paths;
    for (int i = 0; i < 200; ++i) paths.push_back("/photos/holiday/photo-" + std::to_string(i) + ".jpg");
    auto* w = new WaitingWindow("Talvane Pro 3.0", WaitingMessage(paths, 4711), [] {});
    w->Show();
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return w->IsShownOnScreen(); }));
    const wxRect area = geometry::WorkArea(w);
    EXPECT_TRUE(area.Contains(w->GetScreenRect())) << "the window is taller than the work area";
    EXPECT_TRUE(area.Contains(w->GetCancelButton()->GetScreenRect()));
    EXPECT_TRUE(w->GetMessageArea()->Scrolls());
    tlv::test::SaveScreenshot(w, "waiting-window-many-images");
    w->Destroy();
    tlv::test::PumpPending();
}

}  // namespace
