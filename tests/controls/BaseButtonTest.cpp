// The button base under synthesized mouse events: one click per press and release on the
// button, the ten looks, the toggle rule, the highlighted look and the best size; after a
// modal dialog its click opened, the look of where the pointer is.
#include <gtest/gtest.h>

#include "support/RealPointer.h"
#include <wx/anybutton.h>
#include <wx/dialog.h>
#include <wx/utils.h>

#include "ControlTestHelpers.h"
#include "controls/BaseButton.h"
#include "controls/FontHelper.h"

using namespace ctltest;

namespace {
struct ButtonStage : Stage {
    BaseButton* button;
    Recorder<> clicks;
    Recorder<> rightClicks;
    ButtonStage()
        : button(new BaseButton(panel, 700, "Apply", wxDefaultPosition, wxSize(80, 24))),
          clicks(panel, wxEVT_BUTTON), rightClicks(panel, ButtonRightClickEvent) {
        sizer->Add(button, 0, wxALL, 10);
        Show();
    }
};
}  // namespace

TEST(BaseButton, ClicksAndLooksUnderTheMouse) {
    ButtonStage s;
    BaseButton* b = s.button;
    EXPECT_EQ(b->GetVisualState(), 0);
    Mouse(b, wxEVT_ENTER_WINDOW, 5, 5);
    Mouse(b, wxEVT_MOTION, 5, 5);
    EXPECT_EQ(b->GetVisualState(), 1);

    // A double click gives two clicks: the double-click event stands for the second press,
    // as on GTK's buttons.
    Mouse(b, wxEVT_LEFT_DOWN, 5, 5);
    EXPECT_EQ(b->GetVisualState(), 3);
    Mouse(b, wxEVT_LEFT_UP, 5, 5);
    Mouse(b, wxEVT_LEFT_DCLICK, 5, 5);
    EXPECT_EQ(b->GetVisualState(), 3);
    Mouse(b, wxEVT_LEFT_UP, 5, 5);
    ASSERT_EQ(s.clicks.size(), 2u);
    for (const wxCommandEvent& click : s.clicks.events) {
        EXPECT_EQ(click.GetId(), 700);
        EXPECT_EQ(click.GetInt(), 0);
    }

    // Press, out, back in, release: one click.
    Mouse(b, wxEVT_LEFT_DOWN, 5, 5);
    Mouse(b, wxEVT_MOTION, 200, 5);
    EXPECT_EQ(b->GetVisualState(), 0);
    Mouse(b, wxEVT_MOTION, 6, 6);
    EXPECT_EQ(b->GetVisualState(), 3);
    Mouse(b, wxEVT_LEFT_UP, 6, 6);
    EXPECT_EQ(s.clicks.size(), 3u);
    EXPECT_FALSE(b->HasCapture());

    // Press, out, release: nothing, and idle again.
    Mouse(b, wxEVT_LEFT_DOWN, 5, 5);
    Mouse(b, wxEVT_MOTION, -30, 5);
    Mouse(b, wxEVT_LEFT_UP, -30, 5);
    EXPECT_EQ(s.clicks.size(), 3u);
    EXPECT_EQ(b->GetVisualState(), 0);

    // The event string goes with every click.
    b->SetEventString("controlpoint");
    Click(b, 5, 5);
    ASSERT_EQ(s.clicks.size(), 4u);
    EXPECT_EQ(s.clicks.events[3].GetString(), "controlpoint");
}

TEST(BaseButton, OnButtonsAreSilentUnlessToggle) {
    ButtonStage s;
    BaseButton* b = s.button;
    b->SetValue(true);
    EXPECT_EQ(b->GetVisualState(), 2);
    Mouse(b, wxEVT_MOTION, 5, 5);
    EXPECT_EQ(b->GetVisualState(), 3);  // on and hovered shows pressed
    Click(b, 5, 5);
    EXPECT_EQ(s.clicks.size(), 0u);
    b->SetToggle(true);
    Click(b, 5, 5);
    EXPECT_EQ(s.clicks.size(), 1u);
    EXPECT_TRUE(b->GetValue());  // the owner decides
}

TEST(BaseButton, HighlightedDisabledAndEnabledAgain) {
    ButtonStage s;
    BaseButton* b = s.button;
    b->SetHighlighted(true);
    EXPECT_EQ(b->GetVisualState(), 5);
    Mouse(b, wxEVT_MOTION, 5, 5);
    EXPECT_EQ(b->GetVisualState(), 6);
    b->Disable();
    EXPECT_EQ(b->GetVisualState(), 9);
    Click(b, 5, 5);  // consumed, nothing sent
    EXPECT_EQ(s.clicks.size(), 0u);
    b->Enable();
    EXPECT_EQ(b->GetVisualState(), 5);  // even with the pointer over it, until it moves
    EXPECT_TRUE(b->HasHighlightedLook());
    // Through the parameter interface.
    static_cast<DynamicControlInterface*>(b)->Enable(false);
    EXPECT_FALSE(b->IsEnabled());
    EXPECT_EQ(b->GetVisualState(), 9);
}

