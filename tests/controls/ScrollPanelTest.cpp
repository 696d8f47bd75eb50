#include <gtest/gtest.h>
#include <wx/bookctrl.h>
#include <wx/stattext.h>

#include "ControlTestHelpers.h"
#include "DesktopSettingChange.h"
#include "controls/FoldPanel.h"
#include "controls/ScrollBar.h"
#include "controls/ScrollPanel.h"
#include "controls/Slider.h"
#include "support/RealPointer.h"

#include <wx/uiaction.h>

using ctltest::Stage;

namespace {

// A scroll panel of 200 x 300 on a stage, with a content window of the given minimum
// height holding a column of labelled rows, and optionally a footer.
struct PanelFixture {
    Stage stage{wxSize(420, 400)};
    ScrollPanel* panel;
    wxPanel* content;
    wxPanel* footer = nullptr;
    PanelFixture(int useSP, bool fill, int contentHeight, int footerHeight = 0) {
        panel = new ScrollPanel(stage.panel, useSP, fill);
        panel->SetSize(10, 10, 200, 300);
        content = new wxPanel(panel);
        content->SetBackgroundColour(wxColour(70, 70, 70));
        for (int y = 0; y + 20 <= contentHeight; y += 25) {
            auto* row = new wxStaticText(content, wxID_ANY, wxString::Format("row %d", y / 25), wxPoint(4, y));
            row->SetForegroundColour(wxColour(220, 220, 220));
        }
        content->SetMinSize(wxSize(150, contentHeight));
        panel->SetContentWindow(content);
        if (footerHeight > 0) {
            footer = new wxPanel(stage.panel);
            footer->SetBackgroundColour(wxColour(120, 60, 60));
            footer->SetMinSize(wxSize(10, footerHeight));
            panel->SetFooterWindow(footer);
        }
        panel->UpdateLayout();
    }
};

TEST(ScrollPanel, TallContentShowsTheBarAndNarrowsTheContent) {
    for (int sp : {0, 1}) {
        PanelFixture f(sp, false, 500);
        const int bar = sp ? 14 : 18;
        EXPECT_EQ(f.panel->GetScrollBarWidth(), bar);
        EXPECT_EQ(f.panel->GetScrollBarMinLength(), sp ? 38 : 30);
        EXPECT_TRUE(f.panel->IsScrollBarShown()) << sp;
        EXPECT_EQ(f.panel->GetScrollRange(wxVERTICAL), 500);
        EXPECT_EQ(f.panel->GetScrollThumb(wxVERTICAL), 300);
        EXPECT_EQ(f.content->GetSize(), wxSize(200 - bar, 300));
        EXPECT_EQ(f.panel->GetScrollBarControl()->GetRect(), wxRect(200 - bar, 0, bar, 300));
    }
}

TEST(ScrollPanel, ShortContentWithFooterFillOrNot) {
    struct Case {
        bool fill;
        int contentHeight, footerY, virtualHeight;
    };
    for (const Case c : {Case{false, 200, 200, 200}, Case{true, 260, 260, 260}}) {
        PanelFixture f(0, c.fill, 200, 40);
        EXPECT_FALSE(f.panel->IsScrollBarShown()) << c.fill;
        EXPECT_EQ(f.content->GetSize(), wxSize(200, c.contentHeight)) << c.fill;
        EXPECT_EQ(f.footer->GetRect(), wxRect(0, c.footerY, 200, 40)) << c.fill;
        EXPECT_EQ(f.footer->GetParent(), f.panel);
        EXPECT_EQ(f.panel->GetVirtualHeight(), c.virtualHeight);
    }
}

// Squeezed below its footer's height (as before a sizer first gives it its size), the panel
// leaves its content and bar no height rather than a negative one, which GTK refuses.
TEST(ScrollPanel, FooterTallerThanThePanelLeavesTheContentNoHeight) {
    for (bool fill : {false, true})
        for (int contentHeight : {100, 500}) {
            PanelFixture f(0, fill, contentHeight, 40);
            f.panel->SetSize(10, 10, 200, 30);
            f.panel->UpdateLayout();
            EXPECT_EQ(f.content->GetSize().y, 0) << fill << " " << contentHeight;
            EXPECT_EQ(f.footer->GetRect(), wxRect(0, 0, 200, 40)) << fill << " " << contentHeight;
            if (f.panel->IsScrollBarShown()) {
                EXPECT_EQ(f.panel->GetScrollBarControl()->GetSize().y, 0);
            }
        }
}

TEST(ScrollPanel, BarMovesTheContentWithinTheRange) {
    PanelFixture f(1, false, 500);
    f.stage.Show();
    wxWindow* row1 = f.content->GetChildren()[1];
    ASSERT_EQ(row1->GetPosition().y, 25);
    ScrollBar* bar = f.panel->GetScrollBarControl();
    // The bottom arrow steps 10 px of thumb: the panel follows and the row moves up.
    ctltest::Mouse(bar, wxEVT_LEFT_DOWN, 7, 295);
    ctltest::Mouse(bar, wxEVT_LEFT_UP, 7, 295);
    const int pos = f.panel->GetViewStart().y;
    EXPECT_GT(pos, 0);
    EXPECT_EQ(f.panel->GetScrollPos(wxVERTICAL), pos);
    EXPECT_EQ(row1->GetPosition().y, 25 - pos);
    EXPECT_EQ(f.panel->CalcScrolledPosition(wxPoint(0, 25)).y, 25 - pos);

    f.panel->ScrollToEnd();
    EXPECT_EQ(f.panel->GetViewStart().y, 200) << "positions stop at range - page";
    EXPECT_EQ(row1->GetPosition().y, 25 - 200);
    f.panel->ScrollTo(10000);
    EXPECT_EQ(f.panel->GetViewStart().y, 200);
    f.panel->ScrollToStart();
    EXPECT_EQ(f.panel->GetViewStart().y, 0);
    EXPECT_EQ(row1->GetPosition().y, 25);

    // Scrolled down, the content shrinking below the room brings it back to the top.
    f.panel->ScrollTo(150);
    f.content->SetMinSize(wxSize(150, 250));
    f.panel->UpdateLayout();
    EXPECT_FALSE(f.panel->IsScrollBarShown());
    EXPECT_EQ(f.panel->GetViewStart().y, 0);
    EXPECT_EQ(row1->GetPosition().y, 25);
}

// A click in the trough of a panel whose content holds a hidden window (a folded section, as
// the filter panel's closed Quick Save Slots) scrolls it and prints nothing: moving the
// content by the toolkit's own scrolling moved the hidden window's allocation too, which GTK
// refuses with "gtk_widget_set_allocation: assertion ... failed" on the terminal (a line the
// test main fails the test on).
TEST(ScrollPanel, ATroughClickPastAFoldedSectionPrintsNoToolkitWarning) {
    Stage s(wxSize(320, 320));
    auto* fold = new FoldPanel(s.panel, 0, false);
    auto* tall = new wxPanel(s.panel, wxID_ANY, wxDefaultPosition, wxSize(150, 400));
    auto* folded = new wxPanel(s.panel, wxID_ANY, wxDefaultPosition, wxSize(150, 60));
    fold->AddSection("Settings", tall, true, 0, nullptr, nullptr, false);
    fold->AddSection("Quick Save Slots", folded, true, 0, nullptr, nullptr, false);
    fold->OpenSection(folded, false);
    fold->SetMinSize(wxSize(260, 200));
    s.sizer->Add(fold, 0, wxALL, 10);
    s.Show();
    ASSERT_FALSE(fold->IsSectionShown(folded));
    ASSERT_TRUE(fold->IsScrollBarShown());
    ScrollBar* bar = fold->GetScrollBarControl();
    FoldPanelButton* header = fold->FindHeader(tall);
    const int before = header->GetPosition().y;
    const ctltest::SettingChange warps("gtk-primary-button-warps-slider", 1);
    const int below = bar->GetGeometry().thumbTop + bar->GetGeometry().thumbLength + 20;
    ctltest::Mouse(bar, wxEVT_LEFT_DOWN, bar->GetClientSize().x / 2, below);
    ctltest::Mouse(bar, wxEVT_LEFT_UP, bar->GetClientSize().x / 2, below);
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return header->GetPosition().y < before; })) << "the content moved up";
    tlv::test::PumpPending();
    EXPECT_EQ(header->GetPosition().y, before - fold->GetViewStart().y);
}

