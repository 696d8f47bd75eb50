#include <gtest/gtest.h>
#include <wx/display.h>

#include <memory>

#include "ControlTestHelpers.h"
#include "controls/ComboBox.h"
#include "controls/FontHelper.h"
#include "controls/InkContrast.h"

using ctltest::Stage;
using controls::ComboKey;

namespace {

wxArrayString Items(std::initializer_list<const char*> texts) {
    wxArrayString a;
    for (const char* t : texts) a.Add(t);
    return a;
}

// A page container that notes each page it is asked for and how many selection events
// its combo box had handled by then.
struct FakeNotebook : NotebookInterface {
    std::vector<int> pages;
    std::vector<std::size_t> eventsSeen;
    const ctltest::Recorder<>* events = nullptr;
    void SetSelection(int index) override {
        pages.push_back(index);
        eventsSeen.push_back(events ? events->size() : 0);
    }
};

std::vector<int> Ints(const ctltest::Recorder<>& r) {
    std::vector<int> out;
    for (const auto& e : r.events) out.push_back(e.GetInt());
    return out;
}

// Sets the first control font whose character height is `height`.
bool UseCharHeight(wxWindow* w, int height) {
    for (int px = 8; px <= 20; ++px) {
        w->SetFont(FontHelper::MakeFont(px));
        if (w->GetCharHeight() == height) return true;
    }
    return false;
}

// The middle of row `item` of an open list with the given row heights.
int RowMiddle(ComboBoxPopup* popup, int item) {
    int y = 0;
    for (int i = 0; i < item; ++i) y += popup->GetLineHeight(i);
    return y + popup->GetLineHeight(item) / 2;
}

struct ComboFixture {
    Stage stage{wxSize(420, 300)};
    ComboBox* combo;
    explicit ComboFixture(const wxArrayString& items, const wxString& value = "One", int skin = 0) {
        combo = new ComboBox(stage.panel, 6, value, items, skin, true);
        stage.sizer->Add(combo, 0, wxALL, 20);
        stage.Show();
    }
    ComboBoxPopup* Open() {
        combo->Popup();
        tlv::test::PumpUntil([&] { return combo->IsPopupShown(); });
        tlv::test::PumpPending();
        return combo->GetComboPopup();
    }
    // Moves the pointer onto a row and clicks it, as the user does.
    void Hover(ComboBoxPopup* popup, int item) {
        ctltest::Mouse(popup, wxEVT_MOTION, 30, RowMiddle(popup, item));
    }
    void Click(ComboBoxPopup* popup, int item) {
        Hover(popup, item);
        ctltest::Mouse(popup, wxEVT_LEFT_DOWN, 30, RowMiddle(popup, item));
        ctltest::Mouse(popup, wxEVT_LEFT_UP, 30, RowMiddle(popup, item));
    }
};

}  // namespace

