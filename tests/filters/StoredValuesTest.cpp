// Saved settings and quick-save slots are outside input: whatever integer or point a file
// holds, every filter prepares and renders with it, on the smallest images and preview scales.
// Run under the sanitizer build this also catches overflow and reads past a table.
#include <algorithm>
#include <climits>

#include "filters/FilterHarness.h"

namespace {

// Renders 1 x 1 and 3 x 2 images at both depths, at full size and at a tiny preview scale.
void ExpectRendersEverywhere(FilterUnderTest& f, const std::string& what) {
    SCOPED_TRACE(what);
    for (const int bps : {1, 2})
        for (const auto& [w, h] : {std::pair{1, 1}, std::pair{3, 2}})
            for (const double scale : {1.0, 0.05}) {
                FrameTestImage src(w, h, bps), dst(w, h, bps);
                src.FillWorking({1500, 700, 90});
                ASSERT_EQ(f.Prepare(src.Buffer(), scale), IPM_OK);
                ASSERT_EQ(f.Process(src.Buffer(), dst.Buffer(), {0, 0, w, h}, scale), IPM_OK)
                    << w << "x" << h << " at " << bps * 8 << " bits, scale " << scale;
            }
}

class StoredValuesTest : public testing::TestWithParam<std::string> {};

TEST_P(StoredValuesTest, AnyStoredIntegerOrPointRenders) {
    const std::string& id = GetParam();
    const FilterRegistryNode* node = NodeOf(id);
    ASSERT_NE(node, nullptr);
    FilterUnderTest f(id.c_str());
    ASSERT_NE(f.Record(), nullptr);

    for (const ParamInfo& p : node->params) {
        const int def = f.GetInt(p.name);
        const auto below = static_cast<int>(std::max<long long>(p.min - 1LL, INT_MIN));
        const auto above = static_cast<int>(std::min<long long>(p.max + 1LL, INT_MAX));
        for (const int v : {INT_MIN, INT_MIN + 1, -100000, below, above, 100000, INT_MAX - 1, INT_MAX}) {
            f.SetInt(p.name, v);
            ExpectRendersEverywhere(f, std::string(p.name) + " = " + std::to_string(v));
        }
        f.SetInt(p.name, def);
    }

    // Points: the placed centres and positions some filters keep.
    std::vector<wxString> points;
    for (auto it = f.Params().GetPrefixIterator(f.Qualified("")); it != f.Params().GetEndIterator(); ++it)
        if (it.GetParam()->GetType() == kParamPoint) points.push_back(it.GetName());
    for (const wxString& name : points) {
        const wxPoint def = f.Params().GetPoint(name);
        for (const wxPoint v : {wxPoint(INT_MIN, INT_MIN), wxPoint(INT_MAX, INT_MAX), wxPoint(INT_MIN, INT_MAX),
                                wxPoint(-2, -1), wxPoint(0, 0), wxPoint(100000, -100000)}) {
            f.Params().SetPoint(name, v, false);
            ExpectRendersEverywhere(f, name.ToStdString() + " = (" + std::to_string(v.x) + ", " +
                                           std::to_string(v.y) + ")");
        }
        f.Params().SetPoint(name, def, false);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFilter, StoredValuesTest, testing::ValuesIn(RegisteredFilters()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return info.param.substr(info.param.find("::") + 2);
                         });

}  // namespace
