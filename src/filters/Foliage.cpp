// Richer, warmer greens in vegetation: each pixel shifts by how green it is, moving red,
// green and blue in one of three fixed proportions. Greys stay as they are. Panel: Foliage.xml.
#include "filter_interface/FilterBase.h"
#include "filter_interface/FilterRegistry.h"
#include "filter_interface/KernelFrame.h"
#include "filter_interface/PopupBitmaps.h"
#include "filters/VegetationShift.h"

extern const char kFoliageXml[];

namespace {

constexpr ParamInfo kParams[] = {  // SetDefaults order; Foliage.xml must agree
    {"slider1val", 0, 100, 50},    // strength, percent
    {"popup", 0, 2, 0}};           // method: how the shift splits over red, green, blue
constexpr int kMethod = 1;  // the popup's row: read as stored

struct Settings {
    int strength = 50;
    int method = 0;  // kept as stored: a method past the list leaves pixels unchanged
};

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

constexpr FilterShape kShape{.params = kParams, .uiXml = kFoliageXml, .hasHistogram = false, .storedRows = RowsAsStored({kMethod})};

}  // namespace

class Foliage final : public FilterBase {
public:
    explicit Foliage(HostInterface* host) : FilterBase(host, kShape), popups_(kFoliagePopupBitmaps) { ShowPopups(popups_); }

    void Configure(const int* v) override {
        settings_ = {v[0], v[kMethod]};
    }

    int Process(const ProcessRequest* rq) override { return RunPointKernels<Pixel>(*rq, host_, settings_); }

private:
    PopupBitmaps<3> popups_;
    Settings settings_;
};

static const FilterRegistrar kRegistration{{"tlv3::Foliage", "@qelTV.filtername.Foliage"}, Create<Foliage>,
                                           kParams};
