// The glow of a soft-focus or diffusion lens: each pixel is combined with a box-blurred
// copy of the photograph, lightening ("Soft Focus") or darkening ("Diffusion"), with a
// little grain; that soft layer is blended into the source and a gain curve brightens the
// result. Panel: ClassicalSoftFocus.xml.
#include <algorithm>

#include "filter_interface/FilterBase.h"
#include "filter_interface/FilterRegistry.h"
#include "filter_interface/KernelFrame.h"
#include "filter_interface/PopupBitmaps.h"
#include "filter_interface/ToneCurve.h"

extern const char kClassicalSoftFocusXml[];

namespace {

constexpr ParamInfo kParams[] = {  // SetDefaults order
    {"slider1val", 0, 100, 50},    // strength, percent
    {"slider2val", 0, 100, 50},    // diffused detail: grain amplitude, percent
    {"slider3val", -100, 100, 0},  // brightness: gamma of the source
    {"popup", 0, 7, 1},            // method item; written 0 under other hosts (see MethodIndex)
    {"slider1adv", 0, 100, 0},     // protect shadows
    {"slider2adv", 0, 100, 0},     // protect highlights
    {"slider1adv_2", 0, 100, 0},   // twins of the protect sliders; never read
    {"slider2adv_2", 0, 100, 0},
    {"popup2", 0, 1, 0}};          // no control: 1 halves the blur radius
constexpr int kPopupIndex = 3, kReadCount = 6, kSmallBlurIndex = 8;
constexpr int kPopupCount = 3;
constexpr int kBlendOf = 80;        // the soft layer gets at most 66 / 80 of the result
constexpr double kBlurRadius = 30;  // full-size pixels; within the 150-pixel margin (three box passes)

// Each method comes in three variants of grain and gain.
struct Variant {
    int grainBase;  // grain amplitude at detail 50, working units
    int gainStep;   // percent of gain per ten percent of strength
};
constexpr Variant kVariants[] = {{150, 4}, {250, 2}, {120, 1}};

struct Method {
    bool diffusion;
    Variant variant;
};

// The combobox lists "Soft Focus" 1..3 and "Diffusion" 1..3. Under the standalone host
// each group is preceded by its header, so the values are 1-3 and 5-7; a header's own
// value (0 or 4) selects the neighbouring item as the arithmetic falls.
Method MethodOf(int value, bool standalone) {
    const int a = !standalone ? value : value <= 4 ? value - 1 : value - 2;
    const int m = a - 3 * (a / 3);  // -1 for a = -1: counts as the third variant
    return {a > 2, kVariants[m == 0 ? 0 : m == 1 ? 1 : 2]};
}

constexpr FilterShape kShape{.params = kParams, .uiXml = kClassicalSoftFocusXml, .margin = 150};

struct Settings {
    const ToneCurve* protect = nullptr;  // on the soft layer
    const ToneCurve* gain = nullptr;     // on the blended result
    const ToneCurve* bright = nullptr;   // on the source as it is read
    int strength = 0, detail = 0;
    bool smallBlur = false;
    Method method{false, kVariants[0]};
};

// The grain of one kernel call: two draws per pixel, their sum centred on 0. The sequence
// runs across the rectangle, so it is seeded by the request's position.
struct Grain {
    int modulus, offset;
    KernelRandom random;
    int Next() {
        const int r1 = random.Next(), r2 = random.Next();
        return r1 % modulus + r2 % modulus - 2 * offset;
    }
};

int CurveInput(int x) { return std::clamp(x, ToneCurve::kMinInput, ToneCurve::kMaxInput); }

template <class Sample>
struct Pixel {
    const Settings& s;
    int blend;  // weight of the soft layer, out of 80
    Grain grain;

    Rgb operator()(Rgb src, Rgb blur) {
        const int n = grain.Next();  // the same grain in all three channels
        auto soften = [&](int in, int b) {
            const int a = (*s.bright)[in];
            int soft;
            if (!s.method.diffusion)  // lighten: a 1:2 mix of source and blur, averaged with the brighter
                soft = (*s.protect)[CurveInput(n + ((a + 2 * b) / 3 + std::max(a, b)) / 2)];
            else  // darken: source times the mix, averaged with the blur
                soft = ((*s.protect)[CurveInput(n / 2 + a * (a + 2 * b) / 6144)] + b) / 2;
            return (*s.gain)[((kBlendOf - blend) * a + blend * soft) / kBlendOf];
        };
        return {soften(src.r, blur.r), soften(src.g, blur.g), soften(src.b, blur.b)};
    }
};

}  // namespace

