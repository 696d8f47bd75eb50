// The browser row as the main window builds it: the category tab strip and the browser
// over the module manager's 52 filters; the tab labels follow "CategoryTabs" and a tab
// shows its category, picking its first filter when the current one is not in it.
#include "IPMHost/CategoryTabs.h"
#include "IPMHost/FilterBrowser.h"
#include "controls/RoundEdgeControls.h"
#include "core/DynamicParameters.h"
#include "filter_host/FilterModuleManager.h"
#include "filter_interface/FilterInterface.h"
#include "support/GuiTest.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>

namespace {

// Fixture for both tests: a real frame holding the strip and the browser panel, built over a
// manager whose filters are already loaded. Building a Row shows the window and pumps events, so
// it needs a display.
struct Row {
    DynamicParametersHostIPM params;
    // Takes the address of params, so params has to stay declared above it: members are built in
    // declaration order and destroyed in reverse.
    FilterModuleManager manager{nullptr, &params, wxSize(600, 400), wxRect(0, 0, 600, 400), 3};
    std::vector<wxString> favorites;
    // The strip and the panel are its children and go with it, which is why the raw pointers are
    // never deleted.
    wxFrame* frame = nullptr;
    RoundEdgeControl* strip = nullptr;
    IPMHostFilterbrowserPanel* panel = nullptr;

    explicit Row(std::vector<wxString> favs) : favorites(std::move(favs)) {
        // Comes before the panel, whose items are read from the manager. EXPECT rather than
        // ASSERT, as a fatal assertion returns from its function and cannot stand in a
        // constructor.
        EXPECT_EQ(manager.LoadFilterModule("", true), IPM_OK);
        frame = new wxFrame(nullptr, wxID_ANY, "browser row", wxPoint(30, 30), wxSize(320, 560));
        frame->SetBackgroundColour(wxColour(53, 53, 53));
        const std::vector<wxString> names = CategoryNames();
        panel = new IPMHostFilterbrowserPanel(frame, 1015, FilterbrowserItemsOf(manager), favorites, names);
        strip = CreateCategoryTabStrip(frame, 1014, names);
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        // The sizer's order, not the order of creation, puts the strip left of the browser.
        // Proportion 0 keeps each at its own width while wxEXPAND stretches its height.
        sizer->Add(strip, 0, wxEXPAND);
        sizer->Add(panel, 0, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        frame->Layout();
        tlv::test::PumpUntil([&] { return panel->GetBrowser()->IsShownOnScreen(); });
    }
    ~Row() {
        frame->Destroy();
        // Destroy on a frame only queues the deletion; pumping lets it happen while the manager
        // and the favorites still exist.
        tlv::test::PumpPending();
    }
    IPMHostFilterbrowser* Browser() const { return panel->GetBrowser(); }
};

}  // namespace

TEST(CategoryTabs, TheBrowserListsTheManagersFiltersByName) {
    Row row({});
    const std::vector<FilterbrowserItem> items = FilterbrowserItemsOf(row.manager);
    ASSERT_EQ(items.size(), 52u);
    // Strictly less, so two filters of the same name would fail as well.
    for (std::size_t i = 1; i < items.size(); ++i) EXPECT_LT(items[i - 1].name, items[i].name);
    EXPECT_FALSE(items.front().name.StartsWith("@"));  // translated names, not keys
    EXPECT_EQ(row.Browser()->GetCategoryItemIds().size(), 52u);
}

TEST(CategoryTabs, LabelsFollowTheOrderAndATabShowsItsCategory) {
    Row row({"tlv3::Ink", "tlv3::Fog"});
    // Digits 3 and 0 have traded places and the others stand at their own index, so the separator
    // stays at 5 and Favorites at 6.
    const std::vector<int> order = ParseCategoryTabs("3120456");
    RelabelCategoryTabs(*row.strip, order);
    const char* labels[] = {"All", "Portrait", "Stylizing", "Landscape", "Traditional"};
    for (int tab = 0; tab < 5; ++tab) EXPECT_EQ(row.strip->GetTab(tab)->GetLabel(), labels[tab]) << tab;
    EXPECT_EQ(row.strip->GetTab(5), nullptr);  // the separator
    EXPECT_EQ(row.strip->GetTab(6)->GetLabel(), "Favorites");

    CategoryView v = ShowCategoryOfTab(1, order, *row.Browser(), "tlv3::Fog");
    // The code is the category's number, not the tab's position: tab 1 gives 4, tab 6 gives -1.
    EXPECT_EQ(v.code, 4);
    EXPECT_EQ(v.name, "Portrait");
    EXPECT_EQ(v.ids.size(), 16u);
    EXPECT_EQ(v.select, v.ids.front());  // Fog is no portrait filter
    v = ShowCategoryOfTab(1, order, *row.Browser(), "tlv3::Vignette");
    EXPECT_TRUE(v.select.empty());  // already in the category: kept

    // Favorites: code -1, its filters in list order, the first becomes current.
    row.strip->NotifySelection(6);
    v = ShowCategoryOfTab(row.strip->GetSelection(), order, *row.Browser(), "tlv3::Sunshine");
    EXPECT_EQ(v.code, -1);
    EXPECT_EQ(row.Browser()->GetModel().GetCategory(), kCategoryFavorites);
    // Fatal, because front() on an empty list would be undefined.
    ASSERT_EQ(v.ids.size(), 2u);
    EXPECT_EQ(v.select, v.ids.front());
    row.Browser()->SetSelectedFilter(v.select);
    row.frame->Layout();
    row.frame->Refresh();
    tlv::test::PumpPending();
    // The screenshot needs the new list already drawn, and Refresh only asks for a repaint.
    tlv::test::PumpUntil([&] { return row.Browser()->IsPaintedAsIs(); });
    tlv::test::SaveScreenshot(row.frame, "browser-row-favorites");

    row.strip->NotifySelection(2);
    v = ShowCategoryOfTab(row.strip->GetSelection(), order, *row.Browser(), "tlv3::Sunshine");
    EXPECT_EQ(v.code, 2);
    row.Browser()->SetSelectedFilter(v.select);
    row.frame->Layout();
    tlv::test::PumpPending();
    tlv::test::PumpUntil([&] { return row.Browser()->IsPaintedAsIs(); });
    tlv::test::SaveScreenshot(row.frame, "browser-row-stylizing");
}
