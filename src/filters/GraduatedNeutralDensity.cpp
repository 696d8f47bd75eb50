// A graduated neutral-density glass: along a straight gradient each tone moves toward (or,
// with a negative amount, away from) a mid-tone brightening arch, by the lower tonality on
// one side and the upper tonality on the other. Panel: GraduatedNeutralDensity.xml.
#include "filter_interface/FilterBase.h"
#include "filter_interface/FilterRegistry.h"
#include "filter_interface/PositionedKernel.h"
#include "filter_interface/ToneCurve.h"
#include "filters/Gradient.h"

extern const char kGraduatedNeutralDensityXml[];

namespace {

constexpr ParamInfo kOwnRows[] = {  // SetDefaults order; GraduatedNeutralDensity.xml must agree
    {"slider1val", 0, 360, 180},      // rotation: at 180 the upper tonality lies at the top
    {"slider2val", 0, 100, 50},       // vertical shift: ramp pivot 2048 - 20 x value
    {"slider3val", -100, 100, 0},     // lower tonality: arch weight where the ramp is 0
    {"slider4val", -100, 100, -25},   // upper tonality: arch weight where the ramp is full
    {"slider5val", 0, 100, 25}};      // blend: width of the transition
// Then protect shadows, protect highlights and their twins.
constexpr auto kParams = WithProtectRows(kOwnRows, /*shadows=*/0, /*highlights=*/0);
enum Row { kRotation, kShift, kLower, kUpper, kBlend, kProtectShadows, kProtectHighlights, kReadCount };
constexpr int kArchLift = 100;  // the arch lifts mid-grey by 100, 8-bit 12.5

constexpr FilterShape kShape{.params = kParams, .uiXml = kGraduatedNeutralDensityXml};

struct Settings {
    int rotation = 180, lower = 0, upper = -25;
    const ToneCurve* protect = nullptr;
    const ToneCurve* arch = nullptr;
    const ToneCurve* ramp = nullptr;
};

struct Pixel {
    const Settings& s;
    GradientWalk walk;
    Rgb operator()(int x, int y, Rgb in) {
        // Dither of 0..9 around 1019 hides the ramp's steps.
        const int g = RampAt(*s.ramp, walk.Draw() % 10 + walk.Position(x, y) + 1019);
        // Percent of the arch's lift; dividing by 205, not 2048, lets a tonality of 100
        // move a tone ten times the lift (w up to +-998).
        const int w = (g * s.upper + (2048 - g) * s.lower) / 205;
        auto tone = [&](int c) {
            const int v = (*s.protect)[c];
            return v + ((*s.arch)[v] - v) * w / 100;
        };
        return {tone(in.r), tone(in.g), tone(in.b)};
    }
};

}  // namespace

class GraduatedNeutralDensity final : public FilterBase {
public:
    explicit GraduatedNeutralDensity(HostInterface* host) : FilterBase(host, kShape) {}

    void Configure(const int* v) override {
        const int ps = v[kProtectShadows], ph = v[kProtectHighlights];
        BuildProtectCurve(protect_, 100 - ps / 6 - ph / 6, 4 * ps, /*halfArch=*/true);
        arch_.SetIdentity();
        arch_.AddArch(kArchLift);
        arch_.Clamp();
        BuildGradientRamp(ramp_, v[kShift], v[kBlend]);
        settings_ = {v[kRotation], v[kLower], v[kUpper], &protect_, &arch_, &ramp_};
    }

    int Process(const ProcessRequest* rq) override {
        return DispatchKernel(*rq, [&](auto variant) {
            return KernelRowsAt<decltype(variant)>(*rq, host_,
                                                   Pixel{settings_, GradientWalk(*rq->source, rq->rect, settings_.rotation)});
        });
    }

private:
    ToneCurve protect_, ramp_, arch_;
    Settings settings_{180, 0, -25, &protect_, &arch_, &ramp_};
};

static const FilterRegistrar kRegistration{
    {"tlv3::GraduatedNeutralDensity", "@qelTV.filtername.GraduatedNeutralDensity"},
    Create<GraduatedNeutralDensity>, kParams};
