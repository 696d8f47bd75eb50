// Localized texts. Every text the user sees is written as a key ("@IPMHost.…",
// "@CommonCtrl.…", "@qelTV.…") and turned into display text by Translate, which
// looks it up in the one process-wide LocalizationTable of the current language.
//
// The table and the web-locale code are the process's only localization state.
// They are created, filled and freed on the GUI thread during start-up and exit,
// and read there only; there is no lock.
#pragma once

#include <wx/string.h>

#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace GUI_Common {
class DOMNode;
}

class LocalizationTable {
public:
    enum PlaceholderKind { kText = 1, kMillimetres = 2, kInches = 3, kNumber = 4 };
    using Placeholder = std::pair<std::size_t, int>;  // byte position of the '%', kind

    LocalizationTable(std::string language, std::string region, bool metric);

    // The text of a key, after templates, lookup and "\n" unescaping; the key
    // itself on a miss; a text without a leading '@' unchanged.
    std::string Lookup(const std::string& key) const;
    // Lookup, then the text's placeholders filled from a ready argument list.
    std::string Lookup(const std::string& key, const std::vector<std::string>& arguments) const;

    // Merges one LocalizationDocument; keys already present are kept. False when
    // the text is no well-formed document.
    bool Load(const char* text, const std::string& prefix);
    // The walk over one node; entries are only ever added.
    void LoadKeys(const GUI_Common::DOMNode* node, const std::string& path);

    std::string ParseTemplate(const std::string& key) const;
    std::string ExpandTemplate(const std::string& text, const std::vector<std::string>& arguments) const;
    static std::vector<Placeholder> FindPlaceholders(const std::string& text);
    static void TrimLeadingBlanks(std::string& text);
    std::string FormatLength(const std::string& number, bool inMillimetres) const;
    double MillimetresToUserUnit(double value) const;
    double InchesToUserUnit(double value) const;
    std::string UnitText() const;

    std::string GetLanguage() const { return language_; }
    std::string GetRegion() const { return region_; }
    bool IsMetric() const { return metric_; }
    // Diagnostic: every entry, in key order, to the standard error stream.
    void Dump() const;

private:
    std::string language_;
    std::string region_;
    bool metric_;
    std::map<std::string, std::string> entries_;
};

// The user's language and region mapped to the language, region and web-locale
// code to use: rows separated by ';', five fields separated by ':'.
inline constexpr char LanguageTable[] =
    "en:uk:en:us:en;en:gb:en:us:en;en:en:en:us:en;en:us:en:us:us;de:de:de:de:de;es:es:es:es:es;"
    "fr:fr:fr:fr:fr;ja:jp:ja:jp:jp;ko:kr:ko:kr:kr;it:it:it:it:it";

wxString Translate(const char* key);
wxString Translate(const wxString& key);
// Translate with a ready argument list for the text's placeholders.
wxString Translate(const char* key, const std::vector<std::string>& arguments);

// `text` with each named placeholder ("%file") replaced by its value in one pass: a value is
// not searched again, so a name that holds "%reason" is shown as it is. Where one name begins
// another ("%s", "%slot"), the one listed first is tried first.
wxString FillPlaceholders(const wxString& text, std::initializer_list<std::pair<wxString, wxString>> values);

// `outside` (a file or folder name, a slot name, a camera's model: text the program did not
// write) made one unit that keeps to itself inside a message: a direction mark it holds turns
// no word outside it around, and its own script decides its direction, not the message's.
// Wrapped in a first-strong isolate (U+2068 ... U+2069) after the messages' own direction
// mark, so that a line beginning with a Hebrew name is still laid out as its message is. The
// text looks as it did; only invisible marks are added (or dropped: a pop of its own that
// would end the isolate early). Empty stays empty.
wxString Isolated(const wxString& outside);

// Creates the table once; later calls change nothing.
void InitLocalization(const wxString& language, const wxString& region, const wxString& webLocale, bool metric);
void InitLocalization(const wxString& language, const wxString& region, bool metric);
void FreeLocalization();

// Merge a document's texts for the table's language; ignored without a table.
// False when nothing could be loaded (no table, unreadable file, bad XML).
bool LoadLocalizationBuffer(const char* text, const char* prefix);
bool LoadLocalizationBuffer(const char* text, const wxString& prefix);
bool LoadLocalizationFile(const wxString& path, const wxString& prefix);

wxString GetLocalizationLanguage();
wxString GetLocalizationRegion();
wxString GetLocalizationWebLocale();

bool MatchLanguageTable(const wxString& language, const wxString& region, const wxString& table,
                        wxString& outLanguage, wxString& outRegion, wxString& outWebLocale);

// The documents built into the program, each one NUL-terminated text.
const char* GetBuiltInHostLocalization();      // key space "@IPMHost"
const char* GetBuiltInControlsLocalization();  // key space "@CommonCtrl"
