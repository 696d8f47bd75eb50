// Sunshine light and warmth: a prefiltered copy of the picture (one of eight colour
// treatments, mixed in by the prefilter strength and shaped by the protect sliders) is
// spread by a box blur and laid back over itself as light (added, screened or dodged);
// then red and green are lifted against blue and bright areas gain saturation.
// Panel: Sunshine.xml.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "filter_interface/FilterBase.h"
#include "filter_interface/FilterRegistry.h"
#include "filter_interface/KernelFrame.h"
#include "filter_interface/PopupBitmaps.h"
#include "filter_interface/PositionedKernel.h"
#include "filter_interface/ToneCurve.h"
#include "filter_interface/WorkBuffer.h"

extern const char kSunshineXml[];

namespace {

constexpr ParamInfo kParams[] = {  // SetDefaults order; the first nine are read in this order
    {"slider1val", 0, 100, 50},    // prefilter strength, percent
    {"slider3val", 0, 100, 40},    // blur radius in pixels at full size
    {"slider4val", 0, 100, 25},    // light intensity, percent
    {"slider6val", 0, 100, 30},    // cool colour reduction, percent
    {"slider7val", 0, 100, 40},    // saturation correction, percent
    {"popupA", 0, 3, 0},           // light: 0 add, 1 screen, 2 dodge, 3 off
    {"popupB", 0, 7, 6},           // prefilter; read unclamped, see Prepare
    {"slider1adv", 0, 100, 0},     // protect shadows
    {"slider2adv", 0, 100, 20},    // protect highlights
    {"slider1adv_2", 0, 100, 0},   // twins of the protect sliders; never read
    {"slider2adv_2", 0, 100, 20}};
enum Param { kStrength, kRadius, kLight, kCool, kSaturation, kLightMode, kPrefilter, kShadows, kHighlights,
             kReadCount };
constexpr int kLightPictures = 4, kPrefilterPictures = 8;

struct Settings {
    const ToneCurve* protect = nullptr;
    int strength = 50, radius = 40, light = 25, cool = 30, saturation = 40, lightMode = 0, prefilter = 6;
};

inline int Clamp(int v) { return ClampWorking(v); }

// The warm treatment: channel distances from the mean m widened, shifted warm, then more
// contrast around mid-grey.
inline Rgb Warm(int dr, int dg, int db, int m) {
    const int r1 = (dr * 125 / 100 + m + 80) * 103 / 100;
    const int g1 = (dg * 120 / 100 + m - 8) * 101 / 100;
    const int b1 = db * 150 / 100 + m - 32;
    auto contrast = [](int c) { return Clamp((c - 1024) * 108 / 100 + 1024); };
    return {contrast(r1), contrast(g1), contrast(b1)};
}

// The eight colour treatments; ramp is the row's place in the image, 0 at the top to
// below 8000 at the bottom. An index beyond the list gives black.
inline Rgb PrefilterValue(int prefilter, Rgb in, int ramp) {
    const int r = in.r, g = in.g, b = in.b, m = (r + g + b) / 3;
    const int k = std::max(0, 4800 - ramp);  // darkens the upper 60 % of the frame
    const int h = (r - m) / 2;
    switch (prefilter) {
        case 0: {
            const int t = (ramp - 3200) / 20;
            return {Clamp(r + (r - m) + t), Clamp(g + (r - m) + t), Clamp(b + (r - m) + t)};
        }
        case 1: return {Clamp(r + h - 12 * k / 100), Clamp(g + h - 11 * k / 100), Clamp(b + h - 7 * k / 100)};
        case 2: return {Clamp(2 * r - m), Clamp(g + (r - m)), Clamp(b + (r - m))};
        case 3: return {Clamp(r + (g - m)), Clamp(2 * g - m), Clamp(b + (g - m))};
        case 4: return {Clamp(r + 2 * (m - b)), Clamp(g + 2 * (m - b)), Clamp(2 * m - b)};
        case 5: return Warm(r - m, g - m, b - m, m);
        case 6: return Warm(2 * (r - m), (g - m) + (r - m), (b - m) + (r - m), m);
        case 7: return Warm(r + h - k / 15 - m, g + h - k / 30 - m, b + h + k / 100 - m, m);
        default: return {0, 0, 0};
    }
}

// Pass 1: the prefiltered copy, mixed with the source by the strength, through the protect curve.
struct Prefilter {
    const Settings& s;
    int imageHeight;
    Rgb operator()(int, int y, Rgb in) const {
        const int ramp = y * 8000 / imageHeight;
        const Rgb p = PrefilterValue(s.prefilter, in, ramp);
        auto mix = [&](int c, int pc) { return (*s.protect)[Clamp(c + (pc - c) * 2 * s.strength / 80)]; };
        return {mix(in.r, p.r), mix(in.g, p.g), mix(in.b, p.b)};
    }
};

// Pass 3: the blurred copy as light over the prefiltered one.
struct Light {
    const Settings& s;
    int Channel(int a, int b) const {
        const int i = 3 * s.light;
        switch (s.lightMode) {
            case 0: return std::min(2047, a + ((b * (i >> 2)) >> 7));
            case 1: return Clamp(2047 - (((2047 - ((b * i) >> 7)) * (2047 - a)) >> 11));
            case 2: return Clamp(a * 2048 / std::max(1, 2047 - ((b * i) >> 8)));
            default: return a;
        }
    }
    Rgb operator()(Rgb a, Rgb b) const { return {Channel(a.r, b.r), Channel(a.g, b.g), Channel(a.b, b.b)}; }
};

// Pass 4: red and green lifted against blue.
struct Cooling {
    const Settings& s;
    Rgb operator()(Rgb in) const {
        return {std::min(2047, (in.r * (s.cool + 512)) >> 9),
                std::min(2047, (in.g * (s.cool - (s.cool >> 2) + 512)) >> 9), in.b};
    }
};

// Pass 5: saturation that grows with brightness above a threshold.
struct Saturation {
    const Settings& s;
    Rgb operator()(Rgb in) const {
        const int m = (in.r + in.g + in.b) / 3;
        const int f = std::max(1024, 3 * (m + 16 * s.saturation - 2048));
        auto sat = [&](int c) { return Clamp(m + (((c - m) * f) >> 10)); };
        return {sat(in.r), sat(in.g), sat(in.b)};
    }
};

constexpr FilterShape kShape{.params = kParams, .uiXml = kSunshineXml, .storedRows = RowsAsStored({kPrefilter})};

}  // namespace

