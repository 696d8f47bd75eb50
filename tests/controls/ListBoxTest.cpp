/*
 * Checks the list box at three levels: the bare click rule on plain rectangles, a real list on a
 * stage driven by hand-made mouse events, and the scrolling panel around such a list. The click
 * rule runs on its own marks and anchor, so its cases need no window. In the window tests a press
 * changes the selection at once, while its notification is posted, so they read the marks straight
 * after a press but pump the event loop before counting events. Colours are read from a
 * screenshot, which has to wait for the repaint.
 */
#include <gtest/gtest.h>

#include "ControlTestHelpers.h"
#include "controls/ListBox.h"
#include "controls/ScrollBar.h"

using ctltest::Stage;

namespace {

wxArrayString Names(int n) {
    wxArrayString a;
    for (int i = 0; i < n; ++i) a.Add(wxString::Format("Point %d", i + 1));
    return a;
}

// Turns the flags into ascending indices, so {true, false, true} becomes {0, 2} and a failure
// prints row numbers.
std::vector<int> Marked(const std::vector<bool>& marks) {
    std::vector<int> out;
    for (std::size_t i = 0; i < marks.size(); ++i)
        if (marks[i]) out.push_back(static_cast<int>(i));
    return out;
}

// GetSelections appends, so the array has to start empty for the result to be the selection alone.
std::vector<int> Selected(const ListBox* list) {
    wxArrayInt a;
    list->GetSelections(a);
    return std::vector<int>(a.begin(), a.end());
}

// Hands the event straight to the handler, so the press has been dealt with when this returns.
// Both modifiers are set explicitly, whatever the real keyboard's state.
void Press(ListBox* list, int x, int y, bool ctrl, bool shift) {
    wxMouseEvent e(wxEVT_LEFT_DOWN);
    e.SetPosition(wxPoint(x, y));
    e.SetEventObject(list);
    e.SetControlDown(ctrl);
    e.SetShiftDown(shift);
    e.m_leftDown = true;
    list->GetEventHandler()->ProcessEvent(e);
}

}  // namespace

