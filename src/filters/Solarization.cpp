// The darkroom solarization look: tones near a chosen level come out brightest and tones on
// either side fall away, reversing part of the scale. Twelve methods choose what the fold
// acts on: six keep colour, six give a grey print; the last three of each group are the
// negatives of the first three. Panel: Solarization.xml.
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

struct Settings {
    const ToneCurve* fold = nullptr;      // T: the tent, squared and smoothed
    const ToneCurve* contrast = nullptr;  // U: 120 % around mid-grey
    int sat = 50;
    int channelMode = 0;  // 0 the weighted mean, 1 red, 2 green is the key
    bool grey = false, negative = false;
};

template <class Sample>
struct Pixel {
    const Settings& s;
    Rgb operator()(Rgb in) const {
        const ToneCurve &t = *s.fold, &u = *s.contrast;
        const int mean = (2 * in.r + in.g + in.b) >> 2;  // red counts twice here
        const int key = s.channelMode == 1 ? in.r : s.channelMode == 2 ? in.g : mean;
        auto clampKey = [](int k) { return k < 0 ? 0 : k > 2047 ? 2047 : k; };
        Rgb out;
        if (s.grey) {
            const int v = u[t[key - kKeyShift]];
            out = {v, v, v};
        } else if (s.channelMode == 0) {  // fold the mean, add the colour back behind it
            const int f = t[mean - kKeyShift];
            auto back = [&](int c) { return u[f + (c - mean) * s.sat / 80]; };
            out = {back(in.r), back(in.g), back(in.b)};
        } else {  // draw each channel toward the key (red) or mirror it about the key (green)
            const int sign = s.channelMode == 1 ? 1 : -1;
            auto fold = [&](int c) { return u[t[clampKey(key + sign * ((c - key) * s.sat / 140) - kKeyShift)]]; };
            out = {fold(in.r), fold(in.g), fold(in.b)};
        }
        if (s.negative) out = {2048 - out.r, 2048 - out.g, 2048 - out.b};
        return out;
    }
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
        settings_.sat = v[kSaturation];
        settings_.channelMode = method < 0 ? 0 : method % 3;
        settings_.negative = method >= 3;
        settings_.grey = grey;
    }

    int Process(const ProcessRequest* rq) override { return RunPointKernels<Pixel>(*rq, host_, settings_); }

private:
    PopupBitmaps<kBitmapCount> bitmaps_;
    ToneCurve fold_, contrast_;
    Settings settings_{&fold_, &contrast_};
};

static const FilterRegistrar kRegistration{{"tlv3::Solarization", "@qelTV.filtername.Solarization"},
                                           Create<Solarization>, kParams};
