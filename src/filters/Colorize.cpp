// Tints a photograph with one picked colour by one of six methods: a per-channel multiply,
// a multiply of the grey value, an additive shift, a mix with a contrast boost, and two
// toners through colour curves. The protect sliders compress the tones first.
// Panel: Colorize.xml.
#include <array>

#include "filter_interface/FilterBase.h"
#include "filter_interface/FilterRegistry.h"
#include "filter_interface/KernelFrame.h"
#include "filter_interface/PopupBitmaps.h"
#include "filter_interface/ToneCurve.h"

extern const char kColorizeXml[];

namespace {

constexpr ParamInfo kOwnRows[] = {  // SetDefaults order, with "advancedColor1" after the first row
    {"slider1val", 0, 100, 60},    // strength, percent
    {"popup", 0, 5, 0}};           // method: the combobox index
// Then protect shadows, protect highlights and their twins.
constexpr auto kParams = WithProtectRows(kOwnRows, /*shadows=*/0, /*highlights=*/0);
constexpr double kDefaultColour[3] = {220 / 255.0, 140 / 255.0, 20 / 255.0};  // amber
constexpr int kPopupCount = 6;
constexpr int kMidGrey = 1024;     // 8-bit 128: colour byte 128 is the neutral tint

// Written after strength, read in the panel's order: strength, method, colour, protect shadows, highlights.
constexpr ColourRow kColours[] = {{"advancedColor1", kDefaultColour, /*writtenAfter=*/1, /*readAfter=*/2}};
constexpr FilterShape kShape{.params = kParams, .uiXml = kColorizeXml, .colours = kColours};

struct Settings {
    const ToneCurve* protect = nullptr;
    const ToneCurve* tone[3] = {};  // per channel; methods 4 and 5 only
    int strength = 60, method = 0;
    int colour[3] = {220, 140, 20};  // bytes 0..255
};

template <class Sample>
struct Pixel {
    const Settings& s;
    Rgb operator()(Rgb in) const {
        const int c[3] = {(*s.protect)[in.r], (*s.protect)[in.g], (*s.protect)[in.b]};
        const int a = s.strength, lum = (c[0] + c[1] + c[2]) / 3;
        int out[3];
        for (int k = 0; k < 3; ++k) {
            const int kc = s.colour[k];
            switch (s.method) {
                case 0:  // multiply each channel by its colour byte
                    out[k] = ((100 - a) * c[k] + a * (c[k] * kc / 255)) / 100;
                    break;
                case 1:  // multiply the grey value: the colour replaces the hue
                    out[k] = ((100 - a) * c[k] + a * (lum * kc / 255)) / 100;
                    break;
                case 2:  // shift by the colour's distance from neutral, up to +-984
                    out[k] = c[k] + (kc - 128) * a / 13;
                    break;
                case 3: {  // mix with the colour, then stretch around mid-grey
                    const int m = ((120 - a) * c[k] + 8 * a * kc) / 120;
                    out[k] = (m - kMidGrey) * (a + 100) / 100 + kMidGrey;
                    break;
                }
                case 4:  // tone the grey value through the colour curves
                    out[k] = (*s.tone[k])[lum];
                    break;
                default:  // 5: the same with contrast, keeping half the colour
                    out[k] = (*s.tone[k])[(c[k] + lum) / 2];
            }
        }
        return {out[0], out[1], out[2]};
    }
};

}  // namespace

class Colorize final : public FilterBase {
public:
    explicit Colorize(HostInterface* host) : FilterBase(host, kShape), popups_(kColorizePopupBitmaps) {
        ShowPopups(popups_);
    }

    void Configure(const int* v) override {
        const std::array<int, 3> colour = ColorBytesOf(ColourAt(0));
        const int strength = v[0], method = v[1], shadows = v[2], highlights = v[3];
        BuildProtectCurve(protect_, 100 - shadows / 6 - highlights / 6, 3 * shadows, /*halfArch=*/true);
        if (method >= 4)
            for (int k = 0; k < 3; ++k) {  // an arch toward the colour, plus contrast for method 5
                tone_[k].SetIdentity();
                tone_[k].AddArch((colour[k] - 128) * strength / 10);
                if (method == 5) tone_[k].AddSCurve(2 * strength, kMidGrey);
                tone_[k].Clamp();
            }
        settings_.strength = strength;
        settings_.method = method;
        for (int k = 0; k < 3; ++k) settings_.colour[k] = colour[k];
    }

    int Process(const ProcessRequest* rq) override { return RunPointKernels<Pixel>(*rq, host_, settings_); }

private:
    PopupBitmaps<kPopupCount> popups_;
    ToneCurve protect_, tone_[3];
    Settings settings_{&protect_, {&tone_[0], &tone_[1], &tone_[2]}};
};

static const FilterRegistrar kRegistration{{"tlv3::Colorize", "@qelTV.filtername.Colorize"}, Create<Colorize>,
                                           kParams};
