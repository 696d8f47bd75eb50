// Checks that a filter's SetDefaults publishes its popup pictures under the names its panel
// uses, each the registry's 58 x 14 picture of consecutive ids.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "filters/FilterHarness.h"

// The names a panel gives a run of pictures: stem1, stem2 ... stemN, the numbers padded
// with zeros to `digits` ("popupa01").
inline std::vector<std::string> NumberedNames(const std::string& stem, int count, int digits = 1) {
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i) {
        std::string n = std::to_string(i);
        if (n.size() < static_cast<std::size_t>(digits)) n.insert(0, static_cast<std::size_t>(digits) - n.size(), '0');
        names.push_back(stem + n);
    }
    return names;
}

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
