#include <gtest/gtest.h>
#include <wx/timer.h>

#include "ControlTestHelpers.h"
#include "DesktopSettingChange.h"
#include "controls/ScrollBar.h"

using ctltest::Mouse;
using ctltest::Stage;

namespace {

// The vertical scroll events a bar's parent receives.
struct ScrollLog {
    std::vector<std::pair<wxEventType, int>> events;
    explicit ScrollLog(wxWindow* parent) {
        for (auto type : {wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE, wxEVT_SCROLLWIN_LINEUP,
                          wxEVT_SCROLLWIN_LINEDOWN, wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN})
            parent->Bind(type, [this](wxScrollWinEvent& e) {
                EXPECT_EQ(e.GetOrientation(), wxVERTICAL);
                events.emplace_back(e.GetEventType(), e.GetPosition());
            });
    }
};

std::pair<wxEventType, int> Ev(wxEventType type, int position) { return {type, position}; }

void Tick(ScrollBar* bar) {
    wxTimerEvent tick(*bar->GetRepeatTimer());
    bar->GetEventHandler()->ProcessEvent(tick);
}

TEST(ScrollBar, SkinSizesAndMinimums) {
    Stage s;
    auto* dark = new ScrollBarDark(s.panel, wxID_ANY, 100, 10);
    auto* sp = new ScrollBarSP(s.panel, wxID_ANY, 100, 10);
    EXPECT_EQ(ScrollBarDark::GetBarWidth(), 18);
    EXPECT_EQ(ScrollBarSP::GetBarWidth(), 14);
    EXPECT_EQ(ScrollBarDark::GetMinLength(), 30);
    EXPECT_EQ(ScrollBarSP::GetMinLength(), 38);
    EXPECT_EQ(dark->GetMinSize(), wxSize(18, 29));
    EXPECT_EQ(sp->GetMinSize(), wxSize(14, 37));
    EXPECT_FALSE(dark->AcceptsFocusFromKeyboard());
}

TEST(ScrollBar, DarkThumbDragAndReleaseAreQueued) {
    Stage s;
    auto* bar = new ScrollBarDark(s.panel, wxID_ANY, 100, 10, wxPoint(20, 20), wxSize(18, 229));
    s.Show();
    ScrollLog log(s.panel);
    const ScrollBarGeometry& g = bar->GetGeometry();
    ASSERT_EQ(g.thumbLength, 130);
    // Anywhere off the thumb column and the track is the bar itself: no arrows on this skin.
    EXPECT_EQ(bar->HitTest(wxPoint(1, 2)), ZoneBar);
    EXPECT_EQ(bar->HitTest(wxPoint(1, 226)), ZoneBar);
    EXPECT_EQ(bar->HitTest(wxPoint(9, 200)), ZoneTrack);
    EXPECT_EQ(bar->HitTest(wxPoint(30, 20)), ZoneNone);

    Mouse(bar, wxEVT_LEFT_DOWN, 9, 50);
    EXPECT_EQ(bar->GetThumbState(), 2);
    EXPECT_EQ(bar->GetTopArrowState(), 3);
    ctltest::Drag(bar, 9, 67);
    EXPECT_TRUE(log.events.empty()) << "the dark skin delivers through the queue";
    tlv::test::PumpPending();
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0], Ev(wxEVT_SCROLLWIN_THUMBTRACK, 17));
    ctltest::Drag(bar, 9, 500);  // clamped at the end: 90 units
    Mouse(bar, wxEVT_LEFT_UP, 9, 500);
    tlv::test::PumpPending();
    ASSERT_EQ(log.events.size(), 3u);
    EXPECT_EQ(log.events[1], Ev(wxEVT_SCROLLWIN_THUMBTRACK, 90));
    EXPECT_EQ(log.events[2], Ev(wxEVT_SCROLLWIN_THUMBRELEASE, 90));
    EXPECT_EQ(bar->GetThumbPosition(), 90);
    EXPECT_FALSE(bar->IsPressed());

    // Press and release on the thumb without moving still reports the position.
    log.events.clear();
    Mouse(bar, wxEVT_LEFT_DOWN, 9, g.thumbTop + 5);
    Mouse(bar, wxEVT_LEFT_UP, 9, g.thumbTop + 5);
    tlv::test::PumpPending();
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0], Ev(wxEVT_SCROLLWIN_THUMBRELEASE, 90));
}

