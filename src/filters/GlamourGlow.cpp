// A soft, coloured glow. A box-blurred copy of the picture, lifted by a gamma curve and
// tinted by the temperature, acts like a soft-light layer: above mid-grey it pushes the pixel
// toward white, below toward black. The protect sliders shorten those pushes.
// Panel: GlamourGlow.xml.
#include "filter_interface/FilterBase.h"
#include "filter_interface/FilterRegistry.h"
#include "filter_interface/KernelFrame.h"
#include "filter_interface/ToneCurve.h"

extern const char kGlamourGlowXml[];

namespace {

constexpr ParamInfo kParams[] = {  // SetDefaults order; GlamourGlow.xml must agree
    {"slider1val", 0, 100, 50},       // glow: the soft-light push is scaled by value / 33
    {"slider2val", -100, 100, 0},     // saturation of the glow and of the pixel
    {"slider3val", -100, 100, 0},     // glow temperature: warmer glow above 0
    {"slider2adv", 0, 100, 0},        // protect highlights: shortens the push toward white
    {"slider1adv", 0, 100, 0},        // protect shadows: shortens the push toward black
    {"slider1adv_2", 0, 100, 0},      // twins of the protect sliders; never read
    {"slider2adv_2", 0, 100, 0}};
enum Row { kGlow, kSaturation, kTemperature, kProtectHighlights, kProtectShadows };
constexpr double kBlurRadius = 28.0;  // at full size
constexpr int kMidGrey = 1024;

constexpr FilterShape kShape{.params = kParams, .uiXml = kGlamourGlowXml, .margin = 150};

struct Settings {
    int glow = 50, glowChroma = 50, pixelChroma = 130;  // chroma factors in 64ths and 128ths
    int shadowKeep = 128, highlightKeep = 128;           // share of the headroom, in 128ths
    const ToneCurve* output = nullptr;
    const ToneCurve* tint[3] = {};
};

template <class Sample>
struct Pixel {
    const Settings& s;
    Rgb operator()(Rgb src, Rgb blur) const {
        const ToneCurve& out = *s.output;
        const int c[3] = {out[blur.r], out[blur.g], out[blur.b]};
        const int glowLum = (c[0] + 2 * c[1] + c[2]) >> 2;
        const int in[3] = {src.r, src.g, src.b};
        const int lum = (in[0] + 2 * in[1] + in[2]) >> 2;
        int r[3];
        for (int k = 0; k < 3; ++k) {
            const int tinted = (*s.tint[k])[glowLum + (c[k] - glowLum) * s.glowChroma / 64];
            const int push = (tinted - kMidGrey) * s.glow / 33;
            const int q = lum + (in[k] - lum) * s.pixelChroma / 128;
            // The push is a share of the room left toward white or toward black; a protect
            // value of 100 still keeps 28/128 of that room.
            const int room = push > 0 ? (2048 - q) * s.highlightKeep / 128 : q * s.shadowKeep / 128;
            r[k] = out[q + push * room / 2048];
        }
        return {r[0], r[1], r[2]};
    }
};

}  // namespace

class GlamourGlow final : public FilterBase {
public:
    explicit GlamourGlow(HostInterface* host) : FilterBase(host, kShape) { Build(kParams[kTemperature].def); }

    int AffectsRendering(RenderQuery* q) override { return ipmFilter::AffectsRendering(q); }

    // No skip test: preparing is cheap and harmless.
    int Prepare(const PrepareRequest*) override {
        int v[5];
        for (int row : {kGlow, kSaturation, kTemperature, kProtectShadows, kProtectHighlights})
            if (const int st = ReadParams(host_, std::span(&kParams[row], 1), &v[row]); st != IPM_OK) return st;
        const int f = (v[kSaturation] + 100) / 2;  // 0..100
        settings_.glow = v[kGlow];
        settings_.glowChroma = f;        // f / 64: 0 gives a grey glow
        settings_.pixelChroma = f + 80;  // (f + 80) / 128
        settings_.shadowKeep = 128 - v[kProtectShadows];
        settings_.highlightKeep = 128 - v[kProtectHighlights];
        Build(v[kTemperature]);
        return IPM_OK;
    }

    int Process(const ProcessRequest* rq) override {
        return RunBlurredKernels<Pixel>(*rq, host_, settings_, BlurredWorkCopy::Blur::kBox, kBlurRadius * rq->scale);
    }

private:
    static void Gamma(ToneCurve& curve, int exponentPct) {
        curve.SetIdentity();
        curve.ApplyGamma(exponentPct);
        curve.Clamp();
    }
    // Warmth spreads the channels' gammas: red lighter, blue darker above 0.
    void Build(int temperature) {
        Gamma(output_, 100);  // lifts black to 49 and mid-grey to 1048
        Gamma(red_, 100 - temperature / 2);
        Gamma(green_, 100 - temperature / 8);
        Gamma(blue_, 100 + temperature / 2);
        settings_.output = &output_;
        settings_.tint[0] = &red_;
        settings_.tint[1] = &green_;
        settings_.tint[2] = &blue_;
    }

    ToneCurve output_, red_, green_, blue_;
    Settings settings_;
};

static const FilterRegistrar kRegistration{{"tlv3::GlamourGlow", "@qelTV.filtername.GlamourGlow"},
                                           Create<GlamourGlow>, kParams};
