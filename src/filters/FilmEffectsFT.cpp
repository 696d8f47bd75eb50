// Simulates 33 colour film stocks. Choosing a film writes its sensitivities, saturations,
// grain and tone curves into the film-type designer's parameters; brightness and contrast
// act on top of every film, and the designer renders. Panel: FilmEffectsFT.xml.
#include <cstring>

#include "filter_interface/FilterRegistry.h"
#include "filters/FilmTypeDesigner.h"

extern const char kFilmEffectsFTXml[];

namespace {

constexpr ParamInfo kParams[] = {  // the panel's sliders; the designer writes the rest
    {"gammaslider", -100, 100, 0},  {"contrastslider", -100, 100, 0},  // brightness, contrast
    {"sensitivityred", -100, 100, -8},    {"sensitivityyellow", -100, 100, 15},  // film 0's values
    {"sensitivitygreen", -100, 100, -11}, {"sensitivitycyan", -100, 100, 16},
    {"sensitivityblue", -100, 100, 20},   {"sensitivitymagenta", -100, 100, 17},
    {"saturationred", -50, 50, -7},       {"saturationyellow", -50, 50, 8},
    {"saturationgreen", -50, 50, 13},     {"saturationcyan", -50, 50, -13},
    {"saturationblue", -50, 50, -7},      {"saturationmagenta", -50, 50, -4},
    {"opacityhilights", 0, 100, 2},       {"opacitymidtones", 0, 100, 16},
    {"opacityshadows", 0, 100, 6},        {"grainsaturation", 0, 100, 55},
    {"slider1adv", 0, 100, 0},   {"slider2adv", 0, 100, 0},     // protect shadows, highlights
    {"slider1adv_2", 0, 100, 0}, {"slider2adv_2", 0, 100, 0}};  // their twins
constexpr int kStrength = 100;  // the full film look

// One row per film type, in the order of the panel's combobox.
constexpr FilmPreset kFilms[] = {
    // 0 "Agfa Optima 400"
    {{-8, 15, -11, 16, 20, 17}, {-7, 8, 13, -13, -7, -4}, 2, {2, 16, 6}, 55, {{4, {{0, 160}, {33, 135}, {125, 18}, {160, 0}}}, kIdentityFilmCurve, kIdentityFilmCurve, kIdentityFilmCurve}},
    // 1 "Fuji 160C"
    {{9, 15, -6, 12, 8, 10}, {-5, 5, 14, 13, 10, 8}, 1, {8, 13, 7}, 33, {{4, {{0, 160}, {30, 141}, {121, 27}, {160, 0}}}, kIdentityFilmCurve, kIdentityFilmCurve, kIdentityFilmCurve}},
    // 2 "Fuji 160S"
    {{7, 17, -16, 11, 4, -12}, {4, 12, 12, 3, 6, -8}, 1, {8, 12, 7}, 36, {{4, {{0, 160}, {34, 136}, {121, 38}, {160, 0}}}, {4, {{0, 160}, {27, 140}, {120, 34}, {160, 0}}}, {2, {{0, 160}, {159, 0}}}, kIdentityFilmCurve}},
    // 3 "Fuji 400H"
    {{11, 24, -16, 11, 4, -12}, {4, 8, 8, 3, 6, -8}, 2, {10, 15, 7}, 55, {{4, {{0, 160}, {34, 136}, {121, 38}, {160, 0}}}, {4, {{0, 160}, {27, 140}, {120, 34}, {160, 0}}}, {2, {{0, 160}, {159, 0}}}, kIdentityFilmCurve}},
    // 4 "Fuji 800Z"
    {{-8, 13, -7, 6, 3, 6}, {-8, -6, 18, 6, 10, 4}, 2, {12, 22, 15}, 36, {{4, {{0, 160}, {36, 138}, {113, 38}, {160, 0}}}, {4, {{0, 160}, {38, 142}, {115, 34}, {160, 0}}}, {2, {{0, 160}, {159, 0}}}, kIdentityFilmCurve}},
    // 5 "Fuji Superia 100"
    {{10, 11, 25, 9, 16, 6}, {-11, -4, 3, -12, 5, -7}, 1, {2, 11, 4}, 25, {{4, {{0, 160}, {34, 138}, {104, 47}, {160, 0}}}, kIdentityFilmCurve, kIdentityFilmCurve, kIdentityFilmCurve}},
    // 6 "Fuji Superia 200"
    {{10, 11, 25, 9, 16, 6}, {-11, -4, 3, -12, 5, -7}, 1, {2, 18, 10}, 35, {{4, {{0, 160}, {36, 138}, {101, 48}, {160, 0}}}, kIdentityFilmCurve, kIdentityFilmCurve, kIdentityFilmCurve}},
    // 7 "Fuji Superia 400"
    {{10, 11, 25, 9, 16, 6}, {-11, -4, 3, -12, 5, -7}, 2, {2, 16, 12}, 60, {{4, {{0, 160}, {38, 141}, {101, 48}, {160, 0}}}, kIdentityFilmCurve, kIdentityFilmCurve, kIdentityFilmCurve}},
    // 8 "Fuji Superia 800"
    {{10, 11, 25, 9, 16, 6}, {-11, -4, 3, -12, 5, -7}, 3, {2, 22, 15}, 45, {{4, {{0, 160}, {38, 141}, {101, 48}, {160, 0}}}, kIdentityFilmCurve, kIdentityFilmCurve, kIdentityFilmCurve}},
    // 9 "Fuji Superia 1600"
    {{10, 11, 25, 9, 16, 6}, {-11, -4, 3, -12, 5, -7}, 4, {7, 24, 20}, 65, {{4, {{0, 160}, {38, 141}, {101, 48}, {160, 0}}}, kIdentityFilmCurve, kIdentityFilmCurve, kIdentityFilmCurve}},
    // 10 "Fujichrome Astia 100F"
    {{11, -7, 13, 8, -13, -7}, {8, 3, 15, -5, 8, 4}, 1, {4, 13, 6}, 70, {{6, {{0, 160}, {27, 140}, {52, 116}, {95, 50}, {123, 24}, {160, 0}}}, kIdentityFilmCurve, kIdentityFilmCurve, kIdentityFilmCurve}},
    // 11 "Fujichrome Provia 100F"
    {{15, 25, 28, 9, -21, -7}, {-4, -11, 17, 7, 17, -7}, 1, {4, 13, 8}, 40, {{4, {{0, 160}, {41, 133}, {105, 43}, {160, 0}}}, kIdentityFilmCurve, kIdentityFilmCurve, kIdentityFilmCurve}},
    // 12 "Fujichrome Provia 400F"
    {{15, 25, 28, 9, -21, -7}, {-4, -11, 17, 7, 17, -7}, 2, {7, 18, 12}, 45, {{4, {{0, 160}, {41, 133}, {105, 43}, {160, 0}}}, kIdentityFilmCurve, kIdentityFilmCurve, kIdentityFilmCurve}},
    // 13 "Fujichrome Sensia 100"
    {{13, 12, 20, 8, -20, 10}, {7, 3, 7, 3, 11, -6}, 1, {4, 8, 4}, 20, {{5, {{0, 160}, {26, 145}, {56, 108}, {120, 31}, {160, 0}}}, kIdentityFilmCurve, kIdentityFilmCurve, kIdentityFilmCurve}},
    // 14 "Fujichrome Sensia 200"
    {{13, 12, 20, 8, -20, 10}, {7, 3, 7, 3, 11, -6}, 1, {8, 14, 6}, 30, {{5, {{0, 160}, {32, 142}, {56, 108}, {121, 27}, {160, 0}}}, kIdentityFilmCurve, kIdentityFilmCurve, kIdentityFilmCurve}},
    // 15 "Fujichrome Velvia 100"
    {{21, 16, 45, 9, -38, 13}, {18, 10, 38, 17, 36, 12}, 0, {6, 4, 3}, 8, {{5, {{0, 160}, {44, 129}, {94, 57}, {107, 45}, {160, 0}}}, kIdentityFilmCurve, kIdentityFilmCurve, kIdentityFilmCurve}},
    // 16 "Kodachrome 64"
    {{13, 30, 28, -34, -33, 18}, {17, 11, 38, 16, 43, -14}, 0, {3, 6, 2}, 6, {{5, {{0, 160}, {37, 135}, {71, 78}, {121, 35}, {160, 0}}}, kIdentityFilmCurve, kIdentityFilmCurve, kIdentityFilmCurve}},
    // 17 "Kodachrome 64 (Professional)"
    {{4, 30, 28, -34, -33, 18}, {17, 19, 38, 16, 43, -14}, 0, {2, 3, 2}, 6, {{5, {{0, 160}, {37, 135}, {74, 72}, {121, 35}, {160, 0}}}, kIdentityFilmCurve, kIdentityFilmCurve, kIdentityFilmCurve}},
    // 18 "Kodachrome 200"
    {{4, 30, 28, -34, -33, 18}, {17, 11, 38, 16, 43, -14}, 1, {7, 18, 4}, 80, {{5, {{0, 160}, {37, 135}, {74, 72}, {121, 35}, {160, 0}}}, kIdentityFilmCurve, kIdentityFilmCurve, kIdentityFilmCurve}},
    // 19 "Kodak Ektachrome 64 Pro"
    {{18, 25, -17, 9, -18, -22}, {4, -8, -6, 17, 25, -6}, 0, {7, 12, 6}, 15, {{4, {{0, 160}, {45, 131}, {103, 48}, {160, 0}}}, kIdentityFilmCurve, kIdentityFilmCurve, kIdentityFilmCurve}},
    // 20 "Kodak Ektachrome 400xPro"
    {{18, 25, -17, 9, -18, -22}, {7, -4, -6, 20, 31, -6}, 2, {12, 15, 7}, 45, {{4, {{0, 160}, {61, 116}, {96, 57}, {160, 0}}}, kIdentityFilmCurve, kIdentityFilmCurve, kIdentityFilmCurve}},
    // 21 "Kodak Ektachrome E100G"
    {{18, 25, -17, 9, -18, -22}, {12, 4, 4, 24, 28, -6}, 1, {8, 18, 8}, 18, {{4, {{0, 160}, {57, 115}, {99, 59}, {160, 0}}}, kIdentityFilmCurve, kIdentityFilmCurve, kIdentityFilmCurve}},
    // 22 "Kodak Elite Chrome 100"
    {{21, -8, -28, -19, 22, 10}, {21, -12, -11, -15, 8, 20}, 1, {7, 15, 5}, 90, {{5, {{0, 160}, {26, 138}, {77, 75}, {120, 31}, {160, 0}}}, kIdentityFilmCurve, kIdentityFilmCurve, kIdentityFilmCurve}},
    // 23 "Kodak Elite Chrome 200"
    {{21, -8, -28, -19, 22, 10}, {21, -12, -11, -15, 8, 20}, 2, {10, 18, 10}, 90, {{5, {{0, 160}, {32, 135}, {77, 75}, {120, 31}, {160, 0}}}, kIdentityFilmCurve, kIdentityFilmCurve, kIdentityFilmCurve}},
    // 24 "Kodak Gold 100"
    {{17, 18, 16, -15, -8, 15}, {11, 13, 8, 8, 6, 15}, 2, {7, 14, 6}, 85, {{5, {{0, 160}, {41, 132}, {97, 50}, {112, 39}, {160, 0}}}, kIdentityFilmCurve, kIdentityFilmCurve, kIdentityFilmCurve}},
    // 25 "Kodak Gold 200"
    {{17, 18, 16, -15, -8, 15}, {11, 13, 8, 8, 6, 15}, 3, {9, 16, 9}, 85, {{5, {{0, 160}, {41, 132}, {97, 50}, {112, 39}, {160, 0}}}, kIdentityFilmCurve, kIdentityFilmCurve, kIdentityFilmCurve}},
    // 26 "Kodak Max 400"
    {{20, 25, 16, -20, -13, 16}, {8, 3, 4, 7, 6, 6}, 3, {10, 19, 9}, 94, {{5, {{0, 160}, {34, 138}, {90, 66}, {125, 36}, {160, 0}}}, kIdentityFilmCurve, kIdentityFilmCurve, kIdentityFilmCurve}},
    // 27 "Kodak Portra 160NC"
    {{16, 17, -13, -9, 1, 18}, {-6, -5, -10, -8, -6, -7}, 0, {7, 12, 3}, 18, {{4, {{0, 160}, {57, 114}, {98, 55}, {160, 0}}}, kIdentityFilmCurve, kIdentityFilmCurve, kIdentityFilmCurve}},
    // 28 "Kodak Portra 160VC"
    {{16, 17, -13, -9, 1, 18}, {-10, 12, 9, 8, 15, 3}, 0, {7, 12, 3}, 18, {{4, {{0, 160}, {57, 114}, {98, 55}, {160, 0}}}, kIdentityFilmCurve, kIdentityFilmCurve, kIdentityFilmCurve}},
    // 29 "Kodak Portra 400NC"
    {{19, 18, -18, -9, 9, 18}, {-6, -5, -10, -8, -6, -7}, 1, {13, 22, 10}, 18, {{4, {{0, 160}, {56, 119}, {94, 57}, {160, 0}}}, kIdentityFilmCurve, kIdentityFilmCurve, kIdentityFilmCurve}},
    // 30 "Kodak Portra 400VC"
    {{16, 17, -13, -9, 1, 18}, {-10, 12, 9, 8, 15, 3}, 1, {13, 22, 10}, 18, {{4, {{0, 160}, {58, 121}, {100, 56}, {160, 0}}}, kIdentityFilmCurve, kIdentityFilmCurve, kIdentityFilmCurve}},
    // 31 "Kodak Ultra Color 100UC"
    {{18, 43, 24, 4, 18, -12}, {-13, 25, 9, -6, 12, 6}, 0, {7, 15, 6}, 25, {{4, {{0, 160}, {58, 113}, {98, 55}, {160, 0}}}, kIdentityFilmCurve, kIdentityFilmCurve, kIdentityFilmCurve}},
    // 32 "Kodak Ultra Color 400UC"
    {{18, 43, 24, 4, 18, -12}, {-13, 25, 9, -6, 12, 6}, 2, {12, 18, 8}, 75, {{4, {{0, 160}, {58, 113}, {98, 55}, {160, 0}}}, kIdentityFilmCurve, kIdentityFilmCurve, kIdentityFilmCurve}},};
constexpr int kFilmCount = static_cast<int>(std::size(kFilms));

}  // namespace

