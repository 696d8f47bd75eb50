// The button row: which controls a map of kinds makes, where they sit, how wide they are,
// and how a ticked not-again box changes the ids clicks continue with.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "controls/CheckBox.h"
#include "controls/DialogButton.h"
#include "dialogs/DialogButtonPanel.h"
#include "support/GuiTest.h"

namespace {

// Neither pointer is owned here: the panel is a child of the frame, so destroying the frame takes
// the panel with it. Each test ends a row with frame->Destroy() and uses neither pointer
// afterwards.
struct Row {
    wxFrame* frame;
    DialogButtonPanel* panel;
};

// A frame holding one panel with the given kinds (labels as in the dialogs).
Row Make(std::vector<int> kinds, int flags, const char* title = "buttons") {
    // Static because the map holds addresses of these specs, which must stay valid after Make
    // returns. The next call clears and refills the vector, so only the latest row's specs can be
    // relied on.
    static std::vector<DialogButtonSpec> specs;
    specs.clear();
    // Without this, a push_back could reallocate the vector and leave the addresses already stored
    // in the map dangling.
    specs.reserve(kinds.size());
    // Maps a kind to its window id and label. A kind not listed, such as 6 or 7, makes at() throw
    // below instead of yielding a blank spec.
    const std::map<int, std::pair<int, const char*>> known = {
        {0, {wxID_OK, "OK"}},      {1, {wxID_CANCEL, "Cancel"}}, {2, {wxID_HELP, "Help"}},
        {3, {wxID_ANY, "Prefs"}},  {4, {wxID_ANY, "Brush"}},     {5, {wxID_ANY, ""}},
        {8, {wxID_CLOSE, "Close"}}, {9, {wxID_YES, "Yes"}},      {10, {wxID_NO, "No"}},
        {11, {wxID_ANY, "Don't ask again"}}, {12, {wxID_BACKWARD, "Prev"}}, {13, {wxID_FORWARD, "Next"}},
        {14, {wxID_ANY, "3 / 12"}}, {15, {wxID_ANY, "Close image"}}, {16, {wxID_ANY, "Save image"}}};
    DialogButtonSpecMap map;
    for (int kind : kinds) {
        specs.push_back({kind, known.at(kind).first, known.at(kind).second, wxString(), true});
        map[kind] = &specs.back();
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, title, wxPoint(20, 20), wxSize(520, 80));
    auto* panel = new DialogButtonPanel(frame, map, flags);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(panel, 0, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Show();
    // Positions, sizes and captured pixels mean something only once the window is really on
    // screen, so wait for that, then lay out and drain the events this causes before handing the
    // row over.
    tlv::test::PumpUntil([&] { return panel->IsShownOnScreen(); });
    frame->Layout();
    tlv::test::PumpPending();
    return {frame, panel};
}

// Searches the panel's descendants and gives null when nothing matches, which is how the tests
// check that a control was not made.
wxWindow* Named(wxWindow* panel, const char* name) { return wxWindow::FindWindowByName(name, panel); }

}  // namespace

TEST(DialogButtonPanel, OkAloneSitsRightWithoutSeparator) {
    const Row row = Make({0}, 0);
    wxWindow* ok = Named(row.panel, "OK");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(Named(row.panel, "separator"), nullptr);
    // GetRight() is the last column inside the rectangle, so + 1 gives the first one past it and +
    // 4 the margin. A button at x 10 and 80 wide has GetRight() 89, which would need a client
    // width of 94.
    EXPECT_EQ(ok->GetRect().GetRight() + 1 + 4, row.panel->GetClientSize().x);
    EXPECT_EQ(row.panel->GetSize().y, 39);
    EXPECT_FALSE(row.panel->AcceptsFocus());
    tlv::test::SaveScreenshot(row.frame, "button-row-flags0");
    row.frame->Destroy();
}

TEST(DialogButtonPanel, BrushSeparatorCancelOkEquallyWide) {
    const Row row = Make({4, 1, 0}, 1);
    wxWindow* brush = Named(row.panel, "Brush");
    wxWindow* cancel = Named(row.panel, "Cancel");
    wxWindow* ok = Named(row.panel, "OK");
    wxWindow* separator = Named(row.panel, "separator");
    ASSERT_TRUE(brush && cancel && ok && separator);
    EXPECT_LT(brush->GetPosition().x, separator->GetPosition().x);
    EXPECT_LT(separator->GetPosition().x, cancel->GetPosition().x);
    EXPECT_LT(cancel->GetPosition().x, ok->GetPosition().x);
    EXPECT_EQ(brush->GetSize().x, cancel->GetSize().x);
    EXPECT_EQ(cancel->GetSize().x, ok->GetSize().x);
    // This kind is the button's own drawing variant, not the key in the spec map, where OK is 0.
    // Flags 1 give variant 2 here, and flags 2 give variant 0 below.
    EXPECT_EQ(static_cast<DialogButton*>(ok)->GetKind(), 2);  // skin variant of layout bit 1
    EXPECT_EQ(row.panel->GetSize().y, 34);
    tlv::test::SaveScreenshot(row.frame, "button-row-flags1");
    row.frame->Destroy();

    const Row plain = Make({1, 0}, 2);
    EXPECT_EQ(Named(plain.panel, "separator"), nullptr);
    EXPECT_EQ(static_cast<DialogButton*>(Named(plain.panel, "OK"))->GetKind(), 0);
    EXPECT_EQ(plain.panel->GetSize().y, 34);
    plain.frame->Destroy();
}

TEST(DialogButtonPanel, ImageNavigationAndItsNumberText) {
    // Prev and Next without the number: side by side, no text.
    const Row bare = Make({12, 13, 0}, 0);
    wxWindow* prev = Named(bare.panel, "Prev");
    wxWindow* next = Named(bare.panel, "Next");
    ASSERT_TRUE(prev && next);
    EXPECT_EQ(prev->GetRect().GetRight() + 1 + 4, next->GetPosition().x);
    EXPECT_TRUE(bare.panel->ImageNumberRect().IsEmpty());
    bare.frame->Destroy();

    // The number is checked through its rectangle and the pixels inside it, not looked up as a
    // child window like the buttons.
    const Row row = Make({11, 12, 14, 13, 1, 0, 5}, 2);
    const wxRect text = row.panel->ImageNumberRect();
    ASSERT_FALSE(text.IsEmpty());
    wxWindow* p = Named(row.panel, "Prev");
    wxWindow* n = Named(row.panel, "Next");
    EXPECT_GT(text.x, p->GetRect().GetRight());
    EXPECT_LT(text.GetRight(), n->GetPosition().x);
    const wxImage shown = tlv::test::CaptureWindow(row.panel);
    tlv::test::SaveScreenshot(shown, "button-row-flags2");
    // Some text pixel is brighter than the background's greys.
    int brightest = 0;
    for (int y = text.y; y < text.GetBottom(); ++y)
        for (int x = text.x; x < text.GetRight(); ++x) brightest = std::max<int>(brightest, shown.GetRed(x, y));
    EXPECT_GT(brightest, 120);

    // Hidden navigation keeps the group's room and stops drawing the number.
    const int okX = Named(row.panel, "OK")->GetPosition().x;
    // Both positions are read before hiding, so that a group collapsing and shifting its
    // neighbours would show up as a difference.
    const int cancelX = Named(row.panel, "Cancel")->GetPosition().x;
    row.panel->ShowImageNavigation(false);
    EXPECT_FALSE(p->IsShown());
    EXPECT_EQ(Named(row.panel, "OK")->GetPosition().x, okX);
    EXPECT_EQ(Named(row.panel, "Cancel")->GetPosition().x, cancelX);
    // Lets the pending repaint run first, otherwise the capture could still show the old number.
    tlv::test::PumpPending();
    const wxImage hidden = tlv::test::CaptureWindow(row.panel);
    brightest = 0;
    // Scans the rectangle saved while the number was visible, since that is where leftovers would
    // be.
    for (int y = text.y; y < text.GetBottom(); ++y)
        for (int x = text.x; x < text.GetRight(); ++x) brightest = std::max<int>(brightest, hidden.GetRed(x, y));
    // The limits are apart on purpose: drawn text must exceed 120 and bare background stay below
    // 70, so small shade differences decide neither check.
    EXPECT_LT(brightest, 70);

    // The size grip sits at the panel's right edge.
    wxWindow* grip = Named(row.panel, "sizebtn");
    ASSERT_NE(grip, nullptr);
    EXPECT_EQ(grip->GetRect().GetRight() + 1, row.panel->GetClientSize().x);
    EXPECT_EQ(grip->GetRect().GetBottom() + 1, row.panel->GetClientSize().y);
    row.frame->Destroy();
}

TEST(DialogButtonPanel, ClicksContinueWithTheNotAgainIds) {
    struct Case {
        int id;
        bool ticked;
        int expected;
    };
    const Case cases[] = {{wxID_OK, false, wxID_OK},         {wxID_YES, false, wxID_YES},
                          {wxID_CANCEL, false, wxID_CANCEL}, {wxID_NO, false, wxID_NO},
                          {wxID_OK, true, wxID_YESTOALL},    {wxID_YES, true, wxID_YESTOALL},
                          {wxID_CANCEL, true, wxID_NOTOALL}, {wxID_NO, true, wxID_NOTOALL},
                          {wxID_HELP, true, wxID_HELP}};
    // A ticked box turns OK and Yes into yes-to-all, Cancel and No into no-to-all, and leaves Help
    // as it is. The id is printed on failure to tell the cases apart.
    for (const Case& c : cases) EXPECT_EQ(DialogButtonPanel::ResultId(c.id, c.ticked), c.expected) << c.id;

    // Through the panel: the parent receives the changed id.
    const Row row = Make({11, 10, 9}, 2);
    int seen = 0;
    // Command events travel up from the button through the panel to the frame, so the frame sees
    // the id as the panel passes it on.
    row.frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent& e) { seen = e.GetId(); });
    row.panel->GetNotAgainBox()->SetValue(true);
    wxCommandEvent click(wxEVT_BUTTON, wxID_NO);
    // ProcessEvent runs the handlers before it returns, so seen can be checked without pumping
    // events.
    Named(row.panel, "No")->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(seen, wxID_NOTOALL);

    // UpdateButton with an unknown name changes nothing; with a known one, label and state.
    row.panel->UpdateButton("nosuch", "X", "tip", false);
    EXPECT_TRUE(Named(row.panel, "Yes")->IsEnabled());
    row.panel->UpdateButton("Yes", "Sure", "tip", false);
    // The button is still found as "Yes" after its label becomes "Sure": the name used for lookup
    // stays fixed when the label changes.
    EXPECT_EQ(Named(row.panel, "Yes")->GetLabel(), "Sure");
    EXPECT_FALSE(Named(row.panel, "Yes")->IsEnabled());
    row.panel->EnableButton("Yes", true);
    EXPECT_TRUE(Named(row.panel, "Yes")->IsEnabled());
    row.frame->Destroy();
}
