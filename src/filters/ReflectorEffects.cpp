// The light of a reflector card thrown across the picture: a straight ramp of light runs
// in the direction the user sets, and where it is high each pixel is blended toward a lit
// version of itself (gold, soft gold) or takes a cool lift (silver). A few steps of noise
// on the ramp break up banding. Panel: ReflectorEffects.xml.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "filter_interface/FilterBase.h"
#include "filter_interface/FilterRegistry.h"
#include "filter_interface/PositionedKernel.h"
#include "filter_interface/ToneCurve.h"
#include "filters/Gradient.h"

extern const char kReflectorEffectsXml[];

namespace {

constexpr ParamInfo kParams[] = {  // SetDefaults order; ReflectorEffects.xml must agree
    {"slider1val", 0, 360, 90},       // source direction in degrees: at 90 the light comes from the left
    {"slider2val", 0, 100, 50},       // position of the ramp's middle
    {"popup", 0, 2, 0},               // colour set: 0 gold, 1 silver, 2 soft gold
    {"slider3val", 0, 100, 50},       // light falloff: the ramp's width
    {"slider4val", 0, 100, 50}};      // light intensity
enum Row { kDirection, kPosition, kColourSet, kFalloff, kIntensity, kReadCount };
enum ColourSet { kGold, kSilver, kSoftGold };
constexpr int kColourSets = 3;
constexpr double kBlurRadius = 20;  // full-size pixels of the blurred copy the gain is judged on

constexpr FilterShape kShape{.params = kParams, .uiXml = kReflectorEffectsXml, .hasHistogram = false, .margin = 100};

struct Settings {
    int direction = 90, position = 50, colourSet = kGold, falloff = 50, intensity = 50;
    const ToneCurve* luma = nullptr;                 // gold, soft gold: brightness response
    const ToneCurve* lit[3] = {};                    // gold: raised red, green; blue the identity
    const ToneCurve* silverFalloff = nullptr;        // ramp position -> light-table input
    const ToneCurve* silverTone = nullptr;           // weight of the lift by brightness
    const ToneCurve* silverLight[3] = {};            // lift per channel by light-table input
    const ToneCurve* softContrast = nullptr;         // soft gold: S-curve on all channels
};

// The ramp's geometry at the request's scale. Coordinates are the source's, so the tiles of
// one image fit together; the noise restarts at the request's origin, so one rectangle
// always renders the same bytes.
struct Ramp {
    GradientDirection dir;
    int cx, cy, d;  // centre and half-perimeter of the source at this scale
    KernelRandom random;
    Ramp(const ProcessRequest& rq, int direction)
        : dir(GradientDirectionOf(direction)), cx((rq.source->width - 1) / 2), cy((rq.source->height - 1) / 2),
          d(cx + cy) {
        random.Seed(static_cast<std::uint32_t>(rq.rect.x) + static_cast<std::uint32_t>(rq.rect.y));
    }
    std::int64_t Projection(int x, int y) const {
        return static_cast<std::int64_t>(y - cy) * dir.dy + static_cast<std::int64_t>(x - cx) * dir.dx;
    }
};

// Gold and soft gold: the constants of one call.
struct Lit {
    int cap;     // I: the gain cap, percent
    int span;    // projection units per ramp step; at least 1 on tiny preview images
    int offset;  // P: the position slider's shift of the ramp, in ramp steps
};

Lit LitOf(const Settings& s, const ProcessRequest& rq, int d) {
    const int f = s.falloff + 10;
    const double scale = rq.scale > 0 ? rq.scale : 1.0;
    // Held to a million ramp steps: a far larger shift clamps every pixel the same way.
    const double offset = std::clamp((s.position - 50) / scale * d / f, -1e6, 1e6);
    return {7 * s.intensity + 100, std::max(f * d / 110, 1), static_cast<int>(offset)};
}

// The gain a pixel takes, percent: largest where it is bright against the blurred blue.
int Gain(int lum, int blurredBlue, int blueBias, int cap) {
    const int k = (lum * 1400 / (blurredBlue + blueBias)) * 100 / (lum + 4);
    return std::min(std::max(k, 100), cap);
}

int Blend(int m, int src, int lit) { return ((2048 - m) * src + m * lit) / 2048; }

struct GoldPixel {
    const Settings& s;
    Ramp ramp;
    Lit lit;
    Rgb operator()(int x, int y, Rgb in, Rgb blurred) {
        const int q = ramp.random.Next();
        const int lum = (in.r + 2 * in.g + in.b) / 4;
        const int k = Gain(lum, blurred.b, 1, lit.cap);
        const int t = (*s.luma)[lum];
        const int e = ((t * 100 + (2048 - t) * k) / 2048) / 2 + 50;  // red gain, percent
        const int r = std::min(e * in.r / 100 + lit.cap / 7, 2047);
        const int g = std::min(((2 * e - 200) / 3 + 100) * in.g / 100 + lit.cap / 11, 2047);
        const int b = std::min(in.b, 2047);
        const int m = Weight(x, y, q);
        return {Blend(m, in.r, (*s.lit[0])[r]), Blend(m, in.g, (*s.lit[1])[g]), Blend(m, in.b, (*s.lit[2])[b])};
    }
    int Weight(int x, int y, int q) const {  // out of 2048
        const auto pos =
            std::clamp<std::int64_t>(ramp.Projection(x, y) / lit.span + q % 4 + lit.offset + 1022, 0, 2048);
        return s.intensity * static_cast<int>(pos) / 100;
    }
};

struct SoftGoldPixel {
    const Settings& s;
    GoldPixel gold;  // the same ramp and constants
    Rgb operator()(int x, int y, Rgb in, Rgb blurred) {
        const int q = gold.ramp.random.Next();
        const int cap = gold.lit.cap;
        const int lum = (in.r + 2 * in.g + in.b) / 4;
        const int k = Gain(lum, blurred.b, 4, cap);
        const int t = (*s.luma)[lum];
        const int e = (t * 100 + (2048 - t) * k) / 2048;
        auto lit = [&](int v) { return (*s.softContrast)[std::clamp(v, -1000, 3000)]; };
        const int m = gold.Weight(x, y, q);
        return {Blend(m, in.r, lit(e * in.r / 100 + cap / 9)), Blend(m, in.g, lit(e * in.g / 110 + cap / 8)),
                Blend(m, in.b, lit(e * in.b / 120 + cap / 6))};
    }
};

struct SilverPixel {
    const Settings& s;
    Ramp ramp;
    int d;  // at least 1: a source of 2 x 2 pixels or less has no length
    Rgb operator()(int x, int y, Rgb in) {
        const int q = ramp.random.Next();
        const auto pos = std::clamp<std::int64_t>(ramp.Projection(x, y) / d + q % 6 + 1021, 0, 2047);
        const int f = (*s.silverFalloff)[static_cast<int>(pos)];
        const int k = (*s.silverTone)[(in.r + in.g + in.b) / 3];
        auto lift = [&](int c) { return s.intensity * (k * (*s.silverLight[c])[f] / 200) / 80; };
        return {in.r + lift(0), in.g + lift(1), in.b + lift(2)};
    }
};

}  // namespace