class FilmEffectsFT final : public FilmTypeDesigner {
public:
    explicit FilmEffectsFT(HostInterface* host) : FilmTypeDesigner(host, kFilms[0], 0, kStrength) { ShowDefaultFilm(); }

    int Notify(const NotifyRequest* n) override {
        if (std::strcmp(n->name, "filmtypecombobox") == 0 && n->newValue != nullptr) {
            const int film = *static_cast<const int*>(n->newValue);
            if (film >= 0) {
                if (const int st = ApplyFilmType(film); st != IPM_OK) return st;
                // a new film shows its luminance curve first
                if (const int st = host_.SetInt("curvesRGB", 0); st != IPM_OK) return st;
            }
        }
        // The spline control shows the curve that the channel combobox names.
        if (int channel = 0; host_.GetInt("curvesRGB", &channel) == IPM_OK && channel >= 0 && channel <= 3)
            if (const int st = host_.SetInt("curves.channel", channel); st != IPM_OK) return st;
        return FilmTypeDesigner::Notify(n);
    }

    int GetUIXml(const char** out) override {
        *out = kFilmEffectsFTXml;
        return IPM_OK;
    }

private:
    // Brightness, contrast, strength, the channel and the protect sliders survive a change
    // of film; a value that names no film resets the whole filter.
    [[nodiscard]] int ApplyFilmType(int film) override {
        return film < 0 || film >= kFilmCount ? SetDefaults() : WritePreset(kFilms[film]);
    }
};

static const FilterRegistrar kRegistration{{"tlv3::FilmEffectsFT", "@qelTV.filtername.FilmEffects"},
                                           Create<FilmEffectsFT>, kParams};
