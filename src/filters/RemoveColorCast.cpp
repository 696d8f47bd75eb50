// Removes a colour cast with one curve per channel: the user picks the cast's hue on a
// spectrum slider, and each channel's mid-tones rise by how far its own place on that
// spectrum (red 10 %, green 50 %, blue 90 %) lies from the picked hue; the channel at the
// hue itself drops a little. Panel: RemoveColorCast.xml.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "filter_interface/FilterBase.h"
#include "filter_interface/FilterRegistry.h"
#include "filter_interface/KernelFrame.h"
#include "filter_interface/ToneCurve.h"

extern const char kRemoveColorCastXml[];

namespace {

constexpr ParamInfo kParams[] = {  // SetDefaults and read order
    {"slider1val", 0, 360, 291},   // hue of the cast, degrees
    {"slider2val", 0, 100, 33}};   // strength, percent
constexpr int kChannelPlaces[3] = {10, 50, 90};  // red, green, blue: percent of the spectrum

struct Curves {
    const ToneCurve* c[3] = {};
};

constexpr FilterShape kShape{.params = kParams, .uiXml = kRemoveColorCastXml, .hasHistogram = false};

template <class Sample>
struct Pixel {
    const Curves& s;
    Rgb operator()(Rgb in) const { return {(*s.c[0])[in.r], (*s.c[1])[in.g], (*s.c[2])[in.b]}; }
};

// The arch heights of red, green and blue for a hue in degrees and a strength in percent.
void ArchHeights(int hueDegrees, int strength, int out[3]) {
    const int h = hueDegrees * 100 / 360;
    double d[3];
    for (int k = 0; k < 3; ++k) d[k] = std::max(0.001, std::abs(h - kChannelPlaces[k]) / 50.0);
    const double farthest = std::max({d[0], d[1], d[2]});  // at least 0.001: never a zero divisor
    for (int k = 0; k < 3; ++k) {
        const int t = static_cast<int>(d[k] * -100.0 / farthest);
        out[k] = (-10 - t) * strength / 20;
    }
}

}  // namespace

class RemoveColorCast final : public FilterBase {
public:
    explicit RemoveColorCast(HostInterface* host) : FilterBase(host, kShape) {}

    void Configure(const int* v) override {
        int amount[3];
        ArchHeights(v[0], v[1], amount);
        red_.SetIdentity();
        red_.AddArch(amount[0]);
        red_.Clamp();
        // Green and blue are smoothed instead of clamped; the kernel's clamp bounds them.
        green_.SetIdentity();
        green_.AddArch(amount[1]);
        green_.Smooth(60);
        blue_.SetIdentity();
        blue_.AddArch(amount[2]);
        blue_.Smooth(60);
    }

    int Process(const ProcessRequest* rq) override { return RunPointKernels<Pixel>(*rq, host_, curves_); }

private:
    ToneCurve red_, green_, blue_;
    Curves curves_{{&red_, &green_, &blue_}};
};

static const FilterRegistrar kRegistration{{"tlv3::RemoveColorCast", "@qelTV.filtername.RemoveColorCast"},
                                           Create<RemoveColorCast>, kParams};
