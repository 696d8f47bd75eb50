// Removes a colour cast the user picks: one curve per channel lifts the channels in which
// the cast is weak over the whole image, and pixels that resemble the cast are pulled
// toward their own grey as well. The protect sliders compress the range first.
// Panel: WhiteNeutralizer.xml.
#include <algorithm>
#include <array>
#include <iterator>
#include <cstdlib>
#include <span>

#include "filter_interface/FilterBase.h"
#include "filter_interface/FilterRegistry.h"
#include "filter_interface/KernelFrame.h"
#include "filter_interface/ToneCurve.h"

extern const char kWhiteNeutralizerXml[];

namespace {

constexpr ParamInfo kOwnRows[] = {  // SetDefaults order, the cast colour after the first two
    {"slider1val", 0, 100, 30},       // neutralize whites: how far cast-like pixels go grey
    {"slider2val", 0, 100, 30}};      // adjust whole image: the per-channel lift
// Then protect shadows, protect highlights and their twins.
constexpr auto kParams = WithProtectRows(kOwnRows, /*shadows=*/0, /*highlights=*/0);
enum Row { kNeutralize, kWholeImage, kProtectShadows, kProtectHighlights, kReadCount };
constexpr const char* kCastName = "advancedColor1";
constexpr double kDefaultCast[3] = {1.0, 235 / 255.0, 160 / 255.0};  // a warm yellowish white

constexpr ColourRow kColours[] = {{kCastName, kDefaultCast, /*writtenAfter=*/2, /*readAfter=*/2}};
constexpr FilterShape kShape{.params = kParams, .uiXml = kWhiteNeutralizerXml, .colours = kColours};

struct Settings {
    const ToneCurve* protect = nullptr;
    const ToneCurve* channel[3] = {};
    int cast[3] = {};  // 0..255
    int neutralize = 0;
};

template <class Sample>
struct Pixel {
    const Settings& s;
    int cap;   // the most a pixel goes toward grey, percent
    int castMean;
    Rgb operator()(Rgb in) const {
        const ToneCurve& a = *s.protect;
        const int a0 = a[in.r], a1 = a[in.g], a2 = a[in.b];
        const int u[3] = {(*s.channel[0])[a0], (*s.channel[1])[a1], (*s.channel[2])[a2]};
        const int grey = (u[0] + u[1] + u[2]) / 3;
        // Likeness to the cast on the 0..255 scale. The brightness term divides the sum by
        // 224, not 24: bright pixels count as darker than the cast, which keeps the pull
        // on true whites moderate.
        const int db = (a0 - a2) / 8 - s.cast[0] + s.cast[2];
        const int dg = (a0 - a1) / 8 - s.cast[0] + s.cast[1];
        const int dl = (a0 + a1 + a2) / 224 - castMean;
        const int d = std::abs(2 * db) + std::abs(2 * dg) + std::abs(dl);
        const int y = std::clamp(120 - 40 * d / (s.neutralize + 50), 0, cap);
        auto mix = [&](int k) { return ((100 - y) * u[k] + y * grey) / 100; };
        return {mix(0), mix(1), mix(2)};
    }
};

}  // namespace

class WhiteNeutralizer final : public FilterBase {
public:
    explicit WhiteNeutralizer(HostInterface* host) : FilterBase(host, kShape) {}

    void Configure(const int* v) override {
        const int p1 = v[kProtectShadows], p2 = v[kProtectHighlights];
        BuildProtectCurve(protect_, 100 - p1 / 5 - p2 / 5, 4 * p1, /*halfArch=*/true);
        // Cast weights: a weaker component of the cast gets a larger weight, 10000 / (10 + v).
        const std::array<int, 3> cast = ColorBytesOf(ColourAt(0));  // the cast colour's bytes
        int q[3];
        for (int k = 0; k < 3; ++k) q[k] = 10000 / (10 + cast[k]);
        const int qmin = std::min({q[0], q[1], q[2]});  // at least 37: never 0
        const int s2 = v[kWholeImage];
        const int base = std::max(s2 - 75, 0);  // only the top quarter lifts every channel
        ToneCurve* curves[3] = {&red_, &green_, &blue_};
        for (int k = 0; k < 3; ++k) {
            const int ratio = 100 * q[k] / qmin;
            const int lift = 80 * (ratio - 100) / 100;
            const int h = base + lift * s2 / 50;
            const int e = std::max(h - 10, 0);
            curves[k]->SetIdentity();
            curves[k]->SetLine(0, 100 + e / 4);  // a gain once h passes 10
            curves[k]->AddArch(3 * h);           // and a lift of the middle tones
            curves[k]->Clamp();
            curves[k]->Smooth(60);
        }
        for (int k = 0; k < 3; ++k) settings_.cast[k] = cast[k];
        settings_.neutralize = v[kNeutralize];
    }

    int Process(const ProcessRequest* rq) override {
        const int s1 = settings_.neutralize;
        const int cap = std::min(2 * s1, s1 / 2 + 50);
        const int castMean = (settings_.cast[0] + settings_.cast[1] + settings_.cast[2]) / 3;
        return DispatchKernel(*rq, [&](auto variant) {
            using V = decltype(variant);
            return KernelRows<V>(*rq, host_, Pixel<typename V::Sample>{settings_, cap, castMean});
        });
    }

private:
    ToneCurve protect_, red_, green_, blue_;
    Settings settings_{&protect_, {&red_, &green_, &blue_}};
};

static const FilterRegistrar kRegistration{{"tlv3::WhiteNeutralizer", "@qelTV.filtername.WhiteNeutralizer"},
                                           Create<WhiteNeutralizer>, kParams};
