// Checks that a filter's SetDefaults publishes its popup pictures under the names its panel
// uses, each the registry's 58 x 14 picture of consecutive ids.
#pragma once

#include <string>
#include <vector>

#include "filters/FilterHarness.h"

inline void ExpectPopupPictures(const char* classId, const std::vector<std::string>& names, int firstId) {
    DynamicParameters params;
    IPMHost host(nullptr, classId, &params);
    FilterInterface* record = GetModuleTable()->createfilter(host.GetInterface(), classId);
    ASSERT_NE(record, nullptr);
    for (std::size_t i = 0; i < names.size(); ++i) {
        HBITMAP b = nullptr;
        ASSERT_EQ(host.GetBitmap(names[i].c_str(), &b), IPM_OK) << names[i];
        ASSERT_NE(b, nullptr) << names[i];
        EXPECT_EQ(b->id, firstId + static_cast<int>(i)) << names[i];
        EXPECT_EQ(b->width, 58);
        EXPECT_EQ(b->height, 14);
    }
    record->destroy(record, nullptr);
}
