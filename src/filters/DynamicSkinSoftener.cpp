// Smooths skin and keeps the rest: the image is split into a wide blur and fine, medium and
// large detail bands; where the locally blurred colour is near the chosen skin colour the
// fine band is attenuated and the other two are soft-thresholded. Panel: DynamicSkinSoftener.xml.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

#include "filter_interface/FilterBase.h"
#include "filter_interface/FilterRegistry.h"
#include "filter_interface/KernelFrame.h"

extern const char kDynamicSkinSoftenerXml[];

namespace {

constexpr ParamInfo kParams[] = {  // SetDefaults order ("advancedColor1" after the four sliders)
    {"slider1val", 0, 100, 25},    // colour reach: tolerance of the skin match; 95 and up: all skin
    {"slider2val", 0, 100, 20},    // small details: attenuation of the fine band
    {"slider3val", 0, 100, 10},    // medium details: soft threshold of the medium band
    {"slider4val", 0, 100, 5},     // large details: soft threshold of the large band
    {"slider1adv", 0, 100, 0},     // written for the host's protect pair; no effect
    {"slider2adv", 0, 100, 0},
    {"slider1adv_2", 0, 100, 0},
    {"slider2adv_2", 0, 100, 0}};
constexpr auto kSliders = std::span(kParams).first(4);
constexpr auto kUnused = std::span(kParams).subspan(4, 2);
constexpr double kDefaultSkin[3] = {200 / 255.0, 140 / 255.0, 100 / 255.0};

// Band edges in pixels at full size; the margin of 50 covers three times the widest.
constexpr int kFineRadius = 2;
constexpr double kMediumRadius = 5.0, kLargeRadius = 8.0;
constexpr int kEverythingIsSkin = 95;  // colour reach from which the match is not asked

struct Settings {
    int small = 13, medium = 6, large = 3;  // two thirds of each detail slider
    int skin[3] = {200, 140, 100};          // 8-bit skin colour
    int skinMean = 146;
    int tolerance = 45;                     // colour reach + 20, never 0
    bool allSkin = false;
};

// The band shrunk toward 0 by a soft threshold: values small against d almost vanish,
// larger ones lose up to d x pi / 2.
int SoftThreshold(int x, int d) { return static_cast<int>(x - d * std::atan(static_cast<double>(x) / d)); }

// SoftThreshold remembered for each (difference, d) pair once a pixel has asked for it: six
// calls of atan a pixel were most of the kernel's time, and blurred bands repeat few pairs.
// One per Process call, so calls on other threads never share it.
class SoftThresholdMemo {
public:
    int operator()(int x, int d) {
        if (x < -kSpan || x > kSpan || d < 0 || d > kMaxD) return SoftThreshold(x, d);
        std::unique_ptr<int[]>& row = rows_[static_cast<std::size_t>(d)];
        if (!row) {
            row = std::make_unique<int[]>(2 * kSpan + 1);
            std::fill_n(row.get(), 2 * kSpan + 1, kUnset);
        }
        int& v = row[static_cast<std::size_t>(x + kSpan)];
        if (v == kUnset) v = SoftThreshold(x, d);
        return v;
    }

private:
    static constexpr int kSpan = 2047;              // band differences of working values 0..2047
    static constexpr int kMaxD = 100 * 66 / 20 + 1; // the largest d the sliders give
    static constexpr int kUnset = std::numeric_limits<int>::min();
    std::unique_ptr<int[]> rows_[kMaxD + 1];
};

template <class Sample>
struct Pixel {
    const Settings& s;
    SoftThresholdMemo* soft;
    Rgb operator()(Rgb in, Rgb fine, Rgb medium, Rgb large) const {
        // Distance of the locally blurred colour from the skin colour, in 8-bit units:
        // brightness, and the red-green and red-blue differences counted twice.
        const int dY = (fine.r + fine.g + fine.b) / 24 - s.skinMean;
        const int dRG = 2 * ((fine.r - fine.g) / 8 - s.skin[0] + s.skin[1]);
        const int dRB = 2 * ((fine.r - fine.b) / 8 - s.skin[0] + s.skin[2]);
        const int dist = std::abs(dRG) + std::abs(dRB) + std::abs(dY);
        int w = 120 - 40 * dist / s.tolerance;
        w = s.allSkin || w > 100 ? 100 : w < 0 ? 0 : w;

        const int keepFine = 100 - w * s.small / 100;
        const int dMedium = w * s.medium / 20 + 1, dLarge = w * s.large / 20 + 1;
        auto channel = [&](int src, int b1, int b2, int b3) {
            return b3 + (src - b1) * keepFine / 100 + (*soft)(b1 - b2, dMedium) + (*soft)(b2 - b3, dLarge);
        };
        return {channel(in.r, fine.r, medium.r, large.r), channel(in.g, fine.g, medium.g, large.g),
                channel(in.b, fine.b, medium.b, large.b)};
    }
};

constexpr FilterShape kShape{.params = kParams, .uiXml = kDynamicSkinSoftenerXml, .margin = 50, .twins = FilterShape::Twins::kNever};

}  // namespace

