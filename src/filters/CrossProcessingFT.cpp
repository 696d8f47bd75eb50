// Film developed in the chemistry meant for the other kind: slide film as a negative and
// negative film as a slide. Each method is a set of tone curves with small saturation
// changes, rendered by the film-type designer and mixed over the photograph by a strength.
// Panel: CrossProcessingFT.xml.
#include <cstring>

#include "filter_interface/FilterRegistry.h"
#include "filter_interface/PopupBitmaps.h"
#include "filters/FilmTypeDesigner.h"

extern const char kCrossProcessingFTXml[];

namespace {

constexpr ParamInfo kParams[] = {
    {"strength", 0, 100, 80},                                  // share of the effect
    {"slider1adv", 0, 100, 0},   {"slider2adv", 0, 100, 0},    // protect shadows, highlights
    {"slider1adv_2", 0, 100, 0}, {"slider2adv_2", 0, 100, 0}};  // their twins

// The combobox counts a header ahead of each group: 0 heads "C41 to E6" (methods 1..13),
// 14 heads "E6 to C41" (methods 15..20).
constexpr int kSecondHeader = 14, kLastMethod = 20, kDefaultMethod = 1;
constexpr int kBrightenedMethod = 16;  // the one method that also lifts brightness and saturation
constexpr int kMethodBitmap0 = kCrossProcessingMethodBitmap0;  // one popup image per method, table order
constexpr int kMethodCount = 19;

// One row per method, in combobox order without the headers: no grain.
constexpr FilmPreset kMethods[kMethodCount] = {
    // 1 B01
    {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, 0, {0, 0, 0}, 80, {{4, {{0, 160}, {24, 144}, {120, 29}, {160, 0}}}, {3, {{20, 160}, {82, 99}, {134, 28}}}, {4, {{0, 160}, {29, 125}, {118, 50}, {160, 0}}}, {4, {{0, 140}, {35, 118}, {84, 37}, {141, 4}}}}},
    // 2 B02
    {{0, 0, 0, 0, 0, 0}, {8, 4, 0, 0, 0, 0}, 0, {0, 0, 0}, 80, {{4, {{0, 160}, {33, 136}, {123, 29}, {160, 0}}}, {4, {{0, 160}, {44, 133}, {133, 21}, {160, 0}}}, {3, {{0, 160}, {75, 79}, {155, 20}}}, {5, {{0, 149}, {10, 131}, {51, 89}, {140, 35}, {160, 15}}}}},
    // 3 B04
    {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, 0, {0, 0, 0}, 80, {{2, {{0, 160}, {160, 0}}}, {4, {{0, 160}, {85, 100}, {140, 10}, {160, 0}}}, {4, {{0, 160}, {71, 113}, {128, 44}, {160, 26}}}, {3, {{0, 133}, {83, 68}, {160, 15}}}}},
    // 4 B05
    {{0, 0, 0, 0, 0, 0}, {-3, -3, -3, -3, -4, -4}, 0, {0, 0, 0}, 80, {{4, {{0, 160}, {33, 131}, {126, 25}, {160, 0}}}, {3, {{0, 160}, {86, 84}, {160, 0}}}, {3, {{0, 160}, {89, 79}, {160, 25}}}, {5, {{0, 160}, {26, 114}, {58, 73}, {134, 29}, {160, 5}}}}},
    // 5 B10
    {{0, 0, 0, 0, 0, 0}, {2, 0, 0, -2, -2, 0}, 0, {0, 0, 0}, 80, {{4, {{0, 160}, {35, 128}, {134, 16}, {160, 0}}}, {3, {{0, 160}, {88, 124}, {160, 59}}}, {3, {{0, 160}, {96, 89}, {160, 0}}}, {3, {{0, 160}, {86, 41}, {160, 0}}}}},
    // 6 C04
    {{0, 0, 0, 0, 0, 0}, {2, 2, 0, 2, 2, 2}, 0, {0, 0, 0}, 80, {{4, {{0, 160}, {73, 95}, {95, 50}, {160, 0}}}, {3, {{0, 160}, {84, 84}, {160, 0}}}, {3, {{0, 160}, {78, 81}, {160, 0}}}, {4, {{0, 146}, {23, 120}, {108, 54}, {160, 33}}}}},
    // 7 G05
    {{0, 0, 0, 0, 0, 0}, {0, 2, 3, 2, 0, 0}, 0, {0, 0, 0}, 80, {{3, {{0, 160}, {114, 54}, {160, 0}}}, {3, {{0, 160}, {109, 66}, {160, 0}}}, {4, {{0, 158}, {19, 119}, {51, 80}, {160, 28}}}, {3, {{0, 160}, {111, 55}, {160, 34}}}}},
    // 8 L02
    {{0, 0, 0, 0, 0, 0}, {-3, -3, -3, -3, -3, -3}, 0, {0, 0, 0}, 80, {{5, {{0, 160}, {29, 135}, {45, 111}, {129, 11}, {160, 0}}}, {2, {{0, 160}, {160, 0}}}, {2, {{0, 160}, {160, 0}}}, {4, {{0, 146}, {23, 120}, {108, 54}, {160, 14}}}}},
    // 9 L03
    {{0, 0, 0, 0, 0, 0}, {-3, -3, -3, -3, -3, -3}, 0, {0, 0, 0}, 80, {{5, {{0, 160}, {31, 135}, {45, 111}, {139, 3}, {160, 0}}}, {2, {{0, 160}, {160, 0}}}, {2, {{0, 160}, {160, 0}}}, {3, {{0, 160}, {85, 63}, {160, 0}}}}},
    // 10 L08
    {{0, 0, -1, 0, 0, 0}, {7, 5, 4, 4, 4, 6}, 0, {0, 0, 0}, 80, {{6, {{0, 160}, {15, 146}, {28, 108}, {55, 40}, {83, 14}, {160, 0}}}, {3, {{0, 160}, {96, 71}, {160, 0}}}, {3, {{0, 160}, {96, 63}, {160, 0}}}, {4, {{0, 154}, {11, 140}, {71, 106}, {160, 99}}}}},
    // 11 LB04
    {{24, -22, -42, -35, -6, 25}, {4, 2, -2, -2, -2, 2}, 0, {0, 0, 0}, 80, {{4, {{0, 160}, {36, 110}, {138, 8}, {160, 0}}}, {3, {{0, 160}, {101, 71}, {160, 0}}}, {2, {{0, 160}, {160, 0}}}, {3, {{0, 160}, {45, 80}, {160, 0}}}}},
    // 12 LT04
    {{24, -22, -42, -35, -6, 25}, {4, 2, -2, -2, -2, 2}, 0, {0, 0, 0}, 80, {{4, {{0, 160}, {79, 55}, {134, 9}, {160, 0}}}, {3, {{0, 160}, {99, 78}, {160, 0}}}, {4, {{0, 160}, {66, 88}, {119, 31}, {160, 0}}}, {4, {{0, 160}, {16, 131}, {110, 70}, {160, 66}}}}},
    // 13 T04
    {{0, 0, 0, 0, 0, 0}, {-3, -3, -3, -3, -4, -4}, 0, {0, 0, 0}, 80, {{4, {{0, 160}, {26, 146}, {128, 16}, {160, 0}}}, {4, {{0, 160}, {48, 120}, {134, 28}, {160, 0}}}, {4, {{0, 160}, {28, 120}, {141, 29}, {160, 13}}}, {4, {{0, 140}, {9, 125}, {123, 61}, {160, 34}}}}},
    // 15 C01
    {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, 0, {0, 0, 0}, 80, {{4, {{0, 160}, {41, 124}, {119, 26}, {160, 0}}}, {5, {{0, 160}, {63, 115}, {80, 82}, {105, 38}, {160, 0}}}, {5, {{0, 160}, {46, 134}, {71, 90}, {98, 43}, {160, 13}}}, {4, {{0, 140}, {58, 144}, {114, 34}, {160, 0}}}}},
    // 16 L05
    {{0, 0, 0, 0, 0, 0}, {-4, -4, -4, -4, -4, -4}, 0, {0, 0, 0}, 80, {{4, {{0, 160}, {36, 140}, {96, 36}, {160, 0}}}, {2, {{0, 160}, {160, 0}}}, {3, {{0, 160}, {84, 71}, {160, 0}}}, {3, {{0, 155}, {54, 105}, {160, 40}}}}},
    // 17 L07
    {{0, 0, 0, 0, 0, 0}, {-4, -4, -4, -4, -4, -4}, 0, {0, 0, 0}, 80, {{4, {{0, 160}, {15, 146}, {33, 106}, {160, 0}}}, {3, {{0, 160}, {95, 76}, {160, 0}}}, {3, {{0, 160}, {96, 63}, {160, 0}}}, {4, {{0, 154}, {11, 140}, {73, 94}, {160, 63}}}}},
    // 18 T01
    {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, 0, {0, 0, 0}, 80, {{4, {{0, 160}, {29, 133}, {129, 29}, {160, 0}}}, {3, {{0, 160}, {86, 80}, {160, 0}}}, {3, {{0, 160}, {90, 65}, {160, 0}}}, {4, {{0, 154}, {11, 140}, {140, 40}, {160, 23}}}}},
    // 19 Y02
    {{0, 0, 0, 0, 0, 0}, {3, 2, -4, -4, -4, -4}, 0, {0, 0, 0}, 80, {{4, {{0, 160}, {20, 149}, {150, 5}, {160, 0}}}, {2, {{0, 160}, {160, 0}}}, {3, {{0, 160}, {81, 70}, {160, 0}}}, {3, {{0, 160}, {41, 119}, {160, 56}}}}},
    // 20 Y06
    {{24, -22, -42, -35, -6, 25}, {3, 3, 0, 0, 0, 3}, 0, {0, 0, 0}, 80, {{2, {{0, 160}, {160, 0}}}, {3, {{0, 160}, {104, 73}, {160, 0}}}, {3, {{0, 160}, {80, 98}, {160, 0}}}, {4, {{0, 160}, {15, 140}, {64, 103}, {160, 88}}}}},
};

// Row of a method value; -1 for the headers and values that name no method.
int MethodRow(int value) {
    if (value < 1 || value > kLastMethod || value == kSecondHeader) return -1;
    return value < kSecondHeader ? value - 1 : value - 2;
}

}  // namespace

