/*
 * Arranges finished items in nested sizers: rows, columns and grids each join a list of items into
 * one new item, and the page layout turns the last list into the sizer of a page. What the steps
 * tell each other travels in the item: its margins, grow bits, placement and stacking hint.
 * Margins are passed outwards so that each level pads only what is still lacking. Item pointers
 * are dereferenced unchecked, so a null from a handler must be left out before a list gets here.
 */
#include "filter_host/XMLUILayout.h"

#include <wx/sizer.h>

#include <algorithm>

namespace xmlui {

// Differs from a plain sum in that items with a proportion are measured by share. The total
// proportion is gathered afresh, spacers included, because the box sizer divides the room by it
// when it lays out its children.
wxSize Box::CalcMin() {
    m_totalProportion = 0;
    wxSize least;
    // Items of their own share out by proportion at the least as in the toolkit's box (a
    // swatch and its picker side by side stay as wide as each other); a stretching space asks
    // for no room.
    float perShare = 0;
    int shares = 0;
    for (wxSizerItem* item : GetChildren()) {
        if (!item->IsShown()) continue;
        const wxSize size = item->CalcMin();
        const int proportion = item->GetProportion();
        m_totalProportion += proportion;
        if (proportion > 0 && !item->IsSpacer()) {
            perShare = std::max(perShare, float(GetSizeInMajorDir(size)) / float(proportion));
            shares += proportion;
        } else {
            SizeInMajorDir(least) += GetSizeInMajorDir(size);
        }
        SizeInMinorDir(least) = std::max(GetSizeInMinorDir(least), GetSizeInMinorDir(size));
    }
    // Each share is as wide as the neediest item requires: two items of proportion 1 with least
    // widths 20 and 24 and a fixed gap of 3 give 24 * 2 + 3 = 51, not 47.
    SizeInMajorDir(least) += int(perShare * float(shares));
    return least;
}

namespace {

// A window takes precedence over a sizer, and an item with neither adds nothing.
void AddThing(wxSizer* box, const XMLUIItem& item, int proportion, int flags) {
    if (item.window != nullptr)
        box->Add(item.window, proportion, flags, 0);
    else if (item.sizer != nullptr)
        box->Add(item.sizer, proportion, flags, 0);
}

// Callers pass plain differences, which turn zero or negative once an item's own margin is large
// enough; no spacer is added then.
void AddSpacerIfPositive(wxSizer* box, int width) {
    if (width > 0) box->Add(width, 0, 0);
}

// A horizontal box with the item between two pads, added to a vertical box.
void AddPadded(wxSizer* vertical, const XMLUIItem& item, int leadPad, int trailPad) {
    auto* row = new Box(wxHORIZONTAL);
    AddSpacerIfPositive(row, leadPad);
    // Placed as in a horizontal box, so horizontal growth becomes a proportion: the item takes up
    // the free width while the pads stay fixed.
    PlaceInBox(row, true, item);
    AddSpacerIfPositive(row, trailPad);
    vertical->Add(row, (item.grow & XMLUIItem::kGrowVertical) ? 1 : 0, wxEXPAND);
}

}  // namespace

// The same grow bit means different things by direction: kGrowHorizontal gives proportion 1 in a
// horizontal box but wxEXPAND in a vertical one.
void PlaceInBox(wxSizer* box, bool horizontal, const XMLUIItem& item) {
    const bool growAlong = horizontal ? (item.grow & XMLUIItem::kGrowHorizontal) : (item.grow & XMLUIItem::kGrowVertical);
    const bool growAcross =
        horizontal ? (item.grow & XMLUIItem::kGrowVertical) : (item.grow & XMLUIItem::kGrowHorizontal);
    AddThing(box, item, growAlong ? 1 : 0, growAcross ? wxEXPAND : 0);
}

// The first item with a stacking hint decides for the whole page; rows are stacked downwards, and
// anything else, no hint included, goes side by side.
wxSizer* LayoutPage(const std::vector<XMLUIItemPtr>& items) {
    int hint = 0;
    for (const XMLUIItemPtr& item : items)
        if (item->stackingHint != 0) {
            hint = item->stackingHint;
            break;
        }
    if (hint == XMLUIItem::kStackRows) {
        auto* box = new Box(wxVERTICAL);
        for (const XMLUIItemPtr& item : items) {
            if (item->leadingMargin < kSideMargin || item->trailingMargin < kSideMargin)
                AddPadded(box, *item, kSideMargin - item->leadingMargin, kSideMargin - item->trailingMargin);
            else
                PlaceInBox(box, false, *item);
        }
        return box;
    }
    auto* box = new Box(wxHORIZONTAL);
    // Side by side, only the outer edges are padded, by the first item's lead and the last item's
    // trail. An empty page still gets both full margins.
    AddSpacerIfPositive(box, kSideMargin - (items.empty() ? 0 : items.front()->leadingMargin));
    for (const XMLUIItemPtr& item : items) PlaceInBox(box, true, *item);
    AddSpacerIfPositive(box, kSideMargin - (items.empty() ? 0 : items.back()->trailingMargin));
    return box;
}

// A lone item is passed on without a box of its own; its placement is cleared, as it has no
// neighbour to be pushed away from.
XMLUIItemPtr LayoutRow(std::vector<XMLUIItemPtr> items) {
    if (items.empty()) return nullptr;
    if (items.size() == 1) {
        XMLUIItemPtr only = std::move(items.front());
        only->stackingHint = XMLUIItem::kStackRows;
        only->placement = 0;
        return only;
    }
    auto* box = new Box(wxHORIZONTAL);
    int grow = 0;
    for (const XMLUIItemPtr& item : items) {
        if (item->placement & XMLUIItem::kPushRight) box->AddStretchSpacer(1);
        PlaceInBox(box, true, *item);
        // A pushed item makes the whole row grow even if it does not grow itself, since the
        // stretching space before it needs free width to work.
        if ((item->grow & XMLUIItem::kGrowHorizontal) || (item->placement & XMLUIItem::kPushRight))
            grow |= XMLUIItem::kGrowHorizontal;
        if (item->grow & XMLUIItem::kGrowVertical) grow |= XMLUIItem::kGrowVertical;
    }
    auto row = std::make_unique<XMLUIItem>();
    row->leadingMargin = items.front()->leadingMargin;
    row->trailingMargin = items.back()->trailingMargin;
    row->sizer = box;
    row->stackingHint = XMLUIItem::kStackRows;
    row->grow = grow;
    return row;
}

// Items are padded to the largest margins in the column so that their edges line up: with leads of
// 0 and 6, the first gets 6 pixels in front and the second none, and the column reports 6. One
// pushed item is enough to push the whole column.
XMLUIItemPtr LayoutColumn(std::vector<XMLUIItemPtr> items) {
    if (items.empty()) return nullptr;
    if (items.size() == 1) {
        XMLUIItemPtr only = std::move(items.front());
        only->stackingHint = XMLUIItem::kStackColumns;
        return only;
    }
    int lead = 0, trail = 0, placement = 0, grow = 0;
    for (const XMLUIItemPtr& item : items) {
        lead = std::max(lead, item->leadingMargin);
        trail = std::max(trail, item->trailingMargin);
        if (item->placement & XMLUIItem::kPushRight) placement = XMLUIItem::kPushRight;
        grow |= item->grow & (XMLUIItem::kGrowHorizontal | XMLUIItem::kGrowVertical);
    }
    auto* box = new Box(wxVERTICAL);
    for (const XMLUIItemPtr& item : items) {
        if (item->leadingMargin < lead || item->trailingMargin < trail)
            AddPadded(box, *item, lead - item->leadingMargin, trail - item->trailingMargin);
        else
            PlaceInBox(box, false, *item);
    }
    auto column = std::make_unique<XMLUIItem>();
    column->leadingMargin = lead;
    column->trailingMargin = trail;
    column->sizer = box;
    column->stackingHint = XMLUIItem::kStackColumns;
    column->placement = placement;
    column->grow = grow;
    return column;
}

// Items fill the grid row by row, so item i belongs to column i % cols. Margins are evened out
// within each grid column, not across the whole grid.
XMLUIItemPtr LayoutGrid(std::vector<XMLUIItemPtr> items, int rows, int columns) {
    if (items.empty()) return nullptr;
    if (columns <= 0) columns = 1;
    if (rows < 0) rows = 0;
    const std::size_t cols = static_cast<std::size_t>(columns);
    std::vector<int> lead(cols, 0), trail(cols, 0);
    for (std::size_t i = 0; i < items.size(); ++i) {
        lead[i % cols] = std::max(lead[i % cols], items[i]->leadingMargin);
        trail[i % cols] = std::max(trail[i % cols], items[i]->trailingMargin);
    }
    // A rows figure too small for the items would make the sizer assert; it grows instead.
    const int needed = static_cast<int>((items.size() + cols - 1) / cols);
    // The needed rows are rounded up: 7 items in 3 columns need (7 + 2) / 3 = 3, so a given 2
    // becomes 3 while a given 5 stays.
    auto* grid = new wxFlexGridSizer(std::max(rows, needed), columns, 0, 0);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const XMLUIItem& item = *items[i];
        const int b = lead[i % cols], a = trail[i % cols];
        if (item.leadingMargin < b || item.trailingMargin < a) {
            auto* box = new Box(wxHORIZONTAL);
            AddSpacerIfPositive(box, b - item.leadingMargin);
            AddThing(box, item, 1, wxEXPAND);
            AddSpacerIfPositive(box, a - item.trailingMargin);
            grid->Add(box, 0, wxEXPAND);
        } else {
            AddThing(grid, item, 1, wxEXPAND);
        }
    }
    auto result = std::make_unique<XMLUIItem>();
    // Only the outer columns matter to the surroundings. With fewer items than columns the last
    // column is empty and its trail is 0.
    result->leadingMargin = lead.front();
    result->trailingMargin = trail.back();
    result->sizer = grid;
    return result;
}

}  // namespace xmlui
