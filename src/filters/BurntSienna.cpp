// Tones the photograph in a reddish brown: a nearly colourless copy bent by per-channel
// arches and contrast curves is mixed five to one over a colour-boosted copy, so black
// becomes a dark red and mid-grey a deep brown. Panel: BurntSienna.xml.
#include "filter_interface/FilterBase.h"
#include "filter_interface/FilterRegistry.h"
#include "filter_interface/KernelFrame.h"
#include "filter_interface/ToneCurve.h"

extern const char kBurntSiennaXml[];

namespace {

constexpr ParamInfo kOwnRows[] = {  // SetDefaults order; BurntSienna.xml must agree
    {"slider1val", 0, 100, 40},    // brightness: pivot of the contrast line
    {"slider2val", 0, 100, 50}};   // contrast: slope of the contrast line
// Then protect shadows, protect highlights and their twins.
constexpr auto kParams = WithProtectRows(kOwnRows, /*shadows=*/0, /*highlights=*/0);

constexpr FilterShape kShape{.params = kParams, .uiXml = kBurntSiennaXml};

struct Settings {
    const ToneCurve* protect = nullptr;
    const ToneCurve* arch[3] = {};  // red, green, blue
    const ToneCurve* tone[3] = {};
};

template <class Sample>  // one body for 8 and 16 bits; the frame scales in and out
struct Pixel {
    const Settings& s;
    Rgb operator()(Rgb in) const {
        const int c[3] = {(*s.protect)[in.r], (*s.protect)[in.g], (*s.protect)[in.b]};
        const int lum = (c[0] + c[1] + c[2]) / 3;
        // The toned value keeps 15 % of the colour; 3c - 2 lum triples it. Blue is divided
        // by 11 where red and green are divided by 6: that is what turns grey brown.
        int out[3];
        for (int k = 0; k < 3; ++k) {
            const int toned = (*s.tone[k])[(*s.arch[k])[lum + 15 * (c[k] - lum) / 100]];
            out[k] = (3 * c[k] - 2 * lum + 5 * toned) / (k == 2 ? 11 : 6);
        }
        return {out[0], out[1], out[2]};  // the frame clamps to 0..2047
    }
};

}  // namespace

class BurntSienna final : public FilterBase {
public:
    explicit BurntSienna(HostInterface* host) : FilterBase(host, kShape) {}

    void Configure(const int* v) override {
        const int p1 = v[2], p2 = v[3];
        BuildProtectCurve(protect_, 100 - p1 / 3 - p2 / 3, 8 * p1, /*halfArch=*/true);

        // Red bows up, green down (two arches, each rounded by itself), blue stays straight.
        // Not clamped: on 0..2047 each stays within the working scale.
        for (ToneCurve& a : arch_) a.SetIdentity();
        arch_[0].AddArch(225);
        arch_[1].AddArch(75);
        arch_[1].AddArch(-225);

        const int pivot = 1774 - 15 * v[0], slope = 2 * v[1] + 140;  // 274..1774; 140..340 %
        for (ToneCurve& t : tone_) {
            t.SetIdentity();
            t.SetLine(pivot, slope);
            t.Clamp();
            t.Smooth(100);
        }
        tone_[0].ScaleAround(2048, 80);  // red compressed towards white: black maps to 411
        tone_[1].ScaleAround(0, 80);     // green and blue towards black
        tone_[2].ScaleAround(0, 50);
    }

    int Process(const ProcessRequest* rq) override { return RunPointKernels<Pixel>(*rq, host_, settings_); }

private:
    ToneCurve protect_, arch_[3], tone_[3];
    Settings settings_{&protect_, {&arch_[0], &arch_[1], &arch_[2]}, {&tone_[0], &tone_[1], &tone_[2]}};
};

static const FilterRegistrar kRegistration{{"tlv3::BurntSienna", "@qelTV.filtername.BurntSienna"},
                                           Create<BurntSienna>, kParams};
