/*
 * Turns text keys into display text for one language, from a table filled out of XML documents.
 * InitLocalization has to run first, since loads without a table are refused, and the load
 * functions then pass each document through Load to LoadKeys, where the first text stored for a
 * key wins, so the order of loading matters. Translate goes through Lookup, which expands quoted
 * templates or searches the entries; ExpandTemplate calls Lookup again for text arguments, so an
 * argument may itself be a key. Inside, texts are UTF-8 byte strings, converted to and from
 * wxString at the edge.
 */
#include "controls/Localization.h"

#include "controls/DOMParser.h"

#include <wx/tokenzr.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>

// A const array at namespace scope is local to its source file unless it is declared extern, so
// the defining side needs extern too. The size is unknown here, so readers depend on the
// terminating NUL.
extern const char kIPMHostLocalizationXml[];
extern const char kCommonCtrlLocalizationXml[];

namespace {

// Null before InitLocalization and after FreeLocalization; the functions below test it before they
// use it.
std::unique_ptr<LocalizationTable> g_table;
// Kept outside the table, so it has a value without one and survives FreeLocalization.
wxString g_webLocale = "us";

constexpr double kMillimetresPerInch = 25.4;

// ASCII only: keys compare as byte strings, and UTF-8 bytes must stay intact.
std::string LowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

wxString FromNarrow(const std::string& text) {
    // FromUTF8 answers an empty string for bytes that are not valid UTF-8, which is how a failure
    // is recognised below. ISO 8859-1 has a character for every byte, so the second conversion
    // keeps them all.
    wxString wide = wxString::FromUTF8(text.data(), text.size());
    // Texts of the documents are valid UTF-8 (expat checks); anything else that
    // passes through, such as a file name in another encoding, is still shown.
    if (wide.empty() && !text.empty()) wide = wxString(text.data(), wxConvISO8859_1, text.size());
    return wide;
}

std::string ToNarrow(const wxString& text) {
    // The buffer may point into memory that `text` owns, so the bytes are copied out before
    // returning. Passing the length keeps an embedded NUL.
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

}  // namespace

// ---- the table ----

LocalizationTable::LocalizationTable(std::string language, std::string region, bool metric)
    : language_(LowerAscii(std::move(language))), region_(LowerAscii(std::move(region))), metric_(metric) {}

std::string LocalizationTable::Lookup(const std::string& key) const {
    if (key.empty() || key[0] != '@') return key;
    std::string result;
    // "@'" starts a template that carries its own text, such as "@'Width %m', 25.4"; it is
    // expanded directly and not searched for in the entries.
    if (key.size() > 1 && key[1] == '\'') {
        result = ParseTemplate(key);
    } else {
        const auto it = entries_.find(LowerAscii(key));
        if (it != entries_.end()) result = it->second;
    }
    // Covers a missing key, a malformed template and an entry whose text is empty: all three show
    // the key itself.
    if (result.empty()) return key;
    // The documents write a line break as backslash and n.
    for (std::size_t pos = result.find("\\n"); pos != std::string::npos; pos = result.find("\\n", pos))
        result.replace(pos, 2, "\n");
    return result;
}

std::string LocalizationTable::Lookup(const std::string& key, const std::vector<std::string>& arguments) const {
    // The line breaks are already unescaped when the arguments go in, so a backslash and n inside
    // an argument that is no key stay as written. A text without '@' works too: "%d pages" with
    // "3" gives "3 pages".
    return ExpandTemplate(Lookup(key), arguments);
}

std::string LocalizationTable::ParseTemplate(const std::string& key) const {
    const std::size_t first = key.find('\'');
    // The text runs to the last apostrophe in the key, so it may contain apostrophes of its own.
    // Commas count as separators only after that point.
    const std::size_t last = key.rfind('\'');
    if (first == std::string::npos || first == last) return {};
    const std::string text = key.substr(first + 1, last - first - 1);

    std::vector<std::string> arguments;
    bool seenComma = false;
    std::size_t start = 0;
    for (std::size_t i = last + 1; i < key.size(); ++i) {
        if (key[i] != ',') continue;
        // The first comma only opens the list; whatever stands between the closing apostrophe and
        // it is dropped. Later commas each end an argument: ",a,,b" yields "a" and ",b".
        if (!seenComma) {
            seenComma = true;
            start = i + 1;
        } else if (i > start) {
            arguments.push_back(key.substr(start, i - start));
            start = i + 1;
        }
        // An empty argument is not taken and its comma stays in the next one.
    }
    // The last argument has no comma behind it, so it is taken here, even when it is empty.
    if (seenComma) arguments.push_back(key.substr(start));
    if (arguments.empty()) return text;
    for (std::string& argument : arguments) TrimLeadingBlanks(argument);
    return ExpandTemplate(text, arguments);
}

std::string LocalizationTable::ExpandTemplate(const std::string& text,
                                              const std::vector<std::string>& arguments) const {
    const std::vector<Placeholder> placeholders = FindPlaceholders(text);
    // Arguments are matched by position, so with a different count none can be assigned and the
    // text is left with its placeholders showing.
    if (placeholders.size() != arguments.size()) return text;
    std::string result = text;
    // Last to first, so the positions of the earlier ones stay valid.
    for (std::size_t n = placeholders.size(); n-- > 0;) {
        const auto [pos, kind] = placeholders[n];
        const std::string& argument = arguments[n];
        switch (kind) {
            // A placeholder is two bytes, the '%' and its letter. The positions were found before
            // any replacement, so a '%' brought in by an argument is not expanded.
            case kText: result.replace(pos, 2, Lookup(argument)); break;
            case kMillimetres:
            case kInches: {
                const std::string length = FormatLength(argument, kind == kMillimetres);
                // An argument that is no number leaves "%m" or "%i" standing in the text.
                if (!length.empty()) result.replace(pos, 2, length);
                break;
            }
            case kNumber: result.replace(pos, 2, argument); break;
            default: break;
        }
    }
    return result;
}

std::vector<LocalizationTable::Placeholder> LocalizationTable::FindPlaceholders(const std::string& text) {
    std::vector<Placeholder> found;
    for (std::size_t pos = text.find('%'); pos != std::string::npos && pos + 1 < text.size();
         pos = text.find('%', pos + 1)) {
        // Only one letter is examined, in either case, so "%slot" counts as "%s" and adds one to
        // the number of arguments ExpandTemplate expects. There is no escape for '%': in "%%s" the
        // second one still starts a placeholder. A '%' at the very end is ignored.
        switch (LowerAscii(text[pos + 1])) {
            case 's': found.emplace_back(pos, kText); break;
            case 'm': found.emplace_back(pos, kMillimetres); break;
            case 'i': found.emplace_back(pos, kInches); break;
            case 'd': found.emplace_back(pos, kNumber); break;
            default: break;  // "%current", "%total" and the like belong to the callers
        }
    }
    return found;
}

void LocalizationTable::TrimLeadingBlanks(std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    // A text of blanks only is left as it is.
    if (first != std::string::npos) text.erase(0, first);
}

std::string LocalizationTable::FormatLength(const std::string& number, bool inMillimetres) const {
    // Like strtod, but independent of the C locale's decimal point.
    const char* begin = number.data();
    const char* const end = number.data() + number.size();
    while (begin != end && std::strchr(" \t\n\v\f\r", *begin)) ++begin;
    // from_chars does not accept a leading plus sign, so it is stepped over first.
    if (begin != end && *begin == '+') ++begin;
    double value = 0.0;
    const char* stop = begin;
    // An empty or blank number skips the parsing and counts as 0, giving "0 mm" or "0 inch".
    if (begin != end) {
        const std::from_chars_result parsed = std::from_chars(begin, end, value);
        if (parsed.ec != std::errc()) return {};
        stop = parsed.ptr;
    }
    // The whole argument must be a number: "25 mm" is refused because of what follows the digits.
    if (stop != end) return {};
    const double converted = inMillimetres ? MillimetresToUserUnit(value) : InchesToUserUnit(value);
    // Whole results get no decimals, others get two. In an inch table 25.4 mm becomes "1 inch",
    // 12.7 mm "0.50 inch" and 10 mm "0.39 inch".
    const int decimals = (converted - std::trunc(converted) == 0.0) ? 0 : 2;
    // The largest double has 309 digits before the point, so sign, point and two decimals fit as
    // well.
    char buffer[400];
    const std::to_chars_result written =
        std::to_chars(buffer, buffer + sizeof buffer, converted, std::chars_format::fixed, decimals);
    if (written.ec != std::errc()) return {};
    return std::string(buffer, written.ptr) + UnitText();
}

double LocalizationTable::MillimetresToUserUnit(double value) const {
    return metric_ ? value : value / kMillimetresPerInch;
}

double LocalizationTable::InchesToUserUnit(double value) const {
    return metric_ ? value * kMillimetresPerInch : value;
}

std::string LocalizationTable::UnitText() const { return metric_ ? " mm" : " inch"; }

void LocalizationTable::Dump() const {
    for (const auto& [key, text] : entries_) std::cerr << "key:" << key << " value:" << text << "\n";
}

bool LocalizationTable::Load(const char* text, const std::string& prefix) {
    if (!text) return false;
    GUI_Common::DOMParser parser;
    std::unique_ptr<GUI_Common::DOMDocument> document(parser.parseData(text, std::strlen(text)));
    if (!document) return false;
    const GUI_Common::DOMElement* root = document->GetRoot();
    // A well-formed document with another root counts as success although it adds nothing.
    if (root->GetName() != "localization") return true;
    LoadKeys(root, prefix);
    return true;
}

void LocalizationTable::LoadKeys(const GUI_Common::DOMNode* node, const std::string& path) {
    using GUI_Common::DOMElement;
    using GUI_Common::DOMNode;
    // A depth-first walk with its own stack, so that deep nesting in a file
    // cannot exhaust the call stack. A key inserts its text after walking the
    // keys before its matching "language" element, as a recursive walk would.
    struct Frame {
        const DOMNode* node;
        std::size_t next;        // next child to look at
        std::size_t pathLength;  // length of the shared path before this node's name
        const DOMNode* match;    // the matching "language" element, once found
    };
    // Both parts were lowercased by the constructor, so the attribute is lowercased before the
    // comparison, for example "DE:de" against "de:de".
    const std::string wanted = language_ + ":" + region_;
    auto keyName = [](const DOMNode* n, std::string& name) {
        if (n->GetType() != DOMNode::kElement || n->GetName() != "key" || !n->HasChildren()) return false;
        const auto* element = static_cast<const DOMElement*>(n);
        if (!element->HasAttribute("name")) return false;
        name = element->GetAttribute("name");
        return true;
    };

    std::string fullPath = path;
    std::vector<Frame> stack;
    if (!node->HasChildren()) return;
    // The root adds no name of its own, so its keys follow the prefix directly: "@IPMHost", then
    // "Menu", then "Open" is stored as "@ipmhost.menu.open".
    if (node->GetParent() == nullptr && node->GetName() == "localization") {
        stack.push_back({node, 0, fullPath.size(), nullptr});
    } else {
        std::string name;
        if (!keyName(node, name)) return;
        stack.push_back({node, 0, fullPath.size(), nullptr});
        fullPath += "." + name;
    }

    while (!stack.empty()) {
        Frame& frame = stack.back();
        // A node is pushed only after HasChildren held for it, which this dereference relies on.
        const auto& children = *frame.node->GetChildren();
        // Once the matching element is found, the remaining children are not visited, so keys that
        // come after it inside the same key are not loaded.
        if (!frame.match && frame.next < children.size()) {
            const DOMNode* child = children[frame.next++].get();
            if (child->GetType() != DOMNode::kElement) continue;
            const std::string childName = child->GetName();
            std::string name;
            if (childName == "key") {
                if (!keyName(child, name)) continue;
                const std::size_t length = fullPath.size();
                fullPath += "." + name;
                // Growing the stack can move its frames, so `frame` must not be used after this
                // push; the loop takes it afresh on its next turn.
                stack.push_back({child, 0, length, nullptr});
            } else if (childName == "language") {
                const auto* element = static_cast<const DOMElement*>(child);
                if (element->HasAttribute("regioncode") && LowerAscii(element->GetAttribute("regioncode")) == wanted)
                    frame.match = child;
            }
            continue;
        }
        if (frame.match) entries_.emplace(LowerAscii(fullPath), frame.match->Text());  // never replaces
        // Cuts this node's name off again for its siblings: leaving "Open" shortens
        // "@IPMHost.Menu.Open" from 18 bytes to the 13 of "@IPMHost.Menu".
        fullPath.resize(frame.pathLength);
        stack.pop_back();
    }
}

// ---- the front end ----

wxString Translate(const char* key) {
    if (!key) return wxString();
    if (!g_table) {
        // Before start-up and after exit: the last part of the key is better than nothing.
        const char* dot = std::strrchr(key, '.');
        return FromNarrow(dot ? dot + 1 : key);
    }
    return FromNarrow(g_table->Lookup(key));
}

// The temporary string lives until the whole expression ends, so the pointer is valid during the
// call.
wxString Translate(const wxString& key) { return Translate(ToNarrow(key).c_str()); }

wxString Translate(const char* key, const std::vector<std::string>& arguments) {
    if (!key) return wxString();
    // Without a table the arguments are dropped, and only the last part of the key is shown.
    if (!g_table) return Translate(key);
    return FromNarrow(g_table->Lookup(key, arguments));
}

wxString FillPlaceholders(const wxString& text, std::initializer_list<std::pair<wxString, wxString>> values) {
    wxString out;
    for (size_t at = 0; at < text.length();) {
        // The names must not be empty: an empty one matches at every position and would not move
        // `at` forward.
        const auto hit = std::find_if(values.begin(), values.end(), [&](const auto& v) {
            return text.compare(at, v.first.length(), v.first) == 0;
        });
        if (hit == values.end()) {
            out += text[at++];
        } else {
            out += hit->second;
            at += hit->first.length();
        }
    }
    return out;
}

wxString Isolated(const wxString& outside) {
    if (outside.empty()) return outside;
    // Every language the windows speak is written left to right.
    const wxString open = wxString(wxUniChar(0x200E)) + wxUniChar(0x2068);
    const wxUniChar pop(0x2069);
    wxString out = open;
    int own = 0;  // isolates the text opened itself and has not closed
    for (const wxUniChar c : outside) {
        const auto u = c.GetValue();
        if (u == '\n' || u == '\r' || u == 0x2029 || u == 0x85 || (u >= 0x1C && u <= 0x1E)) {
            // A paragraph's end closes every isolate: the next line is isolated anew.
            out << wxString(own + 1, pop) << c << open;
            own = 0;
            continue;
        }
        // The three characters that open an isolate. Each needs its own pop, or the last pop
        // written here would close the inner isolate and leave the outer one open.
        if (u >= 0x2066 && u <= 0x2068) {
            ++own;
        } else if (u == 0x2069) {
            if (own == 0) continue;  // it would end ours
            --own;
        }
        out << c;
    }
    return out << wxString(own + 1, pop);
}

void InitLocalization(const wxString& language, const wxString& region, const wxString& webLocale, bool metric) {
    if (g_table) return;  // the first call fixes the language for the whole run
    // The fallback is the language as passed in, before it is cut to two bytes for the table
    // below.
    g_webLocale = webLocale.empty() ? language : webLocale;
    g_table = std::make_unique<LocalizationTable>(ToNarrow(language).substr(0, 2), ToNarrow(region).substr(0, 2),
                                                  metric);
}

void InitLocalization(const wxString& language, const wxString& region, bool metric) {
    InitLocalization(language, region, wxString(), metric);
}

// Translate falls back to the last part of a key from here on, and a later InitLocalization would
// create a new, empty table.
void FreeLocalization() { g_table.reset(); }

bool LoadLocalizationBuffer(const char* text, const char* prefix) {
    if (!g_table || !text || !prefix) return false;
    return g_table->Load(text, prefix);
}

bool LoadLocalizationBuffer(const char* text, const wxString& prefix) {
    return LoadLocalizationBuffer(text, ToNarrow(prefix).c_str());
}

bool LoadLocalizationFile(const wxString& path, const wxString& prefix) {
    if (!g_table) return false;
    // Paths keep their "/" separators: this platform has no other.
    std::FILE* file = std::fopen(path.fn_str(), "rb");
    std::string content;
    bool readOk = file != nullptr;
    if (file) {
        char chunk[65536];
        std::size_t got = 0;
        while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) content.append(chunk, got);
        // The error flag has to be read before fclose ends the stream. It also catches a
        // directory, which can be opened on some systems but not read.
        readOk = !std::ferror(file);
        std::fclose(file);
    }
    if (!readOk) {
        std::cerr << "LoadLocalizationFile - cannot read " << path.utf8_str().data() << "\n";
        return false;
    }
    // Start at the first '<', past a byte-order mark or other leading bytes; the
    // text ends at the first NUL, as for a document held in memory.
    const std::size_t start = content.find('<');
    // A '<' that lies behind the first NUL is outside the text, so the file counts as having no
    // document. With a UTF-8 byte-order mark in front, `start` is 3.
    if (start == std::string::npos || start > std::strlen(content.c_str())) {
        std::cerr << "LoadLocalizationFile - no XML document in " << path.utf8_str().data() << "\n";
        return false;
    }
    return LoadLocalizationBuffer(content.c_str() + start, prefix);
}

