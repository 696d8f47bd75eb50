// The category tab strip beside the filter browser, and what choosing a tab does to the
// browser: tab 0 all filters, tabs 1-4 the selectable categories in the order of
// "CategoryTabs", tab 5 a separator, tab 6 the favourites.
#pragma once

#include "IPMHost/FilterbrowserModel.h"

#include <wx/string.h>

#include <vector>

class FilterModuleManager;
class IPMHostFilterbrowser;
class RoundEdgeControl;
class wxWindow;

// The browser's items from the module manager: its ordered class ids with their display names.
std::vector<FilterbrowserItem> FilterbrowserItemsOf(FilterModuleManager& manager);

// The strip with "All" selected, the first four selectable categories, a separator and
// "Favorites"; `names` are the nine category names.
RoundEdgeControl* CreateCategoryTabStrip(wxWindow* parent, wxWindowID id, const std::vector<wxString>& names);
// Tabs 1-4 take the names of the first four categories of the order.
void RelabelCategoryTabs(RoundEdgeControl& strip, const std::vector<int>& order);

// What the browser shows after tab `tab` was chosen.
struct CategoryView {
    int code = 0;                    // the browser's category code (-1 favourites)
    std::vector<wxString> ids;       // its filters
    std::vector<wxString> names;     // their display names
    wxString name;                   // the category's name
    wxString select;                 // the filter to make current; empty to keep the current one
};
// Shows the tab's category in the browser. When the category has filters and the current
// one is not among them, its first filter is to be selected.
CategoryView ShowCategoryOfTab(int tab, const std::vector<int>& order, IPMHostFilterbrowser& browser,
                               const wxString& current);