TEST(ScrollPanel, WheelAndHorizontalSettingsChangeNothing) {
    PanelFixture f(0, false, 500);
    f.stage.Show();
    f.panel->ScrollTo(40);
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.m_wheelRotation = -120;
    wheel.m_wheelDelta = 120;
    wheel.m_linesPerAction = 3;
    wheel.SetEventObject(f.panel);
    f.panel->GetEventHandler()->ProcessEvent(wheel);
    tlv::test::PumpPending();
    EXPECT_EQ(f.panel->GetViewStart().y, 40);

    PanelFixture g(0, false, 100);
    ASSERT_FALSE(g.panel->IsScrollBarShown());
    g.panel->SetScrollbar(wxHORIZONTAL, 0, 10, 1000);
    EXPECT_FALSE(g.panel->IsScrollBarShown());
    EXPECT_EQ(g.panel->GetScrollRange(wxHORIZONTAL), g.panel->GetScrollRange(wxVERTICAL));
}

TEST(ScrollPanel, PageChangedRelaysOutAndTravelsOn) {
    PanelFixture f(0, false, 200);
    ASSERT_FALSE(f.panel->IsScrollBarShown());
    int reachedParent = 0;
    f.stage.panel->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [&](wxBookCtrlEvent&) { ++reachedParent; });
    // A control inside grew; it posts a page-changed event to get the panel laid out.
    f.content->SetMinSize(wxSize(150, 450));
    wxBookCtrlEvent changed(wxEVT_NOTEBOOK_PAGE_CHANGED, wxID_ANY);
    changed.SetEventObject(f.content);
    f.content->GetEventHandler()->ProcessEvent(changed);
    EXPECT_TRUE(f.panel->IsScrollBarShown());
    EXPECT_EQ(f.panel->GetScrollRange(wxVERTICAL), 450);
    EXPECT_EQ(reachedParent, 1);
}

