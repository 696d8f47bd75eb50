/*
 * Holds the fixed category tables and converts between three ways of counting: categories 0 to 8,
 * selectable indexes 0 to 6 (category minus 1) and the tabs of the strip. A stored tab text is
 * parsed into an order of selectable indexes, and CategoryCodeForTab looks a tab up in that order
 * to get the category to show. The favourites text is split and joined here as well. No function
 * keeps state, and names are translated anew at every call.
 */
#include "IPMHost/FilterCategories.h"

#include "controls/Localization.h"

#include <algorithm>
#include <array>

namespace {

// Indexed by category number; the words also end the translation keys, so order and spelling
// matter.
constexpr std::array<const char*, kCategoryCount> kWords = {
    "All", "Traditional", "Stylizing", "Landscape", "Portrait", "Wedding", "Nature", "Artistic", "Favorites"};

// Traditional and Stylizing together hold every filter once; the other five overlap them.
constexpr const char* kTraditional[] = {
    "BiColorFilters", "BiColorUserDefined", "BrillianceWarmth", "BWConversion", "ClassicalSoftFocus",
    "ContrastColorRange", "ContrastOnly", "CrossBalanceFT", "CrossProcessingFT", "DarkenLightenCenter",
    "DynamicSkinSoftener", "FilmEffectsFT", "FilmGrain", "Fog", "GraduatedFilters", "GraduatedFog",
    "GraduatedNeutralDensity", "GraduatedUserDefined", "HighKey", "InfraredFilm", "LowKey", "PaperToner",
    "Polarization", "ProContrast", "ReflectorEffects", "RemoveColorCast", "SkylightFilter", "Sunshine", "Vignette",
    "VignetteBlur", "WhiteNeutralizer"};
constexpr const char* kStylizing[] = {
    "BleachBypass", "BurntSienna", "Colorize", "ColorStylizer", "DetailStylizer", "Duplex", "Flux", "Foliage",
    "GlamourGlow", "IndianSummer", "InfraredThermalCamera", "Ink", "Midnight", "MondayMorning", "OldPhoto", "Pastel",
    "PhotoStylizer", "PolaroidTransfer", "SaturationStylizer", "TonalContrast", "Solarization"};
constexpr const char* kLandscape[] = {
    "BiColorFilters", "BrillianceWarmth", "BWConversion", "FilmEffectsFT", "Fog", "Foliage", "GraduatedFilters",
    "GraduatedFog", "GraduatedNeutralDensity", "IndianSummer", "InfraredFilm", "PaperToner", "Polarization",
    "ProContrast", "SkylightFilter", "Sunshine"};
constexpr const char* kPortrait[] = {
    "BleachBypass", "BWConversion", "ClassicalSoftFocus", "CrossProcessingFT", "DarkenLightenCenter",
    "DynamicSkinSoftener", "GlamourGlow", "HighKey", "Midnight", "PaperToner", "PhotoStylizer", "PolaroidTransfer",
    "ReflectorEffects", "TonalContrast", "SkylightFilter", "Vignette"};
constexpr const char* kWedding[] = {
    "BWConversion", "ClassicalSoftFocus", "DarkenLightenCenter", "DynamicSkinSoftener", "FilmEffectsFT", "FilmGrain",
    "GlamourGlow", "Midnight", "MondayMorning", "Pastel", "PhotoStylizer", "ReflectorEffects", "TonalContrast",
    "Vignette", "VignetteBlur", "WhiteNeutralizer"};
constexpr const char* kNature[] = {
    "BrillianceWarmth", "ColorStylizer", "ContrastColorRange", "ContrastOnly", "DarkenLightenCenter", "Duplex",
    "GraduatedFilters", "GraduatedNeutralDensity", "InfraredFilm", "LowKey", "Midnight", "MondayMorning",
    "Polarization", "PolaroidTransfer", "ProContrast", "RemoveColorCast"};
constexpr const char* kArtistic[] = {
    "BiColorFilters", "BurntSienna", "Colorize", "ColorStylizer", "CrossBalanceFT", "DetailStylizer", "Flux",
    "InfraredFilm", "InfraredThermalCamera", "Ink", "Midnight", "MondayMorning", "OldPhoto", "Pastel",
    "SaturationStylizer", "Solarization"};

constexpr char kNameKey[] = "@IPMHost.Toolbar.FilterbrowserTabCtrl.CategoryName.";
constexpr char kClassPrefix[] = "tlv3::";

}  // namespace

