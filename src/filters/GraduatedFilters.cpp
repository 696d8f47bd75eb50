// Graduated colour filters: one side of a photograph is coloured along a straight gradient
// by one of sixteen presets. Blue, olive and coffee darken and tint through two stages of
// per-channel curves; orange adds per-channel offsets, strongest in the mid-tones.
// Panel: GraduatedFilters.xml.
#include <algorithm>
#include <array>

#include "filter_interface/FilterBase.h"
#include "filter_interface/FilterRegistry.h"
#include "filter_interface/PopupBitmaps.h"
#include "filter_interface/PositionedKernel.h"
#include "filter_interface/ToneCurve.h"
#include "filters/Gradient.h"

extern const char kGraduatedFiltersXml[];

namespace {

constexpr ParamInfo kOwnRows[] = {  // SetDefaults order; GraduatedFilters.xml must agree
    {"slider1val", 0, 360, 180},      // rotation: at 180 the colour lies at the top
    {"slider2val", 0, 100, 40},       // vertical shift: ramp pivot 2048 - 20 x value
    {"slider3val", 0, 100, 33},       // blend: width of the transition (the panel keeps it fixed)
    {"slider4val", 0, 100, 75},       // opacity
    {"popup", 0, 19, 1}};             // colour preset: a list position, see PresetRow
// Then protect shadows, protect highlights and their twins.
constexpr auto kParams = WithProtectRows(kOwnRows, /*shadows=*/0, /*highlights=*/0);
enum Row { kRotation, kShift, kBlend, kOpacity, kPreset, kProtectShadows, kProtectHighlights, kReadCount };

enum Set { kBlue, kOlive, kCoffee, kOrange, kSetCount };
constexpr int kSetSize = 4;
constexpr int kPopupCount = kSetCount * kSetSize;

// Red, green, blue of the first stage, then of the second. Blue, olive and coffee: slopes in
// percent of two curves per channel; orange: offsets of the mid and the high step.
using Preset = std::array<int, 6>;
constexpr Preset kPresets[kPopupCount] = {
    {60, 80, 100, 40, 60, 80},    {80, 80, 90, 50, 60, 100},  {80, 94, 100, 88, 97, 100},  {80, 100, 100, 70, 70, 90},
    {145, 108, 70, 40, 45, 35},   {80, 95, 70, 60, 55, 60},   {100, 100, 60, 80, 65, 50},  {70, 75, 45, 90, 75, 70},
    {100, 100, 80, 80, 65, 50},   {90, 85, 80, 100, 75, 50},  {95, 90, 80, 97, 93, 88},    {100, 80, 60, 80, 60, 40},
    {5, 0, -25, 10, -5, -35},     {20, 0, -30, 15, -10, -40}, {10, -10, -30, 5, -12, -30}, {10, -20, -30, 0, -30, -45}};
// A position between sets (a group header of the panel's list) has neutral slopes.
constexpr Preset kNeutral = {100, 100, 100, 100, 100, 100};

constexpr int kCurvePivot = 400;   // the colour curves pivot on a dark tone, 8-bit 50
constexpr int kCurveGamma = 150;   // then darken by a power of 1.5
constexpr int kOrangeSlopeScale = 15000;  // orange's transition is a third wider

constexpr FilterShape kShape{.params = kParams, .uiXml = kGraduatedFiltersXml, .margin = 150};

struct Settings {
    int rotation = 180, opacity = 75;
    const ToneCurve* protect = nullptr;
    const ToneCurve* ramp = nullptr;
    const ToneCurve* first[3] = {};   // colour path: two curves per channel
    const ToneCurve* second[3] = {};
    const ToneCurve* weight = nullptr;  // offset path: luminance weight, offsets by ramp value
    const ToneCurve* offset[3] = {};
};

// Every curve result is mixed with the source by the weight, twice. Opacity above 64 pushes
// the weight past 2048, and the mix then extrapolates beyond the curves: a strong look, meant.
struct ColourPixel {
    const Settings& s;
    GradientWalk walk;
    Rgb operator()(int x, int y, Rgb in) {
        const int g = RampAt(*s.ramp, walk.Draw() % 6 + walk.Position(x, y) + 1021);
        const int w = (g * s.opacity) >> 6;  // up to 3198; t then stays within the curves' inputs
        auto tone = [&](int k, int c) {
            const int t = (w * (*s.first[k])[(*s.protect)[c]] + (2048 - w) * c) / 2048;
            return (w * (*s.second[k])[t] + (2048 - w) * c) / 2048;
        };
        return {tone(0, in.r), tone(1, in.g), tone(2, in.b)};
    }
};

// The ramp value itself indexes the offsets; full strength at opacity 80.
struct OffsetPixel {
    const Settings& s;
    GradientWalk walk;
    Rgb operator()(int x, int y, Rgb in) {
        const int g = RampAt(*s.ramp, walk.Draw() % 6 + walk.Position(x, y) + 1021);
        const int q = (*s.weight)[(in.r + in.g + in.b) / 3];
        return {OffsetTint(in.r, q, (*s.offset[0])[g], s.opacity), OffsetTint(in.g, q, (*s.offset[1])[g], s.opacity),
                OffsetTint(in.b, q, (*s.offset[2])[g], s.opacity)};
    }
};

// A line through (400, 400), never above the identity, then darkened by the power.
void BuildColourCurve(ToneCurve& curve, int slope) {
    curve.SetLine(kCurvePivot, slope);
    for (int x = 0; x <= 2048; ++x) curve[x] = std::min(curve[x], x);
    curve.ApplyGamma(kCurveGamma);
    curve.Clamp();
}

}  // namespace

