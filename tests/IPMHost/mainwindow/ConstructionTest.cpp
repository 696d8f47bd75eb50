// The main window as it opens: the button row for 0, 1 and 3 images, the start filter,
// the browser's visibility, the panel host's width and height, the image labels, the
// images' parameter blocks, and a window without filters.
#include "MainWindowScene.h"

#include "IPMHost/FilterBrowser.h"
#include "IPMHost/ImageStates.h"
#include "controls/FoldPanel.h"
#include "controls/Localization.h"
#include "controls/RoundEdgeControls.h"
#include "dialogs/DialogButtonPanel.h"
#include "dialogs/QuickSaveSlotPanel.h"
#include "filter_host/IPMHostFilterDialog.h"
#include "filter_host/IPMHostFilterNamePanel.h"
#include "preview/Navigator.h"
#include "preview/Preview.h"
#include "support/NamedInText.h"

#include <gtest/gtest.h>
#include <wx/stattext.h>

using mainwindow::Scene;
using mainwindow::SceneOptions;

namespace {

SceneOptions WithFilter(const wxString& id) {
    SceneOptions o;
    o.parameters = [id](DynamicParameters& p) { p.SetString("SelectedFilter", id, false); };
    return o;
}

}  // namespace

TEST(MainWindowConstruction, OpensWithOneImageOnTheStoredFilter) {
    Scene scene(WithFilter("tlv3::Fog"));
    scene.Show();
    IPMHostDialog* w = scene.Window();
    EXPECT_EQ(w->GetCurrentFilterId(), "tlv3::Fog");
    ASSERT_NE(w->GetFilterHost()->GetCurrentPanel(), nullptr);
    EXPECT_EQ(w->GetFilterHost()->GetPanel("tlv3::Fog"), w->GetFilterHost()->GetCurrentPanel());
    EXPECT_TRUE(w->GetFilterHost()->GetCurrentPanel()->IsShownOnScreen());
    EXPECT_TRUE(w->GetPreview()->IsShownOnScreen());
    EXPECT_TRUE(w->GetNavigator()->IsShownOnScreen());
    EXPECT_TRUE(w->GetBrowserPanel()->IsShownOnScreen());
    EXPECT_TRUE(w->GetCategoryTabs()->IsShownOnScreen());
    EXPECT_EQ(w->GetBrowser()->GetCategoryItemIds().size(), 52u);
    // Laid out side by side: browser, preview, then the side column with the panel.
    const wxRect browser = w->GetBrowserPanel()->GetScreenRect();
    const wxRect preview = w->GetPreview()->GetScreenRect();
    const wxRect host = w->GetFilterHost()->GetScreenRect();
    EXPECT_LE(browser.GetRight(), preview.GetLeft());
    EXPECT_LT(preview.GetRight(), host.GetLeft());
    EXPECT_GT(preview.width, 400);
    EXPECT_GE(w->GetSize().x, 640);
    EXPECT_GE(w->GetSize().y, 480);
    mainwindow::WaitUntilPainted(w);
    tlv::test::SaveScreenshot(w, "mainwindow-1-image");
}

// The button row by image count: the OK button's texts and state, and the navigation.
TEST(MainWindowConstruction, ButtonRowFollowsTheImageCount) {
    struct Case {
        int images;
        const char* label;
        const char* tooltip;
        bool okEnabled, navigation;
        const char* screenshot;
    };
    const Case cases[] = {
        {0, "OK", "Apply the filter and save the image", false, false, "mainwindow-0-images"},
        {1, "OK", "Apply the filter and save the image", true, false, nullptr},
        {3, "OK (3 images)", "Apply the filter to all 3 images and save them", true, true, "mainwindow-3-images"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.images);
        SceneOptions o;
        o.images = c.images;
        Scene scene(o);
        scene.Show();
        DialogButtonPanel* row = scene.Window()->GetButtonRow();
        wxWindow* ok = wxWindow::FindWindowByName("OK", row);
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok->GetLabel(), c.label);
        EXPECT_EQ(ok->GetToolTipText(), c.tooltip);
        EXPECT_EQ(ok->IsEnabled(), c.okEnabled);
        EXPECT_EQ(row->IsNavigationShown(), c.navigation);
        wxWindow* previous = row->FindWindow(kIdPreviousImage);
        wxWindow* next = row->FindWindow(kIdNextImage);
        ASSERT_TRUE(previous && next);
        EXPECT_EQ(previous->IsShownOnScreen(), c.navigation);
        EXPECT_EQ(next->IsShownOnScreen(), c.navigation);
        if (c.navigation) {
            EXPECT_EQ(row->GetImageNumberText(), "Image 1 of 3");
            EXPECT_FALSE(previous->IsEnabled());
            EXPECT_TRUE(next->IsEnabled());
        }
        if (c.screenshot) {
            EXPECT_TRUE(mainwindow::WaitUntilPainted(scene.Window()));
            tlv::test::SaveScreenshot(scene.Window(), c.screenshot);
        }
    }
}

