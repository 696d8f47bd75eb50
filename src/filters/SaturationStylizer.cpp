// Two colour-map styles, one per page of the style tab. "Remove Brightness" throws each
// pixel's brightness away for one flat level and keeps only its colour deviations, scaled
// and, in five of the six variants, moved between channels or inverted. "Saturation to
// Brightness" makes a pixel as bright as it is colourful, after an optional nudge of the
// colour balance. Panel: SaturationStylizer.xml.
#include <cstdlib>

#include "filter_interface/FilterBase.h"
#include "filter_interface/FilterRegistry.h"
#include "filter_interface/KernelFrame.h"
#include "filter_interface/PopupBitmaps.h"

extern const char kSaturationStylizerXml[];

namespace {

constexpr ParamInfo kParams[] = {  // SetDefaults and read order
    {"TLVTab", 0, 1, 0},           // style: 0 Remove Brightness, 1 Saturation to Brightness
    {"slider1valRB", 0, 100, 50},  // flat brightness level, 20 x value on the working scale
    {"slider2valRB", 0, 200, 100}, // gain of the colour deviations, percent
    {"slider1valSB", 0, 100, 50},  // colour nudge, 50 neutral
    {"slider2valSB", 0, 100, 50},  // gain of the colour deviations, 1/25
    {"slider3valSB", 0, 100, 20},  // brightness per unit of saturation, 1/20
    {"popup", 0, 5, 0}};           // Remove Brightness variant: items "1" to "6"
enum Param { kStyle, kLevelRB, kGainRB, kNudgeSB, kGainSB, kBrightSB, kVariant, kParamCount };
constexpr int kPopupCount = 6;
constexpr int kLastVariant = 5;

constexpr FilterShape kShape{.params = kParams, .uiXml = kSaturationStylizerXml, .hasHistogram = false, .storedRows = RowsAsStored({kVariant})};

struct Settings {
    int style = 0;
    int level = 1000, gain = 100, variant = 0;  // Remove Brightness
    int nudge[3] = {}, chroma = 50, bright = 20;  // Saturation to Brightness
};

template <class Sample>
struct RemoveBrightness {
    const Settings& s;
    Rgb operator()(Rgb in) const {
        const int lum = (in.r + 2 * in.g + in.b) >> 2;  // green counts twice
        auto f = [&](int x) { return s.level + x * s.gain / 100; };
        const int r = in.r - lum, g = in.g - lum, b = in.b - lum;
        // Some variants feed an output already made (unclamped) into the next plane.
        switch (s.variant) {
            case 0: return {f(r), f(g), f(b)};
            case 1: {
                const int o1 = f(b);
                return {f(r), o1, f(o1 - lum)};
            }
            case 2: return {f(r), f(g), f(-b)};
            case 3: {
                const int o0 = f(g);
                return {o0, f(o0 - lum), f(-b)};
            }
            case 4: {
                const int o0 = f(b), o1 = f(lum - o0);
                return {o0, o1, f(o1 - lum)};
            }
            default: {
                const int o1 = f(b);
                return {f(-r), o1, f(o1 - lum)};
            }
        }
    }
};

template <class Sample>
struct SaturationToBrightness {
    const Settings& s;
    Rgb operator()(Rgb in) const {
        const int a0 = in.r + s.nudge[0], a1 = in.g + s.nudge[1], a2 = in.b + s.nudge[2];
        const int mean = (2 * a0 + a1 + a2) >> 2;  // red counts twice; the floor when negative
        const int d0 = a0 - mean, d1 = a1 - mean, d2 = a2 - mean;
        const int v = (std::abs(d0) + std::abs(d1) + std::abs(d2)) * s.bright / 20;
        return {v + d0 * s.chroma / 25, v + d1 * s.chroma / 25, v + d2 * s.chroma / 25};
    }
};

}  // namespace

class SaturationStylizer final : public FilterBase {
public:
    explicit SaturationStylizer(HostInterface* host) : FilterBase(host, kShape),
          popups_(kSaturationStylizerBitmaps) { ShowPopups(popups_); }

    void Configure(const int* v) override {
        // A saved variant beyond the six items renders as the last one, below 0 as well.
        const int variant = kParams[kVariant].InRangeOr(v[kVariant], kLastVariant);

        Settings s;
        s.style = v[kStyle];
        s.level = 20 * v[kLevelRB];
        s.gain = v[kGainRB];
        s.variant = variant;
        const int n = v[kNudgeSB];
        s.nudge[0] = 40 * (n - 50) / 12;
        s.nudge[1] = 30 * (n - 50) / 12;
        s.nudge[2] = 70 * (50 - n) / 12;
        s.chroma = v[kGainSB];
        s.bright = v[kBrightSB];
        settings_ = s;
    }

    int Process(const ProcessRequest* rq) override {
        if (settings_.style == 1) return RunPointKernels<SaturationToBrightness>(*rq, host_, settings_);
        return RunPointKernels<RemoveBrightness>(*rq, host_, settings_);
    }

private:
    PopupBitmaps<kPopupCount> popups_;
    Settings settings_{};
};

static const FilterRegistrar kRegistration{{"tlv3::SaturationStylizer", "@qelTV.filtername.SaturationStylizer"},
                                           Create<SaturationStylizer>, kParams};