class GraduatedFilters final : public FilterBase {
public:
    explicit GraduatedFilters(HostInterface* host) : FilterBase(host, kShape),
          popups_(kGraduatedFiltersPopupBitmaps, "popupa", 2) {
        ShowPopups(popups_);
        InitPopupGroupOffsets();
    }

    // Every name asks for a new rendering, the integral texts included.
    int AffectsRendering(RenderQuery* q) override { return ipmFilter::AffectsRendering(q); }

    void Configure(const int* v) override {
        const int position = ClampPreset(v[kPreset]);
        Preset p = PresetAt(position);
        const int ps = v[kProtectShadows], ph = v[kProtectHighlights];
        if (position < first_[kOrange]) {
            BuildProtectCurve(protect_, 100 - ps / 6 - ph / 6, 4 * ps, /*halfArch=*/true);
            // Protecting shadows lightens the curves; the red first stage takes no lift.
            p[0] = (ps + 600) * p[0] / 600;
            for (int k = 1; k < 6; ++k) p[k] = (ps + 600) * p[k] / 600 + ps / 20;
            BuildGradientRamp(ramp_, v[kShift], v[kBlend]);
            for (int k = 0; k < 3; ++k) {
                BuildColourCurve(curves_[k], p[k]);
                BuildColourCurve(curves_[3 + k], p[3 + k]);
            }
            offsetPath_ = false;
        } else {
            const int e = ps / 10 - ph / 10;
            for (int& value : p) value += e;
            BuildGradientRamp(ramp_, v[kShift], v[kBlend], kOrangeSlopeScale);
            BuildLuminanceWeight(weight_);
            for (int k = 0; k < 3; ++k) BuildOffsetTable(offsets_[k], p[k], p[3 + k]);
            offsetPath_ = true;
        }
        settings_.rotation = v[kRotation];
        settings_.opacity = v[kOpacity];
    }

    int Process(const ProcessRequest* rq) override {
        return DispatchKernel(*rq, [&](auto variant) {
            using V = decltype(variant);
            GradientWalk walk(*rq->source, rq->rect, settings_.rotation);
            return offsetPath_ ? KernelRowsAt<V>(*rq, host_, OffsetPixel{settings_, walk})
                               : KernelRowsAt<V>(*rq, host_, ColourPixel{settings_, walk});
        });
    }

private:
    // The stand-alone host's list shows a header line before each set, which takes a
    // position of its own.
    void InitPopupGroupOffsets() {
        for (int set = 0; set < kSetCount; ++set) first_[set] = StandaloneHost() ? 1 + 5 * set : kSetSize * set;
    }
    // A saved position outside the list picks its nearest entry, so some preset always renders.
    int ClampPreset(int position) const {
        const int last = first_[kOrange] + kSetSize - 1;
        return position < first_[kBlue] ? first_[kBlue] : position > last ? last : position;
    }
    Preset PresetAt(int position) const {
        for (int set = kSetCount - 1; set >= 0; --set)
            if (position >= first_[set])
                return position - first_[set] < kSetSize ? kPresets[set * kSetSize + position - first_[set]] : kNeutral;
        return kNeutral;
    }

    ToneCurve protect_, ramp_, curves_[6], weight_, offsets_[3];
    PopupBitmaps<kPopupCount> popups_;
    int first_[kSetCount] = {};
    bool offsetPath_ = false;
    Settings settings_{180,
                       75,
                       &protect_,
                       &ramp_,
                       {&curves_[0], &curves_[1], &curves_[2]},
                       {&curves_[3], &curves_[4], &curves_[5]},
                       &weight_,
                       {&offsets_[0], &offsets_[1], &offsets_[2]}};
};

static const FilterRegistrar kRegistration{{"tlv3::GraduatedFilters", "@qelTV.filtername.GraduatedFilters"},
                                           Create<GraduatedFilters>, kParams};
