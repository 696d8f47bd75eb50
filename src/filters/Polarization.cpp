// Imitates a polarizing filter on the lens: each pixel's brightness is pulled toward a target
// that mixes its red value with its mean, so skies and other colours with little red darken,
// and the colours spread from their new mean. Turning the filter ("Rotate") fades the pull
// toward red away from 90 degrees. Panel: Polarization.xml.
#include <cstdlib>

#include "filter_interface/FilterBase.h"
#include "filter_interface/FilterRegistry.h"
#include "filter_interface/KernelFrame.h"
#include "filter_interface/ToneCurve.h"

extern const char kPolarizationXml[];

namespace {

constexpr ParamInfo kOwnRows[] = {  // SetDefaults order; Polarization.xml must agree
    {"slider1val", 0, 200, 100},   // strength, percent
    {"slider2val", 0, 180, 90}};   // rotation in degrees: full pull toward red at 90
// Then protect shadows (holds back the darkening), protect highlights (holds back the brightening),
// and their twins.
constexpr auto kParams = WithProtectRows(kOwnRows, /*shadows=*/0, /*highlights=*/50);
constexpr int kRightAngle = 90;
// The effect grows with brightness: at strength 100 it is whole at a mean of 1100 (8-bit 137)
// and goes beyond the effect above that, with no cap.
constexpr int kFullEffectMean = 1100;

constexpr FilterShape kShape{.params = kParams, .uiXml = kPolarizationXml};

struct Settings {
    const ToneCurve* output = nullptr;
    int strength = 100, rotation = 90, protectShadows = 0, protectHighlights = 50;
};

template <class Sample>
struct Pixel {
    const Settings& s;
    Rgb operator()(Rgb in) const {
        const int c[3] = {in.r, in.g, in.b};
        const int mean = (in.r + in.g + in.b) / 3;
        const int a = std::abs(s.rotation - kRightAngle);
        const int target = (a * mean + (kRightAngle - a) * in.r) / kRightAngle;
        // Only half of a brightening is offered before the protection scales it. Divisions
        // truncate toward zero, and these dividends are often negative.
        const int m = target > mean ? mean + (100 - s.protectHighlights) * ((target + mean) / 2 - mean) / 100
                                    : mean + (100 - s.protectShadows) * (target - mean) / 100;
        int moved[3];  // half scaled, half shifted to the new mean
        for (int k = 0; k < 3; ++k) moved[k] = ((m + 1) * c[k] / (mean + 1) + (m - mean) + c[k]) / 2;
        const int q = (moved[0] + moved[1] + moved[2]) / 3;
        int w = s.strength * q / kFullEffectMean;
        if (w < 1) w = 1;  // so strength 0 still applies one percent
        int out[3];
        for (int k = 0; k < 3; ++k) {
            const int saturated = moved[k] + (moved[k] - q) / 6;
            int v = ((100 - w) * c[k] + w * saturated) / 100;
            v = v < -1000 ? -1000 : v > 3000 ? 3000 : v;
            out[k] = (*s.output)[v];
        }
        return {out[0], out[1], out[2]};
    }
};

}  // namespace

class Polarization final : public FilterBase {
public:
    explicit Polarization(HostInterface* host) : FilterBase(host, kShape) { output_.Clamp(); }

    void Configure(const int* v) override {
        output_.SetIdentity();
        output_.Clamp();
        settings_ = {&output_, v[0], v[1], v[2], v[3]};
    }

    int Process(const ProcessRequest* rq) override { return RunPointKernels<Pixel>(*rq, host_, settings_); }

private:
    ToneCurve output_;  // the identity held to the working scale
    Settings settings_{&output_};
};

static const FilterRegistrar kRegistration{{"tlv3::Polarization", "@qelTV.filtername.Polarization"},
                                           Create<Polarization>, kParams};