class DynamicSkinSoftener final : public FilterBase {
public:
    explicit DynamicSkinSoftener(HostInterface* host) : FilterBase(host, kShape) {}

    int SetDefaults() override {
        FirstFailure st;
        st += WriteDefaults(host_, kSliders);
        st += host_.SetColor("advancedColor1", kDefaultSkin);
        st += WriteDefaults(host_, std::span(kParams).subspan(4));
        return st.Status();
    }

    int Prepare(const PrepareRequest* rq) override {
        if (rq->skip != 0) return IPM_OK;
        int v[4], unused[2];  // reach, small, medium, large
        double colour[3];
        if (const int st = ReadParams(host_, kSliders, v); st != IPM_OK) return st;
        if (const int st = host_.GetColor("advancedColor1", colour); st != IPM_OK) return st;
        if (const int st = ReadParams(host_, kUnused, unused); st != IPM_OK) return st;
        Settings s;
        for (int k = 0; k < 3; ++k) s.skin[k] = static_cast<int>(colour[k] * 255.0);
        s.skinMean = (s.skin[0] + s.skin[1] + s.skin[2]) / 3;
        s.tolerance = v[0] + 20;  // the reach is clamped to 0..100 first, so this never divides by 0
        s.allSkin = v[0] >= kEverythingIsSkin;
        s.small = 2 * v[1] / 3;
        s.medium = 2 * v[2] / 3;
        s.large = 2 * v[3] / 3;
        settings_ = s;
        return IPM_OK;
    }

    int Process(const ProcessRequest* rq) override {
        return DispatchKernel(*rq, [&](auto variant) {
            using V = decltype(variant);
            if (rq->rect.w <= 0 || rq->rect.h <= 0) return IPM_OK;  // nothing to blur or to write
            BlurredSourceReader fine(host_), medium(host_), large(host_);
            BlurredSourceReader* copies[3] = {&fine, &medium, &large};
            const double radii[3] = {kFineRadius * rq->scale, kMediumRadius * rq->scale, kLargeRadius * rq->scale};
            for (int i = 0; i < 3; ++i)
                if (const int st = copies[i]->Open(*rq, BlurredWorkCopy::Blur::kBox, radii[i]); st != IPM_OK) return st;
            SoftThresholdMemo soft;
            return KernelRows<V>(*rq, host_, Pixel<typename V::Sample>{settings_, &soft}, fine.Reader(),
                                 medium.Reader(), large.Reader());
        });
    }

private:
    Settings settings_;
};

static const FilterRegistrar kRegistration{
    {"tlv3::DynamicSkinSoftener", "@qelTV.filtername.DynamicSkinSoftener"}, Create<DynamicSkinSoftener>, kParams};