class ReflectorEffects final : public FilterBase {
public:
    explicit ReflectorEffects(HostInterface* host) : FilterBase(host, kShape) {}

    // "prevbutton" and "nextbutton" step the colour set round; other panels send them.
    int Notify(const NotifyRequest* n) override {
        const std::string_view name = n != nullptr && n->name != nullptr ? n->name : "";
        const bool prev = name == "prevbutton", next = name == "nextbutton";
        int set = 0;
        if ((prev || next) && host_.GetInt("popup", &set) == IPM_OK) {
            set = kParams[kColourSet].Clamp(set);
            if (const int st = host_.SetInt("popup", (set + (next ? 1 : kColourSets - 1)) % kColourSets); st != IPM_OK)
                return st;
        }
        return FilterBase::Notify(n);
    }

    void Configure(const int* v) override {
        settings_.direction = v[kDirection];
        settings_.position = v[kPosition];
        settings_.colourSet = v[kColourSet];
        settings_.falloff = v[kFalloff];
        settings_.intensity = v[kIntensity];
        // Only the selected set's curves are rebuilt; the kernel reads no others.
        if (settings_.colourSet == kSilver) {
            silverFalloff_.SetIdentity();
            silverFalloff_.SetLine(2047 - 20 * settings_.position, 10000 / (settings_.falloff + 5));
            silverFalloff_.Clamp();
            silverFalloff_.Smooth(30);
            BuildLuminanceWeight(silverTone_);  // 67 at black, 199 at mid-grey: a mid-tone lift
            BuildOffsetTable(silverLight_[0], 7, 14);  // blue lifts most, then green, then red
            BuildOffsetTable(silverLight_[1], 7, 15);
            BuildOffsetTable(silverLight_[2], 8, 16);
            return;
        }
        luma_.SetIdentity();
        luma_.SetLine(256, 100);
        luma_.Clamp();
        luma_.Smooth(120);
        if (settings_.colourSet == kGold) {
            const int arch[3] = {400, 200, 0};  // red warms most; blue stays
            for (int c = 0; c < 3; ++c) {
                gold_[c].SetIdentity();
                gold_[c].AddArch(arch[c]);
            }
        } else {
            softContrast_.SetIdentity();
            softContrast_.AddSCurve(300, 1024);
            softContrast_.Clamp();
        }
    }

    int Process(const ProcessRequest* rq) override {
        return DispatchKernel(*rq, [&](auto variant) {
            using V = decltype(variant);
            Ramp ramp(*rq, settings_.direction);
            if (settings_.colourSet == kSilver)
                return KernelRowsAt<V>(*rq, host_, SilverPixel{settings_, ramp, std::max(ramp.d, 1)});
            BlurredWorkCopy blurred(host_);
            if (const int st = blurred.Make(rq->source, rq->rect, BlurredWorkCopy::Blur::kBox, kBlurRadius * rq->scale);
                st != IPM_OK)
                return st;
            if (rq->rect.w <= 0 || rq->rect.h <= 0) return IPM_OK;  // nothing to write
            KernelRowReader soft;
            if (const int st = soft.Open(blurred.Buffer(), rq->rect); st != IPM_OK) return st;
            const GoldPixel gold{settings_, ramp, LitOf(settings_, *rq, ramp.d)};
            if (settings_.colourSet == kGold) return KernelRowsAt<V>(*rq, host_, gold, soft);
            return KernelRowsAt<V>(*rq, host_, SoftGoldPixel{settings_, gold}, soft);
        });
    }

private:
    ToneCurve luma_, gold_[3], silverFalloff_, silverTone_, silverLight_[3], softContrast_;
    Settings settings_{90, 50, kGold, 50, 50, &luma_, {&gold_[0], &gold_[1], &gold_[2]}, &silverFalloff_,
                       &silverTone_, {&silverLight_[0], &silverLight_[1], &silverLight_[2]}, &softContrast_};
};

static const FilterRegistrar kRegistration{{"tlv3::ReflectorEffects", "@qelTV.filtername.ReflectorEffects"},
                                           Create<ReflectorEffects>, kParams};
