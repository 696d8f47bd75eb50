// Gives a photograph a colour style: pulls each pixel toward its grey value, shifts each
// channel by an amount taken from a picked colour, then steepens the tones around a point
// a little above mid-grey. Panel: ColorStylizer.xml.
#include <algorithm>
#include <array>
#include <iterator>

#include "filter_interface/FilterBase.h"
#include "filter_interface/FilterRegistry.h"
#include "filter_interface/KernelFrame.h"
#include "filter_interface/ToneCurve.h"

extern const char kColorStylizerXml[];

namespace {

constexpr ParamInfo kOwnRows[] = {  // SetDefaults order, with "advancedColor1" after the first two
    {"slider1val", 0, 100, 30},    // saturation: share of the colour kept (100 keeps 100/120)
    {"slider2val", 0, 100, 40}};   // contrast: slope 100 + 2 x contrast percent
// Then protect shadows, protect highlights and their twins.
constexpr auto kParams = WithProtectRows(kOwnRows, /*shadows=*/0, /*highlights=*/0);
constexpr double kDefaultColour[3] = {100 / 255.0, 80 / 255.0, 50 / 255.0};  // a warm brown
constexpr int kContrastPivot = 1200;  // a little above mid-grey (1024): the shadows take the steepening

constexpr ColourRow kColours[] = {{"advancedColor1", kDefaultColour, /*writtenAfter=*/2, /*readAfter=*/2}};
constexpr FilterShape kShape{.params = kParams, .uiXml = kColorStylizerXml, .colours = kColours};

struct Settings {
    const ToneCurve* protect = nullptr;
    const ToneCurve* contrast = nullptr;
    int saturation = 0;
    int offset[3] = {};  // per channel; 8 x colour byte units, centred on the colour's grey
};

template <class Sample>
struct Pixel {
    const Settings& s;
    Rgb operator()(Rgb in) const {
        const int c[3] = {(*s.protect)[in.r], (*s.protect)[in.g], (*s.protect)[in.b]};
        const int lum = (c[0] + c[1] + c[2]) / 3;
        // Within -453..3180 for any colour: inside the curve's inputs.
        auto style = [&](int k) { return (*s.contrast)[lum + (c[k] - lum) * s.saturation / 120 + s.offset[k]]; };
        return {style(0), style(1), style(2)};
    }
};

}  // namespace

class ColorStylizer final : public FilterBase {
public:
    explicit ColorStylizer(HostInterface* host) : FilterBase(host, kShape) {}

    void Configure(const int* v) override {
        const int saturation = v[0], contrast = v[1], shadows = v[2], highlights = v[3];
        // Even unprotected, the input tones drop by 150 with the middle arched back up by 75.
        BuildProtectCurve(protect_, 100 - shadows / 3 - highlights / 4, 5 * shadows - 150, /*halfArch=*/true);
        contrast_.SetIdentity();
        contrast_.SetLine(kContrastPivot, 2 * contrast + 100);
        contrast_.Clamp();
        contrast_.Smooth(3 * std::min(contrast, 130 - contrast) + 10);  // no clamp after: the kernel's does
        const std::array<int, 3> colour = ColorBytesOf(ColourAt(0));  // the style colour's bytes
        const int grey = (colour[0] + colour[1] + colour[2]) / 3;
        settings_.saturation = saturation;
        for (int k = 0; k < 3; ++k) settings_.offset[k] = 8 * (2 * colour[k] - grey) / 3;
    }

    int Process(const ProcessRequest* rq) override { return RunPointKernels<Pixel>(*rq, host_, settings_); }

private:
    ToneCurve protect_, contrast_;
    Settings settings_{&protect_, &contrast_};
};

static const FilterRegistrar kRegistration{{"tlv3::ColorStylizer", "@qelTV.filtername.ColorStylizer"},
                                           Create<ColorStylizer>, kParams};
