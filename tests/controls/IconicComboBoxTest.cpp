/*
 * Exercises the combo box against real windows: each test that needs a control builds it on a
 * Stage panel, drives it through setters or simulated mouse, key and wheel input, and then reads
 * back selection, row heights, events or pixels. The helpers at the top supply item lists,
 * solid-colour icons, a recording notebook and row coordinates. Input that is queued takes effect
 * only once the event loop has been pumped, so checks on popups and events come after a pump. The
 * grouped tests mostly share one fixture whose rows 0 and 3 are headers, which is why the expected
 * indexes skip those numbers.
 */
#include <gtest/gtest.h>
#include <wx/dcmemory.h>

#include <algorithm>

#include "ControlTestHelpers.h"
#include "controls/IconicComboBox.h"

using ctltest::Stage;

namespace {

wxArrayString Items(std::initializer_list<const char*> texts) {
    wxArrayString a;
    for (const char* t : texts) a.Add(wxString::FromUTF8(t));
    return a;
}

std::vector<wxString> Texts(const ComboBox* c) {
    std::vector<wxString> out;
    for (unsigned i = 0; i < c->GetCount(); ++i) out.push_back(c->GetString(i));
    return out;
}

// Logs every page index it is given, in order and with repeats, so a test can tell a skipped call
// from a repeated one.
struct FakeNotebook : NotebookInterface {
    std::vector<int> pages;
    void SetSelection(int index) override { pages.push_back(index); }
};

// The bitmap is deselected from the DC before it is returned, because a bitmap still selected into
// one DC can't be used freely elsewhere. It is heap-allocated and passes to the caller, so the
// control must be told to own its icons or it would leak.
wxBitmap* Icon(int size, const wxColour& colour) {
    wxBitmap* b = new wxBitmap(size, size, 24);
    wxMemoryDC dc(*b);
    dc.SetBackground(wxBrush(colour));
    dc.Clear();
    dc.SelectObject(wxNullBitmap);
    return b;
}

// Adds up the real heights of the rows above, since headers are lower than items. In the grouped
// fixture with 18 px items, row 3 gives 10 + 18 + 18 + 5 = 51. The result fits only a list that is
// scrolled to its top.
int RowMiddle(ComboBoxPopup* popup, int item) {
    int y = 0;
    for (int i = 0; i < item; ++i) y += popup->GetLineHeight(i);
    return y + popup->GetLineHeight(item) / 2;
}

// A grouped list as the panel builder makes it: a header "@Group" before each group.
struct GroupedFixture {
    // Declared before the combo because the constructor body needs the stage's panel and sizer.
    Stage stage{wxSize(420, 300)};
    IconicComboBox* combo;
    GroupedFixture() {
        combo = new IconicComboBox(stage.panel, 7, "Fine", Items({"@Warm", "Sun", "Gold", "@Cool", "Ice", "Sea"}), 3,
                                   true, Items({"@Warm", "@Cool"}), true);
        stage.sizer->Add(combo, 0, wxALL, 20);
        stage.Show();
    }
    // Returns only after the popup is shown and pending events have run, so that mouse and key
    // input sent next reaches an open list.
    ComboBoxPopup* Open() {
        combo->Popup();
        tlv::test::PumpUntil([&] { return combo->IsPopupShown(); });
        tlv::test::PumpPending();
        return combo->GetComboPopup();
    }
};

}  // namespace

TEST(IconicComboBox, SplitsItemTexts) {
    struct Case {
        const char* text;
        std::vector<wxString> items;
    };
    // A semicolon at the start of the remaining text ends the splitting: ";a;b" stays whole, and
    // "a;;b" is cut once, leaving ";b" as the last item. A trailing semicolon adds no empty item.
    const Case cases[] = {
        {"a;b;c", {"a", "b", "c"}}, {"a;;b", {"a", ";b"}}, {"", {}},       {"a;", {"a"}},
        {";", {";"}},               {";a;b", {";a;b"}},    {"solo", {"solo"}},
    };
    for (const Case& c : cases) EXPECT_EQ(controls::SplitComboItems(c.text), c.items) << c.text;
}

