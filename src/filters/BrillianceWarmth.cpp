// Warms or cools the photograph (red and blue scaled in opposite directions, green a
// quarter as much as red) and raises or lowers its colour saturation.
// Panel: BrillianceWarmth.xml.
#include "filter_interface/FilterBase.h"
#include "filter_interface/FilterRegistry.h"
#include "filter_interface/KernelFrame.h"
#include "filter_interface/ToneCurve.h"

extern const char kBrillianceWarmthXml[];

namespace {

constexpr ParamInfo kParams[] = {  // SetDefaults order; BrillianceWarmth.xml must agree
    {"slider1val", 0, 100, 50},    // warmth: 50 neutral, above warmer, below cooler
    {"slider2val", 0, 100, 50}};   // brilliance: 50 neutral, 0 grey, 100 twice the saturation
constexpr int kNeutral = 50;

constexpr FilterShape kShape{.params = kParams, .uiXml = kBrillianceWarmthXml, .hasHistogram = false};

// The warmth gains are lines through 0 (SetLine(0, slope), clamped), computed rather than
// looked up: six table look-ups a pixel cost more than the arithmetic, which vectorises.
// So does the saturation step's division, as a multiply and shift.
struct Settings {
    int slope[3] = {100, 100, 100};  // red, green, blue, percent
    TruncatedRatio brilliance{kNeutral, kNeutral};  // x brilliance / 50
};

template <class Sample>  // one body for 8 and 16 bits; the frame scales in and out
struct Pixel {
    const Settings& s;
    Rgb operator()(Rgb in) const {
        const int sr = s.slope[0], sg = s.slope[1], sb = s.slope[2];
        const int r = ClampedLineThroughZero(in.r, sr), g = ClampedLineThroughZero(in.g, sg),
                  b = ClampedLineThroughZero(in.b, sb);
        const int lum = (r + 2 * g + b) >> 2;
        // Truncation toward zero; the results stay within -1535..3583, inside the curves.
        auto saturate = [&](int c) { return lum + s.brilliance(c - lum); };
        // The gains apply once more after the saturation step, so warmth counts twice.
        return {ClampedLineThroughZero(saturate(r), sr), ClampedLineThroughZero(saturate(g), sg),
                ClampedLineThroughZero(saturate(b), sb)};
    }
};

}  // namespace

class BrillianceWarmth final : public FilterBase {
public:
    explicit BrillianceWarmth(HostInterface* host) : FilterBase(host, kShape) {}

    void Configure(const int* v) override {
        const int d = v[0] - kNeutral;
        // Gain lines through 0: at warmth 100 red x 1.08, green x 1.02, blue x 0.92.
        settings_.slope[0] = 100 + d / 6;
        settings_.slope[1] = 100 + d / 24;
        settings_.slope[2] = 100 - d / 6;
        settings_.brilliance = TruncatedRatio(v[1], kNeutral);
    }

    int Process(const ProcessRequest* rq) override { return RunPointKernels<Pixel>(*rq, host_, settings_); }

private:
    Settings settings_;
};

static const FilterRegistrar kRegistration{{"tlv3::BrillianceWarmth", "@qelTV.filtername.BrillianceWarmth"},
                                           Create<BrillianceWarmth>, kParams};
