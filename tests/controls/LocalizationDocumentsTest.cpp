// The documents the program ships: every key has a text in all seven languages,
// and every key the sources use is in its document.
#include "controls/DOMParser.h"
#include "controls/Localization.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace {

// Each pair is language and region. The first test joins the two with a colon into the region code
// the documents use ("ja" and "jp" give "ja:jp"); the other tests hand language and region to
// InitLocalization separately.
const char* const kLanguages[][2] = {{"en", "us"}, {"de", "de"}, {"fr", "fr"}, {"es", "es"},
                                     {"ja", "jp"}, {"it", "it"}, {"ko", "kr"}};

// Binary mode keeps the bytes as they are, line ends included. A file that cannot be opened gives
// an empty string and no error, so callers notice it only by what the text lacks.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

struct Document {
    const char* prefix;
    std::string text;
};

// The prefix is the key space a document is loaded under: key "Tab" in the third becomes
// "@qelTV.Tab". That document is read from the source tree again on every call, the other two come
// from the program itself.
std::vector<Document> Documents() {
    return {{"@IPMHost", GetBuiltInHostLocalization()},
            {"@CommonCtrl", GetBuiltInControlsLocalization()},
            {"@qelTV", ReadFile(std::filesystem::path(TLV_SOURCE_DIR) / "filter_interface/loc/qelTV.xml")}};
}

// Changes only A to Z, whatever the locale, so the bytes of UTF-8 letters beyond ASCII pass
// through untouched.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Key (lower case) -> region codes with a non-empty text, and each code's count.
using KeyLanguages = std::map<std::string, std::map<std::string, int>>;

// Walks the tree depth first and extends the path by ".name" at each "key" element, so "Tab"
// holding "Advanced" under "@qelTV" is counted as "@qeltv.tab.advanced". Other elements are not
// entered. The cast is unchecked and relies on the parser giving only elements as children.
void Collect(const GUI_Common::DOMNode* node, const std::string& path, KeyLanguages& out, int& duplicateNames) {
    if (!node->GetChildren()) return;
    // A new set for each parent: a name may return under another key, such as the many "Label"
    // keys, and counts as a duplicate only among its siblings.
    std::set<std::string> names;
    for (const auto& child : *node->GetChildren()) {
        const auto* element = static_cast<const GUI_Common::DOMElement*>(child.get());
        if (element->GetName() == "key") {
            if (!names.insert(element->GetAttribute("name")).second) ++duplicateNames;
            Collect(element, path + "." + element->GetAttribute("name"), out, duplicateNames);
        } else if (element->GetName() == "language" && !element->Text().empty()) {
            // The path is lowered because lookups ignore ASCII case; two keys that differ only in
            // case land in one entry and show up as a count of 2. The region code keeps its case.
            ++out[Lower(path)][element->GetAttribute("regioncode")];
        }
    }
}

class LocalizationDocuments : public testing::Test {
protected:
    // The table is shared by the whole process and the first InitLocalization holds until it is
    // freed, so a table left behind would decide the language of the next test.
    void TearDown() override { FreeLocalization(); }
};

}  // namespace

TEST_F(LocalizationDocuments, EveryKeyHasOneTextInEachOfTheSevenLanguages) {
    for (const Document& document : Documents()) {
        SCOPED_TRACE(document.prefix);
        GUI_Common::DOMParser parser;
        // The parser hands over a raw pointer that the caller must delete. A null result has to
        // stop the test here, since the root is used next.
        std::unique_ptr<GUI_Common::DOMDocument> dom(parser.parseData(document.text));
        ASSERT_TRUE(dom);
        ASSERT_EQ(dom->GetRoot()->GetName(), "localization");
        KeyLanguages keys;
        int duplicateNames = 0;
        Collect(dom->GetRoot(), document.prefix, keys, duplicateNames);
        EXPECT_EQ(duplicateNames, 0);
        // Guards against an empty pass: if the walk found no keys, the loop below would check
        // nothing and succeed.
        EXPECT_GT(keys.size(), 10u);
        for (const auto& [key, languages] : keys) {
            // Seven codes in total, together with the seven expected ones found below, leave no
            // room for an unknown or misspelt code.
            EXPECT_EQ(languages.size(), 7u) << key;
            for (const auto& [code, count] : languages) EXPECT_EQ(count, 1) << key << " " << code;
            for (const auto& language : kLanguages)
                EXPECT_TRUE(languages.count(std::string(language[0]) + ":" + language[1])) << key << " " << language[0];
        }
    }
}

