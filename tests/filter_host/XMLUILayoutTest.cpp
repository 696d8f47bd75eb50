// How the container elements place their children's layout records: spacers, pads,
// proportions and flags, checked on the sizers themselves (no window is made).
#include <gtest/gtest.h>
#include <wx/sizer.h>

#include <memory>

#include "filter_host/XMLUILayout.h"

using namespace xmlui;

namespace {

XMLUIItemPtr Item(int lead, int trail, int hint = 0, int placement = 0, int grow = 0) {
    auto item = std::make_unique<XMLUIItem>();
    item->leadingMargin = lead;
    item->trailingMargin = trail;
    item->sizer = new wxBoxSizer(wxHORIZONTAL);
    item->stackingHint = hint;
    item->placement = placement;
    item->grow = grow;
    return item;
}

struct Spec {
    int lead, trail, hint = 0, placement = 0, grow = 0;
};
std::vector<XMLUIItemPtr> Items(std::initializer_list<Spec> list) {
    std::vector<XMLUIItemPtr> out;
    for (const Spec& i : list) out.push_back(Item(i.lead, i.trail, i.hint, i.placement, i.grow));
    return out;
}

// "s<w>" a fixed spacer w wide, "*" a stretching spacer, "i" an item (with "p<n>" its
// proportion and "x" when it expands), "b[...]" a box of such.
std::string Describe(wxSizer* sizer) {
    std::string out;
    for (wxSizerItem* item : sizer->GetChildren()) {
        if (!out.empty()) out += " ";
        if (item->IsSpacer()) {
            out += item->GetProportion() > 0 ? "*" : "s" + std::to_string(item->GetSize().x);
            continue;
        }
        wxSizer* inner = item->GetSizer();
        const bool isBox = inner != nullptr && inner->GetItemCount() > 0;
        out += isBox ? "b[" + Describe(inner) + "]" : "i";
        if (item->GetProportion() > 0) out += "p" + std::to_string(item->GetProportion());
        if (item->GetFlag() & wxEXPAND) out += "x";
    }
    return out;
}

TEST(XMLUILayout, Rows) {
    EXPECT_EQ(LayoutRow({}), nullptr);
    {
        std::vector<XMLUIItemPtr> one;
        one.push_back(Item(6, 6, 0, 512, 4));
        XMLUIItemPtr row = LayoutRow(std::move(one));
        EXPECT_EQ(row->stackingHint, 8);
        EXPECT_EQ(row->placement, 0);
        EXPECT_EQ(row->leadingMargin, 6);
        delete row->sizer;
    }
    // Only the second pushes right: a stretching space between them.
    XMLUIItemPtr row = LayoutRow(Items({{0, 0, 0, 0, 4}, {0, 3, 0, 512, 8}}));
    EXPECT_EQ(Describe(row->sizer), "ip1 * ix");
    EXPECT_EQ(row->trailingMargin, 3);
    EXPECT_EQ(row->grow, 4 | 8);
    EXPECT_EQ(row->stackingHint, 8);
    delete row->sizer;
    // Growth comes from the push bit alone too.
    XMLUIItemPtr pushed = LayoutRow(Items({{0, 0, 0, 0, 0}, {0, 0, 0, 512, 0}}));
    EXPECT_EQ(pushed->grow, 4);
    delete pushed->sizer;
}

TEST(XMLUILayout, ColumnsLineUpTheirEdges) {
    // Slider insets 6 and 3: the narrower gets 3-pixel pads on both sides.
    XMLUIItemPtr col = LayoutColumn(Items({{6, 6, 0, 0, 4}, {3, 3, 0, 512, 4}, {6, 6, 0, 0, 12}}));
    EXPECT_EQ(Describe(col->sizer), "ix b[s3 ip1 s3]x ip1x");
    EXPECT_EQ(col->leadingMargin, 6);
    EXPECT_EQ(col->trailingMargin, 6);
    EXPECT_EQ(col->placement, 512);
    EXPECT_EQ(col->grow, 12);
    EXPECT_EQ(col->stackingHint, 4);
    delete col->sizer;
    std::vector<XMLUIItemPtr> one;
    one.push_back(Item(2, 2, 8, 512, 4));
    XMLUIItemPtr single = LayoutColumn(std::move(one));
    EXPECT_EQ(single->stackingHint, 4);
    EXPECT_EQ(single->placement, 512);  // everything else kept
    delete single->sizer;
}

TEST(XMLUILayout, Pages) {
    // Rows stack vertically; each is padded to the 22-pixel side margin.
    wxSizer* rows = LayoutPage(Items({{6, 6, 8, 0, 4}, {22, 22, 8, 0, 4}, {0, 30, 0, 0, 8}}));
    EXPECT_EQ(Describe(rows), "b[s16 ip1 s16]x ix b[s22 ix]p1x");
    delete rows;
    // Without a row first the items go side by side between the margins.
    wxSizer* side = LayoutPage(Items({{4, 0, 4, 0, 4}, {0, 10, 8, 0, 0}}));
    EXPECT_EQ(Describe(side), "s18 ip1 i s12");
    delete side;
    wxSizer* empty = LayoutPage({});
    EXPECT_EQ(Describe(empty), "s22 s22");
    delete empty;
}

TEST(XMLUILayout, Grids) {
    EXPECT_EQ(LayoutGrid({}, 1, 2), nullptr);
    XMLUIItemPtr grid = LayoutGrid(Items({{6, 0}, {0, 2}, {3, 0}, {0, 5}}), 2, 2);
    auto* flex = dynamic_cast<wxFlexGridSizer*>(grid->sizer);
    ASSERT_NE(flex, nullptr);
    EXPECT_EQ(flex->GetCols(), 2);
    EXPECT_EQ(Describe(grid->sizer), "ip1x b[ip1x s3]x b[s3 ip1x]x ip1x");
    EXPECT_EQ(grid->leadingMargin, 6);
    EXPECT_EQ(grid->trailingMargin, 5);
    delete grid->sizer;
    // No positive column count: one column.
    XMLUIItemPtr single = LayoutGrid(Items({{0, 0}, {0, 0}}), 0, 0);
    EXPECT_EQ(dynamic_cast<wxFlexGridSizer*>(single->sizer)->GetCols(), 1);
    delete single->sizer;
}

// A box asks for the room its items need side by side. The toolkit's own box asked, at its
// least, for room to share out by proportion among all its items, stretching spaces among
// them: a right-aligned label (a stretching space of 3 before its caption) asked for four times
// its caption, the row of it and the eyedropper after it twelve times, and the panels that hold
// such a row (the vignettes', the centre's) asked for more than 2000 pixels at 150 %. Items of
// their own still share out by proportion at the least, as in the toolkit's box, and the room
// beyond the least is shared as before.
TEST(XMLUILayout, ABoxAsksForWhatItsItemsNeedNotForItsStretchingSpaces) {
    const auto boxOf = [](int orient, int width, int height) {
        auto* box = new Box(orient);
        box->Add(width, height);
        return box;
    };
    auto label = std::make_unique<XMLUIItem>();
    auto* caption = new Box(wxHORIZONTAL);
    caption->AddStretchSpacer(3);
    caption->Add(boxOf(wxVERTICAL, 66, 23), 1, 0);
    label->sizer = caption;
    label->placement = XMLUIItem::kPushRight;
    label->grow = XMLUIItem::kGrowHorizontal;
    auto eyedropper = std::make_unique<XMLUIItem>();
    eyedropper->sizer = boxOf(wxVERTICAL, 19, 29);
    eyedropper->placement = XMLUIItem::kPushRight;
    eyedropper->grow = XMLUIItem::kGrowVertical;
    std::vector<XMLUIItemPtr> items;
    items.push_back(std::move(label));
    items.push_back(std::move(eyedropper));
    XMLUIItemPtr row = LayoutRow(std::move(items));
    EXPECT_EQ(caption->GetMinSize().x, 66);
    EXPECT_EQ(row->sizer->GetMinSize(), wxSize(66 + 19, 29));
    // Wider than that, the room is shared: the eyedropper goes to the row's end.
    row->sizer->SetDimension(wxPoint(0, 0), wxSize(188, 29));
    EXPECT_EQ(row->sizer->GetItem(std::size_t{3})->GetPosition().x, 188 - 19);
    delete row->sizer;

    // A swatch and its picker side by side, each with proportion 1, stay as wide as each other.
    Box swatch(wxHORIZONTAL);
    swatch.Add(boxOf(wxVERTICAL, 20, 10), 1, wxEXPAND);
    swatch.AddSpacer(3);
    swatch.Add(boxOf(wxVERTICAL, 19, 17), 1, wxEXPAND);
    EXPECT_EQ(swatch.GetMinSize(), wxSize(2 * 20 + 3, 17));
}

}  // namespace
