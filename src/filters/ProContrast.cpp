// Corrects contrast and colour casts from the statistics of the whole picture: each channel
// is stretched between a black and a white point taken from its histogram ("Correct
// Contrast"), each channel moves from points shared by all channels to its own and its mean
// toward the common mean ("Correct Color Cast"). Panel: ProContrast.xml.
#include <algorithm>

#include "filter_interface/ChannelHistograms.h"
#include "filter_interface/FilterBase.h"
#include "filter_interface/FilterRegistry.h"
#include "filter_interface/KernelFrame.h"
#include "filter_interface/ToneCurve.h"

extern const char kProContrastXml[];

namespace {

constexpr ParamInfo kOwnRows[] = {  // SetDefaults order; ProContrast.xml must agree
    {"slider1val", 0, 100, 50},    // correct contrast: 0 full range, 50 the 1.5 % points, 100 the 10 %
    {"slider2val", 0, 100, 50}};   // correct colour cast: 0 shared points, 100 each channel's own
// Then protect shadows (softens the lower knee), protect highlights (softens the upper knee), and
// their twins.
constexpr auto kParams = WithProtectRows(kOwnRows, /*shadows=*/25, /*highlights=*/25);
constexpr int kReadCount = 4;
constexpr int kWhite = 2047;
constexpr int kFullScale = 2048;
constexpr int kMidGrey = 1024;
// The share of pixels clipped at each end, per mille.
constexpr int kOuterPerMille = 15, kInnerPerMille = 100;

// The level at which a share thr of the pixels lies at or below: one past the last bin
// taken, so an 8-bit histogram gives points of the form 8n + 1.
int BlackPoint(const std::array<std::int64_t, ChannelHistograms::kBins>& h, std::int64_t thr) {
    if (thr <= 0) return 0;
    std::int64_t sum = 0;
    for (int i = 0; i < ChannelHistograms::kBins; ++i)
        if ((sum += h[i]) >= thr) return i + 1;
    return ChannelHistograms::kBins;
}
// The same from the top: one below the last bin taken (8n - 1 for 8-bit histograms).
int WhitePoint(const std::array<std::int64_t, ChannelHistograms::kBins>& h, std::int64_t thr) {
    if (thr <= 0) return kWhite;
    std::int64_t sum = 0;
    for (int i = kWhite; i >= 0; --i)
        if ((sum += h[i]) >= thr) return i - 1;
    return -1;
}

constexpr FilterShape kShape{.params = kParams, .uiXml = kProContrastXml};

struct Settings {
    const ToneCurve* curve[3] = {};
    int towardGrey = 100;  // percent of a sample's distance from its pixel's grey that is kept
};

template <class Sample>
struct Pixel {
    const Settings& s;
    Rgb operator()(Rgb in) const {
        const int grey = (in.r + in.g + in.b) / 3;
        // Each index lies between the grey and the sample, so within 0..2047.
        auto at = [&](int k, int c) { return (*s.curve[k])[grey + (c - grey) * s.towardGrey / 100]; };
        return {at(0, in.r), at(1, in.g), at(2, in.b)};
    }
};

}  // namespace

class ProContrast final : public FilterBase {
public:
    explicit ProContrast(HostInterface* host) : FilterBase(host, kShape) {}

    int Prepare(const PrepareRequest* rq) override {
        if (rq->skip != 0) return IPM_OK;
        int v[kReadCount];
        if (const int st = ReadParams(host_, std::span(kParams).first(kReadCount), v); st != IPM_OK) return st;
        const int contrast = v[0], cast = v[1], shadows = v[2], highlights = v[3];
        ChannelHistograms stats;  // no image, or an empty one, measures as no stretch at all
        if (const int st = CountChannels(rq->source, host_, stats); st != IPM_OK) return st;
        if (!stats.Complete(rq->source)) return IPM_OK;  // aborted: the render is dropped, keep the curves

        // Candidate points: from the full range (contrast 0) to the 1.5 % points (50) to the
        // 10 % points (100), linear in between.
        const std::int64_t t = stats.pixels;
        const std::int64_t outer = kOuterPerMille * t / 1000, inner = kInnerPerMille * t / 1000;
        int lo[3], hi[3], mean[3];
        for (int k = 0; k < 3; ++k) {
            const int b15 = BlackPoint(stats.bins[k], outer), w15 = WhitePoint(stats.bins[k], outer);
            if (contrast < 50) {
                const int u = 2 * contrast;
                lo[k] = u * b15 / 100;
                hi[k] = ((w15 - kWhite) * u + 100 * kWhite) / 100;
            } else {
                const int w = 2 * contrast - 100;
                lo[k] = (BlackPoint(stats.bins[k], inner) * w + (100 - w) * b15) / 100;
                hi[k] = (WhitePoint(stats.bins[k], inner) * w + (100 - w) * w15) / 100;
            }
            mean[k] = t > 0 ? static_cast<int>(stats.sums[k] / t) : 0;
        }
        // Each channel between the points shared by all (cast 0) and its own (cast 100).
        const int loMin = std::min({lo[0], lo[1], lo[2]}), hiMax = std::max({hi[0], hi[1], hi[2]});
        for (int k = 0; k < 3; ++k) {
            lo[k] = (lo[k] * cast + (100 - cast) * loMin) / 100;
            hi[k] = (hi[k] * cast + (100 - cast) * hiMax) / 100;
        }
        const int grey = (mean[0] + mean[1] + mean[2]) / 3;
        for (int k = 0; k < 3; ++k) {
            Stretch(curves_[k], lo[k], hi[k]);
            curves_[k].SmoothDown(5 * highlights);
            curves_[k].SmoothUp(5 * shadows);
            curves_[k].AddArch(cast * (mean[k] - grey) / -100);  // the mean toward the common grey
        }
        settings_.towardGrey = 100 - contrast / 8;
        return IPM_OK;
    }

    int Process(const ProcessRequest* rq) override { return RunPointKernels<Pixel>(*rq, host_, settings_); }

private:
    // Maps lo to 0 and hi to 2048 linearly, clamped to the working scale. Points that meet
    // or cross (an image of one level has its black point above its white point) have no
    // span: the curve then steps from black to white at their middle, the limit of an ever
    // steeper stretch, never a falling one.
    static void Stretch(ToneCurve& c, int lo, int hi) {
        c.SetIdentity();
        const int span = hi - lo;
        for (int i = 0; i <= kWhite; ++i) {
            if (span > 0) c[i] = (kFullScale * i - kFullScale * lo) / span;
            else c[i] = 2 * i < lo + hi ? 0 : 2 * i == lo + hi ? kMidGrey : kWhite;
        }
        c.Clamp();
    }

    ToneCurve curves_[3];  // red, green, blue; identity until the first Prepare
    Settings settings_{{&curves_[0], &curves_[1], &curves_[2]}, 100};
};

static const FilterRegistrar kRegistration{{"tlv3::ProContrast", "@qelTV.filtername.ProContrast"},
                                           Create<ProContrast>, kParams};
