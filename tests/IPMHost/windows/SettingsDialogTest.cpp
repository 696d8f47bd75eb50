// The settings dialog: what it preselects and writes back, the tab swaps (a category another
// tab shows trades places with it as it is chosen), Reset then Cancel changing nothing, and
// both pages as the user sees them.
#include "IPMHost/SettingsChoices.h"
#include "IPMHost/SettingsDialog.h"
#include "ModalDriver.h"
#include "controls/ComboBox.h"
#include "controls/RoundEdgeControls.h"
#include "PrivateSettings.h"
#include "platform/ImageFixtures.h"

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/sstream.h>

using hosttest::ModalDriverOf;
using hosttest::Press;

namespace {

using Store = hosttest::PrivateSettings;

using Driver = ModalDriverOf<SettingsDialog>;

// A key as the toolkit first hands it round: the window hook, from the window with the
// keyboard up to the dialog. True when taken.
bool Hook(wxWindow* from, int code, int modifiers = 0) {
    wxKeyEvent hook(wxEVT_CHAR_HOOK);
    hook.m_keyCode = code;
    hook.m_controlDown = (modifiers & wxMOD_CONTROL) != 0;
    hook.m_shiftDown = (modifiers & wxMOD_SHIFT) != 0;
    hook.SetEventObject(from);
    return from->HandleWindowEvent(hook);
}

int RunDialog(std::vector<int>& order, std::function<void(SettingsDialog*)> act) {
    SettingsDialog dialog(nullptr, order);
    Driver driver({std::move(act)});
    const int result = dialog.ShowModal();
    EXPECT_EQ(driver.Met(), 1);
    return result;
}

}  // namespace

TEST(SettingsDialog, PreselectsStoredValuesAndWritesThemBack) {
    struct Case {
        int zoom, mode, appearance;  // stored
        int zoomEntry, modeEntry, appearanceEntry;
        int zoomOut, modeOut, appearanceOut;  // written by OK unchanged
    };
    const Case cases[] = {
        {1, 7, 2, 1, 2, 2, 1, 8, 2},     // split view 7 comes back as 8
        {0, 6, 1, 0, 3, 1, 0, 4, 1},     // side by side 6 comes back as 4
        {-1, -1, -1, 3, 5, 4, -1, -1, -1},
        {5, 3, 9, 0, 0, 0, 0, 1, 0},     // unknown values: the first entry
    };
    for (const Case& c : cases) {
        Store s;
        s.config.Write("ZoomDefault", c.zoom);
        s.config.Write("PreviewModeDefault", c.mode);
        s.config.Write("AppearanceDefault", c.appearance);
        std::vector<int> order = {0, 1, 2, 3, 4, 5, 6};
        const int result = RunDialog(order, [&](SettingsDialog* d) {
            EXPECT_EQ(d->GetChoice(kChoiceZoom)->GetSelection(), c.zoomEntry);
            EXPECT_EQ(d->GetChoice(kChoicePreviewMode)->GetSelection(), c.modeEntry);
            EXPECT_EQ(d->GetChoice(kChoiceAppearance)->GetSelection(), c.appearanceEntry);
            Press(d, wxID_OK);
        });
        EXPECT_EQ(result, wxID_OK);
        EXPECT_EQ(s.config.ReadLong("ZoomDefault", 99), c.zoomOut);
        EXPECT_EQ(s.config.ReadLong("PreviewModeDefault", 99), c.modeOut);
        EXPECT_EQ(s.config.ReadLong("AppearanceDefault", 99), c.appearanceOut);
        EXPECT_EQ(s.config.Read("CategoryTabs", "x"), "0123456");
    }
}

TEST(SettingsDialog, ResetThenCancelChangesNothing) {
    Store s;
    s.config.Write("ZoomDefault", 1);
    s.config.Write("ShowWarningDelCP", false);
    s.config.Write("CategoryTabs", "3120456");
    s.config.Flush();
    const wxString before = s.Text();
    std::vector<int> order = {3, 1, 2, 0, 4, 5, 6};
    const int result = RunDialog(order, [](SettingsDialog* d) {
        Press(d, 1000);
        EXPECT_TRUE(d->GetResetWarnings());
        EXPECT_EQ(d->GetChoice(kChoiceZoom)->GetSelection(), 3);
        EXPECT_EQ(d->GetChoice(kChoicePreviewMode)->GetSelection(), 5);
        EXPECT_EQ(d->GetChoice(kChoiceAppearance)->GetSelection(), 4);
        d->GetTabChoice(0)->SetSelection(6);
        Press(d, wxID_CANCEL);
    });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(s.Text(), before);
    EXPECT_EQ(order, (std::vector<int>{3, 1, 2, 0, 4, 5, 6}));
    // Reset then OK: every view default "last used" and every warning back on.
    RunDialog(order, [](SettingsDialog* d) {
        Press(d, 1000);
        Press(d, wxID_OK);
    });
    EXPECT_EQ(s.config.ReadLong("ZoomDefault", 99), -1);
    for (const char* key : kWarningKeys) EXPECT_TRUE(s.config.ReadBool(key, false)) << key;
}

