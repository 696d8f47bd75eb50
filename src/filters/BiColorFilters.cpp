// Tints the photograph with a gradient of three colours running straight across it, from
// one of twenty preset colour sets, like a graduated two-colour lens filter.
// Panel: BiColorFilters.xml.
#include <array>

#include "filter_interface/FilterBase.h"
#include "filter_interface/FilterRegistry.h"
#include "filter_interface/PopupBitmaps.h"
#include "filters/BiColorCommon.h"

extern const char kBiColorFiltersXml[];

namespace {

constexpr ParamInfo kOwnRows[] = {  // SetDefaults order, colours after "popup"; the .xml must agree
    {"slider1val", 0, 360, 180},  // rotation, degrees (the panel shows it disabled)
    {"slider2val", 0, 100, 45},   // vertical shift: gradient pivot 2047 - 20 x value
    {"slider3val", 0, 100, 50},   // blend: gradient slope 20000 / (value + 5) %
    {"slider4val", 0, 100, 50},   // opacity, %
    {"popup", 0, 24, 1}};         // colour set, in the grouped combobox's numbering
// Then protect shadows, protect highlights and their twins.
constexpr auto kParams = WithProtectRows(kOwnRows, /*shadows=*/0, /*highlights=*/0);
constexpr int kSliderCount = 5;  // the sliders and "popup" come before the colours

// Written and read but used by nothing: the panel shows no control for them.
constexpr double kColour1[3] = {27 / 255.0, 17 / 255.0, 115 / 255.0};
constexpr double kColour2[3] = {130 / 255.0, 85 / 255.0, 8 / 255.0};

constexpr int kGroups = 5, kItemsPerGroup = 4, kCoolWarm = 1;
// Per group of four: Brown, Cool / Warm, Green / Brown, Moss, Violet / Pink.
constexpr BiColorSet kSets[kGroups * kItemsPerGroup] = {
    {{{-20, -23, -25}, {0, -10, -20}, {15, 12, -5}}},
    {{{-11, -15, -30}, {-4, -7, -14}, {12, 10, -5}}},
    {{{-8, -15, -30}, {-2, -7, -14}, {15, 10, -5}}},
    {{{-10, -25, -40}, {15, 5, -15}, {25, 15, -15}}},
    {{{-40, -25, -10}, {-15, 5, 15}, {25, 15, -25}}},
    {{{-35, -30, -10}, {-15, 5, 15}, {25, 5, -25}}},
    {{{-30, -20, -10}, {-10, -5, 0}, {20, 20, -20}}},
    {{{-30, -25, -20}, {-15, -10, -5}, {20, 0, -25}}},
    {{{-20, -17, -25}, {-5, -5, -20}, {15, 12, -5}}},
    {{{-30, -19, -25}, {-19, -10, -19}, {17, 11, -9}}},
    {{{-40, -22, -35}, {-29, -12, -29}, {17, 12, -5}}},
    {{{-20, -25, -30}, {8, 12, -15}, {25, 15, -15}}},
    {{{-20, -17, -25}, {-10, -5, -20}, {8, 12, -5}}},
    {{{-30, -19, -25}, {-19, -10, -19}, {10, 11, -9}}},
    {{{-20, -10, -12}, {-10, -6, -6}, {10, 12, 2}}},
    {{{-10, -15, -20}, {7, 8, -15}, {15, 10, -10}}},
    {{{-7, -16, -3}, {-2, -10, -5}, {8, -1, -3}}},
    {{{-3, -16, -9}, {-2, -10, -8}, {8, -1, -3}}},
    {{{-3, -16, -4}, {-2, -10, -3}, {8, -1, 2}}},
    {{{10, -10, -5}, {6, -6, -5}, {10, -3, -12}}},
};

// Nothing uses the colours, but a failed read is still a failure.
constexpr ColourRow kColours[] = {{"advancedColor1", kColour1, /*writtenAfter=*/kSliderCount, /*readAfter=*/7},
                                  {"advancedColor2", kColour2, /*writtenAfter=*/kSliderCount, /*readAfter=*/7}};
constexpr FilterShape kShape{.params = kParams, .uiXml = kBiColorFiltersXml, .colours = kColours};

}  // namespace

class BiColorFilters final : public FilterBase {
public:
    explicit BiColorFilters(HostInterface* host) : FilterBase(host, kShape),
          swatches_(kBiColorSwatchBitmap, "popupa", 2) {
        // This host's grouped combobox counts a header entry before each group: the items
        // of group k are 5k + 1 .. 5k + 4. Other hosts number the twenty items 0..19.
        for (int k = 0; k < kGroups; ++k) groupStart_[k] = StandaloneHost() ? 5 * k + 1 : kItemsPerGroup * k;
        ShowPopups(swatches_);
    }

    void Configure(const int* v) override {
        const int group = GroupOf(v[4]);
        BiColorSet set = kSets[group * kItemsPerGroup + ItemOf(v[4], group)];
        const int shadows = v[5], highlights = v[6];
        const bool coolWarm = group == kCoolWarm;
        if (coolWarm) {  // scales each offset instead: protect 100 halves it
            for (auto& colour : set)
                for (int& c : colour) c = c * (100 - (c < 0 ? shadows : highlights) / 2) / 100;
        } else {
            ShiftBiColorSet(set, shadows, highlights);
        }
        // Cool / Warm tints more gently: 60 % and 30 % where the others use 100 % and 50 %.
        gradient_.Build(set, {2047 - 20 * v[1], v[2], v[0], v[3], coolWarm ? 60 : 100, coolWarm ? 30 : 50});
    }

    int Process(const ProcessRequest* rq) override { return gradient_.Render(*rq, host_); }

private:
    int GroupOf(int popup) const {
        int group = 0;
        while (group + 1 < kGroups && popup >= groupStart_[group + 1]) ++group;
        return group;
    }
    // A header value, a value past a group's four items or below the first group (all
    // possible in saved settings) names no set: such values take the group's first set.
    int ItemOf(int popup, int group) const {
        const int item = popup - groupStart_[group];
        return item >= 0 && item < kItemsPerGroup ? item : 0;
    }

    std::array<int, kGroups> groupStart_{};
    PopupBitmaps<kGroups * kItemsPerGroup> swatches_;
    BiColorGradient gradient_;
};

static const FilterRegistrar kRegistration{{"tlv3::BiColorFilters", "@qelTV.filtername.BiColorFilters"},
                                           Create<BiColorFilters>, kParams};
