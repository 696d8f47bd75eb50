// A fixture with the program's English texts for the duration of each test, none after it.
#pragma once

#include "controls/Localization.h"

#include <gtest/gtest.h>

namespace tlv::test {

class EnglishTexts : public testing::Test {
protected:
    void SetUp() override {
        FreeLocalization();
        InitLocalization("en", "us", false);
        LoadLocalizationBuffer(GetBuiltInHostLocalization(), "@IPMHost");
        LoadLocalizationBuffer(GetBuiltInControlsLocalization(), "@CommonCtrl");
    }
    void TearDown() override { FreeLocalization(); }
};

}  // namespace tlv::test
