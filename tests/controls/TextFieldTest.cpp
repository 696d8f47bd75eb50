// The editor on real windows: TextCtrl and TextField with keys, mouse, focus and the
// clipboard delivered as the toolkit delivers them.
#include <gtest/gtest.h>

#include "ControlTestHelpers.h"
#include "controls/TextCtrl.h"

using namespace ctltest;

TEST(TextCtrl, DefaultRectangleFocusAndCaret) {
    Stage s;
    auto* fixed = new TextCtrl(s.panel, 501, "hello world", 0);
    EXPECT_EQ(fixed->GetTextRect(), wxRect(2, 2, 8, 8));  // until it is resized
    EXPECT_EQ(fixed->GetEngine()->GetRect(), wxRect(2, 2, 8, 8));
    auto* box = new TextCtrl(s.panel, 502, "hello world", 0, wxDefaultPosition, wxSize(120, 20));
    EXPECT_EQ(box->GetTextRect(), wxRect(2, 2, 116, 16));
    s.sizer->Add(box, 0, wxALL, 10);
    s.Show();

    // Tab in selects all.
    box->SetFocusFromKbd();
    long from = 0, to = 0;
    box->GetSelection(&from, &to);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 11);
    EXPECT_EQ(box->GetStringSelection(), "hello world");

    // A click places the caret without selecting.
    box->GetEngine()->OnKillFocus();
    const int x = 2 + box->GetEngine()->Core().DisplayedWidth(5) - box->GetEngine()->Core().GetOffset();
    Mouse(box, wxEVT_LEFT_DOWN, x, 8);
    box->GetSelection(&from, &to);
    EXPECT_EQ(from, -1);
    EXPECT_EQ(box->GetEngine()->Core().GetCaret(), 5);
    EXPECT_TRUE(box->GetEngine()->IsFocused());
    Mouse(box, wxEVT_LEFT_UP, x, 8);
    EXPECT_FALSE(box->GetEngine()->IsDragging());

    // Scheme 2 changes nothing, scheme 1 is light.
    box->SetColourScheme(2);
    box->SetColourScheme(1);
    tlv::test::SaveScreenshot(s.panel, "textctrl-light");
}

// The keyboard leaving with the window (to another program's window) and coming back: the
// field takes what is typed again, at the caret it had.
TEST(TextCtrl, TheKeyboardComingBackWithTheWindowReachesTheFieldAgain) {
    Stage s;
    auto* box = new TextCtrl(s.panel, 511, "hello world", 0, wxDefaultPosition, wxSize(120, 20));
    s.sizer->Add(box, 0, wxALL, 10);
    s.Show();
    box->SetFocusFromKbd();
    Key(box, WXK_END);
    for (const wxEventType type : {wxEVT_KILL_FOCUS, wxEVT_SET_FOCUS}) {
        wxFocusEvent focus(type, box->GetId());
        focus.SetEventObject(box);
        box->GetEventHandler()->ProcessEvent(focus);
    }
    EXPECT_TRUE(box->GetEngine()->IsFocused());
    Type(box, "x");
    EXPECT_EQ(box->GetValue(), "hello worldx");
}

TEST(TextCtrl, TypingReachesTheParentUnderTheControlsId) {
    Stage s;
    auto* box = new TextCtrl(s.panel, 503, "", 3, wxDefaultPosition, wxSize(120, 20));
    s.sizer->Add(box, 0, wxALL, 10);
    Recorder<> text(s.panel, wxEVT_TEXT);
    s.Show();
    box->SetFocus();
    Type(box, "ab\tcd");
    EXPECT_EQ(box->GetValue(), "abc");
    ASSERT_FALSE(text.events.empty());
    EXPECT_EQ(text.events.back().GetId(), 503);
    box->SetValue("x");
    EXPECT_EQ(box->GetValue(), "x");
    const size_t before = text.size();
    box->SetInsertionPoint(0);
    box->WriteText("yz1");
    EXPECT_EQ(box->GetValue(), "yzx");  // inserted at the caret, within the maximum
    EXPECT_EQ(text.size(), before + 1);
    box->Clear();
    EXPECT_TRUE(box->GetValue().empty());
    tlv::test::SaveScreenshot(s.panel, "textctrl-dark");
}

