// A bright, grainy veil: a box-blurred copy of the photograph, lifted to a base level with
// one noise value per pixel, is mixed over the source; the protect sliders bend the
// blurred tones first. The last method lays a flat fog, without blur or grain. Panel: Fog.xml.
#include "filter_interface/FilterBase.h"
#include "filter_interface/FilterRegistry.h"
#include "filter_interface/KernelFrame.h"
#include "filter_interface/PopupBitmaps.h"
#include "filter_interface/ToneCurve.h"

extern const char kFogXml[];

namespace {

constexpr ParamInfo kOwnRows[] = {  // SetDefaults order; Fog.xml must agree
    {"slider1val", 0, 100, 50},    // intensity: weight of the fog in the mix
    {"popup", 0, 3, 0}};           // method: blur radius and base level; 3 is a flat fog
// Then protect shadows, protect highlights and their twins.
constexpr auto kParams = WithProtectRows(kOwnRows, /*shadows=*/0, /*highlights=*/0);
constexpr int kMethodRow = 1;  // read as stored: see LookOf
constexpr int kFlatMethod = 3;
constexpr int kFlatFog = 2000;  // near white: 8-bit 250

// Blur radius at full size and the level the halved blurred tones sit on, by method.
struct Look {
    double radius;
    int level;
};
constexpr Look kLooks[] = {{30, 1523}, {30, 1000}, {15, 1300}};
// Methods 0 and 1 have looks of their own; the third look serves method 2 and any stored
// value off the list, so such a value still renders a grainy fog, not the flat one.
const Look& LookOf(int method) { return kLooks[method == 0 || method == 1 ? method : 2]; }

constexpr FilterShape kShape{.params = kParams, .uiXml = kFogXml, .margin = 150, .storedRows = RowsAsStored({kMethodRow})};

struct Settings {
    const ToneCurve* protect = nullptr;
    int weight = 1024;  // of the fog, out of 2048
    int method = 0;
};

template <class Sample>
struct Pixel {
    const Settings& s;
    KernelRandom noise;  // runs on over the rows of one kernel run
    Rgb operator()(Rgb src, Rgb blurred) {
        // Two draws make a roughly triangular grain of -50..48, the same on all channels.
        const int first = noise.Next(), second = noise.Next();
        const int grain = second % 50 + first % 50 - 50 + LookOf(s.method).level;
        const auto fog = [&](int w) { return (*s.protect)[w] / 2 + grain; };
        return Mix(src, {fog(blurred.r), fog(blurred.g), fog(blurred.b)});
    }
    Rgb operator()(Rgb src) const { return Mix(src, {kFlatFog, kFlatFog, kFlatFog}); }
    Rgb Mix(Rgb src, Rgb fog) const {
        const auto mix = [&](int a, int f) { return (a * (2048 - s.weight) + f * s.weight) / 2048; };
        return {mix(src.r, fog.r), mix(src.g, fog.g), mix(src.b, fog.b)};
    }
};

}  // namespace

class Fog final : public FilterBase {
public:
    explicit Fog(HostInterface* host) : FilterBase(host, kShape), popups_(kFogPopupBitmaps) { ShowPopups(popups_); }

    void Configure(const int* v) override {
        const int shadows = v[2], highlights = v[3];
        // Protecting shadows lifts black to 5 x the amount; protecting highlights lowers white.
        BuildProtectCurve(protect_, 100 - highlights / 2 - shadows / 4, 5 * shadows, /*halfArch=*/true);
        settings_ = {&protect_, v[0] * 2048 / 100, v[kMethodRow]};
    }

    int Process(const ProcessRequest* rq) override {
        return DispatchKernel(*rq, [&](auto variant) {
            using V = decltype(variant);
            using Px = Pixel<typename V::Sample>;
            if (rq->rect.w <= 0 || rq->rect.h <= 0) return IPM_OK;  // nothing to blur or write
            if (settings_.method == kFlatMethod) return KernelRows<V>(*rq, host_, Px{settings_, {}});
            BlurredSourceReader blurred(host_);
            const double radius = LookOf(settings_.method).radius * rq->scale;
            if (const int st = blurred.Open(*rq, BlurredWorkCopy::Blur::kBox, radius); st != IPM_OK) return st;
            // Seeded by the rectangle's origin: the grain belongs to the tile, not the image.
            KernelRandom noise;
            noise.Seed(static_cast<std::uint32_t>(rq->rect.x) + static_cast<std::uint32_t>(rq->rect.y));
            return KernelRows<V>(*rq, host_, Px{settings_, noise}, blurred.Reader());
        });
    }

private:
    PopupBitmaps<4> popups_;
    ToneCurve protect_;
    Settings settings_{&protect_, 1024, 0};
};

static const FilterRegistrar kRegistration{{"tlv3::Fog", "@qelTV.filtername.Fog"}, Create<Fog>, kParams};
