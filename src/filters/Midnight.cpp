// A night look: every pixel, lifted a little, is multiplied with the luminance of a
// box-blurred copy of the image, tinted in one of four colours or pulled back toward the
// image's own colours, darkened by a brightness-dependent divisor and given contrast.
// Panel: Midnight.xml.
#include <algorithm>

#include "filter_interface/FilterBase.h"
#include "filter_interface/FilterRegistry.h"
#include "filter_interface/KernelFrame.h"
#include "filter_interface/PopupBitmaps.h"
#include "filter_interface/ToneCurve.h"

extern const char kMidnightXml[];

namespace {

constexpr ParamInfo kParams[] = {    // SetDefaults order; Midnight.xml must agree
    {"slider1val", 0, 100, 60},      // colour strength
    {"slider2val", 0, 100, 40},      // brightness: divisor 3000 - 16 x value
    {"slider3val", 0, 100, 40},      // contrast: output slope 110 + value / 4 %
    {"slider4val", 0, 100, 40},      // blur: box radius value / 4 + 3
    {"colorstylecombobox", 0, 4, 0}, // style: 0 the image's own colours, 1..4 tints
    {"slider2adv", 0, 100, 0},       // protect highlights
    {"slider1adv", 0, 100, 20},      // protect shadows
    {"slider2adv_2", 0, 100, 0},     // twins of the protect sliders; never read
    {"slider1adv_2", 0, 100, 20}};
enum Param { kColor, kBrightness, kContrast, kBlur, kStyle, kProtectHighlights, kProtectShadows, kReadCount };
constexpr int kStyleCount = 5;

// Per-mille tint of red, green and blue per unit of colour strength, for styles 1..4:
// blue, green, sepia, violet.
constexpr int kTints[kStyleCount][3] = {{0, 0, 0}, {-6, -3, 7}, {2, 5, -6}, {5, 3, -5}, {3, -5, -6}};
constexpr int kSourceLift = 50;  // the source is lifted so black still takes the tint

struct Settings {
    const ToneCurve* input = nullptr;   // protect sliders, on source and blur alike
    const ToneCurve* output = nullptr;  // contrast
    int style = 0, color = 60, divisor = 2360;
    int blurRadius = 13;                // at full size
};

template <class Sample>
struct Pixel {
    const Settings& s;
    Rgb operator()(Rgb in, Rgb blurred) const {
        const ToneCurve& c1 = *s.input;
        int src[3] = {c1[in.r] + kSourceLift, c1[in.g] + kSourceLift, c1[in.b] + kSourceLift};
        const int b[3] = {c1[blurred.r], c1[blurred.g], c1[blurred.b]};
        const int n = (b[0] + 2 * b[1] + b[2]) >> 2;  // blurred luminance
        int tint[3];
        if (s.style != 0) {
            for (int k = 0; k < 3; ++k) tint[k] = (s.color * kTints[s.style][k] + 2000) * n / 2000;
        } else {  // keep a share of the colours of blur and source, from 1/6 at strength 0
            const double p = (s.color + 30.0) / 180.0;
            const int m = (src[0] + 2 * src[1] + src[2]) >> 2;
            for (int k = 0; k < 3; ++k) {
                tint[k] = static_cast<int>(n + p * (b[k] - n));
                src[k] = static_cast<int>(m + p * (src[k] - m));
            }
        }
        const ToneCurve& c2 = *s.output;
        auto blend = [&](int k) { return c2[std::clamp(src[k] * tint[k] / s.divisor, -1000, 3048)]; };
        return {blend(0), blend(1), blend(2)};
    }
};

constexpr FilterShape kShape{.params = kParams, .uiXml = kMidnightXml, .margin = 150, .storedRows = RowsAsStored({kStyle})};

}  // namespace

class Midnight final : public FilterBase {
public:
    explicit Midnight(HostInterface* host) : FilterBase(host, kShape), bitmaps_(kMidnightStyleBitmaps) {
        ShowPopups(bitmaps_);
        Build(DefaultsOf(kParams).data());  // a Process before the first Prepare renders the defaults
    }

    // Every change re-renders, the histogram texts included.
    int AffectsRendering(RenderQuery* q) override { return ipmFilter::AffectsRendering(q); }

    // No skip test: the parameters are read and the curves rebuilt on every call.
    int Prepare(const PrepareRequest*) override {
        int v[kReadCount];  // a failed read leaves the curves as they were
        if (const int st = ReadParams(host_, std::span(kParams).first(kReadCount), v, {kStyle}); st != IPM_OK)
            return st;
        v[kStyle] = kParams[kStyle].InRangeOr(v[kStyle], 0);  // beyond the items: the image's own colours
        Build(v);
        return IPM_OK;
    }

    int Process(const ProcessRequest* rq) override {
        // At most 28 x scale, read three times over: inside the margin of 150.
        const double radius = settings_.blurRadius * rq->scale;
        return RunBlurredKernels<Pixel>(*rq, host_, settings_, BlurredWorkCopy::Blur::kBox, radius);
    }

private:
    void Build(const int* v) {
        const int ps = v[kProtectShadows], ph = v[kProtectHighlights];
        // Protect shadows flattens the slope and lifts black by up to 500; highlights count half.
        BuildProtectCurve(input_, 100 - ps / 4 - ph / 8, 5 * ps, /*halfArch=*/true);
        output_.SetIdentity();
        output_.SetLine(1024, v[kContrast] / 4 + 110);  // 110..135 % about mid-grey
        output_.Clamp();
        output_.Smooth(150);
        settings_ = {&input_, &output_, v[kStyle], v[kColor], 3000 - 16 * v[kBrightness], v[kBlur] / 4 + 3};
    }

    PopupBitmaps<kStyleCount> bitmaps_;
    ToneCurve input_, output_;
    Settings settings_;
};

static const FilterRegistrar kRegistration{{"tlv3::Midnight", "@qelTV.filtername.Midnight"}, Create<Midnight>,
                                           kParams};
