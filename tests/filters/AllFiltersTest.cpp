// Checks every registered filter at once; each new filter is picked up by itself.
#include <expat.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <set>

#include "filters/FilterHarness.h"

namespace {

// What a panel description declares of each slider: its parameter and its range.
struct DeclaredSlider {
    std::string name, min, max, def;
};
// Every other element a panel binds to a parameter: its kind, the name it binds, what it
// declares of the value (a combobox's item count, a checkbox's default, a curve's channels).
struct DeclaredControl {
    std::string kind, name;
    int items = 0;            // combobox entries, curve channels
    std::string def;          // a checkbox's <default>
    bool mixedNames = false;  // a combobox whose items bind different names
    std::vector<int> headers; // a grouped combobox: the values its group headers take
    std::string lastGroup;
    std::string tab;          // the name of the tab the control sits in
};
struct Description {
    bool wellFormed = false;
    std::string error;
    std::vector<DeclaredSlider> sliders;
    std::vector<DeclaredControl> controls;
    std::vector<std::string> unknownKinds;  // bound elements this check does not know
};

// The elements that bind a value, beside sliders; layout, labels and command buttons bind none.
const std::set<std::string> kBoundKinds = {"combobox", "checkbox", "colorpicker", "splinecontrol",
                                           "eyedropper"};
const std::set<std::string> kUnboundKinds = {
    "ipm",   "uidescription", "row",   "col",       "control", "tab",   "tabpage", "twirler",
    "twirlercontrol", "histogram", "label", "textitem", "imageitem", "channel", "button", "advancedblock",
    "minvalue", "maxvalue", "minproposed", "maxproposed", "default", "gradient", "spectrum",
    "start",    "end",      "slider"};

Description ParseDescription(const char* text) {
    struct State {
        std::vector<std::string> path;
        std::vector<DeclaredSlider> sliders;
        std::vector<DeclaredControl> controls;
        std::vector<std::string> unknown;
        std::vector<std::string> tabs;  // the open tabs' names, innermost last
        std::string chars;
    } st;
    XML_Parser p = XML_ParserCreate("UTF-8");
    XML_SetUserData(p, &st);
    XML_SetElementHandler(
        p,
        [](void* u, const XML_Char* el, const XML_Char** attrs) {
            auto& s = *static_cast<State*>(u);
            const std::string e = el;
            std::string name;
            std::string group;
            for (int i = 0; attrs[i] != nullptr; i += 2) {
                if (std::string(attrs[i]) == "name") name = attrs[i + 1];
                if (std::string(attrs[i]) == "groupname") group = attrs[i + 1];
            }
            const std::string parent = s.path.empty() ? std::string() : s.path.back();
            if (e == "slider") s.sliders.emplace_back();
            if (e == "textitem" && parent == "slider") s.sliders.back().name = name;
            if (kBoundKinds.count(e) != 0) s.controls.push_back(DeclaredControl{.kind = e, .name = name, .items = 0, .def = {}, .mixedNames = false,
                                                    .headers = {}, .lastGroup = {},
                                                    .tab = s.tabs.empty() ? std::string() : s.tabs.back()});
            if (e == "tab") s.tabs.push_back(name);
            if (kBoundKinds.count(e) == 0 && kUnboundKinds.count(e) == 0) s.unknown.push_back(e);
            const bool inControl = kBoundKinds.count(parent) != 0 && !s.controls.empty();
            if (inControl && (e == "textitem" || e == "imageitem")) {
                DeclaredControl& c = s.controls.back();
                if (parent == "combobox") {
                    if (c.items > 0 && c.name != name) c.mixedNames = true;
                    // A new group opens with its header, which takes a value of its own.
                    if (!group.empty() && group != c.lastGroup) {
                        c.headers.push_back(c.items + static_cast<int>(c.headers.size()));
                        c.lastGroup = group;
                    }
                    ++c.items;
                }
                if (c.items <= 1) c.name = name;  // the first item, or the control's one text
            }
            if (inControl && e == "channel") ++s.controls.back().items;
            s.path.push_back(e);
            s.chars.clear();
        },
        [](void* u, const XML_Char* el) {
            auto& s = *static_cast<State*>(u);
            const std::string e = el;
            s.path.pop_back();
            if (e == "tab") s.tabs.pop_back();
            if (!s.path.empty() && s.path.back() == "slider") {
                if (e == "minvalue") s.sliders.back().min = s.chars;
                if (e == "maxvalue") s.sliders.back().max = s.chars;
                if (e == "default") s.sliders.back().def = s.chars;
            }
            if (!s.path.empty() && s.path.back() == "checkbox" && e == "default")
                s.controls.back().def = s.chars;
        });
    XML_SetCharacterDataHandler(p, [](void* u, const XML_Char* t, int n) {
        static_cast<State*>(u)->chars.append(t, static_cast<std::size_t>(n));
    });
    Description d;
    d.wellFormed = XML_Parse(p, text, static_cast<int>(std::strlen(text)), 1) == XML_STATUS_OK;
    if (!d.wellFormed)
        d.error = std::string(XML_ErrorString(XML_GetErrorCode(p))) + " at line " +
                  std::to_string(XML_GetCurrentLineNumber(p));
    XML_ParserFree(p);
    d.sliders = std::move(st.sliders);
    d.controls = std::move(st.controls);
    d.unknownKinds = std::move(st.unknown);
    return d;
}

TEST(AllFiltersTest, RegistryHoldsTheFiltersInTheModuleOrder) {
    const std::vector<std::string> ids = RegisteredFilters();
    ASSERT_FALSE(ids.empty());
    EXPECT_NE(std::find(ids.begin(), ids.end(), "tlv3::ContrastOnly"), ids.end());
    std::set<std::string> unique(ids.begin(), ids.end());
    EXPECT_EQ(unique.size(), ids.size());
    for (const std::string& id : ids) {
        const FilterRegistryNode* n = NodeOf(id);
        EXPECT_EQ(std::string(n->nameKey).rfind("@qelTV.filtername.", 0), 0u) << id;
        EXPECT_FALSE(n->params.empty()) << id << " registers no parameter table";
    }
}

// The module's filter order, as the host lists the filters: first registered first.
const char* const kModuleOrder[] = {
    "BiColorFilters", "BiColorUserDefined", "BrillianceWarmth", "BurntSienna", "BWConversion",
    "ClassicalSoftFocus", "Colorize", "ColorStylizer", "ContrastColorRange", "ContrastOnly",
    "DarkenLightenCenter", "DetailStylizer", "Duplex", "DynamicSkinSoftener", "BleachBypass",
    "FilmEffectsFT", "CrossBalanceFT", "CrossProcessingFT", "Flux", "Fog", "Foliage", "GlamourGlow",
    "GraduatedFilters", "GraduatedFog", "GraduatedNeutralDensity", "GraduatedUserDefined", "FilmGrain",
    "HighKey", "IndianSummer", "InfraredFilm", "InfraredThermalCamera", "Ink", "LowKey", "Midnight",
    "MondayMorning", "OldPhoto", "PaperToner", "Pastel", "PhotoStylizer", "Polarization",
    "PolaroidTransfer", "ProContrast", "ReflectorEffects", "RemoveColorCast", "SaturationStylizer",
    "TonalContrast", "SkylightFilter", "Solarization", "Sunshine", "Vignette", "VignetteBlur",
    "WhiteNeutralizer"};

// The registry's list runs newest first: reversed, it is the order of registration.
std::vector<std::string> InRegistrationOrder() {
    std::vector<std::string> ids = RegisteredFilters();
    std::reverse(ids.begin(), ids.end());
    return ids;
}

TEST(AllFiltersTest, EveryRegisteredFilterKeepsItsPlaceInTheModuleOrder) {
    std::size_t next = 0;  // the table position after the last filter matched
    for (const std::string& id : InRegistrationOrder()) {
        SCOPED_TRACE(id);
        ASSERT_EQ(id.rfind("tlv3::", 0), 0u);
        const std::string name = id.substr(6);
        const auto* at = std::find(std::begin(kModuleOrder), std::end(kModuleOrder), name);
        ASSERT_NE(at, std::end(kModuleOrder)) << "not one of the module's filters";
        const auto index = static_cast<std::size_t>(at - std::begin(kModuleOrder));
        EXPECT_GE(index, next) << "registered out of the module's order";
        next = index + 1;
    }
}

// Passes once every filter of the module is built and linked in.
TEST(AllFiltersTest, AllFiftyTwoRegisteredInModuleOrder) {
    std::vector<std::string> expected;
    for (const char* name : kModuleOrder) expected.push_back(std::string("tlv3::") + name);
    ASSERT_EQ(expected.size(), 52u);
    EXPECT_EQ(InRegistrationOrder(), expected);
}

TEST(AllFiltersTest, DescriptionsParseAndEverySliderIsADefaultedParameterOfTheTable) {
    for (const std::string& id : RegisteredFilters()) {
        SCOPED_TRACE(id);
        FilterUnderTest f(id.c_str());
        ASSERT_NE(f.Record(), nullptr);
        const char* text = nullptr;
        ASSERT_EQ(f.Record()->getuidescription(f.Record(), &text), IPM_OK);
        ASSERT_NE(text, nullptr);
        const Description d = ParseDescription(text);
        ASSERT_TRUE(d.wellFormed) << d.error;
        EXPECT_FALSE(d.sliders.empty());
        std::map<std::string, ParamInfo> table;
        for (const ParamInfo& p : NodeOf(id)->params) table.emplace(p.name, p);
        for (const DeclaredSlider& s : d.sliders) {
            SCOPED_TRACE(s.name);
            const auto it = table.find(s.name);
            ASSERT_NE(it, table.end()) << "a slider without a row in the parameter table";
            EXPECT_EQ(s.min, std::to_string(it->second.min));
            EXPECT_EQ(s.max, std::to_string(it->second.max));
            if (!s.def.empty()) {  // some sliders declare no default
                EXPECT_EQ(s.def, std::to_string(it->second.def));
            }
            EXPECT_EQ(f.GetInt(s.name.c_str()), it->second.def) << "SetDefaults did not write it";
        }
    }
}

// The other bound controls agree with the filter as well: a combobox's items are the whole
// range of its table row, a checkbox is a 0/1 row of the same default, a curve's channel
// choice is a row with one value per channel, and SetDefaults writes every colour and point
// the panel shows. An element kind this check does not know fails it, so a new kind gets
// its rule here first.
TEST(AllFiltersTest, EveryBoundControlAgreesWithTheTableAndTheDefaults) {
    // Lists kept outside the table by design, each by a rule of its kind:
    // - a style chooser shows one page of the tab it sits in: the tab's row holds its
    //   value, and is held to the list like any row;
    const std::string styleChooser = "stylepopup";
    // - a film type chooser writes the film's values into the designer's rows and is no row
    //   itself: the value SetDefaults writes names one of its items, never a header;
    const std::set<std::string> presetChoosers = {"filmtypecombobox"};
    // - the film filters' grain and curve-channel controls are rows of the film-type
    //   designer's own table, which all film filters share: the same check;
    const std::set<std::string> designerRows = {"graintype", "curvesRGB", "curves"};
    // - hidden items: a row that runs past its list by variants the panel does not offer,
    //   kept because stored settings render them (a saved value must keep its picture).
    const std::map<std::string, int> hiddenItems = {
        {"PhotoStylizer/popupCI", 1},  // a fourth Cool Ice variant
        {"PhotoStylizer/popupCS", 2},  // a fourth and fifth Cool Silver variant
        {"VignetteBlur/popup", 1}};    // the rectangle with its mask left unblurred
    for (const std::string& id : RegisteredFilters()) {
        SCOPED_TRACE(id);
        FilterUnderTest f(id.c_str());
        const char* text = nullptr;
        ASSERT_EQ(f.Record()->getuidescription(f.Record(), &text), IPM_OK);
        const Description d = ParseDescription(text);
        ASSERT_TRUE(d.wellFormed) << d.error;
        EXPECT_TRUE(d.unknownKinds.empty()) << "a panel element of unknown kind: " << d.unknownKinds.front();
        std::map<std::string, ParamInfo> table;
        for (const ParamInfo& p : NodeOf(id)->params) table.emplace(p.name, p);
        for (const DeclaredControl& c : d.controls) {
            SCOPED_TRACE(c.kind + " " + c.name);
            ASSERT_FALSE(c.name.empty()) << "a control that binds no name";
            if (presetChoosers.count(c.name) != 0 || designerRows.count(c.name) != 0) {
                EXPECT_EQ(table.count(c.name), 0u) << "a chooser with a row: hold it to the table";
                const int items = c.kind == "splinecontrol" ? c.items : c.items + static_cast<int>(c.headers.size());
                const int chosen = f.GetInt(c.kind == "splinecontrol" ? (c.name + ".channel").c_str() : c.name.c_str());
                EXPECT_TRUE(chosen >= 0 && chosen < items) << "SetDefaults chose no item: " << chosen;
                EXPECT_EQ(std::count(c.headers.begin(), c.headers.end(), chosen), 0) << "SetDefaults chose a header";
                continue;
            }
            if (c.kind == "colorpicker") {
                EXPECT_TRUE(f.GetColour(c.name.c_str()).IsOk()) << "SetDefaults wrote no colour";
                EXPECT_EQ(table.count(c.name), 0u) << "a colour with an int row";
                continue;
            }
            if (c.kind == "eyedropper") {
                wxPoint at;
                EXPECT_TRUE(f.Params().ReadPoint(f.Qualified(c.name.c_str()), &at)) << "SetDefaults wrote no point";
                continue;
            }
            // The int-valued kinds: a row of the table.
            const std::string row = c.kind == "splinecontrol" ? c.name + ".channel"
                                    : c.name == styleChooser  ? c.tab
                                                              : c.name;
            if (c.name == styleChooser) {
                EXPECT_FALSE(c.tab.empty()) << "a style chooser outside a tab";
            }
            const auto it = table.find(row);
            if (it == table.end()) {
                ADD_FAILURE() << "no row " << row << " in the parameter table";
                continue;
            }
            const ParamInfo& p = it->second;
            if (c.kind == "combobox") {
                EXPECT_FALSE(c.mixedNames) << "items that bind different names";
                // A grouped list counts a value for each group header; a list whose first
                // header takes 0 may start its row at 1. Hidden items extend the row.
                const int headers = static_cast<int>(c.headers.size());
                const auto hidden = hiddenItems.find(id.substr(6) + "/" + c.name);
                const int extra = hidden == hiddenItems.end() ? 0 : hidden->second;
                const bool firstHeaderAtZero = headers > 0 && c.headers.front() == 0;
                EXPECT_TRUE(p.min == 0 || (firstHeaderAtZero && p.min == 1)) << "the row starts at " << p.min;
                EXPECT_EQ(p.max, c.items + headers + extra - 1) << "the row's range is not the list's items";
                EXPECT_EQ(std::count(c.headers.begin(), c.headers.end(), p.def), 0) << "the default is a group header";
            }
            if (c.kind == "checkbox") {
                EXPECT_EQ(p.min, 0);
                EXPECT_EQ(p.max, 1);
                EXPECT_EQ(c.def == "true" ? 1 : 0, p.def) << "the box's default is not the row's";
            }
            if (c.kind == "splinecontrol") {
                EXPECT_EQ(p.min, 0);
                EXPECT_EQ(p.max, c.items - 1) << "the channel row does not cover the curve's channels";
            }
            EXPECT_EQ(f.GetInt(row.c_str()), p.def) << "SetDefaults did not write it";
        }
    }
}

class AllFiltersLevelsTest : public testing::TestWithParam<int> {};

TEST_P(AllFiltersLevelsTest, DefaultsRenderTheSameBytesAtEveryLevel) {
    const int bps = GetParam();
    for (const std::string& id : RegisteredFilters()) {
        SCOPED_TRACE(id);
        ExpectLevelsAgree(id.c_str(), bps, [](FilterUnderTest&) {});
    }
}

TEST_P(AllFiltersLevelsTest, UnsupportedDepthsAnswer83AndLeaveTheDestination) {
    const int bps = GetParam();
    for (const std::string& id : RegisteredFilters()) {
        SCOPED_TRACE(id);
        FilterUnderTest f(id.c_str());
        ASSERT_EQ(f.Prepare(), IPM_OK);
        FrameTestImage src(16, 2, bps);
        FrameTestImage cmyk(16, 2, 1, FrameTestImage::Columns(16, 2, 0), 0, kColourCmyk);
        FrameTestImage otherSize(16, 2, bps == 1 ? 2 : 1);
        for (FrameTestImage* dst : {&cmyk, &otherSize}) {
            dst->FillRaw(7);
            const std::vector<int> before = dst->Samples();
            EXPECT_EQ(f.Process(src.Buffer(), dst->Buffer(), {0, 0, 16, 2}), IPM_UNSUPPORTED_DEPTH);
            EXPECT_EQ(dst->Samples(), before);
        }
    }
}

// A request with no width or no height has nothing to render: it succeeds and writes nothing,
// whatever work copies the filter would otherwise make.
TEST_P(AllFiltersLevelsTest, EmptyRequestsSucceedAndWriteNothing) {
    const int bps = GetParam();
    for (const std::string& id : RegisteredFilters()) {
        SCOPED_TRACE(id);
        FilterUnderTest f(id.c_str());
        ExpectEmptyRequestsWriteNothing(f, bps);
    }
}

// A stop answered before the first row leaves the destination as it was and is no failure.
// The sunshine filter never asks: its passes share the destination, so it always finishes.
TEST_P(AllFiltersLevelsTest, AStopBeforeTheFirstRowWritesNothing) {
    const int bps = GetParam();
    for (const std::string& id : RegisteredFilters()) {
        SCOPED_TRACE(id);
        FilterUnderTest f(id.c_str());
        FrameTestImage src(40, 3, bps), dst(40, 3, bps);
        FillRamps(src, 40, 3);
        dst.FillRaw(7);
        const std::vector<int> before = dst.Samples();
        ASSERT_EQ(f.Prepare(src.Buffer()), IPM_OK);
        f.Host()->checkabort = [](HostInterface*) -> std::uint8_t { return 1; };
        ASSERT_EQ(f.Process(src.Buffer(), dst.Buffer(), {0, 0, 40, 3}), IPM_OK);
        if (id == "tlv3::Sunshine")
            EXPECT_NE(dst.Samples(), before);
        else
            EXPECT_EQ(dst.Samples(), before);
    }
}

// Before its first Prepare a filter holds the settings of its defaults (the table's, and
// the colours, points and presets written beside it): a Process then gives the bytes of a
// Process after a Prepare of the defaults. The contrast filter measures the picture in
// Prepare, so it has no state without a picture.
TEST_P(AllFiltersLevelsTest, AProcessBeforePrepareRendersTheDefaults) {
    const std::string measuresThePicture = "tlv3::ProContrast";
    const int bps = GetParam();
    for (const std::string& id : RegisteredFilters()) {
        if (id == measuresThePicture) continue;
        SCOPED_TRACE(id);
        std::vector<int> images[2];
        for (const bool prepared : {false, true}) {
            FilterUnderTest f(id.c_str());
            RowSplitFixture fx(bps);
            FillRamps(fx.source, fx.kWidth, fx.kHeight);
            if (prepared) {
                ASSERT_EQ(f.Prepare(fx.source.Buffer()), IPM_OK);
            }
            ASSERT_EQ(f.Process(fx.source.Buffer(), fx.result.Buffer(), fx.kRect), IPM_OK);
            images[prepared] = fx.result.Samples();
        }
        EXPECT_EQ(images[0], images[1]) << "the state before Prepare is not the defaults'";
    }
}

INSTANTIATE_TEST_SUITE_P(BothDepths, AllFiltersLevelsTest, kBothDepths);

}  // namespace
