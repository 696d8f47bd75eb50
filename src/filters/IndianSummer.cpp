// Autumn colours in green vegetation: each pixel gains red, and by method loses green and
// blue, by how green it is. Greys stay as they are. Panel: IndianSummer.xml.
#include "filter_interface/FilterBase.h"
#include "filter_interface/FilterRegistry.h"
#include "filter_interface/KernelFrame.h"
#include "filter_interface/PopupBitmaps.h"
#include "filters/VegetationShift.h"

extern const char kIndianSummerXml[];

namespace {

constexpr ParamInfo kParams[] = {  // SetDefaults order; IndianSummer.xml must agree
    {"slider1val", 0, 100, 50},    // strength, percent
    {"popup", 0, 3, 0}};           // method: how much red comes in, green and blue go out
constexpr int kMethod = 1;  // the popup's row: read as stored

struct Settings {
    int strength = 50;
    int method = 0;  // kept as stored: a method past the list leaves pixels unchanged
};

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

constexpr FilterShape kShape{.params = kParams, .uiXml = kIndianSummerXml, .hasHistogram = false, .storedRows = RowsAsStored({kMethod}), .twins = FilterShape::Twins::kAlways};

}  // namespace

class IndianSummer final : public FilterBase {
public:
    explicit IndianSummer(HostInterface* host)
        : FilterBase(host, kShape), popups_(kIndianSummerPopupBitmaps) { ShowPopups(popups_); }

    // No protect sliders on the panel; the twins are kept equal all the same.

    void Configure(const int* v) override {
        settings_ = {v[0], v[kMethod]};
    }

    int Process(const ProcessRequest* rq) override { return RunPointKernels<Pixel>(*rq, host_, settings_); }

private:
    PopupBitmaps<4> popups_;
    Settings settings_;
};

static const FilterRegistrar kRegistration{{"tlv3::IndianSummer", "@qelTV.filtername.IndianSummer"},
                                           Create<IndianSummer>, kParams};
