// The filter browser without its window: the filters of each category, the favourites,
// the selected and current category, and where each row, name and star is drawn.
#pragma once

#include "IPMHost/FilterCategories.h"

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <array>
#include <functional>
#include <vector>

struct FilterbrowserItem {
    wxString name;     // display name
    wxString classId;  // "tlv3::Sunshine"
};

class FilterbrowserModel {
public:
    // `items` in display order (the module manager's ordered listing); `favorites` belongs
    // to the caller and is changed in place; `names` are the nine category names.
    FilterbrowserModel(std::vector<FilterbrowserItem> items, std::vector<wxString>& favorites,
                       std::vector<wxString> names);
    // The lists point into the items: the model stays where it was made.
    FilterbrowserModel(const FilterbrowserModel&) = delete;
    FilterbrowserModel& operator=(const FilterbrowserModel&) = delete;

    int GetCategory() const { return category_; }
    // Below 9 becomes current, a negative index the favourites; 9 or more changes nothing.
    void SetCategory(int index);
    wxString GetCategoryName(int category) const;
    wxString GetCategoryName() const { return GetCategoryName(category_); }
    const std::vector<const FilterbrowserItem*>& GetItems(int category) const { return lists_.at(category); }
    const std::vector<const FilterbrowserItem*>& GetItems() const { return lists_[category_]; }
    std::vector<wxString> GetCategoryItemIds() const;
    std::vector<wxString> GetCategoryItemNames() const;

    const wxString& GetSelected() const { return selected_; }
    // True when it changed.
    bool SetSelected(const wxString& classId);

    bool IsFavorite(const wxString& classId) const;
    enum class Toggle {
        Added,             // appended to the end of Favorites
        Removed,           // removed; Favorites is not shown
        RemovedFromShown,  // removed while Favorites is shown: the window refreshes its view
        Refused,           // already 16 favourites: warn, change nothing
        Unknown,           // no filter has that id: nothing changes
    };
    Toggle ToggleFavorite(const wxString& classId);

private:
    std::vector<FilterbrowserItem> items_;
    std::vector<wxString>& favorites_;
    std::vector<wxString> names_;
    std::array<std::vector<const FilterbrowserItem*>, kCategoryCount> lists_;
    int category_ = 0;
    wxString selected_;
};

// Where things are drawn, for one paint of the current category.
struct BrowserRow {
    wxRect row;       // the background stripe (what a click or hover outside the star hits)
    wxRect item;      // the name's text
    wxRect star;      // the star (what a favourite click hits)
    wxString text;    // the name as drawn, shortened with "..." when it does not fit
    int parity = 0;   // 0 even, 1 odd
};
struct BrowserLayout {
    int rowHeight = 0;
    std::vector<BrowserRow> rows;
    std::vector<std::pair<wxRect, int>> filler;  // rectangles below the rows, with parity
};

inline constexpr int kBrowserTextLeft = 20;
inline constexpr int kBrowserStarLeft = 6;
inline constexpr int kFavoriteStripeRows = 17;

wxColour BrowserRowColour(int parity);  // (50, 50, 50) even, (44, 44, 44) odd
// The text colour of a name: selected orange, hovered white, else light grey.
wxColour BrowserTextColour(bool selected, bool hovered);

// `measure` gives a text's size in the browser's font; `tallest` is the tallest name.
BrowserLayout LayoutBrowser(const std::vector<const FilterbrowserItem*>& items, bool favorites, const wxSize& client,
                            int tallest, const wxSize& starSize,
                            const std::function<wxSize(const wxString&)>& measure);
// The best size: the widest name plus 40 (at least 20), one row per filter.
wxSize BrowserBestSize(int widest, int tallest, int count);
// The last row whose star, or (star false) whose stripe outside the star, holds the
// point; -1 for none.
int HitRow(const std::vector<BrowserRow>& rows, const wxPoint& point, bool star);
