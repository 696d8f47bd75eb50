// Tints the photograph with a gradient running straight across it, from an upper colour
// to a lower colour that the user picks, with their mix in the middle.
// Panel: BiColorUserDefined.xml.
#include <algorithm>
#include <iterator>

#include "filter_interface/FilterBase.h"
#include "filter_interface/FilterRegistry.h"
#include "filters/BiColorCommon.h"

extern const char kBiColorUserDefinedXml[];

namespace {

constexpr ParamInfo kOwnRows[] = {  // SetDefaults order, colours after the sliders; the .xml must agree
    {"slider1val", 0, 360, 180},  // rotation, degrees
    {"slider2val", 0, 100, 45},   // vertical shift: gradient pivot 2048 - 20 x value
    {"slider3val", 0, 100, 50},   // blend: gradient slope 20000 / (value + 5) %
    {"slider4val", 0, 100, 50}};  // opacity, %
// Then protect shadows, protect highlights and their twins.
constexpr auto kParams = WithProtectRows(kOwnRows, /*shadows=*/0, /*highlights=*/0);
constexpr int kSliderCount = 4;  // the sliders come before the colours

constexpr const char* kUpper = "advancedColor1";
constexpr const char* kLower = "advancedColor2";
constexpr double kUpperDefault[3] = {27 / 255.0, 17 / 255.0, 115 / 255.0};  // a deep blue
constexpr double kLowerDefault[3] = {130 / 255.0, 85 / 255.0, 8 / 255.0};   // a brown

// Offsets around mid-grey, a quarter of the 8-bit difference: a component of 128/255
// gives 0, black -32, white 31. The middle colour is the two colours' mean against 85.
BiColorSet OffsetsOf(const double upper[3], const double lower[3]) {
    BiColorSet set{};
    for (int k = 0; k < 3; ++k) {
        const double u = 255 * std::clamp(upper[k], 0.0, 1.0), d = 255 * std::clamp(lower[k], 0.0, 1.0);
        set[0][k] = static_cast<int>(u - 128) / 4;  // each step truncates toward zero
        set[1][k] = static_cast<int>((u + d) / 3 - 85) / 4;
        set[2][k] = static_cast<int>(d - 128) / 4;
    }
    return set;
}

constexpr ColourRow kColours[] = {{kUpper, kUpperDefault, /*writtenAfter=*/kSliderCount, /*readAfter=*/kSliderCount},
                                  {kLower, kLowerDefault, /*writtenAfter=*/kSliderCount, /*readAfter=*/kSliderCount}};
// SetDefaults writes the twins too, so a Reset leaves the expanded page showing the values in use.
constexpr FilterShape kShape{.params = kParams, .uiXml = kBiColorUserDefinedXml, .colours = kColours};

}  // namespace

class BiColorUserDefined final : public FilterBase {
public:
    explicit BiColorUserDefined(HostInterface* host) : FilterBase(host, kShape) {}

    void Configure(const int* v) override {
        BiColorSet set = OffsetsOf(ColourAt(0), ColourAt(1));
        ShiftBiColorSet(set, v[4], v[5]);
        gradient_.Build(set, {2048 - 20 * v[1], v[2], v[0], v[3], 100, 50});
    }

    int Process(const ProcessRequest* rq) override { return gradient_.Render(*rq, host_); }

private:
    BiColorGradient gradient_;
};

static const FilterRegistrar kRegistration{{"tlv3::BiColorUserDefined", "@qelTV.filtername.BiColorUserDefined"},
                                           Create<BiColorUserDefined>, kParams};
