// The quick-save strip: its fixed size, the commands a release sends, the names it refuses,
// the ellipsis, which row darkens while pressed, and set buttons whose labels can be read:
// as large as other buttons' labels, centred and at a contrast of 4.5:1.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "controls/InkContrast.h"
#include "controls/TextualButton.h"
#include "core/NotificationEvent.h"
#include "dialogs/QuickSaveSlotPanel.h"
#include "support/GuiTest.h"

namespace {

class Strip {
public:
    Strip() {
        frame = new wxFrame(nullptr, wxID_ANY, "slots", wxPoint(80, 80), wxSize(260, 120));
        frame->SetBackgroundColour(wxColour(53, 53, 53));
        panel = new QuickSaveSlotPanel(frame, 77, 4, true, wxPoint(10, 10), wxDefaultSize, 0, "QuickSaveSlotPanel",
                                       true, "Default Settings", "empty", "Save");
        frame->Bind(EVT_NOTIFICATION, &Strip::OnNotice, this);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(panel, 0, wxALL, 10);
        frame->SetSizer(sizer);
        frame->Show();
        frame->Layout();
        tlv::test::PumpUntil([&] { return panel->IsShownOnScreen() && panel->HasButtonImages(); });
        tlv::test::PumpPending();
    }
    ~Strip() {
        tlv::test::PumpPending();
        frame->Unbind(EVT_NOTIFICATION, &Strip::OnNotice, this);
        frame->Destroy();
    }
    void OnNotice(NotificationEvent& e) {
        EXPECT_EQ(e.GetEventObject(), panel);
        EXPECT_EQ(e.GetId(), 77);
        commands.emplace_back(e.GetString(), e.GetInt());
    }
    void Send(wxEventType type, wxPoint p, bool leftDown) {
        wxMouseEvent event(type);
        event.SetPosition(p);
        event.m_leftDown = leftDown;
        panel->GetEventHandler()->ProcessEvent(event);
    }
    // A point in row r (0 = default row), on its set button or left of it.
    wxPoint Row(int r, bool onButton = false) const {
        return {onButton ? panel->ButtonX() + 5 : 60, r * QuickSaveSlotPanel::kRowHeight + 7};
    }
    std::vector<std::pair<wxString, int>> Commands() {
        tlv::test::PumpPending();
        return commands;
    }

    wxFrame* frame;
    QuickSaveSlotPanel* panel;
    std::vector<std::pair<wxString, int>> commands;
};

}  // namespace

TEST(QuickSaveSlotPanel, SizeAndCommands) {
    Strip s;
    EXPECT_EQ(s.panel->GetSize(), wxSize(200, 75));
    EXPECT_FALSE(s.panel->AcceptsFocusFromKeyboard());

    // Press on slot 2, release over slot 3: slot 3 is used.
    s.Send(wxEVT_LEFT_DOWN, s.Row(2), true);
    s.Send(wxEVT_LEFT_UP, s.Row(3), false);
    EXPECT_EQ(s.panel->GetSelectedSlot(), 3);
    // The set button of slot 1: stores, selection kept.
    s.Send(wxEVT_LEFT_DOWN, s.Row(1, true), true);
    s.Send(wxEVT_LEFT_UP, s.Row(1, true), false);
    EXPECT_EQ(s.panel->GetSelectedSlot(), 3);
    s.Send(wxEVT_LEFT_UP, s.Row(0), false);
    EXPECT_EQ(s.panel->GetSelectedSlot(), 0);
    s.Send(wxEVT_LEFT_UP, {60, 90}, false);  // below the rows: nothing
    const std::vector<std::pair<wxString, int>> expected = {
        {"QSS_UseCustomSlot", 3}, {"QSS_SetCustomSlot", 1}, {"QSS_UseDefaultSlot", 0}};
    EXPECT_EQ(s.Commands(), expected);

    s.Send(wxEVT_LEAVE_WINDOW, {-5, -5}, false);
    EXPECT_EQ(s.panel->GetHoveredRow(), -1);
}

TEST(QuickSaveSlotPanel, NamesRefusedAndShortened) {
    Strip s;
    s.panel->SetSlotName(1, "Portrait");
    s.panel->SetSlotName(9, "ignored");  // no such slot
    EXPECT_EQ(s.panel->GetSlotName(1), "Portrait");
    EXPECT_EQ(s.panel->GetSlotName(9), "");
    s.panel->SetSlotName(3, "Evening");
    using R = SlotNameRefusal;
    const struct {
        const char* name;
        int slot;
        R::Reason reason;
        int usedBy;
    } cases[] = {
        {"Default Settings", 2, R::kDefaultName, 0},
        {"empty", 2, R::kPlaceholder, 0},
        {"Portrait", 2, R::kUsedBySlot, 1},
        {"Evening", 1, R::kUsedBySlot, 3},
        {"Portrait", 1, R::kNone, 0},  // the slot's own name
        {"portrait", 2, R::kNone, 0},
        {"", 2, R::kEmpty, 0},  // also where no other slot is empty
        {"", 4, R::kEmpty, 0},
        {"  \t", 4, R::kEmpty, 0},
        {" Portrait", 2, R::kNone, 0},
    };
    s.panel->SetSlotName(2, "Morning");
    s.panel->SetSlotName(4, "Night");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.name + "\" for slot " + std::to_string(c.slot));
        const SlotNameRefusal refusal = s.panel->CheckSlotName(c.name, c.slot);
        EXPECT_EQ(refusal.reason, c.reason);
        if (c.reason == R::kUsedBySlot) {
            EXPECT_EQ(refusal.slot, c.usedBy);
        }
    }

    const auto fiveEach = [](const wxString& t) { return static_cast<int>(t.length()) * 5; };
    EXPECT_EQ(QuickSaveSlotPanel::Ellipsize("abcdefghij", 30, fiveEach), "abc...");
    EXPECT_EQ(QuickSaveSlotPanel::Ellipsize("abcdef", 30, fiveEach), "abcdef");
    EXPECT_EQ(QuickSaveSlotPanel::Ellipsize("W", 1, fiveEach), "W");
    EXPECT_EQ(QuickSaveSlotPanel::Ellipsize("WX", 1, fiveEach), "W...");

    // Drawn: a long name stops before the button's x minus 26 past its start at 23.
    s.panel->SetSlotName(2, "Evening light over the harbour with warm shadows");
    s.panel->Refresh();
    tlv::test::PumpPending();
    const wxImage shot = tlv::test::CaptureWindow(s.panel);
    ASSERT_TRUE(shot.IsOk());
    const int bx = s.panel->ButtonX();
    int lastText = 0;
    for (int x = 0; x < bx; ++x)
        for (int y = 30; y < 45; ++y)
            if (shot.GetRed(x, y) > 100) lastText = x;
    EXPECT_GT(lastText, 23 + (bx - 26) / 2);
    EXPECT_LE(lastText, 23 + bx - 26);
    tlv::test::SaveScreenshot(shot, "quick-save-strip");
}

