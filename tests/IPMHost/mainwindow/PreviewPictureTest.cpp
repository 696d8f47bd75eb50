// The main preview shows the photo once the window is open, without a click or an
// activation from a window manager, with a filter and with none available.
#include "MainWindowScene.h"

#include "dialogs/DialogButtonPanel.h"
#include "preview/FilterThreadManager.h"
#include "preview/Preview.h"
#include "support/NamedInText.h"
#include "support/RefuseAllocations.h"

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

// While the photo's buffers at 1/8 cannot have their memory, the pane names the photo with the
// memory reason, as it does one that cannot be read; a filter picked later whose buffers
// have theirs takes the words back. The window goes on either way.
TEST(MainWindowPreview, APreviewWithoutItsMemoryNamesThePhotoWithTheMemoryReason) {
    SceneOptions o = Photo(true);
    o.width = 4000;
    o.height = 3000;  // at 1/8: 500 x 375 pixels, 562,500 bytes a buffer
    Scene scene(o);
    scene.Show();
    IPMHostDialog* w = scene.Window();
    w->SelectFilter("tlv3::ContrastOnly", false);
    w->SelectFilter("tlv3::Sunshine", false);
    ASSERT_EQ(w->GetUnreadableReason(), 0);
    {
        const tlv::test::RefuseAllocationsAbove refuse(400000);
        w->SelectFilter("tlv3::ContrastOnly", false);
    }
    EXPECT_EQ(w->GetUnreadableReason(), int(LoadMemory));
    EXPECT_EQ(w->GetPreview()->GetLabel(),
              "The file " + tlv::test::Named("image0.png") +
                  " could not be read: it is too big, or there is not enough memory.");
    w->SelectFilter("tlv3::Sunshine", false);
    EXPECT_EQ(w->GetUnreadableReason(), 0);
    EXPECT_TRUE(ShowsPicture(w));
}

