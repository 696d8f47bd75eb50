/*
 * Loads filters through the module manager and checks their order, names, stored values and
 * instances. Most tests use the built-in module by way of ManagerRun, which sets the language
 * before a test loads the module; an edition list, where used, is also read before the load, which
 * then applies it. Instances are made later, on the first request. The last test swaps in a module
 * with one counting filter, to see how often the manager calls create, describe and destroy.
 */
#include "filter_host/FilterModuleManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "controls/Localization.h"
#include "core/DynamicParameters.h"
#include "filter_host/IPMFilterObject.h"
#include "filter_interface/FilterRegistry.h"

namespace {

// The number of filters in the built-in module, so indices run from 0 to 51. Change it when a
// filter is added or removed.
constexpr int kFilterCount = 52;

// A manager over the real module, with texts in `language`.
struct ManagerRun {
    // Drops texts left by an earlier test, then sets the language, because filter keys come back
    // as translated names. The module is not loaded here: each test does that itself, after any
    // edition list or replaced entry points.
    explicit ManagerRun(const char* language = "en", const char* region = "us") {
        FreeLocalization();
        InitLocalization(language, region, true);
        manager.SetKeyPrefix("@qelTV");
    }
    ~ManagerRun() { FreeLocalization(); }
    // Declared before the manager, which is given its address, so that it is destroyed after it.
    DynamicParametersHostIPM parameters;
    FilterModuleManager manager{nullptr, &parameters, wxSize(64, 48), wxRect(0, 0, 64, 48), kModeRGB};
};

// An edition list written to a file of its own for one test.
struct EditionFile {
    // Process id and counter together keep names apart, both between test processes running at
    // once and between files of one process.
    explicit EditionFile(const std::string& xml) {
        path = std::filesystem::temp_directory_path() /
               ("edition-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".config");
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // LoadConfig finds the full text.
        std::ofstream(path) << xml;
    }
    ~EditionFile() { std::filesystem::remove(path); }
    wxString Path() const { return wxString(path.string()); }
    std::filesystem::path path;
    static inline int counter = 0;
};

// Wraps the names in the nesting an edition list uses: each param sits two levels below its
// twirler. Names go in unescaped, so they must not contain XML special characters.
std::string Twirler(std::initializer_list<const char*> names) {
    std::string s = "<twirler><tab><group>";
    for (const char* n : names) s += std::string("<param name=\"") + n + "\"/>";
    return s + "</group></tab></twirler>";
}

// Gives the ordered listing: file order under an edition list, otherwise the order of the display
// names.
std::vector<std::string> Ordered(FilterModuleManager& m) {
    wxArrayString names;
    m.GetFilterNames(names, true);
    return {names.begin(), names.end()};
}

}  // namespace

TEST(FilterModuleManager, WithoutEditionListEveryFilterNewestFirst) {
    ManagerRun run;
    ASSERT_EQ(run.manager.LoadFilterModule("", true), IPM_OK);
    EXPECT_EQ(run.manager.GetFilterCount(), kFilterCount);
    EXPECT_EQ(run.manager.GetFilterIndex("tlv3::WhiteNeutralizer"), 0);  // registered last
    EXPECT_EQ(run.manager.GetFilterIndex("tlv3::BiColorFilters"), kFilterCount - 1);
    EXPECT_EQ(run.manager.GetFilterIndex("tlv3::Nope"), -1);
    EXPECT_EQ(run.manager.GetFilterKey("tlv3::Fog"), "Fog");
    EXPECT_EQ(run.manager.GetFilterKey("tlv3::Nope"), "");
    EXPECT_EQ(run.manager.GetModuleBuild(), "8263");
    // Indices are 0 .. count - 1 in load order.
    std::set<int> indices;
    wxArrayString ids;
    run.manager.GetFilterNames(ids, false);
    for (const wxString& id : ids) indices.insert(run.manager.GetFilterIndex(id));
    EXPECT_EQ(indices.size(), std::size_t(kFilterCount));
    EXPECT_EQ(*indices.rbegin(), kFilterCount - 1);

    // False as the second argument unloads: the call still answers IPM_OK, but no filters remain.
    EXPECT_EQ(run.manager.LoadFilterModule("", false), IPM_OK);
    EXPECT_EQ(run.manager.GetFilterCount(), 0);
}

TEST(FilterModuleManager, WithoutModuleTableNothingLoads) {
    ManagerRun run;
    // Starts from the built-in entry points and replaces two, so the rest keep working.
    FilterModuleEntryPoints none = BuiltInModuleEntryPoints();
    none.getModuleTable = [] () -> const ModuleTable* { return nullptr; };
    none.getBuildNumber = [] () -> const char* { return nullptr; };
    run.manager.SetModuleEntryPoints(none);
    EXPECT_EQ(run.manager.LoadFilterModule("", true), IPM_NO_HOST);
    EXPECT_EQ(run.manager.GetFilterCount(), 0);
    EXPECT_FALSE(run.manager.IsLoaded());
    // A null build number comes back as an empty string.
    EXPECT_EQ(run.manager.GetModuleBuild(), "");
}

TEST(FilterModuleManager, FailedTextQueryShowsTheKeys) {
    ManagerRun run;
    FilterModuleEntryPoints mute = BuiltInModuleEntryPoints();
    // A nonzero result reports failure. The load still succeeds, and the filter key stays
    // untranslated: the prefix "@qelTV" followed by ".filtername.Fog".
    mute.getLocalizationXml = [](char*, unsigned*, const char**) { return 1; };
    run.manager.SetModuleEntryPoints(mute);
    ASSERT_EQ(run.manager.LoadFilterModule("", true), IPM_OK);
    EXPECT_EQ(run.manager.GetFilterKey("tlv3::Fog"), "@qelTV.filtername.Fog");
}

TEST(FilterModuleManager, EditionLists) {
    struct Case {
        const char* name;
        std::string xml;
        const char* language;
        bool hasTwirler;
        std::vector<std::string> ordered;  // empty: unrestricted (all 52)
    };
    const std::string sunshineFog = Twirler({"tlv3::Sunshine", "tlv3::Fog"});
    // The language cases show the order of choice: the block of the current language, then the
    // English one, then the first in the file. So "ja" with blocks fr and en takes en, and with fr
    // and de takes fr.
    const Case cases[] = {
        {"Sunshine then Fog", "<edition>" + sunshineFog + "</edition>", "en", true, {"tlv3::Sunshine", "tlv3::Fog"}},
        {"Fog then Sunshine keeps file order", "<x>" + Twirler({"tlv3::Fog", "tlv3::Sunshine"}) + "</x>", "en", true,
         {"tlv3::Fog", "tlv3::Sunshine"}},
        {"unknown name is skipped", "<root><edition>" + Twirler({"tlv3::Nope", "tlv3::Fog"}) + "</edition></root>", "en", true,
         {"tlv3::Fog"}},
        {"a string child names the filter",
         "<edition><twirler><tab><g><param name=\"tlv3::Ink\"><string>tlv3::Fog</string></param></g></tab></twirler></edition>",
         "en", true, {"tlv3::Fog"}},
        {"language block of the current language",
         "<root><localization><language>en</language>" + Twirler({"tlv3::Sunshine"}) +
             "</localization><localization><language>de</language>" + Twirler({"tlv3::Fog"}) +
             "</localization><localization><language>fr</language>" + Twirler({"tlv3::Ink"}) +
             "</localization></root>",
         "de", true, {"tlv3::Fog"}},
        {"no block of the language: the English one",
         "<root><localization><language>fr</language>" + Twirler({"tlv3::Ink"}) +
             "</localization><localization><language>en</language>" + Twirler({"tlv3::Sunshine"}) +
             "</localization></root>",
         "ja", true, {"tlv3::Sunshine"}},
        {"neither: the first block",
         "<root><localization><language>fr</language>" + Twirler({"tlv3::Ink"}) +
             "</localization><localization><language>de</language>" + Twirler({"tlv3::Fog"}) +
             "</localization></root>",
         "ja", true, {"tlv3::Ink"}},
        {"no twirler leaves the run unrestricted", "<edition><tab/></edition>", "en", false, {}},
        {"a twirler under root itself is not looked at", "<root>" + sunshineFog + "</root>", "en", false, {}},
        {"bad XML leaves the run unrestricted", "<root><twirler>", "en", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The language code doubles as the region, except for Japanese, whose region is "jp".
        ManagerRun run(c.language, c.language == std::string("ja") ? "jp" : c.language);
        EditionFile file(c.xml);
        // The answer tells whether a usable twirler was found. This must come before
        // LoadFilterModule, which applies the list.
        EXPECT_EQ(run.manager.LoadConfig(file.Path()), c.hasTwirler);
        ASSERT_EQ(run.manager.LoadFilterModule("", true), IPM_OK);
        // An empty expectation stands for an unrestricted run, where the count is checked and the
        // order is left to another test.
        if (c.ordered.empty()) {
            EXPECT_EQ(run.manager.GetFilterCount(), kFilterCount);
            continue;
        }
        EXPECT_EQ(Ordered(run.manager), c.ordered);
        // Unknown names are not counted: a list of tlv3::Nope and tlv3::Fog leaves one filter.
        EXPECT_EQ(run.manager.GetFilterCount(), int(c.ordered.size()));
    }
    ManagerRun run;
    EXPECT_FALSE(run.manager.LoadConfig(""));
    EXPECT_FALSE(run.manager.LoadConfig("/nonexistent/TLV3Vuvorova.config"));
}

TEST(FilterModuleManager, EditionListIndicesFollowTheRegistry) {
    ManagerRun run;
    EditionFile file("<edition>" + Twirler({"tlv3::Fog", "tlv3::Sunshine"}) + "</edition>");
    run.manager.LoadConfig(file.Path());
    ASSERT_EQ(run.manager.LoadFilterModule("", true), IPM_OK);
    // The index follows load order even though the file names Fog first, whereas the ordered
    // listing follows the file. The two orders must not be mixed up.
    EXPECT_EQ(run.manager.GetFilterIndex("tlv3::Sunshine"), 0);  // registered after Fog
    EXPECT_EQ(run.manager.GetFilterIndex("tlv3::Fog"), 1);
}

TEST(FilterModuleManager, OrderedListingIsCodeUnitOrderAndFrozen) {
    ManagerRun run;
    ASSERT_EQ(run.manager.LoadFilterModule("", true), IPM_OK);
    const std::vector<std::string> first = Ordered(run.manager);
    ASSERT_EQ(first.size(), std::size_t(kFilterCount));
    // Compares neighbours, which is enough to prove the whole list sorted. Equal keys would pass
    // here.
    for (std::size_t i = 1; i < first.size(); ++i)
        EXPECT_LE(run.manager.GetFilterKey(first[i - 1]).compare(run.manager.GetFilterKey(first[i])), 0) << i;
    // Sorting must not repeat an id; as the size is already known to be 52, each filter appears
    // once.
    EXPECT_EQ(std::set<std::string>(first.begin(), first.end()).size(), first.size());
    EXPECT_EQ(Ordered(run.manager), first);
    // Upper case sorts before lower case: "B/W" style names before "Bi…".
    EXPECT_LT(wxString("Z").compare("a"), 0);
}

TEST(FilterModuleManager, DisplayNamesAreTranslatedAndUniqueInEveryLanguage) {
    const std::pair<const char*, const char*> languages[] = {{"en", "us"}, {"de", "de"}, {"es", "es"}, {"fr", "fr"},
                                                             {"it", "it"}, {"ja", "jp"}, {"ko", "kr"}};
    for (const auto& [language, region] : languages) {
        SCOPED_TRACE(language);
        ManagerRun run(language, region);
        ASSERT_EQ(run.manager.LoadFilterModule("", true), IPM_OK);
        wxArrayString ids;
        run.manager.GetFilterNames(ids, false);
        std::set<wxString> names;
        for (const wxString& id : ids) {
            const wxString name = run.manager.GetFilterKey(id);
            // A name that was not translated would still be its key, which starts with "@".
            EXPECT_FALSE(name.StartsWith("@")) << id;
            names.insert(name);
        }
        // Two filters sharing a translation would collapse into one entry and make the set
        // smaller.
        EXPECT_EQ(names.size(), std::size_t(kFilterCount));
    }
}

TEST(FilterModuleManager, StoredValuesSurviveInstanceCreation) {
    ManagerRun run;
    ASSERT_EQ(run.manager.LoadFilterModule("", true), IPM_OK);
    // Walks the module's own registry list to get the real parameter ranges, independently of the
    // manager under test.
    const FilterRegistryNode* node = GetModuleTable()->getinfo()->head;
    while (node != nullptr && std::string(node->classId) != "tlv3::Sunshine") node = node->next;
    ASSERT_NE(node, nullptr);
    ASSERT_GE(node->params.size(), 2u);
    const ParamInfo& kept = node->params[0];
    const ParamInfo& fresh = node->params[1];
    const wxString prefix = "tlv3::Sunshine.";
    // Picks a value that differs from the default, or the test could not tell a kept value from a
    // reset one. With a range of 0 to 100, a default of 0 gives 100 and a default of 50 gives 0.
    const int stored = kept.def == kept.min ? kept.max : kept.min;
    // Stored before the instance exists. Making the instance must leave this value alone and fill
    // in the default for `fresh`, which has none.
    run.parameters.SetInt(prefix + kept.name, stored, false);

    ASSERT_NE(run.manager.GetInstance("tlv3::Sunshine"), nullptr);
    EXPECT_EQ(run.parameters.GetInt(prefix + kept.name), stored);
    EXPECT_EQ(run.parameters.GetInt(prefix + fresh.name), fresh.def);
    FilterEntry* entry = run.manager.GetEntry("tlv3::Sunshine");
    EXPECT_EQ(entry->GetHostSerial(), 0);
    EXPECT_EQ(run.manager.GetInstance("tlv3::Sunshine"), entry->GetInstance());  // made once
    EXPECT_EQ(run.manager.GetInstance("tlv3::Nope"), nullptr);

    EXPECT_FALSE(run.manager.GetUIDescription("tlv3::Sunshine").empty());
    EXPECT_EQ(run.manager.GetUIDescription("tlv3::Nope"), "");
    IPMFilterObject* adapter = run.manager.GetFilterObject("tlv3::Sunshine");
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->GetInstance(), entry->GetInstance());
    EXPECT_EQ(adapter->GetPixelType(), kModeRGB);
    EXPECT_EQ(adapter->GetKind(), 5);
    // A second request returns the same adapter, so callers share it.
    EXPECT_EQ(run.manager.GetFilterObject("tlv3::Sunshine"), adapter);
    EXPECT_EQ(run.manager.GetFilterObject("tlv3::Nope"), nullptr);

    EXPECT_FALSE(run.manager.HasControlPoints("tlv3::Sunshine"));
    EXPECT_TRUE(run.manager.SetHasControlPoints("tlv3::Sunshine", true));
    EXPECT_TRUE(run.manager.HasControlPoints("tlv3::Sunshine"));
    EXPECT_FALSE(run.manager.SetHasControlPoints("tlv3::Nope", true));
    EXPECT_NE(run.manager.GetControlPointTypes("tlv3::Sunshine"), nullptr);
    EXPECT_EQ(run.manager.GetControlPointTypes("tlv3::Nope"), nullptr);
}

// The first filter made, before any panel exists, still hands its panel its pictures
// (the folded protect sliders show them in place of their value fields).
TEST(FilterModuleManager, SupportedPixelTypes) {
    // Pairs of mode and expected type: 1, 3, 4 and 9 give 3, the modes 10 to 13 give 11, and the
    // others tried give -1 for unsupported.
    const std::pair<int, int> cases[] = {{1, 3},   {3, 3},   {4, 3},   {9, 3},  {10, 11}, {11, 11},
                                         {12, 11}, {13, 11}, {2, -1}, {0, -1}, {14, -1}};
    for (const auto& [mode, type] : cases) EXPECT_EQ(SupportedPixelType(mode), type) << mode;
}

// ---- A module of one counting filter, for what the real module cannot show ----

namespace {

// Everything is static because the module tables hold plain function pointers, with no place for
// an object. The counters therefore outlive a test and must be reset before they are read. There
// is one shared record, so this module supports a single live instance.
struct FakeModule {
    static inline int creates = 0, descriptions = 0, destroys = 0;
    static inline bool createNothing = false;
    static inline FilterInterface record{};
    // `out` is really the address of a text pointer. The text is a literal, so it stays valid
    // after the call.
    static int Describe(FilterInterface*, void* out) {
        ++descriptions;
        *static_cast<const char**>(out) = "<panel/>";
        return IPM_OK;
    }
    // Just counts: the record is static and there is nothing to free.
    static int Destroy(FilterInterface*, void*) {
        ++destroys;
        return IPM_OK;
    }
    static FilterInterface* Create(HostInterface*, const char* id) {
        // Counted before the refusal below, so failed attempts show in the number too.
        ++creates;
        if (createNothing || std::string(id) != "tlv3::Fake") return nullptr;
        // Wipes what an earlier instance left before the three members are set.
        record = FilterInterface{};
        record.version = 3;
        record.getuidescription = Describe;
        record.destroy = Destroy;
        return &record;
    }
    static inline FilterRegistryNode node{nullptr, "tlv3::Fake", "@qelTV.filtername.Fake", "", 2, nullptr, {}, 0};
    static inline ModuleInfo info{2, "test", &node, ""};
    static const ModuleInfo* Info() { return &info; }
    // The manager reaches the fake through this table: Info leads to the single registry node,
    // Create makes its instance.
    static inline ModuleTable table{2, Info, Create};
    static const ModuleTable* Table() { return &table; }
};

}  // namespace

TEST(FilterModuleManager, InstanceAndDescriptionOnDemand) {
    ManagerRun run;
    FilterModuleEntryPoints fake = BuiltInModuleEntryPoints();
    // Replaces the module table alone; the other entry points stay the built-in ones.
    fake.getModuleTable = FakeModule::Table;
    run.manager.SetModuleEntryPoints(fake);
    ASSERT_EQ(run.manager.LoadFilterModule("", true), IPM_OK);
    ASSERT_EQ(run.manager.GetFilterCount(), 1);
    // Reset after loading, so calls made during the load are not counted.
    FakeModule::creates = FakeModule::descriptions = FakeModule::destroys = 0;

    // A module that makes nothing: tried again on every call, no description.
    FakeModule::createNothing = true;
    EXPECT_EQ(run.manager.GetInstance("tlv3::Fake"), nullptr);
    EXPECT_EQ(run.manager.GetUIDescription("tlv3::Fake"), "");
    EXPECT_EQ(run.manager.GetFilterObject("tlv3::Fake"), nullptr);
    // One attempt for each of the three requests above: a failed creation is not remembered.
    EXPECT_EQ(FakeModule::creates, 3);

    FakeModule::createNothing = false;
    EXPECT_EQ(run.manager.GetUIDescription("tlv3::Fake"), "<panel/>");
    EXPECT_EQ(run.manager.GetUIDescription("tlv3::Fake"), "<panel/>");
    EXPECT_EQ(FakeModule::descriptions, 1);  // cached while non-empty
    // The first description request made the instance, raising the count from 3 to 4; the second
    // made no new one.
    EXPECT_EQ(FakeModule::creates, 4);

    // Clear releases the instance through its destroy callback.
    run.manager.Clear();
    EXPECT_EQ(FakeModule::destroys, 1);
    EXPECT_EQ(run.manager.GetFilterCount(), 0);
}
