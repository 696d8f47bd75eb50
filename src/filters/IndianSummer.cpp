// Autumn colours in green vegetation: each pixel gains red, and by method loses green and
// blue, by how green it is. Greys stay as they are. Panel: IndianSummer.xml.
#include "filter_interface/FilterBase.h"
#include "filter_interface/FilterRegistry.h"
#include "filter_interface/KernelFrame.h"
#include "filter_interface/PopupBitmaps.h"
#include "filters/VegetationShift.h"

extern const char kIndianSummerXml[];

namespace {

constexpr auto kParams = VegetationParams(/*lastMethod=*/3);  // IndianSummer.xml must agree
struct Look;
using Settings = VegetationSettings<Look>;

constexpr FilterShape kShape{.params = kParams, .uiXml = kIndianSummerXml, .hasHistogram = false, .storedRows = RowsAsStored({kVegetationMethodRow}), .twins = FilterShape::Twins::kAlways};

template <class Sample>
struct Pixel {
    const Settings& s;
    Rgb operator()(Rgb in) const {
        // The threshold rises faster with strength than Foliage's: -45 at 0, 30 at 50, 105 at 100.
        const int d = VegetationShift(in, s.strength, (3 * s.strength - 90) / 2);
        switch (s.method) {
            case 0: return {in.r + d, in.g - d / 2, in.b};
            case 1: return {in.r + d, in.g - d, in.b - d / 2};
            case 2: return {in.r + d, in.g, in.b};
            case 3: return {in.r + (3 * d) / 2, in.g, in.b};  // up to 900 more red
            default: return in;
        }
    }
};

struct Look {
    template <class Sample>
    using Kernel = Pixel<Sample>;
};

}  // namespace

class IndianSummer final : public VegetationFilter<Look, 4> {
public:
    explicit IndianSummer(HostInterface* host) : VegetationFilter(host, kShape, kIndianSummerPopupBitmaps) {}
    // No protect sliders on the panel; the twins are kept equal all the same.
};

static const FilterRegistrar kRegistration{{"tlv3::IndianSummer", "@qelTV.filtername.IndianSummer"},
                                           Create<IndianSummer>, kParams};
