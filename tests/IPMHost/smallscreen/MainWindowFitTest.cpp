// The main window on a screen of 1024x768, the smallest it is made for: it opens inside the
// work area in each language, every part whole inside it and the tool row's controls side by
// side, none over another; the OK button's tooltip stays on the screen, a few pixels from its
// edges, in English and German, wherever the window stands; the colour dialog leaves the photo
// in view.
#include "IPMHost/mainwindow/MainWindowScene.h"

#include "controls/FoldPanel.h"
#include "controls/Localization.h"
#include "dialogs/DialogButtonPanel.h"
#include "filter_host/IPMHostFilterNamePanel.h"
#include "preview/Preview.h"
#include "preview/PreviewControlPanel.h"
#include "support/TextsIn.h"
#include "support/WindowFinder.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/colordlg.h>
#include <wx/display.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

// Last: its macros (None, Status, Bool ...) would break the headers above.
#include <X11/Xlib.h>

using mainwindow::Scene;
using mainwindow::SceneOptions;

namespace {

// Where `w` stands in its window's client area.
wxRect RectIn(const wxWindow* w, const wxWindow* top) {
    return wxRect(top->ScreenToClient(w->GetScreenPosition()), w->GetSize());
}

std::string Text(const wxRect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

}  // namespace

// German asked for 1044 pixels here: its tool row's minimum was taken before the row had been
// laid out, with its mode box counted twice. Italian needs more than the screen has at its
// tool row's natural width. Japanese and Korean are left out: this machine has no font for
// them, and the boxes drawn in their letters' stead are far wider than the letters.
TEST(SmallScreen, TheMainWindowOpensInsideTheWorkAreaWithEveryPartWhole) {
    const wxRect work = wxDisplay(0u).GetClientArea();
    if (work.width > 1024 || work.height > 768) GTEST_SKIP() << "needs a screen of 1024x768 (with-display.sh --screen)";
    using Case = std::tuple<const char*, const char*>;
    for (const auto& [language, region] :
         {Case{"en", "us"}, Case{"de", "de"}, Case{"fr", "fr"}, Case{"es", "es"}, Case{"it", "it"}}) {
        SCOPED_TRACE(language);
        const tlv::test::TextsIn texts(language, region);
        SceneOptions o;
        o.images = 2;  // the button row with the image steps, its widest
        Scene scene(o);
        scene.Show();
        IPMHostDialog* w = scene.Window();
        // Where the display server shows it, once that is the toolkit's rectangle.
        ASSERT_TRUE(tlv::test::PumpUntil([&] { return tlv::test::ServerShowsAtItsRect(w); }));
        EXPECT_TRUE(work.Contains(w->GetScreenRect()))
            << "the window at " << Text(w->GetScreenRect()) << " on a work area " << Text(work);

        const wxRect inside(wxPoint(0, 0), w->GetClientSize());
        wxWindow* ok = wxWindow::FindWindowByName("OK", w->GetButtonRow());
        ASSERT_NE(ok, nullptr);
        for (wxWindow* part : {static_cast<wxWindow*>(w->GetControlPanel()), static_cast<wxWindow*>(w->GetPreview()),
                               static_cast<wxWindow*>(w->GetNameBar()), static_cast<wxWindow*>(w->GetSidePanel()),
                               static_cast<wxWindow*>(w->GetNavigatorSection()),
                               static_cast<wxWindow*>(w->GetButtonRow()), ok})
            EXPECT_TRUE(inside.Contains(RectIn(part, w)))
                << part->GetName() << " at " << Text(RectIn(part, w)) << " in a window " << Text(inside);

        // The tool row's controls whole inside it, one beside the other.
        std::vector<wxRect> row;
        for (wxWindow* c : w->GetControlPanel()->GetChildren())
            if (c->IsShown()) row.push_back(c->GetRect());
        std::sort(row.begin(), row.end(), [](const wxRect& a, const wxRect& b) { return a.x < b.x; });
        ASSERT_FALSE(row.empty());
        for (size_t i = 0; i + 1 < row.size(); ++i)
            EXPECT_LT(row[i].GetRight(), row[i + 1].x) << Text(row[i]) << " overlaps " << Text(row[i + 1]);
        EXPECT_LT(row.back().GetRight(), w->GetControlPanel()->GetSize().x) << Text(row.back());
        EXPECT_TRUE(mainwindow::WaitUntilPainted(w));
        tlv::test::SaveScreenshot(w, std::string("mainwindow-1024x768-") + language);
    }
}

namespace {

// The pointer moved to a point of the screen, as the user's mouse moves it: the server sends
// the windows under it their crossing and motion events.
void PointerTo(const wxPoint& at) {
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XWarpPointer(display, 0, DefaultRootWindow(display), 0, 0, 0, 0, at.x, at.y);
    XSync(display, False);
    XCloseDisplay(display);
}

// The windows this process shows now that `known` does not hold: a tooltip the pointer raised.
std::vector<tlv::test::ShownWindow> NewWindows(const std::vector<unsigned long>& known) {
    std::vector<tlv::test::ShownWindow> found;
    for (const tlv::test::ShownWindow& w : tlv::test::FindWindows(static_cast<unsigned long>(::getpid())).windows)
        if (std::find(known.begin(), known.end(), w.id) == known.end()) found.push_back(w);
    return found;
}

// The one tooltip shown over the window, once it has `width` (any width when 0).
bool WaitForTip(const std::vector<unsigned long>& known, int width, wxRect* tip) {
    return tlv::test::PumpUntil([&] {
        const std::vector<tlv::test::ShownWindow> shown = NewWindows(known);
        if (shown.size() != 1 || (width && shown[0].width != width)) return false;
        *tip = wxRect(shown[0].x, shown[0].y, shown[0].width, shown[0].height);
        return true;
    });
}

// Where the one tooltip stands once the program has done all it had to: the server's news of
// it answered (a move of the tooltip, which the server tells in turn) and every request carried
// out; then read from the server.
bool SettledTip(const std::vector<unsigned long>& known, wxRect* tip) {
    for (int round = 0; round < 2; ++round) {
        tlv::test::PumpPending();
        XSync(wxGetX11Display(), False);
    }
    tlv::test::PumpPending();
    return WaitForTip(known, tip->width, tip);
}

}  // namespace

// The toolkit places a tooltip for the size it had before it took its new text: from the
// shorter tooltip of Cancel straight to OK's at the screen's right edge, OK's ran past it. Where
// it fits, the toolkit puts it flush with the screen's edge, which reads as cut off; shown again
// at once, at the size it had, it stayed there. Wherever the window stands (where the scene put
// it, flush with the right edge, where a user left it), OK's tooltip shown from nothing, again at
// once and after Cancel's keeps a few pixels from every edge of the work area, where the display
// server shows it once the program has nothing left to do.
TEST(SmallScreen, TheOkButtonsTooltipStaysInsideTheWorkAreaWithAMargin) {
    const wxRect work = wxDisplay(0u).GetClientArea();
    if (work.width > 1024 || work.height > 768) GTEST_SKIP() << "needs a screen of 1024x768 (with-display.sh --screen)";
    constexpr int kFewPixels = 4;
    const wxRect inside = wxRect(work).Deflate(kFewPixels);
    struct Case {
        const char* language;
        const char* region;
        int images;
    };
    for (const Case& c : {Case{"en", "us", 3}, Case{"de", "de", 1}}) {
        SCOPED_TRACE(c.language);
        const tlv::test::TextsIn texts(c.language, c.region);
        SceneOptions o;
        o.images = c.images;
        Scene scene(o);
        // The pointer over where the window opens: with no window manager the keyboard goes
        // where the pointer is, and the window starts on getting it.
        PointerTo(work.GetPosition() + work.GetSize() / 2);
        scene.Show();
        IPMHostDialog* w = scene.Window();
        ASSERT_TRUE(tlv::test::PumpUntil([&] { return tlv::test::ServerShowsAtItsRect(w); }));
        wxWindow* ok = wxWindow::FindWindowByName("OK", w->GetButtonRow());
        wxWindow* cancel = wxWindow::FindWindowByName("Cancel", w->GetButtonRow());
        ASSERT_TRUE(ok && cancel);
        ASSERT_FALSE(ok->GetToolTipText().empty());
        std::vector<unsigned long> known;
        for (const tlv::test::ShownWindow& shown : tlv::test::FindWindows(static_cast<unsigned long>(::getpid())).windows)
            known.push_back(shown.id);
        const wxSize size = w->GetSize();
        const struct {
            const char* name;
            wxPoint at;
        } places[] = {{"where the scene put it", w->GetPosition()},
                      {"flush right", wxPoint(work.GetRight() + 1 - size.x, 60)},
                      {"at 44,60", wxPoint(44, 60)}};
        for (const auto& place : places) {
            SCOPED_TRACE(place.name);
            w->Move(place.at);
            ASSERT_TRUE(tlv::test::PumpUntil([&] { return tlv::test::ServerShowsAtItsRect(w); }));
            ASSERT_TRUE(mainwindow::WaitUntilPainted(w));
            // The pointer near OK's right end, where its tooltip reaches furthest right.
            const wxRect okRect = ok->GetScreenRect();
            const wxPoint onOk(okRect.GetRight() - 4, okRect.y + okRect.height / 2);
            const wxPoint onCancel = cancel->GetScreenRect().GetPosition() + cancel->GetSize() / 2;
            const wxPoint away = w->GetScreenRect().GetPosition() + wxPoint(w->GetSize().x / 2, 4);
            EXPECT_GT(onOk.x, work.GetRight() - 200) << "OK stands near the screen's right edge";
            // The tooltip the pointer on `at` raises, where it settles; then the pointer leaves.
            const auto tipOn = [&](const wxPoint& at, int width, wxRect* tip) {
                PointerTo(at);
                return WaitForTip(known, width, tip) && SettledTip(known, tip);
            };
            const auto leave = [&] {
                PointerTo(away);
                return tlv::test::PumpUntil([&] { return NewWindows(known).empty(); });
            };

            wxRect alone, again, cancelTip, afterCancel;
            ASSERT_TRUE(tipOn(onOk, 0, &alone));
            EXPECT_GT(alone.GetRight(), work.GetRight() - 100) << "the tooltip reaches near the screen's edge";
            tlv::test::SaveScreenshot(tlv::test::CaptureScreen(work), std::string("mainwindow-1024x768-ok-tooltip-") +
                                                                          c.language + "-" +
                                                                          std::to_string(&place - places));
            ASSERT_TRUE(leave());
            ASSERT_TRUE(tipOn(onOk, alone.width, &again));
            ASSERT_TRUE(leave());
            ASSERT_TRUE(tipOn(onCancel, 0, &cancelTip));
            if (c.images > 1) {
                ASSERT_LT(cancelTip.width, alone.width) << "Cancel's tooltip is the shorter one";
            }
            ASSERT_TRUE(tipOn(onOk, alone.width, &afterCancel));
            ASSERT_TRUE(leave());
            for (const auto& [when, tip] : {std::pair{"shown from nothing", alone}, std::pair{"again at once", again},
                                            std::pair{"after Cancel's", afterCancel}})
                EXPECT_TRUE(inside.Contains(tip)) << when << " at " << Text(tip) << " on a work area " << Text(work);
        }
    }
}

// The grip in the button row's corner narrows the window only as far as the next start opens it:
// the width and height it leaves are the ones the window opens with again (the grip once went
// 26 pixels narrower than a start would open the window, its parts measured before their first
// layout asking for more).
TEST(SmallScreen, TheNextStartOpensTheWindowAtTheSizeItsGripLeft) {
    const wxRect work = wxDisplay(0u).GetClientArea();
    if (work.width > 1024 || work.height > 768) GTEST_SKIP() << "needs a screen of 1024x768 (with-display.sh --screen)";
    const char* const keys[] = {"DialogX", "DialogY", "DialogWidth", "DialogHeight", "DisplayWidth", "DisplayHeight"};
    std::vector<long> left;  // the keys' values as the window left them
    wxSize narrowest;
    {
        Scene scene;
        PointerTo(work.GetPosition() + work.GetSize() / 2);  // the window starts on getting the keyboard
        scene.Show();
        ASSERT_TRUE(scene.Settled()) << "the photo was not shown";
        IPMHostDialog* w = scene.Window();
        ASSERT_TRUE(tlv::test::PumpUntil([&] { return tlv::test::ServerShowsAtItsRect(w); }));
        wxWindow* grip = wxWindow::FindWindowByName("sizebtn", w->GetButtonRow());
        ASSERT_NE(grip, nullptr);
        // Dragged far up and left, as far as the window goes.
        const auto mouse = [&](wxEventType type, const wxPoint& at, bool down) {
            wxMouseEvent event(type);
            event.SetEventObject(grip);
            event.SetPosition(at);
            event.SetLeftDown(down);
            grip->GetEventHandler()->ProcessEvent(event);
        };
        const wxSize opened = w->GetSize();
        mouse(wxEVT_LEFT_DOWN, {4, 4}, true);
        mouse(wxEVT_MOTION, {4 - opened.x, 4 - opened.y}, true);
        mouse(wxEVT_LEFT_UP, {4 - opened.x, 4 - opened.y}, false);
        tlv::test::PumpPending();
        narrowest = w->GetSize();
        ASSERT_LT(narrowest.y, opened.y) << "the grip did not take the window's size";
        ASSERT_TRUE(tlv::test::PumpUntil([&] { return tlv::test::ServerShowsAtItsRect(w); }));
        w->SaveSettings(true);
        for (const char* key : keys) left.push_back(scene.Settings().ReadLong(key, -1));
    }
    SceneOptions o;
    o.settings = [&](wxConfigBase& settings) {
        for (size_t i = 0; i < left.size(); ++i) settings.Write(keys[i], left[i]);
    };
    Scene scene(o);
    scene.Show();
    ASSERT_TRUE(scene.Settled()) << "the photo was not shown";
    EXPECT_EQ(scene.Window()->GetSize(), narrowest)
        << "left at " << narrowest.x << "x" << narrowest.y << ", opened at " << scene.Window()->GetSize().x << "x"
        << scene.Window()->GetSize().y;
}

// The toolkit's colour dialog (a swatch of Bi-Color User Defined) stood centred on the window,
// over the photo, which on this screen it hid whole: behind it the preview showed nothing but
// its grey. It stands beside the photo, which the screen shows drawn around it.
TEST(SmallScreen, TheColourDialogLeavesThePhotoInView) {
    const wxRect work = wxDisplay(0u).GetClientArea();
    if (work.width > 1024 || work.height > 768) GTEST_SKIP() << "needs a screen of 1024x768 (with-display.sh --screen)";
    const tlv::test::TextsIn texts("en", "us");
    SceneOptions o;
    o.width = 1200;  // a photo's shape, fitted into the preview
    o.height = 800;
    Scene scene(o);
    PointerTo(work.GetPosition() + work.GetSize() / 2);  // the window starts on getting the keyboard
    scene.Show();
    IPMHostDialog* w = scene.Window();
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return tlv::test::ServerShowsAtItsRect(w); }));
    w->SelectFilter("tlv3::BiColorUserDefined", false);
    ASSERT_TRUE(mainwindow::ShowsPicture(w));
    Preview* preview = w->GetPreview();
    const wxRect pane = preview->GetPaneRect(1);
    const wxRect photo(preview->ClientToScreen(pane.GetPosition()), pane.GetSize());
    const wxImage before = tlv::test::CaptureScreen(photo);
    wxWindow* swatch = wxWindow::FindWindowByName("advancedColor1", w);
    ASSERT_NE(swatch, nullptr);
    std::vector<unsigned long> known;
    for (const tlv::test::ShownWindow& shown : tlv::test::FindWindows(static_cast<unsigned long>(::getpid())).windows)
        known.push_back(shown.id);
    int met = 0;
    wxRect dialogAt;
    wxImage during;
    w->SetColourDialogHook([&](wxColourDialog& d) {
        ++met;
        d.CallAfter([&] {
            // The dialog where the display server shows it; the window under it drawn anew.
            EXPECT_TRUE(tlv::test::PumpUntil([&] {
                const std::vector<tlv::test::ShownWindow> shown = NewWindows(known);
                if (shown.empty()) return false;
                dialogAt = wxRect(shown.back().x, shown.back().y, shown.back().width, shown.back().height);
                return true;
            }));
            w->Refresh();
            EXPECT_TRUE(mainwindow::WaitUntilPainted(w));
            during = tlv::test::CaptureScreen(photo);
            tlv::test::SaveScreenshot(tlv::test::CaptureScreen(work), "mainwindow-1024x768-colour-dialog");
            d.EndModal(wxID_CANCEL);
        });
        return d.ShowModal();
    });
    const wxPoint centre(swatch->GetClientSize().x / 2, swatch->GetClientSize().y / 2);
    for (const wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent click(type);
        click.SetPosition(centre);
        click.m_leftDown = type == wxEVT_LEFT_DOWN;
        click.SetEventObject(swatch);
        swatch->GetEventHandler()->ProcessEvent(click);
    }
    ASSERT_EQ(met, 1) << "the swatch opened the colour dialog";
    ASSERT_TRUE(during.IsOk() && before.IsOk());
    EXPECT_TRUE(work.Contains(dialogAt)) << "the dialog at " << Text(dialogAt) << " on a work area " << Text(work);
    // The photo's pixels the screen shows as they were before the dialog: at least half of them.
    int same = 0;
    for (int y = 0; y < photo.height; ++y)
        for (int x = 0; x < photo.width; ++x)
            if (during.GetRed(x, y) == before.GetRed(x, y) && during.GetGreen(x, y) == before.GetGreen(x, y) &&
                during.GetBlue(x, y) == before.GetBlue(x, y))
                ++same;
    EXPECT_GT(same, photo.width * photo.height / 2)
        << "the photo at " << Text(photo) << " in view beside the dialog at " << Text(dialogAt);
}
