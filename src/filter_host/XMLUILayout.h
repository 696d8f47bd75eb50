// How the container elements of a panel description arrange their children's layout
// records in box sizers. Only sizers and spacers are made here, so the arithmetic runs
// without a display.
#pragma once

#include <wx/sizer.h>

#include <vector>

#include "filter_host/XMLUIBuilder.h"

namespace xmlui {

// The box every panel is built of. The toolkit's own box asks, at its least, for room enough
// to share out by proportion among all its items, stretching spaces among them: a right-aligned
// label behind a stretching space of 3 asked for four times its width, a row of two such boxes
// twelve times, and panels asked for more than 2000 pixels. Here a stretching space asks for
// no room; the items of their own share out as in the toolkit's box, and so does whatever room
// the box has beyond its least.
class Box : public wxBoxSizer {
public:
    explicit Box(int orient) : wxBoxSizer(orient) {}
    wxSize CalcMin() override;
};

// The panel's side margin: pages pad every item to it.
inline constexpr int kSideMargin = 22;

// Adds the item's window or sizer to a box with border 0: in a horizontal box horizontal
// growth is proportion 1 and vertical growth wxEXPAND, in a vertical box the other way.
void PlaceInBox(wxSizer* box, bool horizontal, const XMLUIItem& item);

// The page layout of "uidescription", "tabpage" and "twirler": a vertical box of padded
// rows when the first item with a stacking hint is a row, else one horizontal box. Never
// null; an empty page is a horizontal box of two 22-pixel spacers.
wxSizer* LayoutPage(const std::vector<XMLUIItemPtr>& items);

// "row": null without items; one item comes back as itself (stacking hint 8, placement 0).
XMLUIItemPtr LayoutRow(std::vector<XMLUIItemPtr> items);
// "col": null without items; one item comes back as itself with stacking hint 4. Several
// line up their leading and trailing edges on the largest margins.
XMLUIItemPtr LayoutColumn(std::vector<XMLUIItemPtr> items);
// "grid": the items fill `columns` per row (a grid without a positive column count has
// one column), each column lined up like a "col". Null without items.
XMLUIItemPtr LayoutGrid(std::vector<XMLUIItemPtr> items, int rows, int columns);

}  // namespace xmlui
