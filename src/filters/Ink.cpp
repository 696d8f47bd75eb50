// Recolours the photograph with one of eleven ink sets: each channel's tone is spread over
// the set's dark-to-light ink range, "Strength" blends toward and past the ink, a few sets
// swap or blend channels, and a fixed contrast curve finishes the print. Panel: Ink.xml.

#include "filter_interface/FilterBase.h"
#include "filter_interface/FilterRegistry.h"
#include "filter_interface/KernelFrame.h"
#include "filter_interface/PopupBitmaps.h"
#include "filter_interface/ToneCurve.h"

extern const char kInkXml[];

namespace {

constexpr ParamInfo kOwnRows[] = {  // SetDefaults order; Ink.xml must agree
    {"slider1val", 0, 100, 80},    // strength: 0 the curved source, 40 the ink, above it past the ink
    {"popup", 0, 10, 0}};          // colour set, items "1".."11"
// Then protect shadows, protect highlights and their twins.
constexpr auto kParams = WithProtectRows(kOwnRows, /*shadows=*/0, /*highlights=*/0);
constexpr int kSetCount = 11;

// Dark and light ink of each channel on the 8-bit scale; ends beyond 0..255 push the
// channel into clipping. Then the channel mix of the set.
struct InkSet {
    int low[3], high[3];
    enum class Mix { kNone, kSwapRedGreen, kBlendRedGreen, kBlendRedBlue } mix;
};
constexpr InkSet kSets[kSetCount] = {
    {{0, 0, 50}, {255, 255, 205}, InkSet::Mix::kNone},
    {{80, 40, 20}, {255, 235, 225}, InkSet::Mix::kNone},
    {{50, 0, 0}, {285, 255, 205}, InkSet::Mix::kNone},
    {{20, 20, -20}, {250, 220, 260}, InkSet::Mix::kNone},
    {{-30, 35, 50}, {285, 230, 205}, InkSet::Mix::kNone},
    {{20, 50, -40}, {285, 230, 205}, InkSet::Mix::kNone},
    {{50, -40, 20}, {230, 215, 285}, InkSet::Mix::kNone},
    {{0, 0, 0}, {255, 255, 185}, InkSet::Mix::kSwapRedGreen},
    {{0, 0, 0}, {255, 255, 185}, InkSet::Mix::kBlendRedGreen},
    {{0, 0, 0}, {255, 230, 55}, InkSet::Mix::kNone},
    {{0, 0, 0}, {230, 215, 285}, InkSet::Mix::kBlendRedBlue}};

constexpr FilterShape kShape{.params = kParams, .uiXml = kInkXml};

struct Settings {
    const ToneCurve* input = nullptr;   // carries the protect sliders
    const ToneCurve* output = nullptr;  // the fixed contrast finish
    int strength = 80;
    const InkSet* set = &kSets[0];
};

// (100 - w) % of x and w % of y, each share truncated by itself.
int Mix(int x, int y, int w) { return (100 - w) * x / 100 + w * y / 100; }

template <class Sample>
struct Pixel {
    const Settings& s;
    Rgb operator()(Rgb in) const {
        const int c[3] = {in.r, in.g, in.b};
        int v[3];
        for (int k = 0; k < 3; ++k) {
            const int a = (*s.input)[c[k]];
            const int low = 8 * s.set->low[k], high = 8 * s.set->high[k];
            const int ink = low + (high - low) * a / 2048;
            v[k] = (s.strength * ink + (40 - s.strength) * a) / 40;  // -1973..2627: inside the curve
        }
        const int r = v[0], g = v[1], b = v[2];  // every mix reads the unmixed values
        switch (s.set->mix) {
            case InkSet::Mix::kNone: break;
            case InkSet::Mix::kSwapRedGreen: v[0] = g, v[1] = r, v[2] = Mix(b, r, 30); break;
            case InkSet::Mix::kBlendRedGreen: v[0] = Mix(r, g, 60), v[1] = Mix(g, r, 60), v[2] = Mix(b, r, 30); break;
            case InkSet::Mix::kBlendRedBlue: v[0] = Mix(r, b, 70), v[2] = Mix(b, r, 70); break;
        }
        const ToneCurve& out = *s.output;
        return {out[v[0]], out[v[1]], out[v[2]]};
    }
};

}  // namespace

class Ink final : public FilterBase {
public:
    explicit Ink(HostInterface* host) : FilterBase(host, kShape),
          bitmaps_(kInkColorSetBitmaps, "popupa", 2) {
        ShowPopups(bitmaps_);
    }

    void Configure(const int* v) override {
        // clamped: the set and strength index and scale tables
        Build(v);
    }

    int Process(const ProcessRequest* rq) override { return RunPointKernels<Pixel>(*rq, host_, settings_); }

private:
    void Build(const int* v) {
        const int ps = v[2], ph = v[3];
        // Protect shadows lifts black by up to 300 and both flatten the slope; the arch
        // takes mid-grey halfway back to 1024.
        BuildProtectCurve(input_, 100 - ph / 6 - ps / 6, 3 * ps, /*halfArch=*/true);
        output_.SetIdentity();
        output_.SetLine(532, 120);  // 20 % more contrast about a pivot just above mid-grey
        output_.Clamp();
        output_.Smooth(100);  // round off the clipped ends
        output_.Smooth(50);
        settings_ = {&input_, &output_, v[0], &kSets[v[1]]};
    }

    PopupBitmaps<kSetCount> bitmaps_;
    ToneCurve input_, output_;
    Settings settings_;
};

static const FilterRegistrar kRegistration{{"tlv3::Ink", "@qelTV.filtername.Ink"}, Create<Ink>, kParams};
