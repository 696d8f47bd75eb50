// Tooltips after a click or a key, with the real pointer and the toolkit's own tooltips on the
// display server: as in GTK, a click on a control or a key pressed with the pointer on it
// hides its tooltip until the pointer leaves it. The toolkit alone showed it again as soon as
// the program set any tooltip text (moving to the next photo relabels buttons; a tool's key
// changes them), or the pointer moved on the control.
#include <gtest/gtest.h>

#include <wx/dialog.h>

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <glib-object.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ControlTestHelpers.h"
#include "controls/BaseButton.h"
#include "controls/ColourButton.h"
#include "controls/ToolTipQuiet.h"
#include "support/RealPointer.h"
#include "support/WindowFinder.h"

namespace tooltip_quiet {

using ctltest::Stage;

bool Xdotool(const std::string& command) { return std::system(("xdotool " + command).c_str()) == 0; }

// The toolkit's tooltips. GTK 3 keeps one tooltip object per display: it asks the widget under
// the pointer for its tooltip at each motion (and, told to, at any change of a tooltip text),
// and once more from its popup timer when the delay has run out, right before it shows what
// it heard. Half a second after a shown tooltip hid, it drops the object, its window and any
// popup still to come. Looked up at run time, as the program does: no GTK header.
class Tooltips {
public:
    // `watched`: the window whose askings are counted.
    explicit Tooltips(wxWindow* watched) : widget_(watched->GetConnectWidget()) {
        for (const tlv::test::ShownWindow& w : tlv::test::FindWindows(static_cast<unsigned long>(::getpid())).windows)
            known_.push_back(w.id);
        signal_ = g_signal_lookup("query-tooltip", g_type_from_name("GtkWidget"));
        hook_ = g_signal_add_emission_hook(signal_, 0, &Tooltips::OnQuery, this, nullptr);
    }
    ~Tooltips() { g_signal_remove_emission_hook(signal_, hook_); }

    // A window of the test's own titled `title` is no tooltip.
    void Known(const std::string& title) {
        XSync(wxGetX11Display(), False);
        for (const auto& w : tlv::test::FindWindows(static_cast<unsigned long>(::getpid()), title).windows)
            known_.push_back(w.id);
    }
    // A window of this process the server shows, once it has carried out every request the
    // toolkit made so far, beyond those it showed before.
    bool Shown() const {
        XSync(wxGetX11Display(), False);
        for (const auto& w : tlv::test::FindWindows(static_cast<unsigned long>(::getpid())).windows)
            if (std::find(known_.begin(), known_.end(), w.id) == known_.end()) return true;
        return false;
    }
    // The toolkit has dropped its tooltip object: no popup of an earlier asking is to come.
    bool Dropped() const {
        static const auto list = reinterpret_cast<GList* (*)()>(dlsym(RTLD_DEFAULT, "gtk_window_list_toplevels"));
        static const auto hint = reinterpret_cast<int (*)(gpointer)>(dlsym(RTLD_DEFAULT, "gtk_window_get_type_hint"));
        constexpr int kTooltipHint = 10;  // GDK_WINDOW_TYPE_HINT_TOOLTIP
        GList* windows = list();
        bool any = false;
        for (GList* l = windows; l; l = l->next) any = any || hint(l->data) == kTooltipHint;
        g_list_free(windows);
        return !any;
    }
    // What a change of any tooltip text makes the toolkit do: ask again where the pointer is.
    void AskAgain() const {
        static const auto display = reinterpret_cast<gpointer (*)()>(dlsym(RTLD_DEFAULT, "gdk_display_get_default"));
        static const auto query =
            reinterpret_cast<void (*)(gpointer)>(dlsym(RTLD_DEFAULT, "gtk_tooltip_trigger_tooltip_query"));
        query(display());
    }
    // After `act` the toolkit asks the watched window from its popup timer and shows nothing.
    ::testing::AssertionResult ShowNothingAfter(const std::function<void()>& act) const {
        const int before = popups_;
        act();
        // A tooltip shown is asked no more.
        if (!tlv::test::PumpUntil([&] { return popups_ > before || Shown(); }))
            return ::testing::AssertionFailure() << "the toolkit's popup never asked";
        tlv::test::PumpPending();
        if (Shown()) return ::testing::AssertionFailure() << "a tooltip shows";
        return ::testing::AssertionSuccess();
    }
    // The pointer on `at` shows a tooltip. A popup the toolkit dropped with its object (the
    // pointer came within half a second of a tooltip's hiding) is asked for again with a move
    // of a pixel.
    bool ShownWith(const wxPoint& at) const {
        const auto end = std::chrono::steady_clock::now() + tlv::test::kHangGuard;
        for (int i = 0; std::chrono::steady_clock::now() < end && tlv::test::PointerTo(at + wxPoint(i % 2, 0)); ++i)
            if (!tlv::test::PumpUntil([&] { return Shown() || Dropped(); }) || Shown()) return Shown();
        return false;
    }

private:
    static gboolean OnQuery(GSignalInvocationHint*, guint count, const GValue* values, gpointer self) {
        auto* t = static_cast<Tooltips*>(self);
        GSource* source = g_main_current_source();
        const char* name = source ? g_source_get_name(source) : nullptr;
        if (count > 0 && g_value_get_object(&values[0]) == t->widget_ && name &&
            std::strcmp(name, "[gtk+] tooltip_popup_timeout") == 0)
            ++t->popups_;
        return TRUE;  // stays
    }
    std::vector<unsigned long> known_;
    void* widget_;
    guint signal_ = 0;
    gulong hook_ = 0;
    int popups_ = 0;
};

// A button with a tooltip, the program's tooltips quieted as in the main window.
struct Desk {
    Stage s{wxSize(420, 300)};
    BaseButton* button = new BaseButton(s.panel, 901, "Next", wxDefaultPosition, wxSize(80, 24));
    Desk() {
        controls::QuietToolTipsAfterPressesAndKeys();
        button->SetToolTip("Show the next image");
        s.sizer->Add(button, 0, wxALL, 20);
        s.Show();
    }
    wxPoint On() const { return button->GetScreenRect().GetPosition() + wxPoint(40, 12); }
    wxPoint Away() const { return s.panel->GetScreenRect().GetBottomRight() - wxPoint(10, 10); }
};

}  // namespace tooltip_quiet

