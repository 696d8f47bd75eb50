// A graduated veil of fog over one side of a photograph: a soft, brightened copy of the
// picture (half its box-blurred tones raised by a fog level) is mixed in along a straight
// gradient, so the fogged side turns bright and soft. Panel: GraduatedFog.xml.
#include <algorithm>

#include "filter_interface/FilterBase.h"
#include "filter_interface/FilterRegistry.h"
#include "filter_interface/PopupBitmaps.h"
#include "filter_interface/PositionedKernel.h"
#include "filter_interface/ToneCurve.h"
#include "filters/Gradient.h"

extern const char kGraduatedFogXml[];

namespace {

constexpr ParamInfo kOwnRows[] = {  // SetDefaults order; GraduatedFog.xml must agree
    {"slider1val", 0, 360, 180},      // rotation: at 180 the fog lies at the top
    {"slider2val", 0, 100, 50},       // vertical shift: ramp pivot 2048 - 20 x value
    {"slider3val", 0, 100, 25},       // blend: width of the transition
    {"slider4val", 0, 100, 80},       // opacity: share of the ramp the fog takes
    {"popup", 0, 3, 0}};              // fog method: the combobox index
// Then protect shadows (brightens the fog), protect highlights (caps the fog), and their twins.
constexpr auto kParams = WithProtectRows(kOwnRows, /*shadows=*/0, /*highlights=*/0);
enum Row { kRotation, kShift, kBlend, kOpacity, kMethod, kProtectShadows, kProtectHighlights, kReadCount };

struct FogMethod {
    double blurRadius;  // box-blur radius at full size
    int level;          // added to half the blurred tone; 0: a flat fog colour instead
};
constexpr FogMethod kMethods[] = {{30, 1523}, {30, 1000}, {15, 1300}, {15, 0}};
constexpr int kFlatFog = 2000;  // the fourth method's fog colour, 8-bit 250
// A saved method beyond the list takes the third, the one in the middle of the range.
constexpr int kFallbackMethod = 2;
constexpr int kPopupCount = 4;

constexpr FilterShape kShape{.params = kParams, .uiXml = kGraduatedFogXml, .margin = 150, .storedRows = RowsAsStored({kMethod})};

struct Settings {
    int rotation = 180, opacity = 80, method = 0;
    const ToneCurve* protect = nullptr;
    const ToneCurve* ramp = nullptr;
};

struct Pixel {
    const Settings& s;
    GradientWalk walk;
    int k1, k2;  // noise ranges: grain of the fog grows with the preview scale
    Rgb operator()(int x, int y, Rgb in, Rgb blurred) {
        const int r1 = walk.Draw(), r2 = walk.Draw();
        const int e = r1 % k1 + r2 % k1 - 2 * k2;
        const int level = kMethods[s.method].level;
        auto fog = [&](int b) { return (*s.protect)[level == 0 ? kFlatFog : b / 2 + e + level]; };
        const int g = RampAt(*s.ramp, walk.Draw() % 6 + walk.Position(x, y) + 1021);
        const int w = g * s.opacity / 100;
        auto mix = [&](int src, int b) { return (fog(b) * w + src * (2048 - w)) / 2048; };
        return {mix(in.r, blurred.r), mix(in.g, blurred.g), mix(in.b, blurred.b)};
    }
};

int NoiseRange(double scale, int pct) { return static_cast<int>(std::max(2.0, std::min(scale, 100.0) * pct / 100)); }

}  // namespace

class GraduatedFog final : public FilterBase {
public:
    explicit GraduatedFog(HostInterface* host) : FilterBase(host, kShape),
          popups_(kGraduatedFogPopupBitmaps) { ShowPopups(popups_); }

    void Configure(const int* v) override {
        const int ps = v[kProtectShadows], ph = v[kProtectHighlights];
        // Applied to the fog colour, not the pixel: the protect sliders brighten or dim the fog.
        BuildProtectCurve(protect_, 100 - ps / 4 - ph / 2, 5 * ps, /*halfArch=*/true);
        BuildGradientRamp(ramp_, v[kShift], v[kBlend]);
        settings_ = {v[kRotation], v[kOpacity], kParams[kMethod].InRangeOr(v[kMethod], kFallbackMethod), &protect_,
                     &ramp_};
    }

    int Process(const ProcessRequest* rq) override {
        return DispatchKernel(*rq, [&](auto variant) {
            if (rq->rect.w <= 0 || rq->rect.h <= 0) return IPM_OK;  // nothing to blur or to write
            // The flat-fog method still makes the blurred copy: cheaper than a second loop.
            BlurredSourceReader soft(host_);
            if (const int st = soft.Open(*rq, BlurredWorkCopy::Blur::kBox,
                                         kMethods[settings_.method].blurRadius * rq->scale);
                st != IPM_OK)
                return st;
            const Pixel px{settings_, GradientWalk(*rq->source, rq->rect, settings_.rotation),
                           NoiseRange(rq->scale, 50), NoiseRange(rq->scale, 25)};
            return KernelRowsAt<decltype(variant)>(*rq, host_, px, soft.Reader());
        });
    }

private:
    ToneCurve protect_, ramp_;
    PopupBitmaps<kPopupCount> popups_;
    Settings settings_{180, 80, 0, &protect_, &ramp_};
};

static const FilterRegistrar kRegistration{{"tlv3::GraduatedFog", "@qelTV.filtername.GraduatedFog"},
                                           Create<GraduatedFog>, kParams};