// A point on the middle line of `bar`, `y` pixels from its top, on the screen.
wxPoint OnBar(const ScrollBar& bar, int y) { return bar.ClientToScreen(wxPoint(bar.GetClientSize().x / 2, y)); }

// How the mouse works a bar: where it presses, moves (a drag) and lets go, on the screen.
struct BarGesture {
    const char* name;
    int skin;  // the panel's useSPSkin
    std::vector<wxPoint> (*points)(const ScrollBar& bar);
};

// A click or a drag on a bar leaves the keyboard where it was, framed, as GTK's bars do: taken
// by the click it would sit in a bar that shows no sign of it, and go nowhere when the panel
// hides. The gesture is made with the real pointer: the toolkit hands the keyboard to a window
// that is pressed before any handler of ours sees the press.
TEST(ScrollPanel, TheMouseOnTheBarLeavesTheKeyboardWhereItWas) {
    static const BarGesture gestures[] = {
        {"track click", 0,
         [](const ScrollBar& b) {
             const ScrollBarGeometry& g = b.GetGeometry();
             return std::vector<wxPoint>(2, OnBar(b, g.thumbTop + g.thumbLength + 20));
         }},
        {"thumb drag", 0,
         [](const ScrollBar& b) {
             const ScrollBarGeometry& g = b.GetGeometry();
             const int y = g.thumbTop + g.thumbLength / 2;
             return std::vector<wxPoint>{OnBar(b, y), OnBar(b, y + 20), OnBar(b, y + 40), OnBar(b, y + 60)};
         }},
        {"arrow click", 1, [](const ScrollBar& b) { return std::vector<wxPoint>(2, OnBar(b, b.GetClientSize().y - 5)); }},
    };
    const tlv::test::PointerKept pointer;
    for (const BarGesture& c : gestures) {
        SCOPED_TRACE(c.name);
        PanelFixture f(c.skin, false, 500);
        auto* slider = new Slider(f.stage.panel, wxID_ANY, 0, 30, 100, wxPoint(220, 20), wxSize(180, -1), "Amount", "",
                                  0, false, 7);
        ScrollBar* bar = f.panel->GetScrollBarControl();
        int sliderFocused = 0;
        slider->Bind(wxEVT_SET_FOCUS, [&](wxFocusEvent& e) { ++sliderFocused, e.Skip(); });
        f.stage.Show();
        f.stage.frame->Raise();
        slider->SetFocusFromKbd();
        // The display server gave the window the keyboard, and the toolkit the slider.
        ASSERT_TRUE(tlv::test::PumpUntil([&] { return f.stage.frame->IsActive() && sliderFocused > 0; }));
        ASSERT_TRUE(slider->IsEditing());

        const std::vector<wxPoint> points = c.points(*bar);
        ASSERT_TRUE(tlv::test::PointerTo(points.front()));
        wxUIActionSimulator mouse;
        mouse.MouseDown();
        // The press has reached the bar: it holds the mouse until the release. The button is
        // let go whatever came, so that no later test starts with it held.
        const bool pressed = tlv::test::PumpUntil([&] { return bar->HasCapture(); });
        for (size_t i = 1; i < points.size(); ++i) EXPECT_TRUE(tlv::test::PointerTo(points[i]));
        mouse.MouseUp();
        ASSERT_TRUE(pressed) << "the press never reached the bar";
        ASSERT_TRUE(tlv::test::PumpUntil([&] { return !bar->HasCapture(); }));
        tlv::test::PumpPending();

        EXPECT_GT(f.panel->GetViewStart().y, 0) << "the gesture scrolled";
        EXPECT_EQ(wxWindow::FindFocus(), slider) << (wxWindow::FindFocus() == bar ? "the bar took the keyboard" : "");
        EXPECT_TRUE(slider->IsEditing()) << "the slider's field is framed still";
    }
}

TEST(ScrollPanel, Screenshot) {
    PanelFixture f(0, false, 500, 30);
    auto* light = new ScrollPanel(f.stage.panel, 1, false);
    light->SetSize(220, 10, 180, 300);
    auto* content = new wxPanel(light);
    content->SetBackgroundColour(wxColour(219, 219, 219));
    for (int y = 0; y < 600; y += 25) new wxStaticText(content, wxID_ANY, wxString::Format("item %d", y / 25), wxPoint(4, y));
    content->SetMinSize(wxSize(100, 600));
    light->SetContentWindow(content);
    light->UpdateLayout();
    f.stage.Show();
    f.panel->ScrollTo(100);
    light->ScrollToEnd();
    tlv::test::PumpPending();
    const wxImage shot = ctltest::CaptureWhen(f.stage.panel, [](const wxImage&) { return true; });
    tlv::test::SaveScreenshot(shot, "scrollpanels");
    EXPECT_EQ(light->GetViewStart().y, 300);
    EXPECT_EQ(f.panel->GetScrollPos(wxVERTICAL), 100) << "the bar follows a scroll from code";
}

}  // namespace