TEST(IconicComboBox, StretchRepeatsTheQuarterRow) {
    wxImage image(1, 4);
    // The red value tags each source row, 10 to 40 from top to bottom, so the result shows which
    // row was copied where.
    for (int y = 0; y < 4; ++y) image.SetRGB(0, y, 10 * (y + 1), 0, 0);
    const wxImage tall = controls::StretchImageToHeight(image, 8);
    ASSERT_EQ(tall.GetHeight(), 8);
    std::vector<int> rows;
    for (int y = 0; y < 8; ++y) rows.push_back(tall.GetRed(0, y));
    // The four extra rows all come from the third source row: 30 appears 1 + 4 = 5 times, while
    // the two rows above it and the last row are kept once.
    EXPECT_EQ(rows, (std::vector<int>{10, 20, 30, 30, 30, 30, 30, 40}));
    // Shorter than the image: rows are dropped, never written outside the picture.
    EXPECT_EQ(controls::StretchImageToHeight(image, 2).GetHeight(), 2);
}

TEST(IconicComboBox, GroupedRowsAndHeaders) {
    GroupedFixture f;
    EXPECT_TRUE(f.combo->IsGrouped());
    EXPECT_TRUE(dynamic_cast<IconicComboBoxPopup*>(f.combo->GetComboPopup()) != nullptr);
    ComboBoxPopup* popup = f.combo->GetComboPopup();
    const int h = std::max(18, f.combo->GetCharHeight() + 5);
    // Headers are 10 px high and the last row has 8 px more than other items. With a character
    // height of 15, h is 20 and the rows are 10, 20, 20, 10, 20, 28.
    const int expected[] = {10, h, h, 10, h, h + 4 + 4};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(popup->GetLineHeight(i), expected[i]) << i;
    EXPECT_GT(f.combo->GetWidestGroupName(), 0);
    EXPECT_EQ(f.combo->GetItemBitmap(0), nullptr);

    // A header selects the item after it.
    f.combo->SetSelection(3);
    EXPECT_EQ(f.combo->GetSelection(), 4);
    f.combo->SetSelection(0);
    EXPECT_EQ(f.combo->GetSelection(), 1);

    // Hovering or clicking a header changes nothing (the list stays open, as over a separator)
    // and closing announces only the committed item.
    ctltest::Recorder<> events(f.combo, wxEVT_COMBOBOX);
    popup = f.Open();
    ctltest::Mouse(popup, wxEVT_MOTION, 30, RowMiddle(popup, 3));
    ctltest::Mouse(popup, wxEVT_LEFT_DOWN, 30, RowMiddle(popup, 3));
    ctltest::Mouse(popup, wxEVT_LEFT_UP, 30, RowMiddle(popup, 3));
    EXPECT_TRUE(f.combo->IsPopupShown());
    tlv::test::PumpPending();
    EXPECT_TRUE(events.events.empty());
    f.combo->Dismiss();
    EXPECT_FALSE(f.combo->IsPopupShown());
    // The event arrives through the queue after closing. The second pump gives a surplus event
    // time to show up before the count is checked.
    tlv::test::PumpUntil([&] { return events.size() >= 1; });
    tlv::test::PumpPending();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events.events[0].GetInt(), 1);
    EXPECT_EQ(f.combo->GetSelection(), 1);

    // Keys step over headers.
    popup = f.Open();
    ctltest::Key(popup, WXK_DOWN);
    ctltest::Key(popup, WXK_DOWN);
    // From row 1 the first key goes to 2; the second passes header 3 and lands on 4.
    EXPECT_EQ(popup->GetHighlighted(), 4);
    ctltest::Key(popup, WXK_RETURN);
    EXPECT_EQ(f.combo->GetSelection(), 4);
    tlv::test::PumpPending();  // the events go to the recorder while it lives
}

