// A two-tone print: each channel is protected, blended with its product with a blurred copy
// and lifted through a gamma ("diffusion"); the resulting luminance goes through a contrast
// S-curve, keeps a share of the pixel's colour and is tinted with the chosen colour.
// Panel: Duplex.xml.
#include <array>

#include "filter_interface/FilterBase.h"
#include "filter_interface/FilterRegistry.h"
#include "filter_interface/KernelFrame.h"
#include "filter_interface/ToneCurve.h"

extern const char kDuplexXml[];

namespace {

constexpr ParamInfo kOwnRows[] = {  // SetDefaults order ("advancedColor1" between the two groups)
    {"slider4val", 0, 100, 50},    // tint strength: (value + 50) / 350 of the colour's spread
    {"slider3val", 0, 100, 50},    // diffusion: multiply-blend weight and gamma of the lift
    {"slider2val", 0, 100, 25},    // saturation: share value / 70 of the pixel's own colour
    {"slider1val", 0, 100, 50}};   // contrast: S-curve amount 3 x (value - 25)
// Then protect shadows, protect highlights and their twins.
constexpr auto kParams = WithProtectRows(kOwnRows, /*shadows=*/0, /*highlights=*/0);
constexpr double kDefaultTint[3] = {200 / 255.0, 140 / 255.0, 80 / 255.0};  // a warm sepia

constexpr double kBlurRadius = 20.0;  // pixels at full size; the margin of 100 covers 3 radii
constexpr int kSCurvePivot = 1300;    // contrast turns about a tone a little above mid-grey
constexpr int kTintUnit = 135;        // a tint channel of 135 keeps the curve's brightness

// The colour as 8-bit channels, each truncated.
constexpr std::array<int, 3> TintBytes(const double colour[3]) {
    return {static_cast<int>(colour[0] * 255.0), static_cast<int>(colour[1] * 255.0),
            static_cast<int>(colour[2] * 255.0)};
}

constexpr ColourRow kColours[] = {{"advancedColor1", kDefaultTint, /*writtenAfter=*/4, /*readAfter=*/6}};
constexpr FilterShape kShape{.params = kParams, .uiXml = kDuplexXml, .margin = 100, .colours = kColours};

struct Settings {
    const ToneCurve* protect = nullptr;
    const ToneCurve* contrast = nullptr;
    const ToneCurve* diffusion = nullptr;
    int blendPct = 50;          // weight of the multiply blend with the blurred copy
    int saturation = 25;        // 70 keeps the colour, 0 a single hue
    std::array<int, 3> tint{};  // 8-bit tint colour pulled toward its own grey by the strength
};

template <class Sample>
struct Pixel {
    const Settings& s;
    Rgb operator()(Rgb in, Rgb blurred) const {
        const int d = s.blendPct;
        auto diffuse = [&](int c, int b) {
            const int a = (*s.protect)[c];
            const int multiplied = a * b / 2048;  // multiply blend with the blurred copy
            return (*s.diffusion)[(d * multiplied + (100 - d) * a) / 100];
        };
        const int c[3] = {diffuse(in.r, blurred.r), diffuse(in.g, blurred.g), diffuse(in.b, blurred.b)};
        // Red counts twice but the sum is divided by 3, so the luminance reaches 2729; the
        // contrast curve holds 2047 above the working scale.
        const int lum = (2 * c[0] + c[1] + c[2]) / 3;
        const int toned = (*s.contrast)[lum];
        const int divisor = lum >= 3 ? lum : 3;
        int out[3];
        for (int k = 0; k < 3; ++k)  // the tint quotient truncates before it scales the colour
            out[k] = toned * s.tint[k] / kTintUnit * (lum + s.saturation * (c[k] - lum) / 70) / divisor;
        return {out[0], out[1], out[2]};
    }
};

}  // namespace

class Duplex final : public FilterBase {
public:
    explicit Duplex(HostInterface* host) : FilterBase(host, kShape) {}

    void Configure(const int* v) override {
        const int p[2] = {v[4], v[5]};
        // Protection: a line lifted by the shadow amount, bent back through mid-grey. At
        // zero it still rounds 2047 down to 1897 so the lightest tones keep some texture.
        BuildProtectCurve(protect_, 100 - p[0] / 3 - p[1] / 3, 8 * p[0] - 150, /*halfArch=*/false);
        contrast_.SetIdentity();
        contrast_.AddSCurve(3 * (v[3] - 25), kSCurvePivot);  // below contrast 25 the image flattens
        contrast_.Clamp();
        diffusion_.SetIdentity();
        diffusion_.ApplyGamma(125 - v[1] / 2);  // exponent 1.25 at 0, 1.00 at 50, 0.75 at 100
        diffusion_.Clamp();

        // The tint keeps the colour's mean and spreads it by (strength + 50) / 350.
        const std::array<int, 3> rgb = TintBytes(ColourAt(0));
        const int mean = (rgb[0] + rgb[1] + rgb[2]) / 3, spread = v[0] + 50;
        settings_ = {&protect_, &contrast_, &diffusion_, v[1], v[2], {}};
        for (int k = 0; k < 3; ++k) settings_.tint[k] = mean + (rgb[k] - mean) * spread / 350;
    }

    int Process(const ProcessRequest* rq) override {
        return RunBlurredKernels<Pixel>(*rq, host_, settings_, BlurredWorkCopy::Blur::kBox, kBlurRadius * rq->scale);
    }

private:
    ToneCurve protect_, contrast_, diffusion_;
    Settings settings_;
};

static const FilterRegistrar kRegistration{{"tlv3::Duplex", "@qelTV.filtername.Duplex"}, Create<Duplex>, kParams};
