// Every dialog of the program, stop by stop: each window that Tab reaches shows that it has
// the keyboard (a ring round a button, a list or the chosen tab, the caret in a text field),
// and answers the keys the guide names for dialogs, as GTK's do: Return and Space press the
// button with the ring and open the list with it; on the tabs Return is the dialog's OK.
// Nothing else is a stop.
#include "IPMHost/SettingsDialog.h"
#include "controls/BaseButton.h"
#include "controls/ComboBox.h"
#include "controls/KeyboardFocus.h"
#include "controls/RoundEdgeControls.h"
#include "controls/TextCtrl.h"
#include "dialogs/MessageDialog.h"
#include "ModalDriver.h"
#include "PrivateSettings.h"
#include "platform/ImageFixtures.h"
#include "support/GuiTest.h"

#include <gtest/gtest.h>
#include <wx/fileconf.h>

#include <cstdlib>
#include <cxxabi.h>
#include <functional>
#include <map>
#include <typeinfo>

namespace {

using Store = hosttest::PrivateSettings;

struct DialogCase {
    std::string name;
    std::function<DialogBase*()> make;
    std::function<void(DialogBase*)> prepare;  // inside the loop, before the keys
};

// A key as the toolkit delivers it: the window's hook first, then the control with the
// keyboard (a press, then its character).
void Deliver(wxWindow* top, wxEventType type, int code) {
    wxWindow* focus = wxWindow::FindFocus();
    ASSERT_NE(focus, nullptr);
    wxKeyEvent key(type);
    key.m_keyCode = code;
    key.m_uniChar = code == WXK_SPACE || code == WXK_RETURN ? wxChar(code) : wxChar(0);
    key.SetEventObject(focus);
    if (type == wxEVT_KEY_DOWN) {
        wxKeyEvent hook(key);
        hook.SetEventType(wxEVT_CHAR_HOOK);
        if (top->GetEventHandler()->ProcessEvent(hook)) return;
    }
    if (focus->GetEventHandler()->ProcessEvent(key) || type != wxEVT_KEY_DOWN) return;
    wxKeyEvent ch(key);
    ch.SetEventType(wxEVT_CHAR);
    focus->GetEventHandler()->ProcessEvent(ch);
}

// Acts inside the dialog's modal loop, then ends it with -2 if the action did not.
using Driver = hosttest::ModalDriverOf<DialogBase>;

// Inside the modal loop: until the keyboard has come to the dialog, where the keys start.
void AwaitKeyboard() {
    tlv::test::PumpUntil([] { return wxWindow::FindFocus() != nullptr; });
}

// Tab once; true when the keyboard moved to `to`.
bool TabTo(DialogBase* d, wxWindow* to) {
    Deliver(d, wxEVT_KEY_DOWN, WXK_TAB);
    return tlv::test::PumpUntil([&] { return wxWindow::FindFocus() == to; });
}

// The window's class and name, for a failure's message.
std::string NameOf(wxWindow* w) {
    int status = 0;
    char* type = abi::__cxa_demangle(typeid(*w).name(), nullptr, nullptr, &status);
    const std::string name = (status == 0 && type ? type : typeid(*w).name()) + (" " + w->GetName().utf8_string());
    std::free(type);
    return name;
}

bool Same(const wxImage& a, const wxImage& b) {
    return a.IsOk() && b.IsOk() && a.GetSize() == b.GetSize() &&
           std::equal(a.GetData(), a.GetData() + a.GetWidth() * a.GetHeight() * 3, b.GetData());
}

}  // namespace

