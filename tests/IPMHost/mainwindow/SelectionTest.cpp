// Choosing filters: the browser (click, double click), the name bar, the category tabs in
// the stored order, the favourites, Alt+1/Alt+2, and what a filter keeps when the user
// comes back to it.
#include "MainWindowScene.h"

#include "IPMHost/FilterBrowser.h"
#include "IPMHost/FilterCategories.h"
#include "controls/CheckBox.h"
#include "controls/IconicButton.h"
#include "controls/KeyboardFocus.h"
#include "controls/Notebook.h"
#include "controls/RoundEdgeControls.h"
#include "controls/Slider.h"
#include "filter_host/IPMFilterObject.h"
#include "filter_host/IPMHostFilterDialog.h"
#include "filter_host/IPMHostFilterNamePanel.h"
#include "preview/ControlPointType.h"
#include "preview/ImageBufferSet.h"
#include "preview/PreviewChildGenericControlPoint.h"
#include "preview/PreviewControlPanel.h"

#include <gtest/gtest.h>
#include <wx/uiaction.h>

using mainwindow::Scene;
using mainwindow::SceneOptions;

namespace {

SceneOptions Options(const wxString& filter, const wxString& tabs = kDefaultCategoryTabs,
                     const wxString& favorites = wxString()) {
    SceneOptions o;
    o.parameters = [filter](DynamicParameters& p) { p.SetString("SelectedFilter", filter, false); };
    o.settings = [tabs, favorites](wxConfigBase& c) {
        c.Write("CategoryTabs", tabs);
        if (!favorites.empty()) c.Write("FavoriteFilters", favorites);
    };
    return o;
}

// Clicks (or double clicks) a filter's name in the browser, as the mouse does.
void ClickFilter(IPMHostDialog* w, const wxString& classId, bool twice) {
    IPMHostFilterbrowser* b = w->GetBrowser();
    const auto ids = b->GetCategoryItemIds();
    const auto at = std::find(ids.begin(), ids.end(), classId);
    ASSERT_NE(at, ids.end());
    const std::size_t row = std::size_t(at - ids.begin());
    ASSERT_LT(row, b->GetLayout().rows.size());
    const wxPoint p = b->GetLayout().rows[row].item.GetPosition() + wxPoint(3, 3);
    for (wxEventType type : {wxEVT_MOTION, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent e(type);
        e.SetPosition(p);
        b->OnMouse(e);
    }
    if (twice)  // the toolkit's order: the double click stands for the second press
        for (wxEventType type : {wxEVT_LEFT_DCLICK, wxEVT_LEFT_UP}) {
            wxMouseEvent e(type);
            e.SetPosition(p);
            b->OnMouse(e);
        }
    tlv::test::PumpPending();
}

// Clicks the name bar's arrow to the next filter of the category; answers that filter's class
// id, empty when there is none.
wxString ClickNextArrow(IPMHostDialog* w) {
    wxString name, next;
    if (!w->GetNameBar()->GetNeighbour(&name, &next, false)) return wxString();
    // The arrow's click carries its neighbour's class id.
    wxCommandEvent click(wxEVT_BUTTON, IPMHostFilterNamePanel::kNextId);
    click.SetString(next);
    click.SetEventObject(w->GetNameBar()->GetNextButton());
    w->GetNameBar()->GetEventHandler()->ProcessEvent(click);
    tlv::test::PumpPending();
    return next;
}

// The first value field of the filter the window shows, in Tab's order.
Slider* FirstValueField(IPMHostDialog* w) {
    for (wxWindow* stop : controls::TabOrder(w))
        if (auto* slider = dynamic_cast<Slider*>(stop);
            slider && slider->ShowsFieldFrame() && w->GetFilterHost()->GetCurrentPanel()->IsDescendant(slider))
            return slider;
    return nullptr;
}

void ChooseTab(IPMHostDialog* w, int tab) {
    w->GetCategoryTabs()->SetSelection(tab);
    tlv::test::PumpPending();
}

}  // namespace

TEST(MainWindowSelection, AClickSelectsADoubleClickAlsoHidesTheBrowser) {
    Scene scene(Options("tlv3::Fog"));
    scene.Show();
    IPMHostDialog* w = scene.Window();
    ImageBufferSet* before = w->GetBufferSet();
    ClickFilter(w, "tlv3::Ink", false);
    EXPECT_EQ(w->GetCurrentFilterId(), "tlv3::Ink");
    EXPECT_EQ(scene.Params().GetString("SelectedFilter"), "tlv3::Ink");
    EXPECT_EQ(w->GetFilterObject(), scene.Manager()->GetFilterObject("tlv3::Ink"));
    EXPECT_NE(w->GetBufferSet(), before);  // a new set for the new filter
    EXPECT_EQ(w->GetFilterHost()->GetCurrentPanel(), w->GetFilterHost()->GetPanel("tlv3::Ink"));
    EXPECT_EQ(w->GetBrowser()->GetModel().GetSelected(), "tlv3::Ink");
    EXPECT_TRUE(w->GetBrowserPanel()->IsShown());

    ClickFilter(w, "tlv3::Sunshine", true);
    EXPECT_EQ(w->GetCurrentFilterId(), "tlv3::Sunshine");
    EXPECT_FALSE(w->GetBrowserPanel()->IsShown());
    EXPECT_FALSE(w->GetCategoryTabs()->IsShown());
    EXPECT_EQ(w->GetControlPanel()->GetBrowserBar()->GetSelection(), 0);
}

TEST(MainWindowSelection, TheNameBarsArrowsStepThroughTheCategory) {
    Scene scene(Options("tlv3::Fog"));
    IPMHostDialog* w = scene.Window();
    const wxString next = ClickNextArrow(w);
    ASSERT_FALSE(next.empty());
    EXPECT_EQ(w->GetCurrentFilterId(), next);
    EXPECT_EQ(scene.Params().GetString("SelectedFilter"), next);
}

// A filter picked with the mouse, from the list or with the name bar's arrow, opens with the
// keyboard in its first value field, framed and its value selected, wherever the keyboard was:
// here in the picture, which a click there gives it, and which stays in sight (a keyboard in
// the panel of the filter left goes to the new one's anyway, as that panel hides).
TEST(MainWindowSelection, AFilterPickedWithTheMouseOpensWithTheKeyboardInItsFirstField) {
    Scene scene(Options("tlv3::Fog"));
    scene.Show();
    IPMHostDialog* w = scene.Window();
    struct Pick {
        const char* name;
        std::function<void()> pick;
    };
    const Pick picks[] = {
        {"from the list", [w] { ClickFilter(w, "tlv3::Ink", false); }},
        {"with the name bar's arrow", [w] { ClickNextArrow(w); }},
    };
    for (const Pick& c : picks) {
        SCOPED_TRACE(c.name);
        w->GetPreview()->SetFocus();
        tlv::test::PumpPending();
        ASSERT_EQ(wxWindow::FindFocus(), w->GetPreview());
        const wxString before = w->GetCurrentFilterId();
        c.pick();
        ASSERT_NE(w->GetCurrentFilterId(), before);
        Slider* first = FirstValueField(w);
        ASSERT_NE(first, nullptr) << w->GetCurrentFilterId();
        EXPECT_EQ(wxWindow::FindFocus(), first);
        EXPECT_TRUE(first->IsEditing()) << "framed, its value selected";
    }
}

TEST(MainWindowSelection, AltOneHidesAndAltTwoShowsTheBrowser) {
    Scene scene(Options("tlv3::Fog"));
    scene.Show();
    IPMHostDialog* w = scene.Window();
    w->Raise();
    w->SetFocus();
    tlv::test::PumpPending();
    wxUIActionSimulator keys;  // real key presses through the accelerator table
    keys.Char('1', wxMOD_ALT);
    tlv::test::PumpUntil([&] { return !w->GetBrowserPanel()->IsShown(); });
    EXPECT_FALSE(w->GetBrowserPanel()->IsShown());
    EXPECT_FALSE(w->GetCategoryTabs()->IsShown());
    EXPECT_EQ(w->GetControlPanel()->GetBrowserBar()->GetSelection(), 0);
    keys.Char('2', wxMOD_ALT);
    tlv::test::PumpUntil([&] { return w->GetBrowserPanel()->IsShown(); });
    EXPECT_TRUE(w->GetBrowserPanel()->IsShown());
    EXPECT_TRUE(w->GetCategoryTabs()->IsShown());
    EXPECT_EQ(w->GetControlPanel()->GetBrowserBar()->GetSelection(), 1);
    // The control panel's own browser buttons (radio box 1000) do the same.
    wxCommandEvent radio(wxEVT_RADIOBOX, kIdControlPanel);
    radio.SetInt(0);
    w->GetEventHandler()->ProcessEvent(radio);
    EXPECT_FALSE(w->GetBrowserPanel()->IsShown());
}

TEST(MainWindowSelection, TabsFollowTheStoredOrderAndPickTheCategorysFirstFilter) {
    Scene scene(Options("tlv3::Fog", "3120456"));
    scene.Show();
    IPMHostDialog* w = scene.Window();
    RoundEdgeControl* tabs = w->GetCategoryTabs();
    const char* labels[] = {"All", "Portrait", "Stylizing", "Landscape", "Traditional"};
    for (int tab = 0; tab < 5; ++tab) EXPECT_EQ(tabs->GetTab(tab)->GetLabel(), labels[tab]) << tab;
    ChooseTab(w, 1);
    EXPECT_EQ(w->GetBrowser()->GetModel().GetCategory(), kCategoryPortrait);  // code 4
    const auto ids = w->GetBrowser()->GetCategoryItemIds();
    ASSERT_FALSE(ids.empty());
    if (!IsCategoryMember(kCategoryPortrait, "tlv3::Fog")) {
        EXPECT_EQ(w->GetCurrentFilterId(), ids.front());
    }
    EXPECT_NE(std::find(ids.begin(), ids.end(), w->GetCurrentFilterId()), ids.end());
    // The name bar lists the category.
    EXPECT_EQ(w->GetNameBar()->GetCurrentIndex(),
              int(std::find(ids.begin(), ids.end(), w->GetCurrentFilterId()) - ids.begin()));
    // The browser stays visible after a tab's pick.
    EXPECT_TRUE(w->GetBrowserPanel()->IsShown());
}

TEST(MainWindowSelection, FavoritesTabShowsTheFavoritesAndPicksTheFirst) {
    Scene scene(Options("tlv3::Fog", kDefaultCategoryTabs, "tlv3::Ink,tlv3::Sunshine,"));
    scene.Show();
    IPMHostDialog* w = scene.Window();
    ChooseTab(w, 6);
    EXPECT_EQ(w->GetBrowser()->GetModel().GetCategory(), kCategoryFavorites);
    const auto ids = w->GetBrowser()->GetCategoryItemIds();
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(w->GetCurrentFilterId(), ids.front());
    mainwindow::WaitUntilPainted(w);
    tlv::test::SaveScreenshot(w, "mainwindow-favorites");
    // A current filter among the favourites stays current.
    w->SelectFilter(ids.back(), false);
    ChooseTab(w, 0);
    ChooseTab(w, 6);
    EXPECT_EQ(w->GetCurrentFilterId(), ids.back());
}

TEST(MainWindowSelection, ComingBackShowsTheFilterAsItWasLeft) {
    Scene scene(Options("tlv3::Fog"));
    scene.Show();
    IPMHostDialog* w = scene.Window();
    wxWindow* fogPanel = w->GetFilterHost()->GetCurrentPanel();
    scene.Params().SetInt("tlv3::Fog.slider1val", 33, true);
    // A control point on Fog's list: shown with Fog only.
    ControlPointType type("brush", "Brush");
    ControlPointTypeMap types{{"brush", &type}};
    PreviewChildObjectList* fogPoints = w->GetControlPointList("tlv3::Fog");
    ASSERT_NE(fogPoints, nullptr);
    auto* point = new PreviewChildGenericControlPoint(fogPoints, wxRect(0, 0, 600, 400), w->GetFont(),
                                                      wxPoint(100, 100), types, "brush");
    fogPoints->SetAllVisible(true);
    EXPECT_TRUE(point->IsVisible());

    w->SelectFilter("tlv3::Ink", false);
    EXPECT_FALSE(fogPanel->IsShown());
    EXPECT_FALSE(point->IsVisible());
    w->SelectFilter("tlv3::Fog", false);
    EXPECT_EQ(w->GetFilterHost()->GetCurrentPanel(), fogPanel);  // the same panel, not a new one
    EXPECT_TRUE(fogPanel->IsShownOnScreen());
    EXPECT_EQ(scene.Params().GetInt("tlv3::Fog.slider1val"), 33);
    EXPECT_TRUE(point->IsVisible());
    EXPECT_EQ(fogPoints->GetCount(), 1);
    // An id the manager does not know changes nothing.
    w->SelectFilter("tlv3::NotAFilter", false);
    EXPECT_EQ(w->GetCurrentFilterId(), "tlv3::Fog");
}
