// The message box: each style's result for each way of ending it, its layout, and the
// text-entry form that writes the text back whatever the result.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/display.h>
#include <wx/stattext.h>

#include <functional>

#include "controls/CheckBox.h"
#include "controls/InkContrast.h"
#include "controls/KeyboardFocus.h"
#include "controls/TextCtrl.h"
#include "dialogs/DialogButtonPanel.h"
#include "dialogs/MessageDialog.h"
#include "dialogs/MessageText.h"
#include "support/GuiTest.h"
#include "support/WrappedText.h"

namespace {

using tlv::test::Letters;

void Click(wxWindow* button) {
    ASSERT_NE(button, nullptr);
    const wxPoint centre(button->GetClientSize().x / 2, button->GetClientSize().y / 2);
    for (const wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent event(type);
        event.SetPosition(centre);
        event.m_leftDown = type == wxEVT_LEFT_DOWN;
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }
}

void Key(wxWindow* window, wxEventType type, int code) {
    wxKeyEvent event(type);
    event.m_keyCode = code;
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

// Where `w` stands in the dialog's client area (the message's lines sit inside the area that
// scrolls them).
wxRect RectInDialog(const wxWindow* w, const wxWindow* dialog) {
    return wxRect(dialog->ScreenToClient(w->GetScreenPosition()), w->GetSize());
}

enum class Action { OK, Cancel, Yes, No, Escape, Enter, EnterInField, EnterOnCancel, SpaceOnNo };

// Runs the dialog modally; `act` runs inside the loop and must end it.
int RunModal(MessageDialog* dialog, const std::function<void()>& act) {
    dialog->CallAfter([dialog, act] {
        act();
        if (dialog->IsModal()) dialog->EndModal(-2);  // the action did not end it
    });
    return dialog->ShowModal();
}

void Do(MessageDialog* dialog, Action action) {
    wxWindow* panel = dialog->GetButtonPanel();
    switch (action) {
        case Action::OK: Click(wxWindow::FindWindowByName("OK", panel)); break;
        case Action::Cancel: Click(wxWindow::FindWindowByName("Cancel", panel)); break;
        case Action::Yes: Click(wxWindow::FindWindowByName("Yes", panel)); break;
        case Action::No: Click(wxWindow::FindWindowByName("No", panel)); break;
        case Action::Escape: Key(dialog, wxEVT_CHAR_HOOK, WXK_ESCAPE); break;
        case Action::Enter:
            // With the focus on a button, not in a text field.
            if (wxWindow* button = wxWindow::FindWindowByName(dialog->GetStyle() == 6 ? "OK" : "", panel))
                button->SetFocus();
            Key(dialog, wxEVT_CHAR_HOOK, WXK_RETURN);
            break;
        case Action::EnterOnCancel:
            // Tab took the focus to Cancel: Enter answers as Cancel's click would.
            wxWindow::FindWindowByName("Cancel", panel)->SetFocus();
            Key(dialog, wxEVT_CHAR_HOOK, WXK_RETURN);
            break;
        case Action::SpaceOnNo: {
            // Space clicks the focused button when it is let go.
            wxWindow* no = wxWindow::FindWindowByName("No", panel);
            no->SetFocus();
            Key(no, wxEVT_KEY_DOWN, WXK_SPACE);
            EXPECT_TRUE(dialog->IsModal()) << "not on the press";
            Key(no, wxEVT_KEY_UP, WXK_SPACE);
            break;
        }
        case Action::EnterInField: {
            TextCtrl* field = dialog->GetTextField();
            field->SetFocus();
            wxFocusEvent focus(wxEVT_SET_FOCUS, field->GetId());
            focus.SetEventObject(field);
            field->GetEventHandler()->ProcessEvent(focus);
            // The dialog's key hook lets Enter through to the focused field...
            Key(dialog, wxEVT_CHAR_HOOK, WXK_RETURN);
            EXPECT_TRUE(dialog->IsModal());
            // ...whose editor turns it into the navigation event that ends the dialog.
            Key(field, wxEVT_CHAR, WXK_RETURN);
            break;
        }
    }
}

}  // namespace

TEST(MessageDialog, EachStyleEndsWithItsResult) {
    struct Case {
        int style;
        Action action;
        bool ticked;
        int expected;
    };
    const Case cases[] = {
        {0, Action::OK, false, wxID_OK},          {0, Action::Escape, false, wxID_CANCEL},
        {0, Action::Enter, false, wxID_OK},       {1, Action::OK, true, wxID_YESTOALL},
        {2, Action::Cancel, false, wxID_CANCEL},  {3, Action::Cancel, true, wxID_NOTOALL},
        {3, Action::OK, true, wxID_YESTOALL},     {4, Action::Escape, false, wxID_CANCEL},
        {4, Action::Yes, false, wxID_YES},        {4, Action::No, false, wxID_NO},
        {4, Action::Enter, false, wxID_YES},      {5, Action::Yes, true, wxID_YESTOALL},
        {5, Action::No, true, wxID_NOTOALL},      {5, Action::Yes, false, wxID_YES},
        {5, Action::No, false, wxID_NO},
        // A ticked box also counts for the keys.
        {5, Action::Enter, true, wxID_YESTOALL},  {5, Action::Escape, true, wxID_NOTOALL},
        {1, Action::Enter, true, wxID_YESTOALL},
        {6, Action::OK, false, wxID_YES},         {6, Action::Cancel, false, wxID_CANCEL},
        {6, Action::Escape, false, wxID_CANCEL},  {6, Action::Enter, false, wxID_YES},
        {6, Action::EnterInField, false, wxID_OK},
        // A button the focus was moved to answers the keys.
        {2, Action::EnterOnCancel, false, wxID_CANCEL}, {3, Action::EnterOnCancel, true, wxID_NOTOALL},
        {4, Action::SpaceOnNo, false, wxID_NO},
        // No buttons at all: only the keys end it.
        {9, Action::Escape, false, wxID_CANCEL},  {9, Action::Enter, false, wxID_OK},
    };
    for (const Case& c : cases) {
        auto* dialog = new MessageDialog(nullptr, "Question", "Do you want to continue?", c.style);
        if (c.ticked) {
            ASSERT_NE(dialog->GetButtonPanel()->GetNotAgainBox(), nullptr) << c.style;
            dialog->GetButtonPanel()->GetNotAgainBox()->SetValue(true);
        }
        EXPECT_EQ(RunModal(dialog, [&] { Do(dialog, c.action); }), c.expected)
            << "style " << c.style << " action " << static_cast<int>(c.action) << " ticked " << c.ticked;
        dialog->Destroy();
    }
    tlv::test::PumpPending();
}

TEST(MessageDialog, LayoutIconAndWrappedMessage) {
    const wxString longText =
        "The image could not be saved because the folder is write protected. Choose another folder or change "
        "the folder's permissions, then save again. Nothing has been changed on the disk.";
    for (int style = 0; style <= 6; ++style) {
        auto* dialog = new MessageDialog(nullptr, "Message style " + std::to_string(style),
                                         style == 3 ? longText : wxString("Do you want to continue?"), style);
        dialog->Show();
        ASSERT_TRUE(tlv::test::PumpUntil([&] { return dialog->IsShownOnScreen(); }));
        tlv::test::PumpPending();
        const int left = dialog->GetSkin().LeftWidth();
        const int top = dialog->GetSkin().TitleHeight();
        EXPECT_EQ(RectInDialog(dialog->GetMessage(), dialog).x - left, style == 6 ? 17 : 72) << style;
        EXPECT_EQ(dialog->GetText(), wxString());
        const wxImage shot = tlv::test::CaptureWindow(dialog);
        ASSERT_TRUE(shot.IsOk());
        // The dark line along the top and sides of the content.
        EXPECT_EQ(shot.GetRed(left + 40, top), 53);
        EXPECT_EQ(shot.GetRed(left, top + 40), 53);
        if (style != 6) {
            // The icon's disc: darker than the dialog's (233) background around (18, 20).
            EXPECT_LT(shot.GetRed(left + 18 + 19, top + 20 + 2), 200) << style;
            EXPECT_EQ(shot.GetRed(left + 17, top + 20 + 19), 233) << style;
        } else {
            ASSERT_NE(dialog->GetTextField(), nullptr);
            dialog->SetText("Portrait 1");
            EXPECT_EQ(dialog->GetText(), "Portrait 1");
        }
        if (style == 3) {
            // Wrapped to the first layout's width: several lines, within the dialog.
            EXPECT_GT(dialog->GetMessage()->GetSize().y, 2 * dialog->GetCharHeight());
            EXPECT_LE(RectInDialog(dialog->GetMessage(), dialog).GetRight(), dialog->GetSize().x - 20);
        }
        tlv::test::SaveScreenshot(shot, "message-style" + std::to_string(style));
        dialog->Destroy();
        tlv::test::PumpPending();
    }
}

// A message with a word wider than the screen (a deep path without spaces), and a Japanese
// one, which has no spaces at all, break as a message of words does: each is shown whole,
// every line inside the message, the message inside the dialog and the dialog on the screen.
TEST(MessageDialog, AWordLongerThanALineBreaksAndTheDialogHoldsEveryLine) {
    const wxString folder = "Fotos_2024-07-15_Ferien_am_Meer_mit_der_ganzen_Familie_und_den_Grosseltern_Originale_"
                            "unbearbeitet_Kopie/";
    const wxString japanese = wxString::FromUTF8(  // "The file cannot be replaced. The new version must first be ..."
        "\u30d5\u30a1\u30a4\u30eb\u3092\u7f6e\u304d\u63db\u3048\u3089\u308c\u307e\u305b\u3093\u3002"
        "\u65b0\u3057\u3044\u30d0\u30fc\u30b8\u30e7\u30f3\u306f\u307e\u305a\u5143\u306e\u30d5\u30a1"
        "\u30a4\u30eb\u306e\u96a3\u306b\u65b0\u3057\u3044\u30d5\u30a1\u30a4\u30eb\u3068\u3057\u3066"
        "\u66f8\u304d\u8fbc\u3080\u5fc5\u8981\u304c\u3042\u308a\u307e\u3059\u3002");
    const wxString messages[] = {
        "The file a.jpg could not be opened: /home/anna/" + folder + folder + folder + folder + folder + "a.jpg",
        japanese + japanese + japanese,
    };
    int shot = 0;
    for (const wxString& text : messages) {
        SCOPED_TRACE(text.utf8_string());
        auto* dialog = new MessageDialog(nullptr, "Message", text, 0);
        dialog->Show();
        ASSERT_TRUE(tlv::test::PumpUntil([&] { return dialog->IsShownOnScreen(); }));
        tlv::test::PumpPending();
        const wxStaticText* message = dialog->GetMessage();
        const wxString shown = message->GetLabelText();
        EXPECT_EQ(Letters(shown), Letters(text)) << "the whole text, only broken into lines";
        tlv::test::ExpectEveryLineInside(*message);
        EXPECT_LE(RectInDialog(message, dialog).GetRight(), dialog->GetClientSize().x - 17);
        EXPECT_LE(RectInDialog(message, dialog).GetBottom(), dialog->GetButtonPanel()->GetPosition().y);
        const wxRect screen = wxDisplay(static_cast<wxWindow*>(dialog)).GetGeometry();
        EXPECT_TRUE(screen.Contains(dialog->GetScreenRect()))
            << "the dialog is " << dialog->GetSize().x << " wide on a screen of " << screen.width;
        tlv::test::SaveScreenshot(dialog, "message-long-word-" + std::to_string(++shot));
        dialog->Destroy();
        tlv::test::PumpPending();
    }
}

// A message taller than the work area (a path of many thousand letters) stops the dialog at the
// area's height with its buttons on the screen; the lines, all of them, scroll inside it. Tab
// reaches them (its first stop) and their keys scroll them; Return still answers OK.
TEST(MessageDialog, AMessageTallerThanTheScreenScrollsAndKeepsItsButtonsOnTheScreen) {
    wxString path = "/home/anna";
    while (path.length() < 16000) path += "/Fotos_2024-07-15_Ferien_am_Meer";
    const wxString text = "The file a.jpg could not be opened: " + path + "/a.jpg. It was left as it is.";
    auto* dialog = new MessageDialog(nullptr, "Message", text, 2);
    wxRect shown, ok, cancel;
    bool scrolled = false;
    const int result = RunModal(dialog, [&] {
        ASSERT_TRUE(tlv::test::PumpUntil([&] { return dialog->IsShownOnScreen() && wxWindow::FindFocus(); }));
        shown = dialog->GetScreenRect();
        ok = dialog->GetDefaultButton()->GetScreenRect();
        cancel = wxWindow::FindWindowByName("Cancel", dialog->GetButtonPanel())->GetScreenRect();
        MessageText* area = dialog->GetMessageArea();
        const wxStaticText* message = dialog->GetMessage();
        EXPECT_TRUE(area->Scrolls() && area->IsScrollBarShown());
        EXPECT_EQ(Letters(message->GetLabelText()), Letters(text)) << "the whole text, only broken into lines";
        tlv::test::ExpectEveryLineInside(*message);
        EXPECT_LE(area->GetRect().GetBottom(), dialog->GetButtonPanel()->GetPosition().y);
        tlv::test::SaveScreenshot(dialog, "message-taller-than-the-screen");
        // OK, the last stop, has the keyboard; Tab goes round to the lines, and End shows the last.
        wxKeyEvent tab(wxEVT_CHAR_HOOK);
        tab.m_keyCode = WXK_TAB;
        tab.SetEventObject(wxWindow::FindFocus());
        dialog->GetEventHandler()->ProcessEvent(tab);
        wxWindow* lines = area->GetKeyWindow();
        EXPECT_TRUE(tlv::test::PumpUntil([&] { return lines->HasFocus(); })) << "Tab reaches the lines";
        Key(lines, wxEVT_KEY_DOWN, WXK_END);
        scrolled = message->GetPosition().y + message->GetSize().y == message->GetParent()->GetSize().y;
        Key(dialog, wxEVT_CHAR_HOOK, WXK_RETURN);
    });
    const wxRect work = wxDisplay(static_cast<wxWindow*>(dialog)).GetClientArea();
    EXPECT_TRUE(work.Contains(shown)) << "the dialog is " << shown.height << " high on a work area " << work.height;
    EXPECT_TRUE(work.Contains(ok) && work.Contains(cancel)) << "a button off the screen";
    EXPECT_TRUE(scrolled) << "End shows the last line at the bottom";
    EXPECT_EQ(result, wxID_OK) << "Return on the lines answers as OK";
    dialog->Destroy();
    tlv::test::PumpPending();
}

// The message's lines lie over the dialog's surface, and pressing them drags the dialog as
// pressing the surface does.
TEST(MessageDialog, PressingTheMessageDragsTheDialog) {
    auto* dialog = new MessageDialog(nullptr, "Message", "Do you want to continue?", 0);
    dialog->Show();
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return dialog->IsShownOnScreen(); }));
    wxWindow* lines = dialog->GetMessage()->GetParent();  // what the pointer meets over the text
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    press.SetPosition(wxPoint(5, 5));
    press.m_leftDown = true;
    press.SetEventObject(lines);
    lines->GetEventHandler()->ProcessEvent(press);
    EXPECT_TRUE(dialog->IsDragging());
    if (dialog->HasCapture()) dialog->ReleaseMouse();
    dialog->Destroy();
    tlv::test::PumpPending();
}

