// Warms a photograph the way a skylight filter on the lens does: each channel's distance
// from the pixel's grey grows (blue most, green least), red and green gain a warm offset
// that follows the brightness while blue loses it, a gentle S-curve adds contrast, and the
// strength blends the result with the original. Panel: SkylightFilter.xml.
#include "filter_interface/FilterBase.h"
#include "filter_interface/FilterRegistry.h"
#include "filter_interface/KernelFrame.h"
#include "filter_interface/ToneCurve.h"

extern const char kSkylightFilterXml[];

namespace {

constexpr ParamInfo kParams[] = {{"slider1val", 0, 100, 25}};  // strength, percent

constexpr FilterShape kShape{.params = kParams, .uiXml = kSkylightFilterXml, .hasHistogram = false};

struct Settings {
    const ToneCurve* contrast = nullptr;
    const ToneCurve* warming = nullptr;
    int weight = 32;  // of the filtered value, in 1/128; 100 % is 128
};

template <class Sample>
struct Pixel {
    const Settings& s;
    Rgb operator()(Rgb in) const {
        const int lum = (in.r + in.g + in.b) / 3;
        const int warm = (*s.warming)[lum];
        // Shifted values stay within -2048..4094 for every working-scale input.
        const int r = lum + (in.r - lum) * 125 / 80 + warm * 8 / 26;
        const int g = lum + (in.g - lum) * 120 / 80 + warm * 2 / 26;
        const int b = lum + (in.b - lum) * 150 / 80 - warm * 2 / 26;
        const int keep = 128 - s.weight;
        auto blend = [&](int shifted, int own) { return ((*s.contrast)[shifted] * s.weight + own * keep) >> 7; };
        return {blend(r, in.r), blend(g, in.g), blend(b, in.b)};
    }
};

}  // namespace

class SkylightFilter final : public FilterBase {
public:
    explicit SkylightFilter(HostInterface* host) : FilterBase(host, kShape) {}

    void Configure(const int* v) override {
        const int strength = v[0];
        contrast_.SetIdentity();
        contrast_.AddSCurve(60, 1100);  // darker below 1100, brighter above, at most 60
        contrast_.Clamp();
        warming_.SetLine(0, 105);
        warming_.Clamp();
        warming_.Smooth(60);
        settings_.weight = strength * 128 / 100;
    }

    int Process(const ProcessRequest* rq) override { return RunPointKernels<Pixel>(*rq, host_, settings_); }

private:
    ToneCurve contrast_, warming_;
    Settings settings_{&contrast_, &warming_, 32};
};

static const FilterRegistrar kRegistration{{"tlv3::SkylightFilter", "@qelTV.filtername.SkylightFilter"},
                                           Create<SkylightFilter>, kParams};
