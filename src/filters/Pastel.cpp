// A light, soft pastel. The filter works on inverted, protected tones: it multiplies the
// inverted picture with its inverted blurred copy ("Diffusion"), bends the result by a power
// curve, gives the grey value a contrast S-curve, spreads the colours around it, tints the
// channels by the chosen method and inverts back. Panel: Pastel.xml.
#include "filter_interface/FilterBase.h"
#include "filter_interface/FilterRegistry.h"
#include "filter_interface/KernelFrame.h"
#include "filter_interface/PopupBitmaps.h"
#include "filter_interface/ToneCurve.h"

extern const char kPastelXml[];

namespace {

constexpr ParamInfo kOwnRows[] = {  // SetDefaults order, then the three method pictures
    {"slider1val", 0, 100, 70},    // contrast
    {"slider2val", 0, 100, 80},    // saturation
    {"slider3val", 0, 100, 50},    // diffusion: the share of the blurred multiply
    {"popup", 0, 2, 0}};           // method: the tint set; any saved value but 0 and 1 is the third
// Then protect shadows, protect highlights and their twins.
constexpr auto kParams = WithProtectRows(kOwnRows, /*shadows=*/25, /*highlights=*/25);
enum { kContrast, kSaturation, kDiffusion, kMethod, kProtectShadows, kProtectHighlights };
constexpr int kMethodCount = 3;
constexpr int kWhite = 2047;
constexpr int kContrastPivot = 1300;  // the S-curve's turn: the inverted picture's upper middle
// Warm, neutral and cool tints. Each is a third of the way from the set's mean to the base
// (200, 140, 80), (140, 140, 140) or (80, 140, 200); 155 is unit gain.
constexpr int kTints[kMethodCount][3] = {{160, 140, 120}, {140, 140, 140}, {120, 140, 160}};
constexpr double kBlurRadius = 20.0;  // at full size; the margin of 100 covers its reach

constexpr FilterShape kShape{.params = kParams, .uiXml = kPastelXml, .margin = 100};

struct Settings {
    const ToneCurve* protect = nullptr;
    const ToneCurve* contrast = nullptr;
    const ToneCurve* diffusion = nullptr;
    int saturation = 80, diffusionPct = 50;
    const int* tint = kTints[0];
};

template <class Sample>
struct Pixel {
    const Settings& s;
    Rgb operator()(Rgb in, Rgb blurred) const {
        const ToneCurve& p = *s.protect;
        // Blue is raised by five quarters before the inversion, so it may reach -511: the
        // result leans cool.
        const int u[3] = {kWhite - p[in.r], kWhite - p[in.g], kWhite - 5 * p[in.b] / 4};
        const int z[3] = {kWhite - p[blurred.r], kWhite - p[blurred.g], kWhite - p[blurred.b]};
        const int f = s.diffusionPct;
        int c[3];
        for (int k = 0; k < 3; ++k) c[k] = (*s.diffusion)[((z[k] * u[k] / 2048) * f + (100 - f) * u[k]) / 100];
        int grey = (c[2] + 2 * c[0] + c[1]) >> 2;  // red counts twice
        grey = grey < -1000 ? -1000 : grey > 3000 ? 3000 : grey;
        const int spread = s.saturation + 35;  // 60 leaves the colours as they are
        const int q = (*s.contrast)[grey];
        const int divisor = grey >= 3 ? grey : 3;
        int out[3];
        for (int k = 0; k < 3; ++k) {
            const int e = grey + (c[k] - grey) * spread / 60;
            out[k] = kWhite - (q * s.tint[k] / 155) * e / divisor;
        }
        return {out[0], out[1], out[2]};
    }
};

}  // namespace

class Pastel final : public FilterBase {
public:
    explicit Pastel(HostInterface* host) : FilterBase(host, kShape) {
        ShowPopups(pictures_);
        Build(DefaultsOf(kParams).data());  // a Process before the first Prepare renders the defaults
    }

    int Prepare(const PrepareRequest* rq) override {
        if (rq->skip != 0) return IPM_OK;
        int v[kProtectHighlights + 1];
        // The method is read as saved: it picks no table row beyond the third.
        if (const int st = ReadParams(host_, std::span(kParams).first(kProtectHighlights + 1), v, {kMethod});
            st != IPM_OK)
            return st;
        Build(v);
        return IPM_OK;
    }

    int Process(const ProcessRequest* rq) override {
        return RunBlurredKernels<Pixel>(*rq, host_, settings_, BlurredWorkCopy::Blur::kBox, kBlurRadius * rq->scale);
    }

private:
    void Build(const int* v) {
        const int shadows = v[kProtectShadows], highlights = v[kProtectHighlights];
        // Through (1024, 1024) whatever the protect values: mid-grey holds, the ends bend in.
        BuildProtectCurve(protect_, 100 - shadows / 6 - highlights / 6, 3 * shadows, /*halfArch=*/false);
        contrast_.SetIdentity();
        contrast_.AddSCurve(5 * (v[kContrast] - 25), kContrastPivot);  // below 25 the curve flattens
        contrast_.Clamp();
        diffusion_.SetIdentity();
        diffusion_.ApplyGamma(125 - v[kDiffusion] / 2);  // exponent 1.25 down to 0.75
        diffusion_.Clamp();
        const int method = v[kMethod] == 0 || v[kMethod] == 1 ? v[kMethod] : 2;
        settings_.saturation = v[kSaturation];
        settings_.diffusionPct = v[kDiffusion];
        settings_.tint = kTints[method];
    }

    PopupBitmaps<kMethodCount> pictures_{kPastelMethodBitmaps};
    ToneCurve protect_, contrast_, diffusion_;
    Settings settings_{&protect_, &contrast_, &diffusion_};
};

static const FilterRegistrar kRegistration{{"tlv3::Pastel", "@qelTV.filtername.Pastel"}, Create<Pastel>, kParams};
