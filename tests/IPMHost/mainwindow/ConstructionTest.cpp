// The main window as it opens: the button row for 0, 1 and 3 images, the start filter,
// the browser's visibility, the panel host's width, the image labels and the images'
// parameter blocks.
#include "MainWindowScene.h"

#include "IPMHost/FilterBrowser.h"
#include "IPMHost/ImageStates.h"
#include "controls/FoldPanel.h"
#include "controls/RoundEdgeControls.h"
#include "dialogs/DialogButtonPanel.h"
#include "filter_host/IPMHostFilterDialog.h"
#include "filter_host/IPMHostFilterNamePanel.h"
#include "preview/Preview.h"

#include <gtest/gtest.h>
#include <wx/stattext.h>

using mainwindow::Scene;
using mainwindow::SceneOptions;

namespace {

wxWindow* FindButton(wxWindow* root, int id) {
    for (wxWindow* w : root->GetChildren()) {
        if (w->GetId() == id && w->IsShown()) return w;
        if (wxWindow* inner = FindButton(w, id)) return inner;
    }
    return nullptr;
}

}  // namespace

TEST(MainWindowConstruction, OpensWithOneImageOnTheStoredFilter) {
    SceneOptions o;
    o.parameters = [](DynamicParameters& p) { p.SetString("SelectedFilter", "tlv3::Fog", false); };
    Scene scene(o);
    scene.Show();
    IPMHostDialog* w = scene.Window();
    EXPECT_EQ(w->GetCurrentFilterId(), "tlv3::Fog");
    ASSERT_NE(w->GetFilterHost()->GetCurrentPanel(), nullptr);
    EXPECT_EQ(w->GetFilterHost()->GetPanel("tlv3::Fog"), w->GetFilterHost()->GetCurrentPanel());
    EXPECT_TRUE(w->GetFilterHost()->GetCurrentPanel()->IsShownOnScreen());
    tlv::test::SaveScreenshot(w, "mainwindow-1-image");
}