TEST(MessageDialog, TextEntryWritesTheTextBackEvenWhenCancelled) {
    for (const Action action : {Action::Escape, Action::OK}) {
        wxString text = "Slot 1";
        wxTheApp->CallAfter([action] {
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* dialog = dynamic_cast<MessageDialog*>(window); dialog && dialog->IsModal()) {
                    EXPECT_EQ(dialog->GetText(), "Slot 1");
                    dialog->SetText("Evening light");
                    Do(dialog, action);
                    if (dialog->IsModal()) dialog->EndModal(-2);
                }
        });
        EXPECT_EQ(MessageDialog::ShowTextEntryDialog(nullptr, "Name", "Name of the slot:", text),
                  action == Action::Escape ? wxID_CANCEL : wxID_YES);
        EXPECT_EQ(text, "Evening light");
    }
}

// Keys reach a window through the control with the focus: the dialog gives it one as it
// opens, the text field (its text selected, so typing replaces it) or the default button,
// and only the dialog's own buttons and field are Tab stops.
TEST(MessageDialog, OpensWithTheFocusWhereEnterWouldAnswer) {
    for (int style : {0, 2, 4, 6}) {
        auto* dialog = new MessageDialog(nullptr, "Question", "Do you want to continue?", style);
        if (style == 6) dialog->SetText("Slot 1");
        wxWindow* focused = nullptr;
        std::vector<wxWindow*> stops;
        RunModal(dialog, [&] {
            tlv::test::PumpUntil([&] { return wxWindow::FindFocus() != nullptr; });
            focused = wxWindow::FindFocus();
            stops = controls::TabOrder(dialog);
            dialog->EndModal(wxID_CANCEL);
        });
        wxWindow* expected = style == 6 ? static_cast<wxWindow*>(dialog->GetTextField()) : dialog->GetDefaultButton();
        ASSERT_NE(expected, nullptr) << style;
        EXPECT_EQ(focused, expected) << "style " << style;
        EXPECT_EQ(dialog->GetDefaultButton()->GetId(), style == 4 || style == 6 ? wxID_YES : wxID_OK);
        if (style == 6) {
            // The proposed name selected, so typing replaces it.
            dialog->FocusFirstControl();
            long from = 0, to = 0;
            dialog->GetTextField()->GetSelection(&from, &to);
            EXPECT_EQ(to - from, 6);
        }
        const size_t buttons = style == 0 ? 1 : 2;
        EXPECT_EQ(stops.size(), buttons + (style == 6 ? 1 : 0)) << "style " << style;
        dialog->Destroy();
    }
    tlv::test::PumpPending();
}