// A click (a real one, through the X server) and a key pressed with the pointer on the button:
// a key of the window's own, which ends where the window hooks it, as the main window's tool
// keys do.
TEST(ToolTipQuiet, AClickOrAKeyHidesTheTooltipUntilThePointerLeaves) {
    using namespace tooltip_quiet;
    const tlv::test::PointerKept kept;
    Desk d;
    d.s.frame->Bind(wxEVT_CHAR_HOOK, [](wxKeyEvent& e) { e.Skip(e.GetKeyCode() != 'A'); });
    const Tooltips tips(d.button);
    for (const char* act : {"click 1", "key a"}) {
        SCOPED_TRACE(act);
        ASSERT_TRUE(tips.ShownWith(d.On())) << "the button's tooltip";
        ASSERT_TRUE(Xdotool(act));
        ASSERT_TRUE(tlv::test::PumpUntil([&] { return !tips.Shown(); })) << "hidden";
        ASSERT_TRUE(tlv::test::PumpUntil([&] { return tips.Dropped(); }));
        EXPECT_TRUE(tips.ShowNothingAfter([&] { tips.AskAgain(); })) << "a tooltip text set elsewhere";
        EXPECT_TRUE(tips.ShowNothingAfter([&] { tlv::test::PointerTo(d.On() + wxPoint(3, 2)); })) << "a move on it";
        ASSERT_TRUE(tlv::test::PointerTo(d.Away()));
        EXPECT_TRUE(tips.ShownWith(d.On())) << "back once the pointer left and came";
    }
}

// The colour dialog a swatch's click opens is modal: while it is open, the swatch shows no
// tooltip, even where the pointer went off it and came back.
TEST(ToolTipQuiet, ASwatchShowsNoTooltipWhileTheDialogItsClickOpenedIsOpen) {
    using namespace tooltip_quiet;
    const tlv::test::PointerKept kept;
    Desk d;
    auto* swatch = new ColourButton(d.s.panel, 903, *wxRED, wxDefaultPosition, wxSize(20, 10));
    d.s.sizer->Add(swatch, 0, wxALL, 20);
    d.s.panel->Layout();
    ASSERT_FALSE(swatch->GetToolTipText().empty());
    Tooltips tips(swatch);
    const wxPoint on = swatch->GetScreenRect().GetPosition() + wxPoint(10, 5);
    bool opened = false;
    ::testing::AssertionResult meanwhile = ::testing::AssertionFailure() << "not looked at";
    swatch->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) {
        opened = true;
        wxDialog dialog(d.s.frame, wxID_ANY, "Colour", d.s.frame->GetScreenRect().GetTopRight() + wxPoint(40, 0),
                        wxSize(200, 120));
        dialog.CallAfter([&] {
            tips.Known("Colour");
            if (tlv::test::PumpUntil([&] { return !tips.Shown() && tips.Dropped(); }))
                meanwhile = tips.ShowNothingAfter([&] {
                    tlv::test::PointerTo(d.Away());
                    tlv::test::PointerTo(on);
                });
            dialog.EndModal(wxID_CANCEL);
        });
        dialog.ShowModal();
    });
    ASSERT_TRUE(tips.ShownWith(on)) << "the swatch's tooltip";
    ASSERT_TRUE(Xdotool("click 1"));
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return opened; }));
    tlv::test::PumpPending();
    EXPECT_TRUE(meanwhile) << "while the dialog was open";
    EXPECT_TRUE(tips.ShowNothingAfter([&] { tips.AskAgain(); })) << "the pointer still on it after";
}
