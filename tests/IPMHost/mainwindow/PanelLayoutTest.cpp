// Every filter's panel as the main window's panel host lays it out, switching from panel to
// panel as a user does: no visible control is squeezed to nothing, no two visible controls
// side by side cover each other, and no panel is stretched past its own height (its
// colour-picker rows would grow and part their labels from their controls).
#include "MainWindowScene.h"

#include "controls/Localization.h"
#include "controls/Twirler.h"
#include "dialogs/HistogramDisplay.h"
#include "filter_host/IPMHostFilterDialog.h"
#include "preview/FilterThreadManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using mainwindow::Scene;

namespace {

std::string Describe(const wxWindow* w) {
    const wxRect r = w->GetRect();
    return wxString(w->GetClassInfo()->GetClassName()).ToStdString() + " \"" + w->GetName().ToStdString() + "\" at " +
           std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

// The faults under `parent`: visible children of no width or height, and visible
// siblings whose rectangles intersect.
void CollectLayoutFaults(const wxWindow* parent, std::vector<std::string>& faults) {
    std::vector<const wxWindow*> shown;
    for (const wxWindow* child : parent->GetChildren())
        if (!child->IsTopLevel() && child->IsShown()) shown.push_back(child);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const wxRect r = shown[i]->GetRect();
        if (r.width <= 0 || r.height <= 0) faults.push_back("empty: " + Describe(shown[i]));
        for (std::size_t j = i + 1; j < shown.size(); ++j)
            if (r.Intersects(shown[j]->GetRect()))
                faults.push_back("overlap: " + Describe(shown[i]) + " and " + Describe(shown[j]));
        CollectLayoutFaults(shown[i], faults);
    }
}

// Shows every filter in turn at each window size and checks its panel.
void WalkAllPanels(IPMHostDialog* w, const std::vector<wxSize>& sizes, const std::string& shotPrefix) {
    ASSERT_EQ(w->GetFilterIds().size(), 52u);
    for (const wxSize& size : sizes) {
        w->SetSize(wxRect(wxPoint(0, 0), size));
        for (const wxString& id : w->GetFilterIds()) {
            SCOPED_TRACE(id.ToStdString() + " at " + std::to_string(size.x) + "x" + std::to_string(size.y));
            w->SelectFilter(id, false);
            tlv::test::PumpPending();
            wxWindow* panel = w->GetFilterHost()->GetCurrentPanel();
            ASSERT_NE(panel, nullptr);
            ASSERT_TRUE(panel->IsShownOnScreen());
            EXPECT_EQ(panel->GetSize().y, panel->GetBestSize().y);
            std::vector<std::string> faults;
            CollectLayoutFaults(panel, faults);
            for (const std::string& fault : faults) ADD_FAILURE() << fault;
            if (id == "tlv3::Vignette" || id == "tlv3::Colorize") {
                mainwindow::WaitUntilPainted(w);
                tlv::test::SaveScreenshot(w, shotPrefix + id.AfterLast(':').ToStdString() + "-" +
                                                 std::to_string(size.y));
            }
        }
    }
}

void UseLanguage(const char* language, const char* region) {
    FreeLocalization();
    InitLocalization(language, region, false);
    LoadLocalizationBuffer(GetBuiltInHostLocalization(), "@IPMHost");
    LoadLocalizationBuffer(GetBuiltInControlsLocalization(), "@CommonCtrl");
}

}  // namespace

// A usual, the smallest and a tall narrow window; the filters in the browser's order, so
// short panels follow tall ones.
TEST(MainWindowPanelLayout, EveryFilterPanelKeepsEachControlWholeAndApart) {
    Scene scene;
    scene.Show();
    WalkAllPanels(scene.Window(), {wxSize(1280, 960), wxSize(640, 480), wxSize(700, 1100)}, "mainwindow-panel-");
}

// Italian labels widen the host to 285 pixels; its height still follows each panel.
TEST(MainWindowPanelLayout, ItalianPanelsKeepEachControlWholeAndApart) {
    UseLanguage("it", "it");
    {
        Scene scene;
        scene.Show();
        EXPECT_GE(scene.Window()->GetFilterHost()->GetSize().x, 285);
        WalkAllPanels(scene.Window(), {wxSize(1280, 960), wxSize(640, 480)}, "mainwindow-panel-it-");
    }
    UseLanguage("en", "us");
}

// Opening a panel's sections by their headers makes the panel taller: the host follows, so
// the opened content is whole and nothing below it is pushed under it; the advanced
// section's histogram shows the filtered picture, whichever way its buffer was filled.
TEST(MainWindowPanelLayout, OpenedSectionsGetTheirRoom) {
    Scene scene;
    scene.Show();
    IPMHostDialog* w = scene.Window();
    for (const char* id : {"tlv3::ContrastOnly", "tlv3::FilmEffectsFT", "tlv3::Sunshine"}) {
        SCOPED_TRACE(id);
        w->SelectFilter(id, false);
        tlv::test::PumpPending();
        wxWindow* panel = w->GetFilterHost()->GetCurrentPanel();
        const int closedHeight = panel->GetSize().y;
        std::vector<Twirler*> twirlers;
        std::function<void(wxWindow*)> collect = [&](wxWindow* parent) {
            for (wxWindow* child : parent->GetChildren()) {
                if (auto* t = dynamic_cast<Twirler*>(child)) twirlers.push_back(t);
                collect(child);
            }
        };
        collect(panel);
        ASSERT_FALSE(twirlers.empty());
        for (Twirler* t : twirlers) {
            if (t->IsOpen()) continue;
            wxCommandEvent click(wxEVT_BUTTON, Twirler::kHeaderId);
            click.SetEventObject(t->GetHeader());
            t->GetEventHandler()->ProcessEvent(click);
            tlv::test::PumpPending();
            EXPECT_TRUE(t->IsOpen());
        }
        EXPECT_GT(panel->GetSize().y, closedHeight);
        EXPECT_EQ(panel->GetSize().y, panel->GetBestSize().y);
        std::vector<std::string> faults;
        CollectLayoutFaults(panel, faults);
        for (const std::string& fault : faults) ADD_FAILURE() << fault;
        // The opened advanced section's histogram shows the filtered picture.
        auto* histogram = dynamic_cast<HistogramDisplay*>(panel->FindWindow("AdvancedHistogram"));
        ASSERT_NE(histogram, nullptr);
        EXPECT_TRUE(tlv::test::PumpUntil([&] { return histogram->GetModel().total > 0; }));
        EXPECT_TRUE(mainwindow::WaitUntilPainted(w));
        tlv::test::PumpPending();
        tlv::test::SaveScreenshot(w, "mainwindow-sections-open-" + wxString(id).AfterLast(':').ToStdString());
    }
}
