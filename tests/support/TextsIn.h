// The program's texts in one language for as long as the object lives, English again after.
#pragma once

#include "controls/Localization.h"

namespace tlv::test {

class TextsIn {
public:
    TextsIn(const char* language, const char* region, bool metric = false) : metric_(metric) {
        Load(language, region);
    }
    ~TextsIn() { Load("en", "us"); }
    TextsIn(const TextsIn&) = delete;
    TextsIn& operator=(const TextsIn&) = delete;

private:
    void Load(const char* language, const char* region) const {
        FreeLocalization();
        InitLocalization(language, region, metric_);
        LoadLocalizationBuffer(GetBuiltInHostLocalization(), "@IPMHost");
        LoadLocalizationBuffer(GetBuiltInControlsLocalization(), "@CommonCtrl");
    }
    bool metric_;
};

}  // namespace tlv::test
