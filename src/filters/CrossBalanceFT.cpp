// Colour film exposed under the wrong light: daylight film under tungsten light and
// tungsten film in daylight, three degrees each, as per-channel tone curves rendered by the
// film-type designer and mixed over the photograph by a strength. Panel: CrossBalanceFT.xml.
#include <cstring>

#include "filter_interface/FilterRegistry.h"
#include "filters/FilmTypeDesigner.h"

extern const char kCrossBalanceFTXml[];

namespace {

constexpr ParamInfo kParams[] = {{"strength", 0, 100, 80}};  // share of the effect over the photograph

// One row per option, in the order of the panel's combobox: no sensitivity mix, no grain.
constexpr FilmPreset kOptions[] = {
    // 0 "Daylight To Tungsten (1)"
    {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, 2, {0, 0, 0}, 0, {{4, {{0, 160}, {22, 143}, {131, 22}, {160, 0}}}, {3, {{0, 160}, {80, 69}, {160, 0}}}, {3, {{0, 160}, {79, 91}, {160, 0}}}, {3, {{0, 160}, {81, 106}, {160, 0}}}}},
    // 1 "Daylight To Tungsten (2)"
    {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, 2, {0, 0, 0}, 0, {{4, {{0, 160}, {26, 143}, {124, 25}, {160, 0}}}, {3, {{0, 160}, {79, 62}, {160, 0}}}, {3, {{0, 160}, {79, 98}, {160, 4}}}, {3, {{0, 160}, {79, 117}, {160, 12}}}}},
    // 2 "Daylight To Tungsten (3)"
    {{0, 0, 0, 0, 0, 0}, {-5, -5, -5, -5, -5, -5}, 2, {0, 0, 0}, 0, {{4, {{0, 160}, {33, 132}, {134, 18}, {160, 0}}}, {4, {{0, 160}, {29, 105}, {78, 50}, {160, 0}}}, {4, {{0, 160}, {48, 135}, {80, 105}, {160, 4}}}, {4, {{0, 160}, {79, 130}, {127, 81}, {160, 25}}}}},
    // 3 "Tungsten To Daylight (1)"
    {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, 2, {0, 0, 0}, 0, {{4, {{0, 160}, {33, 135}, {134, 16}, {160, 0}}}, {3, {{0, 160}, {81, 86}, {160, 0}}}, {3, {{0, 160}, {80, 72}, {160, 0}}}, {3, {{0, 160}, {79, 65}, {160, 0}}}}},
    // 4 "Tungsten To Daylight (2)"
    {{0, 0, 0, 0, 0, 0}, {-3, -3, -3, -3, -3, -3}, 2, {0, 0, 0}, 0, {{4, {{0, 160}, {33, 135}, {134, 16}, {160, 0}}}, {3, {{0, 160}, {83, 99}, {160, 0}}}, {3, {{0, 160}, {80, 66}, {160, 0}}}, {4, {{0, 160}, {29, 107}, {79, 44}, {160, 0}}}}},
    // 5 "Tungsten To Daylight (3)"
    {{0, 0, 0, 0, 0, 0}, {-6, -6, -8, -10, -8, -6}, 2, {0, 0, 0}, 0, {{4, {{0, 155}, {34, 126}, {130, 29}, {160, 6}}}, {3, {{0, 160}, {85, 116}, {160, 0}}}, {4, {{0, 160}, {29, 108}, {82, 44}, {160, 0}}}, {4, {{0, 160}, {24, 108}, {80, 38}, {160, 0}}}}},
};
constexpr int kOptionCount = static_cast<int>(std::size(kOptions));

}  // namespace

class CrossBalanceFT final : public FilmTypeDesigner {
public:
    explicit CrossBalanceFT(HostInterface* host) : FilmTypeDesigner(host, kOptions[0], 0, kParams[0].def) {
        ShowDefaultFilm();
    }

    int Notify(const NotifyRequest* n) override {
        if (std::strcmp(n->name, "filmtypecombobox") != 0) return FilmTypeDesigner::Notify(n);
        if (n->newValue != nullptr) return ApplyFilmType(*static_cast<const int*>(n->newValue));
        return IPM_OK;
    }

    int GetUIXml(const char** out) override {
        *out = kCrossBalanceFTXml;
        return IPM_OK;
    }

private:
    // The strength survives a change of option; a value that names no option resets the filter.
    [[nodiscard]] int ApplyFilmType(int option) override {
        if (option < 0 || option >= kOptionCount) return SetDefaults();
        FirstFailure st;
        st += WritePreset(kOptions[option]);
        st += host_.SetInt("gammaslider", 0);
        st += host_.SetInt("saturation", 100);
        st += host_.SetInt("contrastslider", 0);
        return st.Status();
    }
};

static const FilterRegistrar kRegistration{{"tlv3::CrossBalanceFT", "@qelTV.filtername.CrossBalance"},
                                           Create<CrossBalanceFT>, kParams};