wxString GetLocalizationLanguage() { return g_table ? FromNarrow(g_table->GetLanguage()) : wxString("en"); }

wxString GetLocalizationRegion() { return g_table ? FromNarrow(g_table->GetRegion()) : wxString("us"); }

wxString GetLocalizationWebLocale() { return g_webLocale; }

bool MatchLanguageTable(const wxString& language, const wxString& region, const wxString& table,
                        wxString& outLanguage, wxString& outRegion, wxString& outWebLocale) {
    const wxString rows = table.empty() ? wxString("en:us:en:us:us") : table;
    wxString useLanguage = "en", useRegion = "us", useWebLocale = "us";
    // In this mode the tokenizer skips empty tokens, so a row with an empty field comes out short
    // and is passed over below.
    wxStringTokenizer rowTokens(rows, ";", wxTOKEN_STRTOK);
    while (rowTokens.HasMoreTokens()) {
        wxStringTokenizer fieldTokens(rowTokens.GetNextToken(), ":", wxTOKEN_STRTOK);
        std::vector<wxString> fields;
        while (fieldTokens.HasMoreTokens() && fields.size() < 5) fields.push_back(fieldTokens.GetNextToken());
        if (fields.size() < 5) continue;
        // The comparison is case-sensitive, and an exact region ends the search at once. With
        // LanguageTable, "en" and "uk" give "en", "us", "en" and true.
        if (language != fields[0]) continue;
        if (region == fields[1]) {
            outLanguage = fields[2];
            outRegion = fields[3];
            outWebLocale = fields[4];
            return true;
        }
        // The row's own language and region, not its "use" fields: a later row
        // of the same language overrides.
        useLanguage = fields[0];
        useRegion = fields[1];
        useWebLocale = fields[4];
    }
    // Reached without an exact match, yet the outputs are still set. With LanguageTable, "en" and
    // "ca" end on the last English row, giving "en", "us", "us"; an unlisted language gives the
    // same values from the defaults.
    outLanguage = useLanguage;
    outRegion = useRegion;
    outWebLocale = useWebLocale;
    return false;
}

const char* GetBuiltInHostLocalization() { return kIPMHostLocalizationXml; }

const char* GetBuiltInControlsLocalization() { return kCommonCtrlLocalizationXml; }