TEST(DialogStops, EveryStopOfEveryDialogShowsItHasTheKeyboardAndAnswersItsKeys) {
    Store store;
    std::vector<int> order = {0, 1, 2, 3, 4, 5, 6};
    std::vector<DialogCase> cases = {
        {"settings", [&] { return new SettingsDialog(nullptr, order); }, {}},
        {"settings, filter list",
         [&] { return new SettingsDialog(nullptr, order); },
         [](DialogBase* d) {
             static_cast<SettingsDialog*>(d)->GetNotebook()->SetSelection(1);
             tlv::test::PumpPending();
         }},
    };
    for (int style = 0; style <= 6; ++style)
        cases.push_back({"message style " + std::to_string(style),
                         [style] { return new MessageDialog(nullptr, "Question", "Do you want to go on?", style); },
                         {}});

    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Tab round the stops: each one's picture with the keyboard and without it.
        std::vector<bool> fields;  // by stop
        DialogBase* d = c.make();
        Driver driver({[&](DialogBase*) {
            AwaitKeyboard();
            if (c.prepare) c.prepare(d);
            const std::vector<wxWindow*> stops = controls::TabOrder(d);
            ASSERT_FALSE(stops.empty());
            std::map<wxWindow*, wxImage> framed, plain;
            wxWindow* from = wxWindow::FindFocus();
            ASSERT_NE(std::find(stops.begin(), stops.end(), from), stops.end()) << "opens on a stop";
            framed[from] = tlv::test::CaptureWindow(from);
            for (size_t k = 1; k <= stops.size() && stops.size() > 1; ++k) {
                const size_t at = static_cast<size_t>(std::find(stops.begin(), stops.end(), from) - stops.begin());
                wxWindow* to = stops[(at + 1) % stops.size()];
                ASSERT_TRUE(TabTo(d, to)) << "Tab from " << NameOf(from) << " to " << NameOf(to);
                framed[to] = tlv::test::CaptureWindow(to);
                plain[from] = tlv::test::CaptureWindow(from);
                from = to;
            }
            for (wxWindow* stop : stops) {
                const bool button = dynamic_cast<BaseButton*>(stop) != nullptr;
                const bool field = dynamic_cast<TextCtrl*>(stop) != nullptr;
                const bool list = dynamic_cast<ComboBox*>(stop) != nullptr;
                const bool tabs = dynamic_cast<RoundEdgeStrip*>(stop) != nullptr;
                EXPECT_TRUE(button || field || list || tabs)
                    << "a stop that shows nothing and answers nothing: " << NameOf(stop);
                if (stops.size() > 1) {
                    EXPECT_FALSE(Same(framed[stop], plain[stop])) << NameOf(stop) << " looks the same with the keyboard";
                }
                fields.push_back(field);
            }
            d->Raise();
            tlv::test::PumpPending();
            tlv::test::SaveScreenshot(d, "dialog-stops-" + std::to_string(&c - cases.data()));
        }});
        d->ShowModal();
        d->Destroy();
        tlv::test::PumpPending();

        // At each button, Return and Space press it (Space when it is let go); at a list they
        // open it; at the tabs Return is OK and Space does nothing. The field's keys are a text
        // field's (MessageDialogTest).
        for (size_t i = 0; i < fields.size(); ++i)
            for (const int key : {WXK_RETURN, WXK_SPACE}) {
                SCOPED_TRACE(std::to_string(i) + (key == WXK_RETURN ? " Return" : " Space"));
                if (fields[i]) continue;
                std::vector<int> pressed;
                int expected = wxID_NONE;
                DialogBase* again = c.make();
                again->Bind(wxEVT_BUTTON, [&](wxCommandEvent& e) {
                    pressed.push_back(e.GetId());
                    e.Skip();
                });
                Driver pressing({[&](DialogBase*) {
                    AwaitKeyboard();
                    if (c.prepare) c.prepare(again);
                    const std::vector<wxWindow*> stops = controls::TabOrder(again);
                    ASSERT_EQ(stops.size(), fields.size());
                    for (size_t step = 0; step < stops.size() && wxWindow::FindFocus() != stops[i]; ++step) {
                        const auto at = std::find(stops.begin(), stops.end(), wxWindow::FindFocus());
                        ASSERT_NE(at, stops.end());
                        ASSERT_TRUE(TabTo(again, at + 1 == stops.end() ? stops.front() : *(at + 1)));
                    }
                    ASSERT_EQ(wxWindow::FindFocus(), stops[i]);
                    ASSERT_TRUE(tlv::test::PumpUntil([&] { return stops[i]->HasFocus(); }));
                    auto* list = dynamic_cast<ComboBox*>(stops[i]);
                    const bool tabs = dynamic_cast<RoundEdgeStrip*>(stops[i]) != nullptr;
                    expected = list || (tabs && key == WXK_SPACE) ? wxID_NONE
                               : tabs                             ? wxID_OK
                                                                  : stops[i]->GetId();
                    Deliver(again, wxEVT_KEY_DOWN, key);
                    if (key == WXK_SPACE) {
                        EXPECT_TRUE(pressed.empty()) << "not on the press";
                        Deliver(again, wxEVT_KEY_UP, key);
                    }
                    if (list) {
                        EXPECT_TRUE(tlv::test::PumpUntil([&] { return list->IsPopupShown(); })) << "the list opened";
                        list->Dismiss();
                        tlv::test::PumpUntil([&] { return !list->IsPopupShown(); });
                    }
                }});
                const int result = again->ShowModal();
                EXPECT_EQ(pressed, expected == wxID_NONE ? std::vector<int>{} : std::vector<int>{expected});
                // An answer ends the dialog; Reset and the list stay in it.
                const bool answer = expected == wxID_OK || expected == wxID_CANCEL || expected == wxID_YES ||
                                    expected == wxID_NO;
                EXPECT_EQ(result != -2, answer) << "an answer ends the dialog";
                again->Destroy();
                tlv::test::PumpPending();
            }
    }
}
