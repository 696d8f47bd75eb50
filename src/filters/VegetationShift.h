// What Foliage and IndianSummer share: how far a pixel counts as vegetation. The shift
// grows with how much green exceeds blue and with how far green stands above the pixel's
// mean past a threshold; blue above green turns it negative.
#pragma once

#include <array>
#include <climits>

#include "filter_interface/FilterBase.h"
#include "filter_interface/KernelFrame.h"
#include "filter_interface/KernelAccess.h"
#include "filter_interface/PopupBitmaps.h"

// Working-scale pixel in; the signed shift out. Divisions truncate toward zero, the first
// before the strength multiplies, so small differences vanish.
inline int VegetationShift(Rgb in, int strength, int threshold) {
    const int mean = (in.r + in.g + in.b) / 3;
    int f = threshold + in.g - mean;
    if (f < 0) f = 0;
    const int d = ((in.g - in.b) * f / 100) * strength / 120;
    return d > 6 * strength ? 6 * strength : d;  // at most 600 up at full strength; no floor
}

// The table of both: strength, then the method chooser with its last item. SetDefaults order;
// the panel must agree.
constexpr std::array<ParamInfo, 2> VegetationParams(int lastMethod) {
    return {{{"slider1val", 0, 100, 50},  // strength, percent
             {"popup", 0, lastMethod, 0}}};  // method: how the shift splits over red, green, blue
}
constexpr int kVegetationMethodRow = 1;  // read as stored

// What the kernels read. Look, the filter's own type, keeps each filter's kernels apart:
// g++ gives kernels instantiated for a template template argument from an unnamed namespace
// weak external linkage, so without a type of the filter's own among the arguments the
// linker would merge the two filters' kernels into one.
template <class Look>
struct VegetationSettings {
    int strength = 50;
    int method = 0;  // kept as stored: a method past the list leaves pixels unchanged
};

// The shell both filters share. Look::Kernel<Sample> maps a pixel by the settings.
// kMethods: the popup's pictures, one a method.
template <class Look, int kMethods>
class VegetationFilter : public FilterBase {
public:
    VegetationFilter(HostInterface* host, const FilterShape& shape, int firstPicture)
        : FilterBase(host, shape), popups_(firstPicture) {
        ShowPopups(popups_);
    }

    void Configure(const int* v) override { settings_ = {v[0], v[kVegetationMethodRow]}; }

    int Process(const ProcessRequest* rq) override {
        return RunPointKernels<Look::template Kernel>(*rq, host_, settings_);
    }

private:
    PopupBitmaps<kMethods> popups_;
    VegetationSettings<Look> settings_;
};
