/*
 * Supplies the filter browser with its items and ties the category tabs to it. The strip is built
 * once with its labels, and its middle tabs can later be renamed from a category order. A chosen
 * tab is turned into a category code through such an order too, so both calls need the same order
 * for label and content to agree.
 */
#include "IPMHost/CategoryTabs.h"

#include "IPMHost/FilterBrowser.h"
#include "controls/RoundEdgeControls.h"
#include "filter_host/FilterModuleManager.h"

#include <algorithm>

std::vector<FilterbrowserItem> FilterbrowserItemsOf(FilterModuleManager& manager) {
    wxArrayString ids;
    manager.GetFilterNames(ids, true);
    std::vector<FilterbrowserItem> items;
    for (const wxString& id : ids) items.push_back({manager.GetFilterKey(id), id});
    return items;
}

RoundEdgeControl* CreateCategoryTabStrip(wxWindow* parent, wxWindowID id, const std::vector<wxString>& names) {
    auto* strip = new RoundEdgeControl(parent, id, wxDefaultPosition, wxDefaultSize, 8);
    // A negative c becomes a huge size_t, so it gets an empty label like an index past the end.
    const auto name = [&](int c) { return static_cast<std::size_t>(c) < names.size() ? names[c] : wxString(); };
    strip->AddTab(name(kCategoryAll), true);
    for (int c = kCategoryTraditional; c <= kCategoryPortrait; ++c) strip->AddTab(name(c), false);
    strip->AddSeparator();
    strip->AddTab(name(kCategoryFavorites), false);
    strip->NotifySelection(0);
    return strip;
}

void RelabelCategoryTabs(RoundEdgeControl& strip, const std::vector<int>& order) {
    for (std::size_t i = 0; i < 4 && i < order.size(); ++i)
        strip.SetTab(static_cast<int>(i) + 1, GetCategoryDisplayName(order[i]), true);
}

CategoryView ShowCategoryOfTab(int tab, const std::vector<int>& order, IPMHostFilterbrowser& browser,
                               const wxString& current) {
    CategoryView view;
    view.code = CategoryCodeForTab(tab, order);
    // The category is set first, because the ids, names and title below are read back from the
    // browser.
    browser.SetCategory(view.code);
    view.ids = browser.GetCategoryItemIds();
    view.names = browser.GetCategoryItemNames();
    view.name = browser.GetCategoryName();
    if (!view.ids.empty() && std::find(view.ids.begin(), view.ids.end(), current) == view.ids.end())
        view.select = view.ids.front();
    return view;
}