TEST(EditText, DoubleClickClipboardAndLostCapture) {
    Stage s;
    auto* empty = new TextCtrl(s.panel, 504, "", 0, wxDefaultPosition, wxSize(120, 20));
    auto* box = new TextCtrl(s.panel, 505, wxString('w', 60), 0, wxDefaultPosition, wxSize(120, 20));
    s.sizer->Add(empty, 0, wxALL, 10);
    s.sizer->Add(box, 0, wxALL, 10);
    s.Show();

    // A double click in an empty focused field changes nothing and is consumed.
    empty->SetFocus();
    EXPECT_TRUE(Mouse(empty, wxEVT_LEFT_DCLICK, 10, 8));
    long from = 0, to = 0;
    empty->GetSelection(&from, &to);
    EXPECT_EQ(from, -1);

    // In a full one it selects all.
    box->SetFocus();
    EXPECT_TRUE(Mouse(box, wxEVT_LEFT_DCLICK, 10, 8));
    box->GetSelection(&from, &to);
    EXPECT_EQ(to - from, 60);

    // Clipboard round trip through the toolkit's clipboard.
    Key(box, 'C', WXK_NONE, false, true);
    EXPECT_EQ(TextOn(), wxString('w', 60));
    empty->SetFocus();
    Key(empty, 'V', WXK_NONE, false, true);
    EXPECT_EQ(empty->GetValue(), wxString('w', 60));

    // A drag that leaves the field starts the autoscroll; losing the capture stops it.
    box->SetFocus();
    box->SetInsertionPoint(0);
    EditText* engine = box->GetEngine();
    engine->Core().UpdateScroll();
    Mouse(box, wxEVT_LEFT_DOWN, 5, 8);
    ASSERT_TRUE(engine->IsDragging());
    Drag(box, 400, 8);
    EXPECT_TRUE(engine->IsAutoscrolling());
    if (box->HasCapture()) box->ReleaseMouse();
    wxMouseCaptureLostEvent lost(box->GetId());
    box->GetEventHandler()->ProcessEvent(lost);
    EXPECT_FALSE(engine->IsDragging());
    EXPECT_FALSE(engine->IsAutoscrolling());
}

// GTK's entry's ways with the clipboard, through the toolkit: what a drag selects becomes
// the primary selection, which a middle click pastes where it is made (the field taking the
// keyboard); Ctrl+X cuts to the clipboard and Shift+Insert pastes from it.
TEST(EditText, ClipboardKeysAndThePrimarySelectionReachTheToolkit) {
    Stage s;
    auto* source = new TextCtrl(s.panel, 509, "hello world", 0, wxDefaultPosition, wxSize(160, 20));
    auto* target = new TextCtrl(s.panel, 510, "name", 0, wxDefaultPosition, wxSize(160, 20));
    s.sizer->Add(source, 0, wxALL, 10);
    s.sizer->Add(target, 0, wxALL, 10);
    s.Show();
    const auto x = [](TextCtrl* box, int chars) {
        const controls::EditTextCore& core = box->GetEngine()->Core();
        return box->GetTextRect().x + core.DisplayedWidth(chars) - core.GetOffset();
    };

    PutText("elsewhere", true);
    source->SetFocus();
    Mouse(source, wxEVT_LEFT_DOWN, x(source, 6), 8);
    Drag(source, x(source, 11) + 3, 8);
    Mouse(source, wxEVT_LEFT_UP, x(source, 11) + 3, 8);
    EXPECT_EQ(source->GetStringSelection(), "world");
    EXPECT_EQ(TextOn(true), "world");

    Mouse(target, wxEVT_MIDDLE_DOWN, x(target, 2), 8);
    EXPECT_EQ(target->GetValue(), "naworldme");
    EXPECT_TRUE(target->GetEngine()->IsFocused());
    EXPECT_EQ(target->GetEngine()->Core().GetCaret(), 7);

    source->SetFocus();
    source->GetEngine()->Core().SetInsertionPoint(6);
    source->GetEngine()->Core().DragTo(11);
    PutText("old");
    Key(source, 'X', WXK_NONE, false, true);
    EXPECT_EQ(source->GetValue(), "hello ");
    EXPECT_EQ(TextOn(), "world");
    target->SetFocus();
    target->SetInsertionPoint(-1);
    Key(target, WXK_INSERT, WXK_NONE, true);
    EXPECT_EQ(target->GetValue(), "naworldmeworld");
}

