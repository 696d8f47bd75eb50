// The pictures a filter's panel shows are bitmaps, made once the toolkit runs: the module
// manager publishes them when it makes the filter's first instance (its other duties need no
// display and are tested in FilterModuleManagerTest).
#include "filter_host/FilterModuleManager.h"

#include <gtest/gtest.h>

#include "controls/Localization.h"
#include "core/DynamicParameters.h"
#include "filter_host/IPMFilterObject.h"

TEST(FilterModuleManager, TheFirstInstanceMadePublishesItsPanelPictures) {
    FreeLocalization();
    InitLocalization("en", "us", true);
    DynamicParametersHostIPM parameters;
    FilterModuleManager manager{nullptr, &parameters, wxSize(64, 48), wxRect(0, 0, 64, 48), kModeRGB};
    manager.SetKeyPrefix("@qelTV");
    ASSERT_EQ(manager.LoadFilterModule("", true), IPM_OK);
    ASSERT_NE(manager.GetInstance("tlv3::BWConversion"), nullptr);
    for (const char* picture : {"shadows_small", "hilights_small"})
        EXPECT_TRUE(parameters.GetBitmap(wxString("tlv3::BWConversion.") + picture).IsOk()) << picture;
    FreeLocalization();
}
