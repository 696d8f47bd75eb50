// A soft, muted, grainy look: every pixel is multiplied with a box-blurred copy of the
// image ("Smear"), mixed toward the luminance of that product ("Color"), optionally tinted,
// brightened and overlaid with monochrome grain. Panel: MondayMorning.xml.
#include <algorithm>

#include "filter_interface/FilterBase.h"
#include "filter_interface/FilterRegistry.h"
#include "filter_interface/KernelFrame.h"
#include "filter_interface/PopupBitmaps.h"
#include "filter_interface/ToneCurve.h"

extern const char kMondayMorningXml[];

namespace {

constexpr ParamInfo kParams[] = {  // SetDefaults order; MondayMorning.xml must agree
    {"slider1val", 0, 100, 20},    // colour strength: share of the product's own colour in 120ths
    {"slider2val", 0, 100, 30},    // smear: box radius value / 4 + 3, at most 24
    {"slider3val", 0, 100, 30},    // brightness: gain (value + 60) / 45
    {"slider4val", 0, 100, 20},    // grain amplitude
    {"slider1adv", 0, 100, 0},     // protect shadows
    {"slider2adv", 0, 100, 0},     // protect highlights
    {"slider1adv_2", 0, 100, 0},   // twins of the protect sliders; never read
    {"slider2adv_2", 0, 100, 0},
    {"popup", 0, 4, 0}};           // style: 0 untinted; blue, green, sepia, violet
enum Param { kColor, kSmear, kBrightness, kGrain, kProtectShadows, kProtectHighlights, kStyle = 8, kParamCount };
constexpr int kStyleCount = 5;
constexpr int kMaxBlurRadius = 24;  // the margin of 150 covers three times this

// Tint added to 80 % of each channel of the product, in hundredths of an 8-bit level.
constexpr int kTints[kStyleCount][3] = {{0, 0, 0}, {0, 2500, 5100}, {2200, 4400, 600}, {2800, 3200, 1000},
                                        {4400, 400, 2600}};

struct Settings {
    const ToneCurve* input = nullptr;  // protect sliders, on source and blur alike
    int style = 0, color = 20, gain = 90;  // gain: brightness + 60, over 45
    int grain = 20, blurRadius = 10;       // at full size
};

template <class Sample>
struct Pixel {
    const Settings& s;
    int spread, centre;  // grain: two draws modulo spread, less twice the centre
    KernelRandom rng;    // seeded by the rectangle's origin; runs on over the whole call

    Rgb operator()(Rgb in, Rgb blurred) {
        const ToneCurve& k = *s.input;
        // Multiply on the 8-bit scale: 255 x 255 / 255 keeps white white.
        const int p[3] = {(k[in.r] >> 3) * (k[blurred.r] >> 3) / 255, (k[in.g] >> 3) * (k[blurred.g] >> 3) / 255,
                          (k[in.b] >> 3) * (k[blurred.b] >> 3) / 255};
        const int n = (2 * p[0] + p[1] + p[2]) >> 2;  // red counts twice
        const int d1 = rng.Next(), d2 = rng.Next();
        const int grain = d1 % spread + d2 % spread - 2 * centre;  // its mean is below 0: intended
        int v[3];
        for (int c = 0; c < 3; ++c) {
            if (s.style == 0) {  // unclamped: bright pixels reach white whatever the grain
                v[c] = (s.color * p[c] + (120 - s.color) * n) / 120 * s.gain / 45;
            } else {
                const int t = (80 * p[c] + kTints[s.style][c]) / 100;
                v[c] = std::clamp((s.color * t + (120 - s.color) * n) / 120 * s.gain / 45, 0, 255);
            }
        }
        return {grain + 8 * v[0], grain + 8 * v[1], grain + 8 * v[2]};
    }
};

constexpr FilterShape kShape{.params = kParams, .uiXml = kMondayMorningXml, .margin = 150};

}  // namespace

class MondayMorning final : public FilterBase {
public:
    explicit MondayMorning(HostInterface* host)
        : FilterBase(host, kShape), bitmaps_(kMondayMorningStyleBitmaps) {
        ShowPopups(bitmaps_);
        Build(DefaultsOf(kParams).data());  // a Process before the first Prepare renders the defaults
    }

    int Prepare(const PrepareRequest* rq) override {
        if (rq->skip != 0) return IPM_OK;
        int v[kParamCount] = {};  // a failed read leaves the curve as it was
        // The twins of the protect sliders are the panel's; they are never read.
        if (const int st = ReadParams(host_, std::span(kParams).first(kProtectHighlights + 1), v); st != IPM_OK)
            return st;
        if (const int st = ReadParams(host_, std::span(kParams).subspan(kStyle, 1), &v[kStyle], {0}); st != IPM_OK)
            return st;
        // A style beyond the items takes the violet tint, as the last item does.
        v[kStyle] = kParams[kStyle].InRangeOr(v[kStyle], kStyleCount - 1);
        Build(v);
        return IPM_OK;
    }

    int Process(const ProcessRequest* rq) override {
        const double radius = settings_.blurRadius * rq->scale;
        return RunOverBlurredSource(*rq, host_, BlurredWorkCopy::Blur::kBox, radius, [&](auto variant, KernelRowReader& work) {
            using V = decltype(variant);
            // Grain on the working scale: even at "Grain" 0 it spans -32..-2.
            const int g = static_cast<int>(settings_.grain * rq->scale);
            Pixel<typename V::Sample> px{settings_, 8 * std::max(g / 4 + 2, 2), 8 * std::max(g / 8 + 1, 2), {}};
            // The grain follows the rectangle: the same request always gets the same grain.
            px.rng.Seed(static_cast<std::uint32_t>(rq->rect.x) + static_cast<std::uint32_t>(rq->rect.y));
            return KernelRows<V>(*rq, host_, px, work);
        });
    }

private:
    void Build(const int* v) {
        const int ps = v[kProtectShadows], ph = v[kProtectHighlights];
        BuildProtectCurve(input_, 100 - ps / 4 - ph / 4, 5 * ps, /*halfArch=*/true);
        settings_ = {&input_, v[kStyle], v[kColor], v[kBrightness] + 60, v[kGrain],
                     std::min(v[kSmear] / 4 + 3, kMaxBlurRadius)};
    }

    PopupBitmaps<kStyleCount> bitmaps_;
    ToneCurve input_;
    Settings settings_;
};

static const FilterRegistrar kRegistration{{"tlv3::MondayMorning", "@qelTV.filtername.MondayMorning"},
                                           Create<MondayMorning>, kParams};