TEST(EditText, SuffixShowsAtOnce) {
    Stage s;
    auto* field = new TextField(s.panel, 506, "Radius", "px");
    s.sizer->Add(field, 0, wxALL | wxEXPAND, 10);
    s.Show();
    field->GetEngine()->SetValue("12");
    field->GetEngine()->SetSuffix("%");
    EXPECT_EQ(field->GetEngine()->Core().GetDisplayed(), "12%");
    // The field's right part shows light text pixels (the suffix is drawn).
    const wxRect r = field->GetFieldRect();
    auto lit = [&](const wxImage& shot) {
        int n = 0;
        for (int y = r.y; y < r.GetBottom(); ++y)
            for (int x = r.x + r.width / 2; x < r.GetRight(); ++x) n += shot.GetRed(x, y) > 100;
        return n;
    };
    const wxImage shot = CaptureWhen(field, [&](const wxImage& i) { return lit(i) > 5; });
    ASSERT_TRUE(shot.IsOk());
    EXPECT_GT(lit(shot), 5);
    tlv::test::SaveScreenshot(field, "textfield-suffix");
}

TEST(TextField, SendsOnlyFinishedNumbers) {
    Stage s;
    auto* field = new TextField(s.panel, 507, "Amount", "%");
    field->SetName("amount");
    s.sizer->Add(field, 0, wxALL | wxEXPAND, 10);
    Recorder<> text(s.panel, wxEVT_TEXT);
    s.Show();
    EXPECT_EQ(field->GetEngine()->GetValue(), " - ");
    field->SetFocusFromKbd();
    EXPECT_TRUE(field->IsEditing());
    struct Case {
        const char* typed;
        bool sends;
    };
    const Case cases[] = {{"-", false}, {"+", false}, {"07", false}, {"-0", false}, {"-5", true}, {"0", true}};
    for (const Case& c : cases) {
        // All but the last character silently, then the last one typed.
        const wxString typed(c.typed);
        field->GetEngine()->SetValue(typed.Left(typed.length() - 1));
        field->GetEngine()->SetInsertionPoint(-1);
        const size_t before = text.size();
        Type(field, typed.Right(1));
        EXPECT_EQ(field->GetEngine()->GetValue(), typed);
        size_t sent = text.size() - before;
        EXPECT_EQ(sent > 0, c.sends) << c.typed;
        if (sent) {
            EXPECT_EQ(text.events.back().GetId(), 507);
            EXPECT_EQ(text.events.back().GetString(), "amount");
        }
        for (size_t i = before; i < text.size(); ++i) EXPECT_NE(text.events[i].GetId(), TextField::kEngineId);
    }
    // Up and Down step the value and report it.
    const size_t before = text.size();
    Key(field, WXK_UP, WXK_NONE, true);
    EXPECT_EQ(field->GetEngine()->GetValue(), "10");
    EXPECT_EQ(text.size(), before + 1);
    // Leaving rewrites what was typed as a number.
    field->GetEngine()->SetValue("0042");
    wxFocusEvent kill(wxEVT_KILL_FOCUS, field->GetId());
    field->GetEventHandler()->ProcessEvent(kill);
    EXPECT_FALSE(field->IsEditing());
    EXPECT_EQ(field->GetEngine()->GetValue(), "42");
    tlv::test::SaveScreenshot(field, "textfield");
}

TEST(TextField, HoveringTheValueFieldLeavesItWhereItIs) {
    Stage s;
    auto* field = new TextField(s.panel, 508, "Amount", "%");
    s.sizer->Add(field, 0, wxALL | wxEXPAND, 10);
    s.Show();
    const wxRect before = field->GetFieldRect();
    ASSERT_EQ(before.GetSize(), wxSize(35, 15));
    const wxPoint inside = before.GetPosition() + wxPoint(5, 5);
    // Each change of hover repaints the framed field; three rounds of over and off.
    for (int i = 0; i < 3; ++i) {
        Mouse(field, wxEVT_MOTION, inside.x, inside.y);
        EXPECT_TRUE(field->IsFieldHovered());
        Mouse(field, wxEVT_MOTION, 2, 2);
        EXPECT_FALSE(field->IsFieldHovered());
    }
    Mouse(field, wxEVT_MOTION, inside.x, inside.y);
    Mouse(field, wxEVT_LEAVE_WINDOW, -1, -1);
    EXPECT_EQ(field->GetFieldRect(), before);
}