TEST(MainWindowConstruction, AFilterTheEditionDoesNotAdmitGivesWayToTheFirstAndIsRewritten) {
    for (const char* stored : {"tlv3::NotAFilter", "TLV3::FOG", ""}) {
        SCOPED_TRACE(stored);
        Scene scene(WithFilter(stored));
        const wxString first = scene.Window()->GetFilterIds()[0];
        EXPECT_EQ(scene.Window()->GetCurrentFilterId(), first);
        EXPECT_EQ(scene.Params().GetString("SelectedFilter"), first);
        EXPECT_NE(scene.Window()->GetFilterHost()->GetPanel(first), nullptr);
    }
    Scene missing;  // nothing stored at all
    EXPECT_EQ(missing.Params().GetString("SelectedFilter"), missing.Window()->GetFilterIds()[0]);
}

TEST(MainWindowConstruction, StoredBrowserVisibilityIsHonoured) {
    for (long shown : {0L, 1L}) {
        SceneOptions o;
        o.settings = [shown](wxConfigBase& c) { c.Write("ShowFilterbrowser", shown); };
        Scene scene(o);
        scene.Show();
        EXPECT_EQ(scene.Window()->GetBrowserPanel()->IsShown(), shown == 1);
        EXPECT_EQ(scene.Window()->GetCategoryTabs()->IsShown(), shown == 1);
        if (shown == 0) {
            // The preview takes the room.
            EXPECT_LT(scene.Window()->GetPreview()->GetScreenPosition().x - scene.Window()->GetScreenPosition().x, 40);
            mainwindow::WaitUntilPainted(scene.Window());
            tlv::test::SaveScreenshot(scene.Window(), "mainwindow-browser-hidden");
        }
    }
}

TEST(MainWindowConstruction, ItalianLabelsGetAWiderPanelHost) {
    FreeLocalization();  // the first start fixes the language
    InitLocalization("it", "it", false);
    LoadLocalizationBuffer(GetBuiltInHostLocalization(), "@IPMHost");
    LoadLocalizationBuffer(GetBuiltInControlsLocalization(), "@CommonCtrl");
    {
        Scene scene(WithFilter("tlv3::ContrastOnly"));
        scene.Show();
        EXPECT_GE(scene.Window()->GetFilterHost()->GetSize().x, 285);
        EXPECT_EQ(scene.Window()->GetFilterHost()->GetMinSize().x, 285);
    }
    FreeLocalization();
    InitLocalization("en", "us", false);
    LoadLocalizationBuffer(GetBuiltInHostLocalization(), "@IPMHost");
    LoadLocalizationBuffer(GetBuiltInControlsLocalization(), "@CommonCtrl");
}

// A panel with colour pickers keeps its rows at their own height however tall the
// window: the host is as tall as its panel, and the side column scrolls when it is not.
TEST(MainWindowConstruction, PanelRowsKeepTheirHeightInATallWindow) {
    SceneOptions o;
    o.parameters = [](DynamicParameters& p) { p.SetString("SelectedFilter", "tlv3::DynamicSkinSoftener", false); };
    Scene scene(o);
    scene.Show();
    IPMHostDialog* w = scene.Window();
    const int before = w->GetPreview()->GetSize().y;
    w->SetSize(0, 0, 1200, 1150);
    // The toolkit takes the size and lays the window out at once; the server shows it at
    // that size later (and never, when the toolkit took another).
    ASSERT_EQ(w->GetSize(), wxSize(1200, 1150));
    ASSERT_TRUE(tlv::test::PumpUntil([&] {
        const std::vector<wxRect> shown = tlv::test::ServerRects(w->GetTitle());
        return std::find(shown.begin(), shown.end(), wxRect(0, 0, 1200, 1150)) != shown.end();
    }));
    EXPECT_GT(w->GetPreview()->GetSize().y, before) << "the preview takes the height";
    tlv::test::PumpPending();
    w->Update();
    wxWindow* panel = w->GetFilterHost()->GetCurrentPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(w->GetFilterHost()->GetSize().y, w->GetFilterHost()->GetBestSize().y);
    EXPECT_LE(panel->GetSize().y, panel->GetBestSize().y + 2);
    EXPECT_TRUE(mainwindow::WaitUntilPainted(w));
    tlv::test::SaveScreenshot(w, "mainwindow-tall-skin-softener");
}