TEST(SettingsDialog, TabChoicesSwapCategories) {
    Store s;
    std::vector<int> order = {0, 1, 2, 3, 4, 5, 6};
    RunDialog(order, [](SettingsDialog* d) {
        ASSERT_EQ(d->GetTabChoiceCount(), 4);
        EXPECT_EQ(d->GetTabChoice(3)->GetValue(), "Portrait");  // tab 5 shows index 3
        d->GetTabChoice(0)->SetSelection(3);                      // Portrait for tab 2
        d->GetTabChoice(3)->SetSelection(0);                      // Traditional for tab 5
        Press(d, wxID_OK);
    });
    EXPECT_EQ(s.config.Read("CategoryTabs", ""), "3120456");
    EXPECT_EQ(order, (std::vector<int>{3, 1, 2, 0, 4, 5, 6}));
    // Fewer than four categories: as many rows; none: no list page, an empty text.
    order = {2, 0, 1};
    RunDialog(order, [](SettingsDialog* d) {
        EXPECT_EQ(d->GetTabChoiceCount(), 3);
        Press(d, wxID_OK);
    });
    EXPECT_EQ(s.config.Read("CategoryTabs", "x"), "201");
    order.clear();
    RunDialog(order, [](SettingsDialog* d) {
        EXPECT_EQ(d->GetTabChoiceCount(), 0);
        EXPECT_EQ(d->GetNotebook()->GetStrip()->GetTabCount(), 1);
        Press(d, wxID_OK);
    });
    EXPECT_EQ(s.config.Read("CategoryTabs", "x"), "");
}

namespace {

// Every tab row's entry now.
std::vector<int> Entries(SettingsDialog* d) {
    std::vector<int> entries;
    for (int row = 0; row < d->GetTabChoiceCount(); ++row) entries.push_back(d->GetTabChoice(row)->GetSelection());
    return entries;
}

// The pointer over an item's row of an open list, as the user moves or clicks it.
void PointAt(ComboBoxPopup* popup, wxEventType type, int item) {
    int y = popup->GetLineHeight(static_cast<std::size_t>(item)) / 2;
    for (int i = 0; i < item; ++i) y += popup->GetLineHeight(static_cast<std::size_t>(i));
    wxMouseEvent event(type);
    event.SetPosition(wxPoint(30, y));
    event.SetEventObject(popup);
    popup->GetEventHandler()->ProcessEvent(event);
}

// The list of a tab row's combo box, opened on its page.
ComboBoxPopup* OpenList(SettingsDialog* d, int row) {
    d->GetNotebook()->SetSelection(1);
    tlv::test::PumpPending();
    ComboBox* combo = d->GetTabChoice(row);
    combo->Popup();
    EXPECT_TRUE(tlv::test::PumpUntil([&] { return combo->IsPopupShown(); }));
    tlv::test::PumpPending();
    return combo->GetComboPopup();
}

}  // namespace

