// The darkroom solarization look: tones near a chosen level come out brightest and tones on
// either side fall away, reversing part of the scale. Twelve methods choose what the fold
// acts on: six keep colour, six give a grey print; the last three of each group are the
// negatives of the first three. Panel: Solarization.xml.
#include <array>
#include <iterator>

#include "filter_interface/FilterBase.h"
#include "filter_interface/FilterRegistry.h"
#include "filter_interface/KernelFrame.h"
#include "filter_interface/PopupBitmaps.h"
#include "filter_interface/ToneCurve.h"

extern const char kSolarizationXml[];

namespace {

constexpr ParamInfo kParams[] = {  // SetDefaults order; Solarization.xml must agree
    {"slider1val", 0, 100, 50},     // elapsed time: the fold's peak at 20 x value
    {"slider2val", 0, 100, 50},     // saturation; in the grey methods the fold's steepness
    {"popup", 1, 13, 1}};           // method: colour 1..6, black and white 8..13 (7 is a header)
enum Row { kElapsed, kSaturation, kMethod };
constexpr int kBitmapCount = 12;
constexpr int kGreyMethods = 7;      // popup values above 6 are the black-and-white group
constexpr int kColourFoldWidth = 220;  // percent: the tent reaches 0 at 931 from its peak
constexpr int kKeyShift = 80;        // the fold is read 80 below the key: its peak shows near 1080

constexpr FilterShape kShape{.params = kParams, .uiXml = kSolarizationXml, .hasHistogram = false};

// The curves of one method folded together, so each pixel runs one method's arithmetic with
// no branches: the negative methods fold 2048 - v into the tables.
// The look-ups of the mean method take indices that are never negative (a signed one costs
// a sign extension per lane when the compiler emulates the vector look-up).
struct Settings {
    const int* foldOfMean = nullptr;    // 0..2047: T(m - 80), T the tent, squared and smoothed
    const int* shadeFromMin = nullptr;  // U(x) at x - kMinInput; U: 120 % around mid-grey,
                                        // inverted for the negatives
    const int* keyedFromMin = nullptr;  // U(T(k - 80)) at k - kMinInput, k - 80 clamped to
                                        // 0..2047: the channel methods' fold
    const ToneCurve* grey = nullptr;    // 0..2047: U(T(k - 80)), the black-and-white print
    TruncatedRatio meanSat{50, 80};      // x saturation / 80, the mean method's colour
    TruncatedRatio channelSat{50, 140};  // x saturation / 140, the channel methods' pull
};

// The key tone: the weighted mean (red counts twice), red or green.
template <int Key>
int KeyOf(Rgb in) {
    if constexpr (Key == 1) return in.r;
    else if constexpr (Key == 2) return in.g;
    else return (2 * in.r + in.g + in.b) >> 2;
}

// Black and white: the folded key in every plane.
template <int Key>
struct GreyMethod {
    template <class Sample>
    struct Pixel {
        const Settings& s;
        Rgb operator()(Rgb in) const {
            const int v = (*s.grey)[KeyOf<Key>(in)];
            return {v, v, v};
        }
    };
};

// Colour on the mean: fold the mean, add the colour back behind it.
template <class Sample>
struct MeanPixel {
    const Settings& s;
    Rgb operator()(Rgb in) const {
        const int mean = KeyOf<0>(in);
        const int f = s.foldOfMean[mean];
        auto back = [&](int c) {
            return s.shadeFromMin[static_cast<unsigned>(f + s.meanSat(c - mean) - ToneCurve::kMinInput)];
        };
        return {back(in.r), back(in.g), back(in.b)};
    }
};

// Colour on red or green: draw each channel toward the key (red) or mirror it about the key
// (green), then fold.
template <int Key>
struct ChannelMethod {
    template <class Sample>
    struct Pixel {
        const Settings& s;
        Rgb operator()(Rgb in) const {
            constexpr int sign = Key == 1 ? 1 : -1;
            const int key = KeyOf<Key>(in);
            auto fold = [&](int c) {
                return s.keyedFromMin[static_cast<unsigned>(key + sign * s.channelSat(c - key) - ToneCurve::kMinInput)];
            };
            return {fold(in.r), fold(in.g), fold(in.b)};
        }
    };
};

}  // namespace