TEST(ComboKeys, MoveOverItemTexts) {
    // Groups: A B | C D | E (separators at 2 and 5).
    const std::vector<bool> list{false, false, true, false, false, true, false};
    struct Case {
        const char* name;
        int start;
        ComboKey key;
        bool saturate;
        int expected;
    };
    const Case cases[] = {
        {"down steps", 0, ComboKey::Down, true, 1},
        {"down skips a separator", 1, ComboKey::Down, true, 3},
        {"up skips a separator", 3, ComboKey::Up, true, 1},
        {"down at the end stays when saturating", 6, ComboKey::Down, true, 6},
        {"down at the end wraps otherwise", 6, ComboKey::Down, false, 0},
        {"up at the start wraps otherwise", 0, ComboKey::Up, false, 6},
        {"up at the start stays when saturating", 0, ComboKey::Up, true, 0},
        {"nothing committed: down takes the first", -1, ComboKey::Down, true, 0},
        {"page down from a group's first item", 0, ComboKey::PageDown, true, 3},
        {"page down from inside a group", 1, ComboKey::PageDown, true, 3},
        {"page up returns to the group above", 3, ComboKey::PageUp, true, 0},
        {"page up goes to the group's first item", 4, ComboKey::PageUp, true, 3},
        {"page down in the last group stays in it", 6, ComboKey::PageDown, true, 6},
        {"page up at the top stays", 0, ComboKey::PageUp, true, 0},
        {"home takes the first item", 4, ComboKey::Home, true, 0},
        {"end takes the last item", 1, ComboKey::End, true, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = controls::ComboKeyTarget(list, c.start, c.key, c.saturate);
        EXPECT_TRUE(r.handled);
        EXPECT_EQ(r.index, c.expected);
    }
    // Only separators: every key is taken and changes nothing.
    const std::vector<bool> separators{true, true, true};
    for (ComboKey key : {ComboKey::Up, ComboKey::Down, ComboKey::PageUp, ComboKey::PageDown, ComboKey::Home,
                         ComboKey::End})
        for (bool saturate : {true, false}) {
            const auto r = controls::ComboKeyTarget(separators, 1, key, saturate);
            EXPECT_TRUE(r.handled);
            EXPECT_EQ(r.index, -1);
        }
    EXPECT_FALSE(controls::ComboKeyTarget(list, 0, ComboKey::Other, true).handled);
    EXPECT_FALSE(controls::ComboKeyTarget({}, 0, ComboKey::Down, true).handled);
    EXPECT_EQ(controls::ComboKeyOf('a'), ComboKey::Other);
    EXPECT_EQ(controls::ComboKeyOf(WXK_RIGHT), ComboKey::Down);
}

TEST(ComboBox, RowHeightsAndPopupHeightAtThirteenPixels) {
    ComboFixture f(Items({"Zero", "One", "Two"}));
    ASSERT_TRUE(UseCharHeight(f.combo, 13));
    ComboBoxPopup* popup = f.combo->GetComboPopup();
    EXPECT_EQ(popup->GetAdjustedSize(0, 400, 10000).y, 68);
    const wxSize open = f.Open()->GetClientSize();
    EXPECT_EQ(open.y, 68);
    EXPECT_EQ(popup->GetLineHeight(0), 28);
    EXPECT_EQ(popup->GetLineHeight(1), 18);
    EXPECT_EQ(popup->GetLineHeight(2), 22);
    f.combo->Dismiss();
    EXPECT_EQ(controls::ComboRowHeight(13, 0, 1), 28);  // one item alone
}

TEST(ComboBox, BestSizeFitsTheWidestItem) {
    ComboFixture f(Items({"ab"}), "ab");
    // A text 50 px wide in the control's font.
    wxString fifty;
    const wxFont font = f.combo->GetFont();
    for (int m = 0; m < 12 && fifty.empty(); ++m)
        for (int i = 0; i < 30 && fifty.empty(); ++i) {
            const wxString t = wxString('m', m) + wxString('i', i);
            int w = 0, h = 0;
            f.combo->GetTextExtent(t, &w, &h, nullptr, nullptr, &font);
            if (w == 50) fifty = t;
        }
    ASSERT_FALSE(fifty.empty());
    auto* fit = new ComboBox(f.stage.panel, wxID_ANY, "ab", Items({"ab", fifty.c_str()}), 0, true);
    EXPECT_EQ(fit->GetBestSize(), wxSize(82, 18));
    EXPECT_EQ(fit->ComputeBestWidth(), 82);
    fit->SetBestWidth(120);
    EXPECT_EQ(fit->GetBestSize(), wxSize(120, 18));
    // Without fitting, the committed item's width.
    auto* chosen = new ComboBox(f.stage.panel, wxID_ANY, "ab", Items({"ab", fifty.c_str()}), 0, false);
    int abWidth = 0, h = 0;
    chosen->GetTextExtent("ab", &abWidth, &h, nullptr, nullptr, &font);
    EXPECT_EQ(chosen->GetBestSize(), wxSize(abWidth + 14 + 18, 18));
    // Heights are fixed by the skin.
    for (int skin : {1, 3}) {
        auto* other = new ComboBox(f.stage.panel, wxID_ANY, "ab", Items({"ab"}), skin, true);
        EXPECT_EQ(other->GetMinSize().y, skin == 1 ? 19 : 22);
        EXPECT_EQ(other->GetMaxSize().y, other->GetMinSize().y);
    }
}

TEST(ComboBox, ChoosingPostsTheCommittedThenTheChosenAndTellsTheContainerFirst) {
    ComboFixture f(Items({"Zero", "One", "Two", "Three", "Four"}));
    ctltest::Recorder<> events(f.combo, wxEVT_COMBOBOX);
    FakeNotebook notebook;
    notebook.events = &events;
    f.combo->SetNotebook(&notebook);
    ASSERT_EQ(f.combo->GetSelection(), 1);
    ComboBoxPopup* popup = f.Open();
    f.Hover(popup, 3);
    tlv::test::PumpPending();
    EXPECT_EQ(Ints(events), std::vector<int>{3});  // hovering previews
    events.events.clear();
    f.Click(popup, 3);
    EXPECT_FALSE(f.combo->IsPopupShown());
    EXPECT_EQ(notebook.pages, std::vector<int>{3});
    EXPECT_EQ(notebook.eventsSeen, std::vector<std::size_t>{0});  // told before any event ran
    tlv::test::PumpUntil([&] { return events.size() >= 2; });
    EXPECT_EQ(Ints(events), (std::vector<int>{1, 3}));
    EXPECT_EQ(events.events[1].GetEventObject(), f.combo);
    EXPECT_EQ(events.events[1].GetId(), 6);
    EXPECT_EQ(f.combo->GetSelection(), 3);
    EXPECT_EQ(f.combo->GetValue(), "Three");
    f.combo->SetNotebook(nullptr);
}

// As in GTK's list, a separator and a disabled item are inert: a click on one neither chooses
// nor closes.
TEST(ComboBox, ClickOnDisabledItemOrSeparatorDoesNothing) {
    ComboFixture f(Items({"Zero", "One", "Two", "", "Four"}));
    f.combo->EnableItem(2, false);
    EXPECT_FALSE(f.combo->IsItemEnabled(2));
    f.combo->EnableItem(9, false);  // beyond the list: nothing
    EXPECT_TRUE(f.combo->IsItemEnabled(9));
    ComboBoxPopup* popup = f.Open();
    ctltest::Recorder<> events(f.combo, wxEVT_COMBOBOX);
    for (int item : {2, 3}) {
        SCOPED_TRACE(item);
        f.Click(popup, item);
        tlv::test::PumpPending();
        EXPECT_TRUE(f.combo->IsPopupShown());
        EXPECT_EQ(f.combo->GetSelection(), 1);
    }
    f.Click(popup, 4);
    EXPECT_FALSE(f.combo->IsPopupShown()) << "an item chooses";
    EXPECT_EQ(f.combo->GetSelection(), 4);
}

// A list of a dialog with the keyboard on it, closed: Return and Space open it; Home and Page Up
// choose the first item, End and Page Down the last, as GTK's combo box does ("move-active");
// Left and Right move nothing while it is closed.
TEST(ComboBox, TheClosedListsKeys) {
    ComboFixture f(Items({"Zero", "", "Two", "Three"}), "Two");
    f.combo->SetKeyboardStop(true);
    EXPECT_TRUE(f.combo->AcceptsFocusFromKeyboard());
    struct Case {
        const char* name;
        int key;
        int chosen;
        bool opens;
    };
    const Case cases[] = {
        {"End", WXK_END, 3, false},          {"Home", WXK_HOME, 0, false},
        {"Page Down", WXK_PAGEDOWN, 3, false}, {"Page Up", WXK_PAGEUP, 0, false},
        {"Left", WXK_LEFT, 2, false},        {"Right", WXK_RIGHT, 2, false},
        {"Return", WXK_RETURN, 2, true},     {"Space", WXK_SPACE, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.combo->SetSelection(2);
        ctltest::Key(f.combo, c.key, c.key == WXK_SPACE ? int(' ') : int(WXK_NONE));
        if (c.opens) ASSERT_TRUE(tlv::test::PumpUntil([&] { return f.combo->IsPopupShown(); }));
        else EXPECT_FALSE(f.combo->IsPopupShown());
        EXPECT_EQ(f.combo->GetSelection(), c.chosen);
        if (f.combo->IsPopupShown()) {
            f.combo->Dismiss();
            tlv::test::PumpUntil([&] { return !f.combo->IsPopupShown(); });
        }
    }
}

TEST(ComboBox, UpOrDownOpensEscapeCloses) {
    ComboFixture f(Items({"Zero", "One", "Two"}));
    for (int key : {WXK_DOWN, WXK_UP}) {
        ctltest::Key(f.combo, key);
        EXPECT_TRUE(tlv::test::PumpUntil([&] { return f.combo->IsPopupShown(); })) << key;
        ctltest::Key(f.combo, WXK_ESCAPE, WXK_ESCAPE);
        EXPECT_TRUE(tlv::test::PumpUntil([&] { return !f.combo->IsPopupShown(); })) << key;
    }
    // Keys in the open list move the highlight on from row to row and Return commits.
    tlv::test::PumpPending();
    ctltest::Recorder<> events(f.combo, wxEVT_COMBOBOX);
    ComboBoxPopup* popup = f.Open();
    ctltest::Key(popup, WXK_UP);
    ctltest::Key(popup, WXK_UP);
    EXPECT_EQ(popup->GetHighlighted(), 0);  // saturated at the top
    ctltest::Key(popup, WXK_DOWN);
    ctltest::Key(popup, WXK_DOWN);
    EXPECT_EQ(popup->GetHighlighted(), 2);
    EXPECT_EQ(f.combo->GetSelection(), 1);  // keys do not commit
    ctltest::Key(popup, WXK_RETURN);
    EXPECT_FALSE(f.combo->IsPopupShown());
    EXPECT_EQ(f.combo->GetSelection(), 2);
    tlv::test::PumpUntil([&] { return events.size() >= 6; });
    // Each key previews its row; closing announces the committed row, then the choice.
    EXPECT_EQ(Ints(events), (std::vector<int>{0, 0, 1, 2, 1, 2}));
    tlv::test::PumpPending();
}

// As in GTK's combo box, the open list has the keyboard to itself: Escape closes it alone,
// back on the entry chosen before it opened, and no key rises past it to the window; once it
// is closed, Escape is the window's again.
TEST(ComboBox, OpenListKeepsTheKeysAndEscapeClosesItAlone) {
    ComboFixture f(Items({"Zero", "One", "Two"}));
    std::vector<int> windowKeys;
    f.stage.frame->Bind(wxEVT_CHAR_HOOK, [&](wxKeyEvent& e) {
        windowKeys.push_back(e.GetKeyCode());
        e.Skip();
    });
    ctltest::Recorder<> events(f.combo, wxEVT_COMBOBOX);
    ComboBoxPopup* popup = f.Open();
    ctltest::Key(popup, WXK_DOWN);
    // Taken by the list itself, at the hook: nothing rises past it, not even to a shortcut.
    EXPECT_TRUE(ctltest::Hook(popup, WXK_PAGEDOWN, wxMOD_CONTROL));
    EXPECT_TRUE(f.combo->IsPopupShown());
    EXPECT_TRUE(ctltest::Hook(popup, WXK_ESCAPE));
    EXPECT_FALSE(f.combo->IsPopupShown());
    EXPECT_TRUE(windowKeys.empty()) << windowKeys.front();
    EXPECT_EQ(f.combo->GetSelection(), 1);
    tlv::test::PumpPending();
    EXPECT_EQ(Ints(events), (std::vector<int>{2, 1}));  // the key's preview, then the kept entry
    ctltest::Hook(f.combo, WXK_ESCAPE);
    EXPECT_EQ(windowKeys, std::vector<int>{WXK_ESCAPE});
    tlv::test::PumpPending();
}

// The wheel over a closed list opens nothing; as over GTK's, it makes the entry above or
// below the chosen one the chosen one, passing over separators and disabled entries and
// stopping at either end. A list told not to (the filter's settings) stays as it is.
TEST(ComboBox, WheelOverTheClosedListStepsItsEntryAndOpensNothing) {
    ComboFixture f(Items({"Zero", "One", "", "Three", "Four"}));
    f.combo->EnableItem(4, false);
    ctltest::Recorder<> events(f.combo, wxEVT_COMBOBOX);
    FakeNotebook notebook;
    f.combo->SetNotebook(&notebook);
    const std::pair<int, int> notches[] = {{-120, 3}, {-120, 3}, {120, 1}, {120, 0}, {120, 0}};
    for (const auto& [rotation, entry] : notches) {
        ctltest::Wheel(f.combo, rotation);
        tlv::test::PumpPending();
        EXPECT_FALSE(f.combo->IsPopupShown()) << rotation << " to " << entry;
        EXPECT_EQ(f.combo->GetSelection(), entry) << rotation;
    }
    EXPECT_EQ(Ints(events), (std::vector<int>{3, 1, 0}));
    EXPECT_EQ(notebook.pages, (std::vector<int>{3, 1, 0}));
    f.combo->SetWheelStepsItem(false);
    ctltest::Wheel(f.combo, -120);
    tlv::test::PumpPending();
    EXPECT_FALSE(f.combo->IsPopupShown());
    EXPECT_EQ(f.combo->GetSelection(), 0);
    f.combo->SetNotebook(nullptr);
    tlv::test::PumpPending();
}

// The press that opens the list, dragged onto an entry and released there, chooses that
// entry, as in GTK's combo box. Released on the face, it was a click: the list stays open
// for the next; a drag released off the entries leaves it open too.
TEST(ComboBox, PressOnTheFaceDraggedToAnEntryChoosesItOnRelease) {
    ComboFixture f(Items({"Zero", "One", "Two", "Three"}));
    ctltest::Recorder<> events(f.combo, wxEVT_COMBOBOX);
    const auto press = [&] {
        // The toolkit takes no press on the face just after the list closed.
        return tlv::test::PumpUntil([&] {
            if (!f.combo->IsPopupShown()) ctltest::Mouse(f.combo, wxEVT_LEFT_DOWN, 10, 5);
            return f.combo->IsPopupShown();
        });
    };
    ASSERT_TRUE(press());
    ComboBoxPopup* popup = f.combo->GetComboPopup();
    ctltest::Drag(popup, 30, RowMiddle(popup, 0));
    ctltest::Drag(popup, 30, RowMiddle(popup, 2));
    EXPECT_EQ(popup->GetHighlighted(), 2);
    ctltest::Mouse(popup, wxEVT_LEFT_UP, 30, RowMiddle(popup, 2));
    EXPECT_FALSE(f.combo->IsPopupShown());
    EXPECT_EQ(f.combo->GetSelection(), 2);
    tlv::test::PumpPending();
    EXPECT_EQ(Ints(events), (std::vector<int>{0, 2, 1, 2}));  // previews, the committed, the chosen

    ASSERT_TRUE(press());
    ctltest::Mouse(f.combo, wxEVT_LEFT_UP, 10, 5);
    tlv::test::PumpPending();
    EXPECT_TRUE(f.combo->IsPopupShown()) << "a click leaves the list open";
    f.Click(popup, 3);
    EXPECT_EQ(f.combo->GetSelection(), 3);

    ASSERT_TRUE(press());
    ctltest::Drag(popup, 30, RowMiddle(popup, 1));
    ctltest::Mouse(popup, wxEVT_LEFT_UP, 30, popup->GetClientSize().y + 5);
    tlv::test::PumpPending();
    EXPECT_TRUE(f.combo->IsPopupShown()) << "released off the entries";
    EXPECT_EQ(f.combo->GetSelection(), 3);
    f.combo->Dismiss();
    tlv::test::PumpPending();  // the events go to the recorder while it lives
}

TEST(ComboBox, ProgrammaticSelectionIgnoresSeparatorsAndOutsideIndices) {
    ComboFixture f(Items({"Zero", "One", "", "Three"}));
    ctltest::Recorder<> events(f.combo, wxEVT_COMBOBOX);
    FakeNotebook notebook;
    f.combo->SetNotebook(&notebook);
    for (int index : {-1, 2, 4, 99}) {
        f.combo->SetSelection(index);
        f.combo->Select(index);
        EXPECT_EQ(f.combo->GetSelection(), 1) << index;
    }
    // Select tells the container only about indices inside the list.
    EXPECT_EQ(notebook.pages, std::vector<int>{2});
    f.combo->SetSelection(3);
    EXPECT_EQ(f.combo->GetSelection(), 3);
    EXPECT_EQ(f.combo->GetValue(), "Three");
    f.combo->AddPage("Four");
    EXPECT_EQ(f.combo->GetCount(), 5u);
    EXPECT_TRUE(f.combo->IsItemEnabled(4));
    tlv::test::PumpPending();
    EXPECT_EQ(events.size(), 0u);  // programmatic selection sends nothing
    f.combo->SetNotebook(nullptr);
}

TEST(ComboBox, TooltipsAndDeleteKeepFlagsWithTheirItems) {
    Stage stage;
    auto* combo = new ComboBox(stage.panel, wxID_ANY, "a", Items({"a", "b", "c"}), Items({"ta", "tb", "tc"}), 1, true);
    EXPECT_TRUE(combo->HasItemToolTips());
    combo->EnableItem(2, false);
    combo->SetItemToolTip(1, "new b");
    combo->SetItemToolTip(7, "appended");
    EXPECT_EQ(combo->GetItemToolTip(1), "new b");
    EXPECT_EQ(combo->GetItemToolTip(3), "appended");
    combo->Delete(0);
    EXPECT_EQ(combo->GetItemToolTip(0), "new b");
    EXPECT_FALSE(combo->IsItemEnabled(1));  // "c" moved up and stays disabled
    auto* plain = new ComboBox(stage.panel, wxID_ANY, "a", Items({"a", "b"}), 0, true);
    plain->SetItemToolTip(0, "ignored");
    EXPECT_EQ(plain->GetItemToolTip(0), "");
    plain->EnableItem(1, false);
    plain->Delete(0);
    EXPECT_FALSE(plain->IsItemEnabled(0));
}

TEST(ComboBox, PopupTallerThanTheScreenIsCappedAndScrolls) {
    wxArrayString items;
    for (int i = 0; i < 200; ++i) items.Add(wxString::Format("Item %d", i));
    ComboFixture f(items, "Item 199");
    ComboBoxPopup* popup = f.combo->GetComboPopup();
    EXPECT_EQ(popup->GetAdjustedSize(50, 100, 300).y, 300);
    popup = f.Open();
    const wxRect screen = wxDisplay(f.combo).GetGeometry();
    const wxRect shown = f.combo->GetPopupWindow()->GetScreenRect();
    EXPECT_LE(shown.height, screen.height);
    EXPECT_TRUE(screen.Contains(shown)) << shown.x << "," << shown.y << " " << shown.width << "x" << shown.height;
    // The committed last item is scrolled into view.
    EXPECT_EQ(popup->GetHighlighted(), 199);
    EXPECT_GT(popup->GetVisibleRowsBegin(), 0u);
    EXPECT_EQ(popup->GetVisibleRowsEnd(), 200u);
    f.combo->Dismiss();
}

TEST(ComboBox, FaceStatesAndScreenshots) {
    ComboFixture f(Items({"Zero", "One", "", "Three", "Four"}));
    f.combo->EnableItem(4, false);
    EXPECT_EQ(f.combo->GetFaceState(), 0);
    ctltest::Mouse(f.combo, wxEVT_MOTION, 5, 5);
    EXPECT_EQ(f.combo->GetFaceState(), 1);
    ctltest::Mouse(f.combo, wxEVT_LEAVE_WINDOW, 500, 500);
    EXPECT_EQ(f.combo->GetFaceState(), 0);
    f.combo->Disable();
    EXPECT_EQ(f.combo->GetFaceState(), 4);
    f.combo->Enable();
    // The face: skin corners take the panel's colour; the text is drawn in the face colour.
    const wxImage face = ctltest::CaptureWhen(f.combo, [](const wxImage& i) { return i.GetWidth() > 0; });
    ASSERT_TRUE(face.IsOk());
    EXPECT_EQ(ctltest::At(face, 0, 0), ctltest::kPanelColour);
    tlv::test::SaveScreenshot(f.combo, "ComboBox_face");
    ComboBoxPopup* popup = f.Open();
    EXPECT_EQ(f.combo->GetFaceState(), 2);
    f.Hover(popup, 3);
    const wxImage list = ctltest::CaptureWhen(f.combo->GetPopupWindow(), [](const wxImage& i) { return i.GetWidth() > 0; });
    ASSERT_TRUE(list.IsOk());
    EXPECT_EQ(ctltest::At(list, 0, 5), *wxBLACK);          // outer frame
    EXPECT_EQ(ctltest::At(list, 1, 5), wxColour(255, 255, 255));  // inner frame
    EXPECT_EQ(ctltest::At(list, 5, 5), wxColour(206, 206, 206));  // room above the first row
    EXPECT_EQ(ctltest::At(list, 5, RowMiddle(popup, 3)), wxColour(84, 84, 84));  // highlighted row
    tlv::test::SaveScreenshot(f.combo->GetPopupWindow(), "ComboBox_popup");
    tlv::test::SaveScreenshot(f.stage.frame, "ComboBox_open");
    f.combo->Dismiss();
}

// The entries of the light lists (the preview's mode list, skin 0; the settings dialog's,
// skin 1) read as enabled: dark on their rows and light on the highlighted row, the cores of
// their strokes at WCAG's 4.5:1, a tenth of each entry's ink pixels at least. They were mid
// grey on light grey (3.4:1 on the settings lists), light grey on mid grey where highlighted.
TEST(ComboBox, EntriesReadAsEnabledOnTheirRows) {
    for (int skin : {0, 1}) {
        SCOPED_TRACE("skin " + std::to_string(skin));
        ComboFixture f(Items({"Original", "", "Effect Overlay", "Effect Mask"}), "Original", skin);
        f.combo->SetSelection(0);
        ComboBoxPopup* popup = f.Open();
        f.Hover(popup, 3);
        const wxImage list =
            ctltest::CaptureWhen(f.combo->GetPopupWindow(), [](const wxImage& i) { return i.GetWidth() > 0; });
        ASSERT_TRUE(list.IsOk());
        tlv::test::SaveScreenshot(list, "ComboBox_entries_" + std::to_string(skin));
        for (const auto& [item, name] : {std::pair{0, "chosen"}, {2, "at rest"}, {3, "highlighted"}}) {
            SCOPED_TRACE(name);
            const int top = RowMiddle(popup, item) - popup->GetLineHeight(item) / 2;
            // Left of the chosen entry's dot, the row's own ground.
            constexpr int kGroundX = 4;
            const tlv::test::Ink ink = tlv::test::InkIn(
                list, wxRect(kGroundX + 1, top, list.GetWidth() - 2 * (kGroundX + 1), popup->GetLineHeight(item)),
                kGroundX);
            ASSERT_GT(ink.pixels, 10) << "the entry shows";
            EXPECT_GE(10 * ink.solid, ink.pixels) << ink.solid << " of " << ink.pixels << " pixels at 4.5:1";
        }
        f.combo->Dismiss();
    }
}

TEST(ComboBox, CreatableByName) {
    std::unique_ptr<wxObject> made(wxCreateDynamicObject("ComboBox"));
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->IsKindOf(wxCLASSINFO(wxOwnerDrawnComboBox)));
    EXPECT_TRUE(made->IsKindOf(wxCLASSINFO(ComboBox)));
    EXPECT_STREQ(wxCLASSINFO(ComboBox)->GetBaseClassName1(), L"wxOwnerDrawnComboBox");
}