const char* CategoryWord(int category) {
    return category >= 0 && category < kCategoryCount ? kWords[category] : "";
}

wxString CategoryName(int category) {
    if (category < 0 || category >= kCategoryCount) return {};
    return Translate(wxString(kNameKey) + kWords[category]);
}

std::vector<wxString> CategoryNames() {
    std::vector<wxString> names;
    for (int c = 0; c < kCategoryCount; ++c) names.push_back(CategoryName(c));
    return names;
}

// One is added because category 0 is All: index 0 gives Traditional, 6 gives Artistic.
wxString GetCategoryDisplayName(int index) {
    return index >= 0 && index < kSelectableCategoryCount ? CategoryName(index + 1) : wxString();
}

// All and Favorites have no table and give an empty span. The spans point at constants, so they
// stay valid for the whole run.
std::span<const char* const> CategoryMembers(int category) {
    switch (category) {
    case kCategoryTraditional: return kTraditional;
    case kCategoryStylizing: return kStylizing;
    case kCategoryLandscape: return kLandscape;
    case kCategoryPortrait: return kPortrait;
    case kCategoryWedding: return kWedding;
    case kCategoryNature: return kNature;
    case kCategoryArtistic: return kArtistic;
    default: return {};
    }
}

bool IsCategoryMember(int category, const wxString& classId) {
    if (!classId.StartsWith(kClassPrefix)) return false;
    // sizeof counts the closing zero, hence 7 - 1 = 6 characters are cut: "tlv3::Fog" leaves
    // "Fog".
    const wxString shortName = classId.Mid(sizeof(kClassPrefix) - 1);
    const auto members = CategoryMembers(category);
    return std::any_of(members.begin(), members.end(), [&](const char* m) { return shortName == m; });
}

// The text "3391" gives 3, skips the repeat and the 9, takes 1, then fills up to 3, 1, 0, 2, 4, 5,
// 6. An empty text gives 0 to 6 in order.
std::vector<int> ParseCategoryTabs(const wxString& text) {
    std::vector<int> order;
    for (wxUniChar c : text) {
        const int index = c.IsAscii() ? static_cast<int>(c.GetValue()) - '0' : -1;
        if (index < 0 || index >= kSelectableCategoryCount) continue;
        if (std::find(order.begin(), order.end(), index) == order.end()) order.push_back(index);
    }
    for (int index = 0; index < kSelectableCategoryCount; ++index)
        if (std::find(order.begin(), order.end(), index) == order.end()) order.push_back(index);
    return order;
}

// One digit per entry can be read back only because the indexes stay below 10.
wxString FormatCategoryTabs(const std::vector<int>& order) {
    wxString text;
    for (int index : order) text << index;
    return text;
}

// With the order 3, 1, 0, 2, 4, 5, 6, tab 1 reads entry 0, which is 3, and answers 4, Portrait. An
// order too short for the tab answers 0 instead of reading past its end. The -1 fits SetCategory,
// which takes a negative number as the favourites.
int CategoryCodeForTab(int tab, const std::vector<int>& order) {
    if (tab >= 1 && tab <= 4) return static_cast<std::size_t>(tab) <= order.size() ? order[tab - 1] + 1 : 0;
    if (tab == 6) return -1;
    return 0;
}

// "a,,b" gives a, an empty entry and b, while "a," gives a alone, because a last piece counts only
// when it holds text. The favourites limit is not applied here.
std::vector<wxString> ParseFavorites(const wxString& text) {
    std::vector<wxString> ids;
    wxString piece;
    for (wxUniChar c : text) {
        if (c == ',') {
            ids.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.empty()) ids.push_back(piece);
    return ids;
}

// Empty entries do not survive a round trip: "a,,b" read and written back becomes "a,b,".
wxString FormatFavorites(const std::vector<wxString>& favorites) {
    wxString text;
    for (const wxString& id : favorites)
        if (!id.empty()) text << id << ",";
    return text;
}