TEST(ListBoxClicks, PlainCtrlShiftAndBoth) {
    // Five rows 15 px high; a press at the middle of row `row` (or below the rows: -1).
    std::vector<wxRect> rows;
    for (int i = 0; i < 5; ++i) rows.emplace_back(1, i * 15 + 1, 100, 15);
    struct Case {
        const char* name;
        std::vector<int> before;
        // The row a shift range is measured from, -1 for none. Plain and ctrl clicks on a row move
        // it, even a ctrl click that removes the mark; shift alone and clicks below the rows leave
        // it.
        int anchor;
        int row;
        bool ctrl, shift;
        std::vector<int> after;
        int anchorAfter;
    };
    const Case cases[] = {
        {"plain click selects one", {0, 3}, 0, 2, false, false, {2}, 2},
        {"ctrl adds one", {2}, 2, 4, true, false, {2, 4}, 4},
        {"ctrl removes one", {2, 4}, 4, 2, true, false, {4}, 2},
        {"shift selects the range down", {1}, 1, 3, false, true, {1, 2, 3}, 1},
        {"shift selects the range up", {4}, 4, 1, false, true, {1, 2, 3, 4}, 4},
        {"shift without an anchor starts at 0", {}, -1, 2, false, true, {0, 1, 2}, -1},
        {"ctrl+shift makes the item the anchor and selects it alone", {0, 1}, 0, 3, true, true, {3}, 3},
        {"a click below the rows clears", {1, 2}, 1, -1, false, false, {}, 1},
        {"ctrl below the rows keeps the marks", {1, 2}, 1, -1, true, false, {1, 2}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<bool> marks(5, false);
        for (int i : c.before) marks[static_cast<std::size_t>(i)] = true;
        int anchor = c.anchor;
        // Row 2 covers y 31 to 45 and is pressed at 38; the last row ends at 75, so 200 lies below
        // them all.
        const wxPoint p(20, c.row < 0 ? 200 : c.row * 15 + 8);
        // True even where the marks stay as they were, as with ctrl below the rows; only a list
        // without rows gives false.
        EXPECT_TRUE(controls::ApplyListClick(rows, p, c.ctrl, c.shift, marks, anchor));
        EXPECT_EQ(Marked(marks), c.after);
        EXPECT_EQ(anchor, c.anchorAfter);
    }
    std::vector<bool> none;
    int anchor = -1;
    EXPECT_FALSE(controls::ApplyListClick({}, wxPoint(5, 5), false, false, none, anchor));
}

TEST(ListBox, ClicksPostAndRepaint) {
    Stage stage;
    auto* list = new ListBox(stage.panel, 41, wxDefaultPosition, wxSize(120, 200), Names(4));
    stage.sizer->Add(list, 0, wxALL, 10);
    stage.Show();
    ctltest::Recorder<> events(list, wxEVT_LISTBOX);
    const auto& rows = list->GetRows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1].y, rows[0].height + 1);
    // The list is 120 wide and its frame takes one pixel on either side.
    EXPECT_EQ(rows[0].width, 118);
    const auto middle = [&](int i) { return rows[static_cast<std::size_t>(i)].y + rows[static_cast<std::size_t>(i)].height / 2; };
    Press(list, 50, middle(1), false, false);
    // The press before set the anchor to 1, so shift marks 1 to 3; the ctrl press then takes 2 out
    // of the middle.
    Press(list, 50, middle(3), false, true);
    EXPECT_EQ(Selected(list), (std::vector<int>{1, 2, 3}));
    Press(list, 50, middle(2), true, false);
    EXPECT_EQ(Selected(list), (std::vector<int>{1, 3}));
    tlv::test::PumpUntil([&] { return events.size() >= 3; });
    EXPECT_EQ(events.size(), 3u);
    EXPECT_EQ(events.events[0].GetId(), 41);
    // The list as it shows: frame, marked rows on grey, text.
    const wxImage shot = ctltest::CaptureWhen(list, [&](const wxImage& i) {
        // Row 1 is marked by now, so its grey shows that the capture holds the repainted list.
        return ctltest::At(i, 3, middle(1)) == wxColour(110, 110, 110);
    });
    EXPECT_EQ(ctltest::At(shot, 0, 0), wxColour(10, 10, 10));
    EXPECT_EQ(ctltest::At(shot, 119, 100), wxColour(63, 63, 63));
    EXPECT_EQ(ctltest::At(shot, 3, middle(2)), wxColour(53, 53, 53));
    EXPECT_EQ(ctltest::At(shot, 3, middle(3)), wxColour(110, 110, 110));
    tlv::test::SaveScreenshot(list, "ListBox");
    // A click below the rows clears every mark and still posts.
    events.events.clear();
    // Still inside the 200 px high list, but under its four rows.
    Press(list, 50, 190, false, false);
    EXPECT_TRUE(Selected(list).empty());
    tlv::test::PumpUntil([&] { return events.size() >= 1; });
    EXPECT_EQ(events.size(), 1u);
    // The second press of a double click is a press, as in GTK's lists: it selects its row.
    list->SetSelection(0);
    ctltest::Mouse(list, wxEVT_LEFT_DCLICK, 50, middle(2));
    EXPECT_EQ(Selected(list), std::vector<int>{2});
    tlv::test::PumpPending();
}

TEST(ListBox, EmptyListPostsNothing) {
    Stage stage;
    auto* list = new ListBox(stage.panel, wxID_ANY, wxDefaultPosition, wxSize(120, 80), wxArrayString());
    ctltest::Recorder<> events(list, wxEVT_LISTBOX);
    Press(list, 20, 10, false, false);
    // A wrongly posted event would arrive here, before the count is read.
    tlv::test::PumpPending();
    EXPECT_EQ(events.size(), 0u);
}