TEST(BaseButton, RightPressesPassOnUnlessEnabled) {
    ButtonStage s;
    BaseButton* b = s.button;
    EXPECT_FALSE(Mouse(b, wxEVT_RIGHT_DOWN, 5, 5));  // skipped: other handlers see it
    EXPECT_FALSE(b->IsPressed());
    EXPECT_FALSE(Mouse(b, wxEVT_RIGHT_UP, 5, 5));
    EXPECT_EQ(s.rightClicks.size(), 0u);
    b->SetRightClickEnabled(true);
    Mouse(b, wxEVT_RIGHT_DOWN, 5, 5);
    EXPECT_TRUE(b->IsPressed());
    Mouse(b, wxEVT_LEFT_UP, 5, 5);  // the left release does not end a right press
    EXPECT_TRUE(b->IsPressed());
    Mouse(b, wxEVT_RIGHT_UP, 5, 5);
    EXPECT_EQ(s.rightClicks.size(), 1u);
    EXPECT_EQ(s.clicks.size(), 0u);
}

TEST(BaseButton, CaptureLostEndsThePress) {
    ButtonStage s;
    BaseButton* b = s.button;
    Mouse(b, wxEVT_LEFT_DOWN, 5, 5);
    ASSERT_TRUE(b->IsPressed());
    wxMouseCaptureLostEvent lost(b->GetId());
    b->GetEventHandler()->ProcessEvent(lost);
    EXPECT_FALSE(b->IsPressed());
    if (b->HasCapture()) b->ReleaseMouse();
    Mouse(b, wxEVT_LEFT_UP, 5, 5);
    EXPECT_EQ(s.clicks.size(), 0u);
}

TEST(BaseButton, ValueInterfaceLabelAndBestSize) {
    ButtonStage s;
    BaseButton* b = s.button;
    DynamicControlInterface* dci = b;
    const bool on = true;
    dci->SetValue("f.button", 2, &on);
    EXPECT_TRUE(b->GetValue());
    const int one = 0;
    dci->SetValue("f.button", 1, &one);
    EXPECT_TRUE(b->GetValue());
    int out = 77;
    EXPECT_FALSE(dci->GetValue("f.button", 1, &out));
    EXPECT_EQ(out, 77);
    bool value = false;
    EXPECT_TRUE(dci->GetValue("f.button", 2, &value));
    EXPECT_TRUE(value);

    auto* bare = new BaseButton(s.panel, wxID_ANY, wxString());
    bare->SetLabel("ignored");
    EXPECT_TRUE(bare->GetLabel().empty());
    EXPECT_EQ(bare->GetBestSize(), wxSize(10, 10));

    auto* ok = new BaseButton(s.panel, wxID_ANY, "OK");
    auto* exact = new BaseButton(s.panel, wxID_ANY, "OK", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    for (BaseButton* x : {ok, exact}) x->SetFont(FontHelper::DefaultControlFont());
    int cancelWidth = 0, okWidth = 0, h = 0;
    ok->GetTextExtent("_CANCEL_", &cancelWidth, &h);
    ok->GetTextExtent("OK", &okWidth, &h);
    ok->InvalidateBestSize();
    exact->InvalidateBestSize();
    EXPECT_EQ(ok->GetBestSize().x, cancelWidth);
    EXPECT_EQ(exact->GetBestSize().x, okWidth);
    EXPECT_LT(okWidth, cancelWidth);
}

using tlv::test::PointerKept;
using tlv::test::PointerTo;

// A modal dialog takes the mouse while it runs: the pointer that leaves the button meanwhile
// sends it nothing, and the button stayed lit after the dialog was gone (the main window's
// Settings). It shows where the pointer is once its click returns.
TEST(BaseButton, AfterTheModalDialogItsClickOpenedItShowsWhereThePointerIs) {
    const PointerKept kept;
    ButtonStage s;
    BaseButton* b = s.button;
    const wxPoint over = b->GetScreenRect().GetPosition() + b->GetSize() / 2;
    const wxPoint away = s.frame->GetScreenRect().GetBottomRight() + wxPoint(40, 40);
    wxPoint end;  // where the pointer is when the dialog ends
    int ran = 0;
    s.panel->Bind(wxEVT_BUTTON, [&](wxCommandEvent& event) {
        event.Skip();
        wxDialog dialog(s.frame, wxID_ANY, "modal", wxDefaultPosition, wxSize(120, 60));
        dialog.CallAfter([&] {
            EXPECT_TRUE(PointerTo(end));
            ++ran;
            dialog.EndModal(wxID_OK);
        });
        dialog.ShowModal();
    });
    const struct {
        const char* where;
        wxPoint end;
        int state;
    } cases[] = {{"the pointer left", away, 0}, {"the pointer came back", over, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        end = c.end;
        ASSERT_TRUE(PointerTo(over));
        const wxPoint at = b->ScreenToClient(over);
        Mouse(b, wxEVT_ENTER_WINDOW, at.x, at.y);
        Mouse(b, wxEVT_MOTION, at.x, at.y);
        ASSERT_EQ(b->GetVisualState(), 1);
        const int before = ran;
        Click(b, at.x, at.y);
        ASSERT_EQ(ran, before + 1) << "the dialog ran";
        EXPECT_EQ(b->GetVisualState(), c.state);
        EXPECT_FALSE(b->IsPressed());
    }
}