class ClassicalSoftFocus final : public FilterBase {
public:
    explicit ClassicalSoftFocus(HostInterface* host) : FilterBase(host, kShape),
          popups_(kClassicalSoftFocusPopupBitmaps) {}

    int SetDefaults() override {
        FirstFailure st;
        st += WriteDefaults(host_, std::span(kParams).first(kPopupIndex));
        st += host_.SetInt("popup", DefaultOf(kPopupIndex));
        st += WriteDefaults(host_, std::span(kParams).subspan(kPopupIndex + 1));
        st += popups_.Publish(host_);
        return st.Status();
    }

    int Prepare(const PrepareRequest* rq) override {
        if (rq->skip != 0) return IPM_OK;
        int v[kReadCount], smallBlur;
        if (const int st = ReadParams(host_, std::span(kParams).first(kReadCount), v); st != IPM_OK) return st;
        if (const int st = host_.GetInt(kParams[kSmallBlurIndex].name, &smallBlur); st != IPM_OK) return st;
        smallBlur_ = smallBlur != 0;
        Configure(v);
        return IPM_OK;
    }

    void Configure(const int* v) override {
        const int strength = v[0], brightness = v[2], shadows = v[4], highlights = v[5];
        const int popup = std::min(v[kPopupIndex], StandaloneHost() ? 7 : 5);  // the last item
        const Method method = MethodOf(popup, StandaloneHost());

        // Lowered by 180 with the middle arched halfway back: the soft layer glows less in the shadows.
        BuildProtectCurve(protect_, 100 - shadows / 3 - highlights / 3, 8 * shadows - 180, /*halfArch=*/true);
        const int gainPct = 100 + method.variant.gainStep * (strength / 10);
        gain_.SetLine(0, gainPct);
        gain_.Clamp();
        gain_.Smooth(4 * (gainPct - 100));
        bright_.SetIdentity();
        bright_.ApplyGamma(100 - brightness / 2);  // not the identity even at 0: lifts black to 49
        bright_.Clamp();
        settings_.strength = strength;
        settings_.detail = v[1];
        settings_.smallBlur = smallBlur_;
        settings_.method = method;
    }

    // The first "Soft Focus" item: value 1 after its group header under the standalone host.
    int DefaultOf(std::size_t i) const override {
        return i == static_cast<std::size_t>(kPopupIndex) ? (StandaloneHost() ? 1 : 0) : FilterBase::DefaultOf(i);
    }

    int Process(const ProcessRequest* rq) override {
        return DispatchKernel(*rq, [&](auto variant) {
            using V = decltype(variant);
            if (rq->rect.w <= 0 || rq->rect.h <= 0) return IPM_OK;  // nothing to blur or write
            const Settings& s = settings_;
            const double scale = rq->scale;
            // Grain in working units at full size, scaled with the preview; never below 2 so
            // the modulus stays valid at the smallest scales.
            const int base = std::max(6, s.method.variant.grainBase * s.detail / 50);
            const int modulus = static_cast<int>(std::max(2.0, base * scale));
            const int offset = static_cast<int>(std::max(2.0, (base / 2) * scale));
            const double radius = (s.smallBlur ? kBlurRadius / 2 : kBlurRadius) * scale;

            BlurredSourceReader soft(host_);
            if (const int st = soft.Open(*rq, BlurredWorkCopy::Blur::kBox, radius); st != IPM_OK) return st;
            Pixel<typename V::Sample> px{s, 2 * s.strength / 3, {modulus, offset, {}}};
            px.grain.random.Seed(static_cast<std::uint32_t>(rq->rect.x) + static_cast<std::uint32_t>(rq->rect.y));
            return KernelRows<V>(*rq, host_, px, soft.Reader());
        });
    }

private:
    bool smallBlur_ = kParams[kSmallBlurIndex].def != 0;  // the row after the twins, set by Prepare
    PopupBitmaps<kPopupCount> popups_;
    ToneCurve protect_, gain_, bright_;
    Settings settings_{&protect_, &gain_, &bright_};
};

static const FilterRegistrar kRegistration{{"tlv3::ClassicalSoftFocus", "@qelTV.filtername.ClassicalSoftFocus"},
                                           Create<ClassicalSoftFocus>, kParams};