class CrossProcessingFT final : public FilmTypeDesigner {
public:
    explicit CrossProcessingFT(HostInterface* host)
        : FilmTypeDesigner(host, kMethods[MethodRow(kDefaultMethod)], kDefaultMethod, kParams[0].def),
          bitmaps_(kMethodBitmap0, "popupa", /*digits=*/2, /*firstNumber=*/0) {  // "popupa00" .. "popupa18"
        ShowPopups(bitmaps_);
        (void)UpdateCurves();  // best effort: SetDefaults publishes the curves and answers for it
    }

    int Notify(const NotifyRequest* n) override {
        FirstFailure st;
        if (std::strcmp(n->name, "filmtypecombobox") == 0 && n->newValue != nullptr)
            st += ApplyFilmType(*static_cast<const int*>(n->newValue));
        st += FilmTypeDesigner::Notify(n);
        return st.Status();
    }

    int GetUIXml(const char** out) override {
        *out = kCrossProcessingFTXml;
        return IPM_OK;
    }

private:
    // Strength and the protect sliders survive a change of method; a header or a value that
    // names no method resets the filter.
    [[nodiscard]] int ApplyFilmType(int value) override {
        const int row = MethodRow(value);
        if (row < 0) return SetDefaults();
        FirstFailure st;
        st += WritePreset(kMethods[row]);
        const bool brightened = value == kBrightenedMethod;
        st += host_.SetInt("gammaslider", brightened ? 26 : 0);
        st += host_.SetInt("saturation", brightened ? 104 : 100);
        st += host_.SetInt("contrastslider", 0);
        return st.Status();
    }

    PopupBitmaps<kMethodCount> bitmaps_;
};

static const FilterRegistrar kRegistration{{"tlv3::CrossProcessingFT", "@qelTV.filtername.CrossProcessing"},
                                           Create<CrossProcessingFT>, kParams};