TEST(IconicComboBox, HeaderInTheLastRowSelectsNothing) {
    Stage stage;
    auto* combo = new IconicComboBox(stage.panel, wxID_ANY, "", Items({"@A", "x", "@B"}), 3, true,
                                     Items({"@A", "@B"}), true);
    combo->SetSelection(1);
    // Row 2 is a header with no item after it to take the selection, so the earlier choice stays.
    combo->SetSelection(2);
    EXPECT_EQ(combo->GetSelection(), 1);
    // Indexes outside 0 to 2 are ignored; even -1 does not clear the selection.
    for (int index : {-1, 3, 50}) combo->SetSelection(index);
    EXPECT_EQ(combo->GetSelection(), 1);
}

// The guide's choice for the filter's settings, where these lists stand: the wheel does
// nothing over them (it neither opens the list nor changes its entry).
TEST(IconicComboBox, WheelChangesNothing) {
    GroupedFixture f;
    f.combo->SetSelection(1);
    for (int rotation : {-120, 120}) {
        ctltest::Wheel(f.combo, rotation);
        tlv::test::PumpPending();
        EXPECT_FALSE(f.combo->IsPopupShown());
        EXPECT_EQ(f.combo->GetSelection(), 1);
    }
}

TEST(IconicComboBox, TextValueReplacesTheItems) {
    Stage stage;
    auto* combo = new IconicComboBox(stage.panel, wxID_ANY, "", Items({"x", "y", "z"}), 3, true);
    const int two = 2;
    combo->SetValue("p", 1, &two);
    struct Case {
        const char* text;
        std::vector<wxString> items;
        int selection;
    };
    // Order matters, as each case starts from the selection the previous one left. Only the first
    // list has an index 2; the later ones have two items at most, so the selection falls to -1 and
    // stays there.
    const Case cases[] = {
        {"a;b;c", {"a", "b", "c"}, 2},  // the selection survives while in range
        {"a;;b", {"a", ";b"}, -1},
        {"", {}, -1},
        {"\xff\xfe;\xe9t\xe9", {wxString::From8BitData("\xff\xfe"), wxString::From8BitData("\xe9t\xe9")}, -1},  // not UTF-8: kept as bytes
        {"caf\xc3\xa9", {wxString::FromUTF8("caf\xc3\xa9")}, -1},
    };
    for (const Case& c : cases) {
        combo->SetValue("p", 8, c.text);
        EXPECT_EQ(Texts(combo), c.items) << c.text;
        EXPECT_EQ(combo->GetSelection(), c.selection) << c.text;
        combo->SetValue("p", 1, &two);  // back to 2 where there is one
    }
    combo->SetValue("p", 8, nullptr);  // no text: nothing
    // Starts at a value the selection can't have, which shows that GetValue really writes to it.
    // Only the index can be read back; asking for the text form returns false.
    int out = 5;
    EXPECT_TRUE(combo->GetValue("p", 1, &out));
    EXPECT_EQ(out, combo->GetSelection());
    EXPECT_FALSE(combo->GetValue("p", 8, &out));

    // Grouped and without icons: items lose their first two characters, tooltips keep all.
    auto* grouped = new IconicComboBox(stage.panel, wxID_ANY, "", Items({"@G", "1 a"}), 3, true, Items({"@G"}), true);
    grouped->SetValue("p", 8, "1 Sun;2 Moon");
    EXPECT_EQ(Texts(grouped), (std::vector<wxString>{"Sun", "Moon"}));
    EXPECT_EQ(grouped->GetItemToolTip(0), "1 Sun");
    EXPECT_EQ(grouped->GetItemToolTip(1), "2 Moon");
}

TEST(IconicComboBox, IndexValueSelectsAndDrivesTheNotebook) {
    Stage stage;
    auto* combo = new IconicComboBox(stage.panel, wxID_ANY, "", Items({"p0", "p1", "p2"}), Items({"t0", "t1", "t2"}),
                                     3, true, "ComboboxCtrl");
    FakeNotebook notebook;
    combo->SetNotebook(&notebook);
    ctltest::Recorder<> events(combo, wxEVT_COMBOBOX);
    // The repeated 2 is not passed on to the notebook, and 99 and -4 are out of range, which
    // leaves pages 2 and 0. None of these calls raises a selection event.
    for (int index : {2, 2, 0, 99, -4}) combo->SetValue("p", 1, &index);
    EXPECT_EQ(notebook.pages, (std::vector<int>{2, 0}));
    EXPECT_EQ(combo->GetSelection(), 0);
    tlv::test::PumpPending();
    EXPECT_EQ(events.size(), 0u);
    // The notebook is destroyed before the stage that holds the combo, so the pointer must be
    // cleared first.
    combo->SetNotebook(nullptr);
}

