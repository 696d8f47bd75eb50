// A graduated colour glass of the user's colour: along a straight gradient each channel
// takes a signed offset, above mid-grey a colour component raises its channel, below it
// lowers it; mid-tones take the most. Panel: GraduatedUserDefined.xml.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "filter_interface/FilterBase.h"
#include "filter_interface/FilterRegistry.h"
#include "filter_interface/PositionedKernel.h"
#include "filter_interface/ToneCurve.h"
#include "filters/Gradient.h"

extern const char kGraduatedUserDefinedXml[];

namespace {

// SetDefaults order, with the colour written between opacity and the protect values;
// GraduatedUserDefined.xml must agree.
constexpr ParamInfo kOwnRows[] = {
    {"slider1val", 0, 360, 180},      // rotation: at 180 the colour lies at the top
    {"slider2val", 0, 100, 40},       // vertical shift: ramp pivot 2048 - 20 x value
    {"slider3val", 0, 100, 33},       // blend: width of the transition
    {"slider4val", 0, 100, 75}};      // opacity: the offsets are scaled by value / 80
// Then protect shadows (raises every offset step by value / 10), protect highlights (lowers every step
// by value / 10), and their twins.
constexpr auto kParams = WithProtectRows(kOwnRows, /*shadows=*/0, /*highlights=*/0);
enum Row { kRotation, kShift, kBlend, kOpacity, kProtectShadows, kProtectHighlights, kReadCount };
constexpr int kSliderCount = 4;  // the rows before the colour
constexpr const char* kColourName = "advancedColor1";
constexpr double kDefaultColour[3] = {220 / 255.0, 130 / 255.0, 50 / 255.0};  // a warm orange

constexpr ColourRow kColours[] = {{kColourName, kDefaultColour, /*writtenAfter=*/kSliderCount, /*readAfter=*/kSliderCount}};
constexpr FilterShape kShape{.params = kParams, .uiXml = kGraduatedUserDefinedXml, .colours = kColours};

struct Settings {
    int rotation = 0, opacity = 0;
    const ToneCurve* ramp = nullptr;
    const ToneCurve* weight = nullptr;
    const ToneCurve* offset[3] = {};
};

struct Pixel {
    const Settings& s;
    GradientWalk walk;
    Rgb operator()(int x, int y, Rgb in) {
        const int g = RampAt(*s.ramp, walk.Draw() % 6 + walk.Position(x, y) + 1021);
        const int lw = (*s.weight)[(in.r + in.g + in.b) / 3];
        return {OffsetTint(in.r, lw, (*s.offset[0])[g], s.opacity), OffsetTint(in.g, lw, (*s.offset[1])[g], s.opacity),
                OffsetTint(in.b, lw, (*s.offset[2])[g], s.opacity)};
    }
};

}  // namespace

class GraduatedUserDefined final : public FilterBase {
public:
    explicit GraduatedUserDefined(HostInterface* host) : FilterBase(host, kShape) {}

    void Configure(const int* v) override {
        const int base = v[kProtectShadows] / 10 - v[kProtectHighlights] / 10;
        for (int k = 0; k < 3; ++k) {
            // The colour's 8-bit distance from mid-grey; a fifth for the middle of the
            // transition, a half where it is complete.
            const double c = 255 * std::clamp(ColourAt(0)[k], 0.0, 1.0) - 128;
            BuildOffsetTable(offset_[k], base + static_cast<int>(c / 5), base + static_cast<int>(c / 2));
        }
        BuildGradientRamp(ramp_, v[kShift], v[kBlend]);
        BuildLuminanceWeight(weight_);
        settings_.rotation = v[kRotation];
        settings_.opacity = v[kOpacity];
    }

    int Process(const ProcessRequest* rq) override {
        return DispatchKernel(*rq, [&](auto variant) {
            return KernelRowsAt<decltype(variant)>(*rq, host_,
                                                   Pixel{settings_, GradientWalk(*rq->source, rq->rect, settings_.rotation)});
        });
    }

private:
    ToneCurve ramp_, weight_, offset_[3];
    Settings settings_{0, 0, &ramp_, &weight_, {&offset_[0], &offset_[1], &offset_[2]}};
};

static const FilterRegistrar kRegistration{{"tlv3::GraduatedUserDefined", "@qelTV.filtername.GraduatedUserDefined"},
                                           Create<GraduatedUserDefined>, kParams};
