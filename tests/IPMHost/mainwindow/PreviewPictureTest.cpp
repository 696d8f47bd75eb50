// The main preview shows the photo once the window is open, without a click or an
// activation from a window manager, with a filter and with none available.
#include "MainWindowScene.h"

#include "dialogs/DialogButtonPanel.h"
#include "preview/FilterThreadManager.h"
#include "preview/Preview.h"

#include <gtest/gtest.h>

using mainwindow::Scene;
using mainwindow::SceneOptions;
using mainwindow::ShowsPicture;

namespace {

SceneOptions Photo(bool filters) {
    SceneOptions o;
    o.width = 600;
    o.height = 400;
    o.filters = filters;
    return o;
}

}  // namespace

TEST(MainWindowPreview, ShowsThePhotoAfterOpeningAndAFilterSwitch) {
    Scene scene(Photo(true));
    scene.Show();
    IPMHostDialog* w = scene.Window();
    EXPECT_TRUE(ShowsPicture(w));
    w->SelectFilter("tlv3::Sunshine", false);
    EXPECT_TRUE(ShowsPicture(w));
    tlv::test::SaveScreenshot(w, "mainwindow-preview-shown");
}

TEST(MainWindowPreview, WithoutFiltersShowsTheUnfilteredPhotoAndOkStaysOff) {
    Scene scene(Photo(false));
    scene.Show();
    IPMHostDialog* w = scene.Window();
    EXPECT_TRUE(ShowsPicture(w));
    EXPECT_FALSE(wxWindow::FindWindowByName("OK", w->GetButtonRow())->IsEnabled());
    tlv::test::SaveScreenshot(w, "mainwindow-preview-no-filters");
}
