// The check box: its layout beside its label, a click per press and release on it, and
// what a parameter push reports to the parent.
#include <gtest/gtest.h>

#include "ControlTestHelpers.h"
#include "controls/CheckBox.h"
#include "controls/SkinSource.h"

using namespace ctltest;

TEST(CheckBox, LayoutWithAndWithoutLabel) {
    Stage s;
    auto* bare = new CheckBox(s.panel, wxID_ANY, wxString(), false);
    auto* left = new CheckBox(s.panel, wxID_ANY, "Protect skin", true);
    auto* right = new CheckBox(s.panel, wxID_ANY, "Don't ask again", false);
    s.sizer->Add(bare, 0, wxALL, 8);
    s.sizer->Add(left, 0, wxALL, 8);
    s.sizer->Add(right, 0, wxALL, 8);
    s.Show();
    EXPECT_EQ(bare->GetBestSize(), wxSize(11, 12));
    int tw = 0, th = 0;
    left->GetTextExtent("Protect skin", &tw, &th, nullptr, nullptr, &controls::ControlFont());
    EXPECT_EQ(left->GetBoxRect().x, tw + 7);  // the box 7 px right of the label
    EXPECT_EQ(left->GetTextRect().x, 0);
    const int boxMiddle = left->GetBoxRect().y * 2 + left->GetBoxRect().height;
    const int textMiddle = left->GetTextRect().y * 2 + left->GetTextRect().height;
    EXPECT_LE(std::abs(boxMiddle - textMiddle), 1);  // centred on it
    EXPECT_EQ(left->GetBestSize().x, tw + 18);
    EXPECT_EQ(right->GetBoxRect().x, 0);
    EXPECT_EQ(right->GetTextRect().x, 17);
    // The mark overhangs the box one pixel right and one up.
    EXPECT_EQ(left->GetMarkRect().GetRight(), left->GetBoxRect().GetRight() + 1);
    EXPECT_EQ(left->GetMarkRect().y, left->GetBoxRect().y - 1);
}

TEST(CheckBox, ClicksToggleOncePerPressAndRelease) {
    Stage s;
    auto* box = new CheckBox(s.panel, 42, "Vignette", true);
    s.sizer->Add(box, 0, wxALL, 8);
    Recorder<> events(s.panel, wxEVT_CHECKBOX);
    s.Show();
    Click(box, 3, 3);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(box->GetValue());
    EXPECT_EQ(events.events[0].GetInt(), 1);
    EXPECT_EQ(events.events[0].GetId(), 42);

    // Press in, release out: nothing.
    Mouse(box, wxEVT_LEFT_DOWN, 3, 3);
    Mouse(box, wxEVT_LEFT_UP, 500, 3);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_TRUE(box->GetValue());

    // A double click toggles twice, as GTK's check box does: the double-click event stands
    // for the second press.
    Mouse(box, wxEVT_LEFT_DOWN, 3, 3);
    Mouse(box, wxEVT_LEFT_UP, 3, 3);
    Mouse(box, wxEVT_LEFT_DCLICK, 3, 3);
    Mouse(box, wxEVT_LEFT_UP, 3, 3);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_TRUE(box->GetValue());
    EXPECT_EQ(events.events[1].GetInt(), 0);
    EXPECT_EQ(events.events[2].GetInt(), 1);

    // SetValue is silent.
    box->SetValue(false);
    EXPECT_EQ(events.size(), 3u);
}

TEST(CheckBox, PushesReportTheNewStateToTheParent) {
    Stage s;
    auto* box = new CheckBox(s.panel, 43, "Grain", false);
    s.sizer->Add(box, 0, wxALL, 8);
    Recorder<> events(s.panel, wxEVT_CHECKBOX);
    s.Show();
    DynamicControlInterface* dci = box;
    struct Case {
        int type;
        int value;
        bool ticked;
        int sent;
    };
    // A pushed 5 ticks the box and reports 1: the event's number is the state.
    const Case cases[] = {{1, 5, true, 1}, {1, 5, true, 1}, {1, 0, false, 0}, {2, 1, true, 1}, {2, 0, false, 0}};
    size_t expected = 0;
    for (const Case& c : cases) {
        const bool b = c.value != 0;
        dci->SetValue("f.grain", c.type, c.type == 1 ? static_cast<const void*>(&c.value) : &b);
        EXPECT_EQ(box->GetValue(), c.ticked);
        ASSERT_EQ(events.size(), ++expected);
        EXPECT_EQ(events.events.back().GetInt(), c.sent);
    }
    const double d = 1;
    dci->SetValue("f.grain", 3, &d);  // other types change nothing
    EXPECT_EQ(events.size(), expected);
    int out = -1;
    EXPECT_TRUE(dci->GetValue("f.grain", 1, &out));
    EXPECT_EQ(out, 0);
    double dout = 9;
    EXPECT_FALSE(dci->GetValue("f.grain", 3, &dout));
    EXPECT_EQ(dout, 9);
}