TEST(SettingsDialog, ACategoryAnotherTabShowsSwapsAtOnceAndOkStoresTheRows) {
    // Rows show tabs 2 to 5: entries 0 1 2 3 (Traditional, Stylizing, Landscape, Portrait).
    struct Case {
        const char* name;
        int row, entry;
        std::vector<int> rows;  // every row's entry right after the choice
        int button;
        const char* stored;  // "CategoryTabs" after the dialog; null: nothing written
    };
    const Case cases[] = {
        {"Portrait for tab 2: tab 5 takes Traditional", 0, 3, {3, 1, 2, 0}, wxID_OK, "3120456"},
        {"Stylizing for tab 4: tab 3 takes Landscape", 2, 1, {0, 2, 1, 3}, wxID_OK, "0213456"},
        {"a category no tab shows moves in alone", 1, 5, {0, 5, 2, 3}, wxID_OK, "0523416"},
        {"the swap shown, then Cancel", 0, 3, {3, 1, 2, 0}, wxID_CANCEL, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Store s;
        std::vector<int> order = {0, 1, 2, 3, 4, 5, 6};
        RunDialog(order, [&](SettingsDialog* d) {
            ComboBoxPopup* list = OpenList(d, c.row);
            // Passing over an item previews it; that is no choice yet.
            PointAt(list, wxEVT_MOTION, c.entry);
            tlv::test::PumpPending();
            EXPECT_EQ(Entries(d), (std::vector<int>{0, 1, 2, 3}));
            PointAt(list, wxEVT_LEFT_UP, c.entry);
            tlv::test::PumpPending();
            EXPECT_FALSE(d->GetTabChoice(c.row)->IsPopupShown());
            EXPECT_EQ(Entries(d), c.rows);
            tlv::test::SaveScreenshot(d, "settings-filterlist-swapped");
            Press(d, c.button);
        });
        if (c.stored) {
            EXPECT_EQ(s.config.Read("CategoryTabs", "x").utf8_string(), c.stored);
        } else {
            EXPECT_FALSE(s.config.HasEntry("CategoryTabs"));
            EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
        }
    }
    // A list closed without a choice changes no row; a second choice swaps again from what
    // the rows show.
    Store s;
    std::vector<int> order = {0, 1, 2, 3, 4, 5, 6};
    RunDialog(order, [](SettingsDialog* d) {
        ComboBoxPopup* list = OpenList(d, 1);
        PointAt(list, wxEVT_MOTION, 3);
        d->GetTabChoice(1)->Dismiss();
        tlv::test::PumpPending();
        EXPECT_EQ(Entries(d), (std::vector<int>{0, 1, 2, 3}));
        list = OpenList(d, 0);
        PointAt(list, wxEVT_MOTION, 3);
        PointAt(list, wxEVT_LEFT_UP, 3);
        tlv::test::PumpPending();
        list = OpenList(d, 3);
        PointAt(list, wxEVT_MOTION, 1);
        PointAt(list, wxEVT_LEFT_UP, 1);
        tlv::test::PumpPending();
        EXPECT_EQ(Entries(d), (std::vector<int>{3, 0, 2, 1}));
        Press(d, wxID_OK);
    });
    EXPECT_EQ(s.config.Read("CategoryTabs", "x"), "3021456");
}

// The keyboard starts on the buttons, outside the notebook (a GTK dialog would start on the
// notebook's tabs, which ours do not take): from there Ctrl+Page Down and Up turn the pages
// round, and Ctrl+Tab moves the keyboard as Tab. Escape in an open list closes the list
// alone; the next Escape is Cancel.
TEST(SettingsDialog, NotebookKeysFromTheButtonsAndEscapeInAnOpenList) {
    Store s;
    std::vector<int> order = {0, 1, 2, 3, 4, 5, 6};
    const int result = RunDialog(order, [](SettingsDialog* d) {
        wxWindow* start = wxWindow::FindFocus();
        ASSERT_TRUE(start && wxGetTopLevelParent(start) == d);
        Notebook* notebook = d->GetNotebook()->GetNotebook();
        const std::pair<int, int> steps[] = {{WXK_PAGEDOWN, 1}, {WXK_PAGEDOWN, 0}, {WXK_PAGEUP, 1}};
        for (const auto& [key, page] : steps) {
            EXPECT_TRUE(Hook(start, key, wxMOD_CONTROL));
            EXPECT_EQ(notebook->GetSelection(), page);
        }
        if (Hook(start, WXK_TAB, wxMOD_CONTROL)) tlv::test::PumpUntil([&] { return wxWindow::FindFocus() != start; });
        wxWindow* next = wxWindow::FindFocus();
        EXPECT_NE(next, start) << "Ctrl+Tab moved the keyboard";
        if (Hook(next, WXK_TAB, wxMOD_CONTROL | wxMOD_SHIFT))
            tlv::test::PumpUntil([&] { return wxWindow::FindFocus() == start; });
        EXPECT_EQ(wxWindow::FindFocus(), start) << "Ctrl+Shift+Tab moved it back";

        ComboBox* list = d->GetTabChoice(0);
        list->Popup();
        ASSERT_TRUE(tlv::test::PumpUntil([&] { return list->IsPopupShown(); }));
        EXPECT_TRUE(Hook(list->GetComboPopup(), WXK_ESCAPE));
        EXPECT_FALSE(list->IsPopupShown());
        EXPECT_TRUE(d->IsModal()) << "Escape in the list closed the dialog";
        tlv::test::PumpPending();
        if (d->IsModal()) Hook(start, WXK_ESCAPE);
    });
    EXPECT_EQ(result, wxID_CANCEL);
}

TEST(SettingsDialog, BothPages) {
    Store s;
    s.config.Write("PreviewModeDefault", 7);
    std::vector<int> order = {3, 1, 2, 0, 4, 5, 6};
    RunDialog(order, [](SettingsDialog* d) {
        EXPECT_GE(d->GetSize().x, 500);
        EXPECT_GE(d->GetSize().y, 550);
        d->Raise();
        tlv::test::PumpPending();
        EXPECT_TRUE(d->GetChoice(kChoiceZoom)->IsShownOnScreen());
        tlv::test::SaveScreenshot(d, "settings-general");
        d->GetNotebook()->SetSelection(1);
        d->Refresh();
        tlv::test::PumpPending();
        EXPECT_TRUE(d->GetTabChoice(0)->IsShownOnScreen());
        tlv::test::SaveScreenshot(d, "settings-filterlist");
        Press(d, wxID_CANCEL);
    });
}
