// The key-tone family (high key, low key): one parameter layout, one Prepare that builds the
// protection, contrast and glow curves, and one kernel run over a box-blurred copy of the
// image. Each filter keeps its own per-pixel arithmetic.
#pragma once

#include <array>
#include <climits>

#include "filter_interface/FilterBase.h"
#include "filter_interface/KernelFrame.h"
#include "filter_interface/ToneCurve.h"

// SetDefaults order of both filters; only the defaults differ between them.
constexpr std::array<ParamInfo, 8> KeyToneParams(int strength, int shadows, int highlights) {
    return {{{"slider1val", 0, 100, strength},    // effect strength
             {"slider2val", 0, 100, 50},          // saturation: spread around the luminance
             {"slider3val", 0, 100, 50},          // glow: multiply with the blurred copy
             {"popup", INT_MIN, INT_MAX, 0},      // no control shows it; never read
             {"slider1adv", 0, 100, shadows},     // protect shadows
             {"slider2adv", 0, 100, highlights},  // protect highlights
             {"slider1adv_2", 0, 100, shadows},   // twins of the protect sliders; never read
             {"slider2adv_2", 0, 100, highlights}}};
}

// What the kernels read: the parameter values and the three curves Prepare built.
struct KeyTone {
    int strength = 0, saturation = 0, glow = 0, protectShadows = 0, protectHighlights = 0;
    ToneCurve protection;  // carries the protect sliders
    ToneCurve contrast;    // fixed S-curve over the luminance
    ToneCurve glowCurve;   // gamma that the glow amount sets

    // Starts at the given table's defaults, so a Process before the first Prepare renders them.
    explicit KeyTone(const std::array<ParamInfo, 8>& params);
    // Reads the five values the kernels use and rebuilds the curves; the first failed read
    // is returned with nothing changed.
    int Prepare(const HostProxy& host, const std::array<ParamInfo, 8>& params);

private:
    void Build();
};

// The key-tone kernels read a copy of the image box-blurred with radius 20 at full size beside
// the source; Px<Sample>{tone} maps (source, blurred) to the output pixel.
constexpr double kKeyToneBlurRadius = 20.0;

// Internal linkage: g++ gives the kernels instantiated for a template template argument from
// an unnamed namespace weak external linkage, so the linker would merge the two filters'
// kernels (both functors are named Pixel there) into one.
template <template <class> class Px>
static int RunKeyToneKernels(const ProcessRequest& rq, const HostProxy& host, const KeyTone& tone) {
    return DispatchKernel(rq, [&](auto variant) {
        using V = decltype(variant);
        if (rq.rect.w <= 0 || rq.rect.h <= 0) return IPM_OK;  // nothing to blur or to write
        BlurredSourceReader neighbourhood(host);
        if (const int st = neighbourhood.Open(rq, BlurredWorkCopy::Blur::kBox, kKeyToneBlurRadius * rq.scale);
            st != IPM_OK)
            return st;
        return KernelRows<V>(rq, host, Px<typename V::Sample>{tone}, neighbourhood.Reader());
    });
}

// The shell both filters share: the table's values into the curves, then the kernels.
// Look::Kernel<Sample> is the filter's per-pixel arithmetic. Look is a type, not a template
// template argument, so each filter's instantiation keeps internal linkage (see above).
template <class Look>
class KeyToneFilter : public FilterBase {
public:
    KeyToneFilter(HostInterface* host, const FilterShape& shape, const std::array<ParamInfo, 8>& params)
        : FilterBase(host, shape), params_(params), tone_(params) {}

    int Prepare(const PrepareRequest* rq) override {
        if (rq->skip != 0) return IPM_OK;
        return tone_.Prepare(host_, params_);
    }

    int Process(const ProcessRequest* rq) override {
        return RunKeyToneKernels<Look::template Kernel>(*rq, host_, tone_);
    }

private:
    const std::array<ParamInfo, 8>& params_;
    KeyTone tone_;
};