TEST(QuickSaveSlotPanel, OnlyThePressedRowDarkens) {
    Strip s;
    s.Send(wxEVT_MOTION, s.Row(2, true), false);
    s.Send(wxEVT_LEFT_DOWN, s.Row(2, true), true);
    s.panel->Update();
    tlv::test::PumpPending();
    const wxImage shot = tlv::test::CaptureWindow(s.panel);
    ASSERT_TRUE(shot.IsOk());
    EXPECT_EQ(shot.GetRed(5, 2 * 15 + 7), 34);  // pressed row fill
    for (int r : {0, 1, 3, 4}) EXPECT_EQ(shot.GetRed(5, r * 15 + 7), 41) << r;
    EXPECT_EQ(shot.GetRed(5, 2 * 15 + 14), 30);
    tlv::test::SaveScreenshot(shot, "quick-save-strip-pressed");
    s.Send(wxEVT_LEFT_UP, s.Row(2, true), false);
}

using tlv::test::Ink;
using tlv::test::InkIn;

// A slot's "Save" label on its button, as drawn, at rest, under the pointer and pressed: as tall
// as the label of the other text buttons, centred on the button, and at least half of its pixels
// at WCAG's 4.5:1 against the face (its letters' colour reached, not a pixel or two of it). It
// was 6 pixels high at the button's top edge, grey on grey.
TEST(QuickSaveSlotPanel, TheSetButtonsLabelIsLegibleInEveryState) {
    // The other buttons' label: a text button's, on a frame of its own.
    Ink otherInk;
    {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "button", wxPoint(380, 80), wxSize(120, 60));
        frame->SetBackgroundColour(wxColour(53, 53, 53));
        auto* other = new TextualButton(frame, wxID_ANY, "Save");
        frame->Show();
        const wxImage otherShot = tlv::test::CaptureWindow(other);
        ASSERT_TRUE(otherShot.IsOk());
        // The button fills the frame; its face's middle from 8 columns in, the label in the middle.
        otherInk = InkIn(otherShot, wxRect(9, 0, otherShot.GetWidth() - 18, otherShot.GetHeight()), 8);
        frame->Destroy();
        tlv::test::PumpPending();
    }
    ASSERT_GT(otherInk.pixels, 0) << "the text button's label";
    Strip s;
    struct Case {
        const char* name;
        bool over, down;
    };
    for (const Case& c : {Case{"at rest", false, false}, Case{"under the pointer", true, false},
                          Case{"pressed", true, true}}) {
        SCOPED_TRACE(c.name);
        s.Send(c.over ? wxEVT_MOTION : wxEVT_LEAVE_WINDOW, c.over ? s.Row(2, true) : wxPoint(-5, -5), false);
        if (c.down) s.Send(wxEVT_LEFT_DOWN, s.Row(2, true), true);
        s.panel->Refresh();
        const wxImage shot = tlv::test::CaptureWindow(s.panel);
        ASSERT_TRUE(shot.IsOk());
        // Slot 2's button: its outline and bevels in the first two and last two rows and
        // columns, the face's middle from 5 columns in.
        const wxRect face(s.panel->ButtonX(), 2 * QuickSaveSlotPanel::kRowHeight, s.panel->ButtonSize().x,
                          s.panel->ButtonSize().y);
        const Ink ink = InkIn(shot, wxRect(face.x + 5, face.y + 2, face.width - 10, face.height - 4), face.x + 5);
        ASSERT_GT(ink.pixels, 0);
        EXPECT_GE(ink.Height(), otherInk.Height()) << "as tall as a text button's label";
        EXPECT_NEAR((ink.top + ink.bottom) / 2.0, face.y + (face.height - 1) / 2.0, 1.0) << "centred top to bottom";
        EXPECT_NEAR((ink.left + ink.right) / 2.0, face.x + (face.width - 1) / 2.0, 1.0) << "centred side to side";
        EXPECT_GE(2 * ink.solid, ink.pixels) << ink.solid << " of " << ink.pixels << " pixels at 4.5:1";
        const std::string state = c.down ? "pressed" : c.over ? "hover" : "rest";
        tlv::test::SaveScreenshot(shot, "quick-save-strip-label-" + state);
        if (c.down) s.Send(wxEVT_LEFT_UP, s.Row(2, true), false);
    }
}