// A press in the trough, as GTK's scroll bar takes it under gtk-primary-button-warps-slider:
// with it on (GTK's default) the primary button puts the handle under the pointer and drags it
// on, Shift+primary and the middle button page toward the pointer; with it off, the other way
// round. The setting is read at each press.
TEST(ScrollBar, TroughPressFollowsTheDesktopsWarpSetting) {
    Stage s;
    auto* bar = new ScrollBarSP(s.panel, wxID_ANY, 1000, 100, wxPoint(20, 20), wxSize(14, 300));
    s.Show();
    ScrollLog log(s.panel);
    const ScrollBarGeometry& g = bar->GetGeometry();
    const auto position = [&] { return ScrollBarGeometry::PositionFor(bar->GetMetrics(), g.thumbTop, g.scale); };
    struct Case {
        const char* name;
        bool warps;
        wxEventType down, up;
        bool shift;
        bool warp;  // else a page
    };
    const Case cases[] = {
        {"on: primary warps", true, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, false, true},
        {"on: Shift+primary pages", true, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, true, false},
        {"on: middle pages", true, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, false, false},
        {"off: primary pages", false, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, false, false},
        {"off: Shift+primary warps", false, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, true, true},
        {"off: middle warps", false, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ctltest::SettingChange warps("gtk-primary-button-warps-slider", c.warps ? 1 : 0);
        bar->SetThumbPosition(0, true);
        log.events.clear();
        Mouse(bar, c.down, 5, 200, c.shift);
        ASSERT_EQ(log.events.size(), 1u) << "the SP skin delivers at once";
        EXPECT_EQ(log.events[0].first, wxEVT_SCROLLWIN_THUMBTRACK);
        if (c.warp) {
            EXPECT_EQ(g.thumbTop, 200 - g.thumbLength / 2);
            EXPECT_EQ(bar->GetThumbState(), 2) << "the handle is held";
            ctltest::Drag(bar, 5, 170);
            EXPECT_EQ(g.thumbTop, 170 - g.thumbLength / 2) << "and follows the drag";
        } else {
            EXPECT_EQ(bar->GetThumbPosition(), 90) << "a page: nine tenths of the view";
            ctltest::Drag(bar, 5, 170);
            EXPECT_EQ(bar->GetThumbPosition(), 90) << "a drag moves nothing";
            EXPECT_TRUE(bar->GetRepeatTimer()->IsRunning()) << "held, the pages go on";
        }
        Mouse(bar, c.up, 5, 170);
        EXPECT_FALSE(bar->IsPressed());
        EXPECT_FALSE(bar->GetRepeatTimer()->IsRunning());
        if (c.warp) {
            ASSERT_FALSE(log.events.empty());
            EXPECT_EQ(log.events.back(), Ev(wxEVT_SCROLLWIN_THUMBRELEASE, position()));
        }
    }
}

// Paging while the button is held: the first page with the press, the next after GTK's delay,
// then one a tick, on past the pointer to the end, where the timer stops.
TEST(ScrollBar, AHeldPagePressPagesOnToTheEnd) {
    Stage s;
    auto* bar = new ScrollBarSP(s.panel, wxID_ANY, 1000, 100, wxPoint(20, 20), wxSize(14, 300));
    s.Show();
    const ctltest::SettingChange warps("gtk-primary-button-warps-slider", 1);
    Mouse(bar, wxEVT_MIDDLE_DOWN, 5, 200);
    EXPECT_EQ(bar->GetThumbPosition(), 90);
    Tick(bar);
    EXPECT_EQ(bar->GetThumbPosition(), 180);
    int ticks = 0;
    while (bar->GetRepeatTimer()->IsRunning() && ticks < 100) {
        Tick(bar);
        ++ticks;
    }
    EXPECT_EQ(bar->GetThumbPosition(), 900) << "the last page stops at the end";
    EXPECT_EQ(ticks, 9) << "180, 270 ... 900, and one more that finds the end";
    Mouse(bar, wxEVT_MIDDLE_UP, 5, 200);
    EXPECT_FALSE(bar->IsPressed());
}

// On an arrow button, as on GTK's steppers: the secondary button pages, the middle one goes to
// that end; on the handle the middle button drags.
TEST(ScrollBar, ArrowButtonsPageAndGoToTheEnds) {
    Stage s;
    auto* bar = new ScrollBarSP(s.panel, wxID_ANY, 1000, 100, wxPoint(20, 20), wxSize(14, 300));
    s.Show();
    const ScrollBarGeometry& g = bar->GetGeometry();
    Mouse(bar, wxEVT_RIGHT_DOWN, 5, 297);
    Mouse(bar, wxEVT_RIGHT_UP, 5, 297);
    EXPECT_EQ(bar->GetThumbPosition(), 90);
    Mouse(bar, wxEVT_MIDDLE_DOWN, 5, 297);
    Mouse(bar, wxEVT_MIDDLE_UP, 5, 297);
    EXPECT_EQ(g.thumbTop, g.thumbEnd);
    Mouse(bar, wxEVT_MIDDLE_DOWN, 5, 2);
    Mouse(bar, wxEVT_MIDDLE_UP, 5, 2);
    EXPECT_EQ(g.thumbTop, g.trackStart);
    const int top = g.thumbTop;
    Mouse(bar, wxEVT_MIDDLE_DOWN, 5, top + 3);
    ctltest::Drag(bar, 5, top + 13);
    Mouse(bar, wxEVT_MIDDLE_UP, 5, top + 13);
    EXPECT_EQ(g.thumbTop, top + 10);
}

TEST(ScrollBar, ArrowsStepRepeatAndStop) {
    Stage s;
    auto* bar = new ScrollBarSP(s.panel, wxID_ANY, 100, 10, wxPoint(20, 20), wxSize(14, 200));
    s.Show();
    ScrollLog log(s.panel);
    const ScrollBarGeometry& g = bar->GetGeometry();

    // At the start the top arrow has nowhere to go: nothing sent, no timer.
    Mouse(bar, wxEVT_LEFT_DOWN, 7, 3);
    EXPECT_EQ(bar->GetTopArrowState(), 2);
    EXPECT_FALSE(bar->GetRepeatTimer()->IsRunning());
    Mouse(bar, wxEVT_LEFT_UP, 7, 3);
    EXPECT_TRUE(log.events.empty());

    // Holding the bottom arrow: 10 px at once, five quiet ticks, then 5 px a tick.
    Mouse(bar, wxEVT_LEFT_DOWN, 7, 195);
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(g.thumbTop, g.trackStart + 10);
    EXPECT_TRUE(bar->GetRepeatTimer()->IsRunning());
    for (int i = 0; i < 5; ++i) Tick(bar);
    EXPECT_EQ(log.events.size(), 1u);
    EXPECT_EQ(g.thumbTop, g.trackStart + 10);
    Tick(bar);
    EXPECT_EQ(g.thumbTop, g.trackStart + 15);
    int ticks = 0;
    while (bar->GetRepeatTimer()->IsRunning() && ticks < 1000) {
        Tick(bar);
        ++ticks;
    }
    EXPECT_EQ(g.thumbTop, g.thumbEnd) << "the timer stops by itself at the end";
    EXPECT_EQ(bar->GetThumbPosition(), 90);
    for (auto& e : log.events) EXPECT_EQ(e.first, wxEVT_SCROLLWIN_THUMBTRACK);
    Mouse(bar, wxEVT_LEFT_UP, 7, 195);
}

TEST(ScrollBar, LostCaptureStopsTheRepeat) {
    Stage s;
    auto* bar = new ScrollBarSP(s.panel, wxID_ANY, 100, 10, wxPoint(20, 20), wxSize(14, 200));
    s.Show();
    ScrollLog log(s.panel);
    Mouse(bar, wxEVT_LEFT_DOWN, 7, 195);
    ASSERT_TRUE(bar->GetRepeatTimer()->IsRunning());
    const int top = bar->GetGeometry().thumbTop;
    wxMouseCaptureLostEvent lost(bar->GetId());
    lost.SetEventObject(bar);
    bar->GetEventHandler()->ProcessEvent(lost);
    EXPECT_FALSE(bar->GetRepeatTimer()->IsRunning());
    EXPECT_FALSE(bar->IsPressed());
    EXPECT_EQ(bar->GetBottomArrowState(), 0);
    EXPECT_EQ(bar->GetGeometry().thumbTop, top);
    if (bar->HasCapture()) bar->ReleaseMouse();
}

TEST(ScrollBar, HoverFollowsThePointerAndLeaveClears) {
    Stage s;
    auto* bar = new ScrollBarSP(s.panel, wxID_ANY, 100, 10, wxPoint(20, 20), wxSize(14, 200));
    s.Show();
    Mouse(bar, wxEVT_MOTION, 7, 3);
    EXPECT_EQ(bar->GetTopArrowState(), 1);
    Mouse(bar, wxEVT_MOTION, 7, 195);
    EXPECT_EQ(bar->GetTopArrowState(), 0);
    EXPECT_EQ(bar->GetBottomArrowState(), 1);
    Mouse(bar, wxEVT_MOTION, 7, bar->GetGeometry().thumbTop + 3);
    EXPECT_EQ(bar->GetThumbState(), 1);
    EXPECT_EQ(bar->GetBottomArrowState(), 0);
    Mouse(bar, wxEVT_LEAVE_WINDOW, 40, 40);
    EXPECT_EQ(bar->GetThumbState(), 0);
}

TEST(ScrollBar, Screenshot) {
    Stage s(wxSize(200, 300));
    auto* dark = new ScrollBarDark(s.panel, wxID_ANY, 100, 10, wxPoint(20, 10), wxSize(18, 240));
    auto* dark2 = new ScrollBarDark(s.panel, wxID_ANY, 1000, 100, wxPoint(50, 10), wxSize(18, 240));
    auto* sp = new ScrollBarSP(s.panel, wxID_ANY, 100, 10, wxPoint(90, 10), wxSize(14, 240));
    auto* sp2 = new ScrollBarSP(s.panel, wxID_ANY, 1000, 100, wxPoint(120, 10), wxSize(14, 240));
    dark2->SetThumbPosition(450, true);
    sp2->SetThumbPosition(900, true);
    s.Show();
    Mouse(sp, wxEVT_MOTION, 7, 3);  // hovered top arrow
    (void)dark;
    const wxImage shot = ctltest::CaptureWhen(s.panel, [&](const wxImage& img) {
        return ctltest::At(img, 20 + 9, 10 + 120) != ctltest::kPanelColour;
    });
    // The dark track is drawn at the bar's place, and the thumb of the second dark bar
    // stands about halfway down.
    EXPECT_NE(ctltest::At(shot, 29, 130), ctltest::kPanelColour);
    tlv::test::SaveScreenshot(shot, "scrollbars");
}

}  // namespace