TEST(ListBox, SelectionByProgramAndParameter) {
    Stage stage;
    auto* list = new ListBox(stage.panel, wxID_ANY, wxDefaultPosition, wxSize(120, 80), Names(3));
    list->SetSelection(0);
    // Adds to the selection instead of replacing it; only -1 clears it.
    list->SetSelection(2);
    EXPECT_EQ(Selected(list), (std::vector<int>{0, 2}));
    list->Deselect(0);
    list->Deselect(7);
    EXPECT_EQ(Selected(list), std::vector<int>{2});
    list->SetSelection(-1);
    EXPECT_TRUE(Selected(list).empty());
    // Pushed indices outside the list change nothing.
    for (int index : {1, 3, 99, -2}) list->SetValue("selectedIndex", 1, &index);
    EXPECT_EQ(Selected(list), std::vector<int>{1});
    const int two = 2;
    list->SetValue("other", 1, &two);
    // Index 2 is a valid row, so its staying unmarked shows that both the name and the count are
    // checked.
    list->SetValue("selectedIndex", 2, &two);
    EXPECT_EQ(Selected(list), std::vector<int>{1});
    EXPECT_FALSE(list->IsSelected(5));
    int out = 0;
    EXPECT_FALSE(list->GetValue("selectedIndex", 1, &out));
    // GetSelections appends to what the array holds.
    wxArrayInt held;
    held.Add(42);
    // The result is the array's whole size, the 42 plus the one selected index, not the number
    // added.
    EXPECT_EQ(list->GetSelections(held), 2);
    EXPECT_EQ(held[0], 42);
    list->Enable(false);
    EXPECT_FALSE(list->IsEnabled());
    static_cast<DynamicControlInterface*>(list)->Enable(true);
    EXPECT_TRUE(list->IsEnabled());
}

TEST(ListBox, BestSizeAndAppend) {
    Stage stage;
    auto* list = new ListBox(stage.panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, Names(2));
    int w = 0, h = 0;
    list->GetTextExtent("Text!", &w, &h);
    // Two short rows are held to a least height of 55, plus 2 for the frame; at 13 rows the text
    // height alone decides.
    EXPECT_EQ(list->GetBestSize(), wxSize(22, std::max(55, 2 * h) + 2));
    EXPECT_EQ(list->GetEffectiveMinSize(), list->GetBestSize());
    for (int i = 0; i < 10; ++i) list->Append("more");
    // Append returns the new entry's index: 2 + 10 entries fill 0 to 11, so this one is 12.
    EXPECT_EQ(list->Append("last"), 12);
    EXPECT_EQ(list->GetBestSize(), wxSize(22, 13 * h + 2));
    EXPECT_EQ(list->GetRows().size(), 13u);
    EXPECT_EQ(list->GetListFont().GetPixelSize().y, 11);
    list->SetSelection(3);
    list->Clear();
    EXPECT_EQ(list->GetCount(), 0u);
    EXPECT_TRUE(list->GetRows().empty());
    // Rows follow the window's width.
    list->Append("a");
    list->SetSize(200, 80);
    EXPECT_EQ(list->GetRows()[0].width, 198);
}

TEST(ListBoxPanel, ScrollsTheListButNotByWheel) {
    Stage stage(wxSize(420, 400));
    auto* panel = new ListBoxPanel(stage.panel, 43, wxDefaultPosition, wxDefaultSize, Names(30));
    panel->SetSize(10, 10, 160, 150);
    panel->UpdateLayout();
    stage.frame->Show();
    tlv::test::PumpUntil([&] { return panel->IsShownOnScreen(); });
    ListBox* list = panel->GetListBox();
    EXPECT_EQ(list->GetParent(), panel->GetContentWindow());
    // The id given to the panel ends up on the inner list.
    EXPECT_EQ(list->GetId(), 43);
    EXPECT_TRUE(panel->IsScrollBarShown());
    EXPECT_EQ(panel->GetMinSize().y, panel->GetScrollBarMinLength());
    const int top = list->GetPosition().y;
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.m_wheelRotation = -120;
    wheel.m_wheelDelta = 120;
    wheel.m_linesPerAction = 3;
    // One notch downwards, where there is room to scroll, sent to the panel and to the list in
    // turn: neither may move the view.
    panel->GetEventHandler()->ProcessEvent(wheel);
    list->GetEventHandler()->ProcessEvent(wheel);
    EXPECT_EQ(panel->GetViewStart().y, 0);
    panel->ScrollTo(60);
    tlv::test::PumpPending();
    EXPECT_EQ(panel->GetViewStart().y, 60);
    // Scrolling shifts the list window itself upwards inside the content window.
    EXPECT_EQ(list->GetPosition().y, top - 60);
    // A relayout keeps the scrolled place.
    panel->GetContentWindow()->Layout();
    EXPECT_EQ(list->GetPosition().y, top - 60);
    list->SetSelection(5);
    list->Refresh();
    tlv::test::PumpPending();
    tlv::test::SaveScreenshot(panel, "ListBoxPanel_scrolled");
}