TEST_F(LocalizationDocuments, EveryKeyTheSourcesUseIsTranslatedInEveryLanguage) {
    // Key literals anywhere under src/; one that ends in a dot is a prefix that
    // the code completes ("...CategoryName." + word) and is not a key.
    std::set<std::string> used;
    auto keyChar = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
               c == '[' || c == ']';
    };
    for (const auto& entry : std::filesystem::recursive_directory_iterator(TLV_SOURCE_DIR)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".xml")) continue;
        if (entry.path().parent_path().filename() == "loc") continue;  // the documents themselves
        const std::string text = ReadFile(entry.path());
        for (const char* space : {"@IPMHost.", "@CommonCtrl.", "@qelTV."}) {
            // Going on at pos + 1 finds no key twice, because '@' is not a key character and so
            // cannot occur in the rest of the same key.
            for (std::size_t pos = text.find(space); pos != std::string::npos; pos = text.find(space, pos + 1)) {
                std::size_t end = pos + std::strlen(space);
                while (end < text.size() && keyChar(text[end])) ++end;
                const std::string key = text.substr(pos, end - pos);
                // The key holds at least the prefix searched for, so back() never meets an empty
                // string.
                if (key.back() != '.') used.insert(key);
            }
        }
    }
    // A few that the code completes at run time.
    for (const char* word : {"All", "Traditional", "Stylizing", "Landscape", "Portrait", "Wedding", "Nature", "Artistic",
                             "Favorites"})
        used.insert(std::string("@IPMHost.Toolbar.FilterbrowserTabCtrl.CategoryName.") + word);

    for (const auto& language : kLanguages) {
        SCOPED_TRACE(language[0]);
        // Without this the second and later rounds would keep the first language, as
        // InitLocalization does nothing while a table exists.
        FreeLocalization();
        InitLocalization(language[0], language[1], "", true);
        for (const Document& document : Documents())
            ASSERT_TRUE(LoadLocalizationBuffer(document.text.c_str(), document.prefix));
        // A miss comes back as the key itself, so any different answer means a text was found.
        // This needs the table: without one Translate answers the last part of the key, which
        // would also differ.
        for (const std::string& key : used)
            EXPECT_NE(std::string(Translate(key.c_str()).utf8_str()), key) << key;
    }
}

// Checks the texts byte for byte after the whole path from document to answer. Blanks at both ends
// of a text must survive (" C41 to E6  "), and so must a name such as %fileList that the program
// fills in later.
TEST_F(LocalizationDocuments, TextsArriveInTheChosenLanguage) {
    struct Case {
        const char* language;
        const char* region;
        const char* key;
        const char* expected;
    } const cases[] = {
        {"en", "us", "@CommonCtrl.DialogButtons.OK.Label", "OK"},
        {"en", "us", "@qelTV.filtername.sunshine", "Sunshine"},
        {"en", "us", "@qelTV.AdvancedTab.ShadowsHilights.Label", "Shadows / Highlights"},
        {"en", "us", "@qelTV.CrossProcessing.Methodc41e6", " C41 to E6  "},
        {"en", "us", "@IPMHost.WarningsErrors.LoadFailed.GeneralMulti", "The following files could not be opened:\n%fileList"},
        {"de", "de", "@qelTV.aboutMenu", "Qel Talvane Pro 3.0"},
        {"de", "de", "@CommonCtrl.DialogButtons.Cancel.Label", "Abbrechen"},
        {"ja", "jp", "@qelTV.Tab.Advanced", "詳細"},
    };
    for (const Case& c : cases) {
        FreeLocalization();
        InitLocalization(c.language, c.region, "", true);
        for (const Document& document : Documents()) LoadLocalizationBuffer(document.text.c_str(), document.prefix);
        EXPECT_EQ(std::string(Translate(c.key).utf8_str()), c.expected) << c.language << " " << c.key;
    }
}