// The naming dialog proposing "Portrait 1", its field shot once `arrange` has set its selection.
struct NamingFieldShot {
    MessageDialog* dialog = nullptr;
    TextCtrl* field = nullptr;
    wxImage shot;
    long from = 0, to = 0;

    explicit NamingFieldShot(const std::function<void(MessageDialog&, TextCtrl&)>& arrange)
        : dialog(new MessageDialog(nullptr, "Name", "Name of the slot:", 6)) {
        dialog->SetText("Portrait 1");
        field = dialog->GetTextField();
        RunModal(dialog, [&] {
            tlv::test::PumpUntil([&] { return wxWindow::FindFocus() == field; });
            arrange(*dialog, *field);
            shot = tlv::test::CaptureWindow(field);
            field->GetSelection(&from, &to);
            dialog->EndModal(wxID_CANCEL);
        });
    }
    ~NamingFieldShot() {
        dialog->Destroy();
        tlv::test::PumpPending();
    }
};

// A name in the naming field, not selected, reads on the field: the cores of its strokes meet
// WCAG's 4.5:1 (a tenth of its ink pixels at least). The field's text was 150 on 48, 4.46:1.
TEST(MessageDialog, TheNameReadsOnTheField) {
    NamingFieldShot named([](MessageDialog&, TextCtrl& field) { field.SetInsertionPoint(10); });
    const wxImage& shot = named.shot;
    TextCtrl* field = named.field;
    ASSERT_EQ(named.from, named.to) << "nothing selected";
    ASSERT_TRUE(shot.IsOk());
    tlv::test::SaveScreenshot(shot, "message-name-on-the-field");
    const wxRect text = field->GetTextRect();
    const tlv::test::Ink ink = tlv::test::InkIn(shot, text, text.GetRight() - 1);
    ASSERT_GT(ink.pixels, 20) << "the name shows";
    EXPECT_GE(10 * ink.solid, ink.pixels) << ink.solid << " of " << ink.pixels << " pixels at 4.5:1, at most "
                                          << ink.peak << ":1";
}