TEST(IconicComboBox, IconsFixTheHeightOnceAndShowOnTheFace) {
    Stage stage;
    auto* combo = new IconicComboBox(stage.panel, wxID_ANY, "", Items({"Red", "Blue"}), 3, true);
    combo->SetOwnsIcons(true);
    stage.sizer->Add(combo, 0, wxALL, 20);
    combo->SetItemBitmap(0, Icon(24, *wxRED));
    EXPECT_TRUE(combo->HasIcons());
    EXPECT_EQ(combo->GetIconSize(), wxSize(24, 24));
    // The first icon sets the height: 24 + 6 = 30 for the control, and 10 more for a list row.
    EXPECT_EQ(combo->GetMinSize().y, 30);
    EXPECT_EQ(combo->GetMaxSize().y, 30);
    EXPECT_EQ(combo->GetSkinGroup(2).middle.GetHeight(), 30);
    ComboBoxPopup* popup = combo->GetComboPopup();
    const int row0 = popup->GetLineHeight(0), row1 = popup->GetLineHeight(1);
    EXPECT_EQ(row0, 24 + 6 + 10);
    combo->SetItemBitmap(1, Icon(40, *wxBLUE));  // another size: only its item changes
    EXPECT_EQ(combo->GetIconSize(), wxSize(24, 24));
    EXPECT_EQ(combo->GetMinSize().y, 30);
    EXPECT_EQ(popup->GetLineHeight(0), row0);
    EXPECT_EQ(popup->GetLineHeight(1), row1);
    combo->SetSelection(0);
    stage.Show();
    // The control's own paint draws the selected item's icon 12 px in.
    const wxImage face = ctltest::CaptureWhen(combo, [](const wxImage& i) { return i.GetRed(20, 15) == 255; });
    ASSERT_TRUE(face.IsOk());
    EXPECT_EQ(ctltest::At(face, 20, 15), *wxRED);
    tlv::test::SaveScreenshot(combo, "IconicComboBox_face_icon");
    combo->Popup();
    tlv::test::PumpUntil([&] { return combo->IsPopupShown(); });
    ctltest::Mouse(popup, wxEVT_MOTION, 40, RowMiddle(popup, 1));
    tlv::test::PumpPending();
    tlv::test::SaveScreenshot(stage.frame, "IconicComboBox_icons_open");
    combo->Dismiss();
}

TEST(IconicComboBox, GroupedScreenshot) {
    GroupedFixture f;
    f.combo->SetSelection(1);
    ComboBoxPopup* popup = f.Open();
    // Hovers row 2 while row 1 is selected, so the picture shows the highlight away from the
    // selected item.
    ctltest::Mouse(popup, wxEVT_MOTION, 30, RowMiddle(popup, 2));
    tlv::test::PumpPending();
    const wxImage list =
        ctltest::CaptureWhen(f.combo->GetPopupWindow(), [](const wxImage& i) { return i.GetWidth() > 0; });
    ASSERT_TRUE(list.IsOk());
    // The leftmost column is black; five pixels in, the list background is already visible.
    EXPECT_EQ(ctltest::At(list, 0, 5), *wxBLACK);
    EXPECT_EQ(ctltest::At(list, 5, 5), wxColour(47, 47, 47));  // list background of skin 3
    tlv::test::SaveScreenshot(f.combo->GetPopupWindow(), "IconicComboBox_grouped_popup");
    tlv::test::SaveScreenshot(f.stage.frame, "IconicComboBox_grouped_open");
    f.combo->Dismiss();
}