class Solarization final : public FilterBase {
public:
    explicit Solarization(HostInterface* host)
        : FilterBase(host, kShape), bitmaps_(kSolarizationMethodBitmaps, "popupa", 2) {
        ShowPopups(bitmaps_);
    }

    void Configure(const int* v) override {
        // Clamped: a saved saturation beyond 100 would move the contrast look-up past its table.
        const bool grey = v[kMethod] > 6;
        const int width = grey ? v[kSaturation] + 140 : kColourFoldWidth;
        const int peak = 20 * v[kElapsed];
        fold_.SetIdentity();
        for (int x = 0; x <= 2047; ++x) {
            const int d = x > peak ? x - peak : peak - x;
            const int e = 2048 - width * d / 100;
            fold_[x] = e < 0 ? 0 : e;
        }
        fold_.ApplyGamma(200);  // squaring lifts the flat parts to 1; the peak stays 2048
        fold_.Clamp();
        fold_.Smooth(25);
        contrast_.SetIdentity();
        contrast_.SetLine(1024, 120);
        contrast_.Clamp();
        contrast_.Smooth(120);
        // The group header 7 folds to the black-and-white method "1"; 1..13 only, so every
        // value names a method.
        const int method = (grey ? v[kMethod] - kGreyMethods : v[kMethod]) - 1;  // -1..5
        const bool negative = method >= 3;
        for (int x = ToneCurve::kMinInput; x <= ToneCurve::kMaxInput; ++x)
            shade_[x] = negative ? 2048 - contrast_[x] : contrast_[x];
        for (int k = 0; k <= 2047; ++k) {
            foldOfMean_[k] = fold_[k - kKeyShift];
            grey_[k] = shade_[fold_[k - kKeyShift]];
        }
        // Keys drawn toward or mirrored about a channel stay within -1462..3509.
        for (int k = ToneCurve::kMinInput; k <= ToneCurve::kMaxInput; ++k) {
            const int shifted = k - kKeyShift;
            keyed_[k] = shade_[fold_[shifted < 0 ? 0 : shifted > 2047 ? 2047 : shifted]];
        }
        settings_.meanSat = TruncatedRatio(v[kSaturation], 80);
        settings_.channelSat = TruncatedRatio(v[kSaturation], 140);
        channelMode_ = method < 0 ? 0 : method % 3;  // 0 the weighted mean, 1 red, 2 green is the key
        greyPrint_ = grey;
    }

    int Process(const ProcessRequest* rq) override {
        if (greyPrint_) {
            switch (channelMode_) {
                case 1: return RunPointKernels<GreyMethod<1>::Pixel>(*rq, host_, settings_);
                case 2: return RunPointKernels<GreyMethod<2>::Pixel>(*rq, host_, settings_);
                default: return RunPointKernels<GreyMethod<0>::Pixel>(*rq, host_, settings_);
            }
        }
        switch (channelMode_) {
            case 1: return RunPointKernels<ChannelMethod<1>::Pixel>(*rq, host_, settings_);
            case 2: return RunPointKernels<ChannelMethod<2>::Pixel>(*rq, host_, settings_);
            default: return RunPointKernels<MeanPixel>(*rq, host_, settings_);
        }
    }

private:
    PopupBitmaps<kBitmapCount> bitmaps_;
    ToneCurve fold_, contrast_, shade_, keyed_, grey_;
    std::array<int, 2048> foldOfMean_{};
    Settings settings_{foldOfMean_.data(), &shade_[ToneCurve::kMinInput], &keyed_[ToneCurve::kMinInput],
                       &grey_};
    int channelMode_ = 0;
    bool greyPrint_ = false;
};

static const FilterRegistrar kRegistration{{"tlv3::Solarization", "@qelTV.filtername.Solarization"},
                                           Create<Solarization>, kParams};
