// Brightness and contrast through one curve over each pixel's luminance; saturation scales
// each pixel's distance from its own grey. The protect sliders round off the curve's ends
// so deep shadows and bright highlights keep their detail. Panel: ContrastOnly.xml.
#include "filter_interface/FilterBase.h"
#include "filter_interface/FilterRegistry.h"
#include "filter_interface/KernelFrame.h"
#include "filter_interface/ToneCurve.h"

extern const char kContrastOnlyXml[];

namespace {

constexpr ParamInfo kOwnRows[] = {  // SetDefaults order; ContrastOnly.xml must agree
    {"slider1val", -100, 100, 50},    // contrast
    {"slider2val", -100, 100, 50},    // brightness
    {"slider3val", -100, 100, 0}};    // saturation
// Then protect shadows, protect highlights and their twins.
constexpr auto kParams = WithProtectRows(kOwnRows, /*shadows=*/0, /*highlights=*/0);
constexpr int kMidGrey = 1024;     // middle of the working scale: 8-bit 128

constexpr FilterShape kShape{.params = kParams, .uiXml = kContrastOnlyXml};

struct Settings {
    // The luminance curve at input 0: a pixel's luminance is never negative, and an unsigned
    // index spares the vector look-up a sign extension per lane.
    const int* luma = nullptr;
    // x saturation percent / 100: 0 grey, 100 unchanged, 200 twice the colour. A multiply
    // and shift that truncates as the division does, and vectorises.
    TruncatedRatio chroma{100, 100};
};

template <class Sample>  // one body for 8 and 16 bits; the frame scales in and out
struct Pixel {
    const Settings& s;
    Rgb operator()(Rgb in) const {
        const int lum = (in.r + 2 * in.g + in.b) / 4;  // green counts double, as in the eye
        const int base = s.luma[static_cast<unsigned>(lum)];
        // Division truncates toward zero, so small colour differences round toward grey.
        auto shade = [&](int c) { return base + s.chroma(c - lum); };
        return {shade(in.r), shade(in.g), shade(in.b)};
    }
};

}  // namespace

class ContrastOnly final : public FilterBase {
public:
    explicit ContrastOnly(HostInterface* host) : FilterBase(host, kShape) {}

    void Configure(const int* v) override {
        auto pct = [](int slider) { return (slider + 100) / 2; };  // -100..100 -> 0..100
        int slope = 2 * pct(v[0]);                 // percent: 150 at the default slider, then
        if (slope > 150) slope = 2 * slope - 150;  // steeper, reaching 300 at the end for a
        if (slope > 200) slope = 2 * slope - 200;  // graphic look
        curve_.SetIdentity();
        curve_.Offset(6 * (2 * pct(v[1]) - 100));  // brightness: at most +-600, +-75 in 8-bit terms
        curve_.ScaleAround(kMidGrey, slope);       // pivot on mid-grey: the mean tone holds
        curve_.Clamp();
        curve_.SmoothDown(4 * v[4]);  // protect highlights: round off the shoulder
        curve_.SmoothUp(4 * v[3]);    // protect shadows: lift the toe
        settings_ = {&curve_[0], TruncatedRatio(2 * pct(v[2]), 100)};
    }

    int Process(const ProcessRequest* rq) override { return RunPointKernels<Pixel>(*rq, host_, settings_); }

private:
    ToneCurve curve_;
    Settings settings_;
};

static const FilterRegistrar kRegistration{{"tlv3::ContrastOnly", "@qelTV.filtername.ContrastOnly"},
                                           Create<ContrastOnly>, kParams};