class Sunshine final : public FilterBase {
public:
    explicit Sunshine(HostInterface* host) : FilterBase(host, kShape),
          light_(kSunshineLightBitmaps), prefilter_(kSunshinePrefilterBitmaps, "popupb") { ShowPopups(light_, prefilter_); }

    // The first pass reads up to five blur radii beside the rectangle, and the radius is at
    // most 100 pixels at full size.
    int GetMargin(int out[2], double scale) override {
        out[0] = out[1] = static_cast<int>(scale * 100 * 5 + 1);
        return IPM_OK;
    }

    void Configure(const int* v) override {
        // A prefilter beyond the eight items renders as black mixed in, so it is kept as read.
        const int shadows = v[kShadows], highlights = v[kHighlights];
        BuildProtectCurve(protect_, 100 - shadows / 4 - highlights / 3, 3 * (shadows - 50), /*halfArch=*/true);
        settings_ = {&protect_, v[kStrength], v[kRadius], v[kLight], v[kCool], v[kSaturation], v[kLightMode],
                     v[kPrefilter]};
    }

    int Process(const ProcessRequest* rq) override {
        return DispatchKernel(*rq, [&](auto variant) { return Render<decltype(variant)>(*rq); });
    }

private:
    // Five passes through two work buffers A and B over the grown rectangle G: source to A
    // (prefilter, over G), A blurred into B, A and B to the destination (light), the
    // destination to A (cooling), A to the destination (saturation). The passes never ask
    // the abort query: a call always renders its whole rectangle, so the frame's row loop
    // runs on a copy of the host block whose query always answers "go on".
    template <class V>
    int Render(const ProcessRequest& rq) const {
        const TileRect q = rq.rect;
        if (q.w <= 0 || q.h <= 0) return IPM_OK;  // nothing to write
        if (host_.Interface() == nullptr) return IPM_NO_HOST;
        HostInterface block = *host_.Interface();
        block.checkabort = [](HostInterface*) -> std::uint8_t { return 0; };
        const HostProxy passes(&block);
        ImageBuffer* src = rq.source;
        const int radius = std::max(0, static_cast<int>(std::lround(settings_.radius * rq.scale - 0.499999985)));
        TileRect g{q.x - 5 * radius, q.y - 5 * radius, q.w + 10 * radius, q.h + 10 * radius};
        ClipRectToSize(g, src->width, src->height);
        if (g.w <= 0 || g.h <= 0) return IPM_OUT_OF_BOUNDS;  // the rectangle lies outside the image

        ScopedWorkBuffer a(passes), b(passes);
        if (const int st = a.Make(src, g); st != IPM_OK) return st;
        if (const int st = b.Make(src, g); st != IPM_OK) return st;
        auto pass = [&](ImageBuffer* from, ImageBuffer* to, const TileRect& r) {
            return ProcessRequest{from, to, r, rq.scale, rq.mode, 0};
        };

        const Prefilter prefilter{settings_, std::max(1, src->height)};
        if (const int st = KernelRowsAt<V>(pass(src, a.Buffer(), g), passes, prefilter); st != IPM_OK) return st;
        if (const int st = passes.BoxBlur(a.Buffer(), b.Buffer(), radius, &q); st != IPM_OK) return st;
        {
            KernelRowReader blurred;
            if (const int st = blurred.Open(b.Buffer(), q); st != IPM_OK) return st;
            if (const int st = KernelRows<V>(pass(a.Buffer(), rq.destination, q), passes, Light{settings_}, blurred);
                st != IPM_OK)
                return st;
        }
        if (const int st = KernelRows<V>(pass(rq.destination, a.Buffer(), q), passes, Cooling{settings_}); st != IPM_OK)
            return st;
        return KernelRows<V>(pass(a.Buffer(), rq.destination, q), passes, Saturation{settings_});
    }

    PopupBitmaps<kLightPictures> light_;
    PopupBitmaps<kPrefilterPictures> prefilter_;
    ToneCurve protect_;
    Settings settings_{&protect_};
};

static const FilterRegistrar kRegistration{{"tlv3::Sunshine", "@qelTV.filtername.sunshine"}, Create<Sunshine>,
                                           kParams};