// The proposed name shows selected as the naming dialog opens, and reads: the selection
// stands out from the field (3:1 at least) and the name on it meets WCAG's 4.5:1 in the
// cores of its strokes (a tenth of its ink pixels at least). It was 150 grey on 70, 1.4:1
// from the field.
TEST(MessageDialog, TheSelectedNameReadsOnItsSelection) {
    NamingFieldShot named([](MessageDialog& dialog, TextCtrl&) { dialog.FocusFirstControl(); });
    const wxImage& shot = named.shot;
    TextCtrl* field = named.field;
    ASSERT_EQ(named.to - named.from, 10) << "the name all selected";
    ASSERT_TRUE(shot.IsOk());
    tlv::test::SaveScreenshot(shot, "message-name-selected");
    const controls::EditTextCore& core = field->GetEngine()->Core();
    const wxRect text = field->GetTextRect();
    const int x0 = text.x + core.DisplayedWidth(0) - core.GetOffset();
    const int x1 = text.x + core.DisplayedWidth(10) - core.GetOffset();
    ASSERT_LT(x1 + 2, text.GetRight()) << "the field's own ground shows beside the selection";
    // Over the glyphs' ascent the selection's top row and the field's are bare.
    const double selection = tlv::test::Luminance(shot, x0 + 1, text.y);
    const double ground = tlv::test::Luminance(shot, text.GetRight() - 1, text.y);
    EXPECT_GE(tlv::test::Contrast(selection, ground), 3.0);
    const tlv::test::Ink ink =
        tlv::test::InkOver(shot, wxRect(x0, text.y, x1 - x0, text.height), [&](int, int) { return selection; });
    ASSERT_GT(ink.pixels, 20) << "the name shows";
    EXPECT_GE(10 * ink.solid, ink.pixels) << ink.solid << " of " << ink.pixels << " pixels at 4.5:1";
    EXPECT_GE(ink.peak, 4.5);
}
