// Brightens the colours near a hue picked on a spectrum slider and darkens their opposites,
// through a power curve per pixel whose exponent follows the pixel's share of that hue;
// then stretches each channel from the pixel's red-green mean and maps it through a tone
// curve of brightness and contrast. Panel: ContrastColorRange.xml.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "filter_interface/FilterBase.h"
#include "filter_interface/FilterRegistry.h"
#include "filter_interface/KernelFrame.h"
#include "filter_interface/ToneCurve.h"

extern const char kContrastColorRangeXml[];

namespace {

constexpr ParamInfo kOwnRows[] = {  // SetDefaults order; ContrastColorRange.xml must agree
    {"slider1val", 0, 360, 60},    // hue in degrees: the colour range to brighten
    {"slider2val", 0, 200, 100},   // colour contrast, percent
    {"slider3val", -100, 100, 0},  // brightness, percent
    {"slider4val", 0, 100, 25},    // contrast, percent
    {"slider5val", 0, 100, 25}};   // kept with its default; no control shows it, nothing uses it
// Then protect shadows, protect highlights and their twins.
constexpr auto kParams = WithProtectRows(kOwnRows, /*shadows=*/0, /*highlights=*/0);
constexpr int kWhite = 2047;
// At an exponent of 0 every channel's power is 1 (black too turns white); below 0 the power
// grows past white, without bound for a channel of 0. Held here before it becomes an int:
// the stretch of a channel this far above white still ends at white, and its products stay
// inside the int range.
constexpr double kPowerCap = 1 << 20;

constexpr FilterShape kShape{.params = kParams, .uiXml = kContrastColorRangeXml};

struct Settings {
    const ToneCurve* tone = nullptr;
    int colourContrast = 100, brightness = 0, contrast = 25;
    int w30 = 270, w180 = 0, w330 = 0;  // weights of the reds, cyans and magentas, out of 360
};

// Weight of the hue band centred on `centre` degrees; no wrap-around at 360.
int HueWeight(int hue, int centre) { return std::max(3 * (120 - std::abs(centre - hue)), 0); }

template <class Sample>
struct Pixel {
    const Settings& s;
    Rgb operator()(Rgb in) const {
        const int lum = (in.r + 2 * in.g + in.b) >> 2;
        const int share = (in.r - lum) * s.w30 / 360 + (in.b - lum) * s.w330 / 360 + (in.g - lum) * s.w180 / 360;
        const int d = share * s.colourContrast / 60;
        const double e = 1 - d / 1024.0 - s.brightness / 100.0;
        auto power = [&](int x) {  // below 1 brightens, above 1 darkens
            const double p = kWhite * std::pow(x / double(kWhite), e);
            return static_cast<int>(std::min(p, kPowerCap));
        };
        const int mean = (in.r + in.g) >> 1;  // of the input red and green
        auto stretch = [&](int x1) {
            const int x2 = x1 + (x1 - mean) * s.colourContrast / 350 - (x1 - mean) * s.contrast / 170;
            return (*s.tone)[ClampWorking(x2)];
        };
        return {stretch(power(in.r)), stretch(power(in.g)), stretch(power(in.b))};
    }
};

}  // namespace

class ContrastColorRange final : public FilterBase {
public:
    explicit ContrastColorRange(HostInterface* host) : FilterBase(host, kShape) {}

    void Configure(const int* v) override {
        const int hue = v[0], brightness = v[2], contrast = v[3], shadows = v[5], highlights = v[6];
        tone_.SetIdentity();
        tone_.SetLine(0, 100 + brightness / 2);        // 50 to 150 percent
        tone_.ScaleAround(1024, contrast + 100);       // steeper around mid-grey
        tone_.Clamp();
        tone_.SmoothUp(5 * shadows);
        tone_.SmoothDown(5 * highlights);
        settings_ = {&tone_, v[1], brightness, contrast, HueWeight(hue, 30), HueWeight(hue, 180), HueWeight(hue, 330)};
    }

    int Process(const ProcessRequest* rq) override { return RunPointKernels<Pixel>(*rq, host_, settings_); }

private:
    ToneCurve tone_;
    Settings settings_{&tone_};
};

static const FilterRegistrar kRegistration{{"tlv3::ContrastColorRange", "@qelTV.filtername.ContrastColorRange"},
                                           Create<ContrastColorRange>, kParams};