TEST(MainWindowConstruction, ImageLabelsShowSizeOrMegapixelsWithIsoAndCamera) {
    struct Case {
        int width, height;
        double iso;
        const char* camera;
        wxString info;
    };
    const Case cases[] = {
        {6000, 4000, 0, "", "(6000 x 4000)"},
        {6000, 4000, 200, "", "(24.0 MP, ISO 200)"},
        {6000, 4000, 0, "Talon Z9", "(24.0 MP, " + tlv::test::Named("Talon Z9") + ")"},
        {3000, 2000, 400.7, "Talon Z9", "(6.0 MP, ISO 400, " + tlv::test::Named("Talon Z9") + ")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.info.utf8_string());
        SceneOptions o;
        o.fakeInfo = true;
        o.infoWidth = c.width;
        o.infoHeight = c.height;
        o.iso = c.iso;
        o.camera = c.camera;
        Scene scene(o);
        scene.Show();  // the labels come with the loaded image
        EXPECT_EQ(scene.Window()->GetFileNameLabel(), "harbour.jpg");
        EXPECT_EQ(scene.Window()->GetInfoLabel(), c.info);
    }
}

// Every image's block holds the parameter set as it was when the window opened.
TEST(MainWindowConstruction, EveryImageStartsWithTheParametersOfTheOpening) {
    SceneOptions o;
    o.images = 3;
    o.parameters = [](DynamicParameters& p) {
        p.SetString("SelectedFilter", "tlv3::Fog", false);
        p.SetInt("tlv3::Fog.slider1val", 73, false);
    };
    Scene scene(o);
    const std::vector<uint8_t> expected = WriteParameterBlock(scene.Params());
    ASSERT_EQ(scene.Images().List().size(), 3u);
    for (const auto& entry : scene.Images().List()) {
        EXPECT_EQ(entry->parameterBlock, expected);
        DynamicParametersHostIPM read;
        ASSERT_TRUE(ReadParameterBlock(read, entry->parameterBlock, false));
        EXPECT_EQ(read.GetInt("tlv3::Fog.slider1val"), 73);
    }
}

// No module, or an edition that admits nothing: the window still opens, says so, and
// offers nothing to apply.
TEST(MainWindowConstruction, WithoutFiltersTheWindowSaysSoAndOffersNoOK) {
    SceneOptions o;
    o.filters = false;
    Scene scene(o);
    scene.Show();
    IPMHostDialog* w = scene.Window();
    EXPECT_TRUE(w->GetCurrentFilterId().empty());
    EXPECT_EQ(w->GetFilterHost(), nullptr);
    ASSERT_NE(w->GetNoFiltersLine(), nullptr);
    EXPECT_EQ(w->GetNoFiltersLine()->GetLabel(), "No filters are available");
    EXPECT_TRUE(w->GetNoFiltersLine()->IsShownOnScreen());
    EXPECT_TRUE(w->GetBrowser()->GetCategoryItemIds().empty());
    EXPECT_EQ(w->GetNameBar()->GetCurrentIndex(), -1);
    EXPECT_FALSE(wxWindow::FindWindowByName("OK", w->GetButtonRow())->IsEnabled());
    // Selecting, tabs and OK do nothing and break nothing.
    w->SelectFilter("tlv3::Fog", false);
    w->UpdateCategoryTabs();
    wxCommandEvent ok(wxEVT_BUTTON, kIdOK);
    w->GetEventHandler()->ProcessEvent(ok);
    EXPECT_EQ(w->GetPendingEndCode(), 0);
    tlv::test::SaveScreenshot(w, "mainwindow-no-filters");
}

// The side column as stored: the quick-save section's state and slot count (clamped to
// 1-100), the navigator section's state.
TEST(MainWindowConstruction, SideSectionsAndSlotCountFollowTheSettings) {
    struct Case {
        long slots;  // -1: not stored
        long showQss, showLoupe;
        int expectedSlots;
    };
    const Case cases[] = {{-1, 0, 1, 4}, {0, 1, 0, 1}, {500, 1, 1, 100}, {7, 0, 0, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slots);
        SceneOptions o;
        o.settings = [c](wxConfigBase& config) {
            if (c.slots != -1) config.Write("QuickSaveSlotCount", c.slots);
            config.Write("ShowQSS", c.showQss);
            config.Write("ShowLoupe", c.showLoupe);
        };
        Scene scene(o);
        IPMHostDialog* w = scene.Window();
        EXPECT_EQ(w->GetQuickSavePanel()->GetSlotCount(), c.expectedSlots);
        EXPECT_EQ(w->GetSidePanel()->IsSectionShown(w->GetQuickSavePanel()), c.showQss == 1);
        EXPECT_EQ(w->GetNavigatorSection()->IsSectionShown(w->GetNavigator()), c.showLoupe == 1);
    }
}
