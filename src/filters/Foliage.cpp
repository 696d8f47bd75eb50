// Richer, warmer greens in vegetation: each pixel shifts by how green it is, moving red,
// green and blue in one of three fixed proportions. Greys stay as they are. Panel: Foliage.xml.
#include "filter_interface/FilterBase.h"
#include "filter_interface/FilterRegistry.h"
#include "filter_interface/KernelFrame.h"
#include "filter_interface/PopupBitmaps.h"
#include "filters/VegetationShift.h"

extern const char kFoliageXml[];

namespace {

constexpr auto kParams = VegetationParams(/*lastMethod=*/2);  // Foliage.xml must agree
struct Look;
using Settings = VegetationSettings<Look>;

constexpr FilterShape kShape{.params = kParams, .uiXml = kFoliageXml, .hasHistogram = false, .storedRows = RowsAsStored({kVegetationMethodRow})};

template <class Sample>
struct Pixel {
    const Settings& s;
    Rgb operator()(Rgb in) const {
        const int d = VegetationShift(in, s.strength, s.strength - 30);
        switch (s.method) {
            case 0: return {in.r + d / 2, in.g + d / 4, in.b - d};
            case 1: return {in.r + (2 * d) / 3, in.g + d / 2, in.b};
            case 2: return {in.r + d / 4, in.g + d / 2, in.b - d / 4};
            default: return in;
        }
    }
};

struct Look {
    template <class Sample>
    using Kernel = Pixel<Sample>;
};

}  // namespace

class Foliage final : public VegetationFilter<Look, 3> {
public:
    explicit Foliage(HostInterface* host) : VegetationFilter(host, kShape, kFoliagePopupBitmaps) {}
};

static const FilterRegistrar kRegistration{{"tlv3::Foliage", "@qelTV.filtername.Foliage"}, Create<Foliage>,
                                           kParams};
