/*
 * Sorts the filters once, at construction, into one list of pointers per category; afterwards only
 * the favourites list changes, in step with the caller's vector of ids. The free functions work on
 * such a list: LayoutBrowser turns it into one row per item, in the same order, and HitRow maps a
 * point back to a row, whose index is therefore also the item's place in that list. A layout holds
 * for the list, width and font it was made with, so a change of any of them needs a new one.
 */
#include "IPMHost/FilterbrowserModel.h"

#include <algorithm>

FilterbrowserModel::FilterbrowserModel(std::vector<FilterbrowserItem> items, std::vector<wxString>& favorites,
                                       std::vector<wxString> names)
    : items_(std::move(items)), favorites_(favorites), names_(std::move(names)) {
    // The items are made once and never move: the lists point into items_.
    for (const FilterbrowserItem& item : items_) {
        lists_[kCategoryAll].push_back(&item);
        for (int c = kCategoryTraditional; c <= kCategoryArtistic; ++c)
            if (IsCategoryMember(c, item.classId)) lists_[c].push_back(&item);
        // Favourites start in the order of the items, not of the stored ids; ones added later go
        // to the end.
        if (IsFavorite(item.classId)) lists_[kCategoryFavorites].push_back(&item);
    }
}

void FilterbrowserModel::SetCategory(int index) {
    if (index < 0)
        category_ = kCategoryFavorites;
    else if (index < kCategoryCount)
        category_ = index;
}

wxString FilterbrowserModel::GetCategoryName(int category) const {
    // The last name is the favourites'; the others follow in order.
    if (category == kCategoryFavorites) return names_.empty() ? wxString() : names_.back();
    // The + 1 keeps the last name out of reach: of nine names, 0 to 7 are given here.
    return category >= 0 && static_cast<std::size_t>(category) + 1 < names_.size() ? names_[category] : wxString();
}

std::vector<wxString> FilterbrowserModel::GetCategoryItemIds() const {
    std::vector<wxString> ids;
    for (const FilterbrowserItem* item : GetItems()) ids.push_back(item->classId);
    return ids;
}

std::vector<wxString> FilterbrowserModel::GetCategoryItemNames() const {
    std::vector<wxString> names;
    for (const FilterbrowserItem* item : GetItems()) names.push_back(item->name);
    return names;
}

// Takes any id, even one that no item has.
bool FilterbrowserModel::SetSelected(const wxString& classId) {
    if (classId == selected_) return false;
    selected_ = classId;
    return true;
}

bool FilterbrowserModel::IsFavorite(const wxString& classId) const {
    return std::find(favorites_.begin(), favorites_.end(), classId) != favorites_.end();
}

FilterbrowserModel::Toggle FilterbrowserModel::ToggleFavorite(const wxString& classId) {
    auto& shown = lists_[kCategoryFavorites];
    const auto favorite = std::find(favorites_.begin(), favorites_.end(), classId);
    if (favorite != favorites_.end()) {
        // Must come before the erase below: classId may refer to an element of favorites_ itself,
        // and would then name another id.
        std::erase_if(shown, [&](const FilterbrowserItem* item) { return item->classId == classId; });
        favorites_.erase(favorite);
        return category_ == kCategoryFavorites ? Toggle::RemovedFromShown : Toggle::Removed;
    }
    // Ids no filter has still count: they stay stored for an edition that has them.
    if (favorites_.size() >= static_cast<std::size_t>(kMaxFavorites)) return Toggle::Refused;
    const auto& all = lists_[kCategoryAll];
    // The limit was tested first, so with a full list an unknown id gives Refused, not Unknown.
    const auto item = std::find_if(all.begin(), all.end(), [&](const FilterbrowserItem* i) { return i->classId == classId; });
    if (item == all.end()) return Toggle::Unknown;
    shown.push_back(*item);
    favorites_.push_back(classId);
    return Toggle::Added;
}

wxColour BrowserRowColour(int parity) { return parity % 2 ? wxColour(44, 44, 44) : wxColour(50, 50, 50); }

wxColour BrowserTextColour(bool selected, bool hovered) {
    if (selected) return wxColour(252, 163, 19);
    return hovered ? wxColour(255, 255, 255) : wxColour(193, 193, 193);
}

BrowserLayout LayoutBrowser(const std::vector<const FilterbrowserItem*>& items, bool favorites, const wxSize& client,
                            int tallest, const wxSize& starSize,
                            const std::function<wxSize(const wxString&)>& measure) {
    BrowserLayout layout;
    layout.rowHeight = tallest + 6;
    const int cw = client.x;
    const int ch = client.y;
    int y = 0;
    int i = 0;
    for (const FilterbrowserItem* item : items) {
        BrowserRow row;
        row.parity = i % 2;
        row.row = wxRect(0, y, cw, layout.rowHeight);
        wxString text = item->name;
        wxSize size = measure(text);
        // In a window 200 wide a name of 180 still fits whole; one of 181 is cut until it measures
        // 160 or less.
        if (kBrowserTextLeft + size.x > cw) {
            // Two characters at a time until it fits with room for the dots; a window too
            // narrow for any name stops once fewer than three characters are left.
            while (kBrowserTextLeft + size.x > cw - 20 && text.length() >= 3) {
                text.Truncate(text.length() - 2);
                size.x = measure(text).x;
            }
            row.text = text + "...";
        } else {
            row.text = text;
        }
        // The width is that of the shortened text without its dots. With tallest 15, a name 13
        // high starts 4 below the row's top.
        row.item = wxRect(kBrowserTextLeft, y + (tallest - size.y) / 2 + 3, size.x, size.y);
        row.star = wxRect(kBrowserStarLeft, y + tallest / 2 + 3 - starSize.y / 2 - 1, starSize.x, starSize.y);
        layout.rows.push_back(row);
        y += layout.rowHeight;
        ++i;
    }
    // The stripes go on with the parity of the rows. Each favourite stripe reaches down to the
    // window's bottom, so they must be painted in order, later over earlier. Three favourites in
    // rows of 21 give stripes from 63 to at most 336.
    if (y < ch) {
        if (favorites) {
            // The empty favourite places show as stripes down to row 17; the last reaches the bottom.
            for (; y < kFavoriteStripeRows * layout.rowHeight && y < ch; y += layout.rowHeight, ++i)
                layout.filler.emplace_back(wxRect(0, y, cw, ch - y), i % 2);
        } else {
            layout.filler.emplace_back(wxRect(0, y, cw, ch - y), i % 2);
        }
    }
    return layout;
}

wxSize BrowserBestSize(int widest, int tallest, int count) {
    // At this width 20 + widest always fits, so no name is shortened.
    return {std::max(widest + 40, 20), count * (tallest + 6)};
}

int HitRow(const std::vector<BrowserRow>& rows, const wxPoint& point, bool star) {
    int hit = -1;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The whole stripe picks its filter, not only the letters of its name; the star
        // keeps its own clicks.
        const bool inside = star ? rows[i].star.Contains(point)
                                 : rows[i].row.Contains(point) && !rows[i].star.Contains(point);
        // The search goes on after a hit: where stars taller than their rows overlap, the lower
        // row wins.
        if (inside) hit = static_cast<int>(i);
    }
    return hit;
}
