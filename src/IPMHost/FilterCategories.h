// The filter browser's categories: their names, which filters each holds, the order of
// the four selectable tabs ("CategoryTabs") and the favourites text ("FavoriteFilters").
#pragma once

#include <wx/string.h>

#include <span>
#include <vector>

// Categories as the browser counts them.
enum FilterCategory : int {
    kCategoryAll = 0,
    kCategoryTraditional = 1,
    kCategoryStylizing = 2,
    kCategoryLandscape = 3,
    kCategoryPortrait = 4,
    kCategoryWedding = 5,
    kCategoryNature = 6,
    kCategoryArtistic = 7,
    kCategoryFavorites = 8,
    kCategoryCount = 9,
};

// Selectable categories are counted from 0 (Traditional) to 6 (Artistic): category + 1.
inline constexpr int kSelectableCategoryCount = 7;
inline constexpr char kDefaultCategoryTabs[] = "0123456";
// At most this many favourites are added by the user (a stored text may hold more).
inline constexpr int kMaxFavorites = 16;

// The word of a category's key ("All", "Traditional" ... "Favorites").
const char* CategoryWord(int category);
// The translated name of category 0..8 (empty otherwise).
wxString CategoryName(int category);
// The nine translated names in category order.
std::vector<wxString> CategoryNames();
// The translated name of selectable index 0..6; empty for any other index.
wxString GetCategoryDisplayName(int index);

// The short names of the filters of category 1..7 ("Sunshine" for "tlv3::Sunshine").
std::span<const char* const> CategoryMembers(int category);
bool IsCategoryMember(int category, const wxString& classId);

// "CategoryTabs" read: every digit 0..6 once, in stored order; anything else and repeats
// are dropped; the indexes missing then follow in ascending order. Always 7 entries.
std::vector<int> ParseCategoryTabs(const wxString& text);
// The order written back, one digit per entry.
wxString FormatCategoryTabs(const std::vector<int>& order);
// The browser category that tab 0..6 of the strip shows: 0 All, tabs 1-4 the selectable
// category at that position of the order, 6 the favourites (-1); the separator and any
// other tab show All.
int CategoryCodeForTab(int tab, const std::vector<int>& order);

// "FavoriteFilters" read: the text before each comma is one entry (an empty piece is an
// empty entry); a last piece without its comma is an id too.
std::vector<wxString> ParseFavorites(const wxString& text);
// Written back: every non-empty id followed by a comma.
wxString FormatFavorites(const std::vector<wxString>& favorites);
