// The desaturated, hard-contrast look of a print whose bleach step was skipped. Each channel,
// mixed with the luminance by the saturation, gains local contrast against a tone map of its
// neighbourhood, passes an output curve of brightness and contrast, and ends on a soft cosine
// S-curve. Panel: BleachBypass.xml; the tone map: LocalToneMap.h.
#include <array>
#include <cmath>

#include "filter_interface/FilterBase.h"
#include "filter_interface/FilterRegistry.h"
#include "filter_interface/KernelFrame.h"
#include "filter_interface/ToneCurve.h"
#include "filter_interface/WorkBuffer.h"
#include "filters/LocalToneMap.h"

extern const char kBleachBypassXml[];

namespace {

constexpr ParamInfo kParams[] = {  // SetDefaults order; BleachBypass.xml must agree
    {"slider1val", -100, 100, 0},     // brightness: gamma of the output curve
    {"slider2val", 0, 100, 40},       // saturation: curved channel against the luminance
    {"slider3val", -100, 100, 15},    // global contrast: output slope and a luminance gain
    {"slider4val", -100, 100, 50},    // local contrast: weight of the tone-map difference
    {"slider1adv", 0, 100, 0},        // protect shadows
    {"slider2adv", 0, 100, 0},        // protect highlights
    {"slider1adv_2", 0, 100, 0},      // twins of the protect sliders; never read
    {"slider2adv_2", 0, 100, 0}};
constexpr int kNoiseSize = 16384;
constexpr int kMidGrey = 1024;

struct Settings {
    int saturation = 40, luminanceGain = 0, localGain = 15, protectShadows = 0, protectHighlights = 0;
    const ToneCurve* channel = nullptr;
    const ToneCurve* output = nullptr;  // ends in the cosine S-curve
};

template <class Sample>
struct Pixel {
    const Settings& s;
    Rgb operator()(Rgb w, Rgb u) const {
        const int a[3] = {(*s.channel)[w.r], (*s.channel)[w.g], (*s.channel)[w.b]};
        const int lum = (a[0] + 2 * a[1] + a[2]) / 4;
        const int t = (u.r + u.g + u.b) / 3;
        // The protect values widen the tone map's distance from mid-grey on their side.
        const int p = t < kMidGrey ? s.protectShadows : s.protectHighlights;
        const int tone = kMidGrey + ((t - kMidGrey) * (p + 1024)) / 1024;
        const int local = ((lum - tone) * s.localGain) / 100;
        int f[3];
        for (int k = 0; k < 3; ++k) {
            // The weights add up to 100 + gain: global contrast also brightens the mix.
            const int mix = (s.saturation * a[k] + (s.luminanceGain - s.saturation + 100) * lum) / 100;
            int i = local + mix;  // strong local contrast can leave the curve's inputs: take its end
            i = i < ToneCurve::kMinInput ? ToneCurve::kMinInput : i > ToneCurve::kMaxInput ? ToneCurve::kMaxInput : i;
            f[k] = (*s.output)[i];
        }
        return {f[0], f[1], f[2]};
    }
};

// The soft S-curve over an output value, in single precision as the look was tuned; the
// constant is pi as a float had it, not pi.
int CosineShoulder(int value) {
    const float F = static_cast<float>(value);
    const float q1 = F / 2047;
    const float q2 = q1 * 3.141527f;
    const float q3 = static_cast<float>(std::cos(static_cast<double>(q2)));
    const float r = static_cast<float>(((1 - static_cast<double>(q3)) * 1024 + 2 * static_cast<double>(F)) / 3);
    return static_cast<int>(r);
}

constexpr FilterShape kShape{.params = kParams, .uiXml = kBleachBypassXml, .margin = 150};

}  // namespace

class BleachBypass final : public FilterBase {
public:
    explicit BleachBypass(HostInterface* host) : FilterBase(host, kShape) {
        FillToneMapNoise(noise_);
        settings_.channel = &channel_;
        settings_.output = &output_;
        Build(kParams[0].def, kParams[1].def, kParams[2].def, kParams[3].def, kParams[4].def, kParams[5].def);
    }

    int AffectsRendering(RenderQuery* q) override { return ipmFilter::AffectsRendering(q); }

    void Configure(const int* v) override {
        Build(v[0], v[1], v[2], v[3], v[4], v[5]);
    }

    int Process(const ProcessRequest* rq) override {
        return DispatchKernel(*rq, [&](auto variant) {
            using V = decltype(variant);
            if (rq->rect.w <= 0 || rq->rect.h <= 0) return IPM_OK;  // no rows to map or to write
            ScopedWorkBuffer blurred(host_);
            if (const int st = blurred.Make(rq->source, rq->rect); st != IPM_OK) return st;
            bool aborted = false;
            if (const int st = MakeLocalToneMap<typename V::Sample>(host_, rq->source, rq->rect, rq->scale, noise_,
                                                                    blurred.Buffer(), &aborted);
                st != IPM_OK || aborted)
                return st;
            KernelRowReader tone;
            if (const int st = tone.Open(blurred.Buffer(), rq->rect); st != IPM_OK) return st;
            return KernelRows<V>(*rq, host_, Pixel<typename V::Sample>{settings_}, tone);
        });
    }

private:
    void Build(int brightness, int saturation, int globalContrast, int localContrast, int s1, int s2) {
        const int b = (brightness + 100) / 2, c = (globalContrast + 100) / 2;  // 0..100
        BuildProtectCurve(channel_, 100 - s1 / 40 - s2 / 20, s1 / 2, /*halfArch=*/true);
        channel_.SmoothDown(4 * s2);
        channel_.SmoothUp(4 * s1);
        output_.SetIdentity();
        output_.SetLine(kMidGrey, c + 100);
        output_.ApplyGamma(125 - b / 2);
        output_.Clamp();
        output_.SmoothDown(4 * s2);
        output_.SmoothUp(4 * s1);
        // Every output value passes the cosine shoulder next: fold it into the curve.
        for (int x = ToneCurve::kMinInput; x <= ToneCurve::kMaxInput; ++x) output_[x] = CosineShoulder(output_[x]);
        settings_.saturation = saturation;
        settings_.luminanceGain = c / 3;
        // Odd from -85 to 115 and never 0: 15 at local contrast 0.
        settings_.localGain = 2 * ((localContrast + 100) / 2) - 85;
        settings_.protectShadows = s1;
        settings_.protectHighlights = s2;
    }

    ToneCurve channel_, output_;
    std::array<int, kNoiseSize> noise_{};
    Settings settings_;
};

static const FilterRegistrar kRegistration{{"tlv3::BleachBypass", "@qelTV.filtername.BleachBypass"},
                                           Create<BleachBypass>, kParams};
