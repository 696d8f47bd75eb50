// The filter browser in its scrolling panel: its size per category, the clicks it sends,
// favourites with their limit, the refresh after a removal in Favorites, and its stripes.
#include "IPMHost/FilterBrowser.h"
#include "controls/ScrollBar.h"
#include "core/NotificationEvent.h"
#include "dialogs/MessageDialog.h"
#include "support/GuiTest.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <set>

namespace {

std::vector<FilterbrowserItem> AllFilters() {
    std::set<wxString> names;
    for (int c = kCategoryTraditional; c <= kCategoryArtistic; ++c)
        for (const char* n : CategoryMembers(c)) names.insert(n);
    std::vector<FilterbrowserItem> items;
    for (const wxString& n : names) items.push_back({n, "tlv3::" + n});
    return items;
}

struct Sent {
    wxEventType type;
    wxString string;
    int value;
};

// A frame holding the panel, as the main window's browser row does.
struct Browser {
    std::vector<wxString> favorites;
    wxFrame* frame;
    IPMHostFilterbrowserPanel* panel;
    IPMHostFilterbrowser* browser;
    std::vector<Sent> sent;

    explicit Browser(std::vector<wxString> favs = {}, wxSize size = wxSize(260, 520)) : favorites(std::move(favs)) {
        frame = new wxFrame(nullptr, wxID_ANY, "browser", wxPoint(40, 40), size);
        panel = new IPMHostFilterbrowserPanel(frame, 1015, AllFilters(), favorites, CategoryNames());
        browser = panel->GetBrowser();
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        sizer->Add(panel, 0, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { sent.push_back({e.GetEventType(), e.GetString(), e.GetInt()}); });
        frame->Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) { sent.push_back({e.GetEventType(), e.GetString(), e.GetInt()}); });
        frame->Bind(EVT_NOTIFICATION, [this](NotificationEvent& e) {
            // The notification comes before the favourite changes.
            sent.push_back({e.GetEventType(), e.GetString(), browser->GetModel().IsFavorite(e.GetString())});
        });
        frame->Show();
        frame->Layout();
        tlv::test::PumpUntil([&] { return browser->IsShownOnScreen() && !browser->GetLayout().rows.empty(); });
    }
    ~Browser() {
        tlv::test::PumpPending();
        frame->Destroy();
        tlv::test::PumpPending();
    }
    void Mouse(wxEventType type, wxPoint p) {
        wxMouseEvent e(type);
        e.SetPosition(p);
        e.SetEventObject(browser);
        browser->GetEventHandler()->ProcessEvent(e);
    }
    wxPoint Name(int row) const { return browser->GetLayout().rows.at(row).item.GetPosition() + wxPoint(3, 3); }
    wxPoint Star(int row) const { return browser->GetLayout().rows.at(row).star.GetPosition() + wxPoint(5, 5); }
    void Repaint() {
        browser->Refresh();
        browser->Update();
        tlv::test::PumpPending();
    }
};

}  // namespace

TEST(FilterBrowser, SizesFollowTheCategory) {
    Browser b;
    const int row = b.browser->GetRowHeight();
    EXPECT_GE(row, 17);
    const std::pair<int, int> sizes[] = {{0, 52}, {1, 31}, {2, 21}, {3, 16}, {4, 16}, {5, 16}, {6, 16}, {7, 16}, {-1, 0}};
    for (auto [category, count] : sizes) {
        b.browser->SetCategory(category);
        EXPECT_EQ(b.browser->GetCategoryItemIds().size(), static_cast<std::size_t>(count)) << category;
        EXPECT_EQ(b.browser->GetMinSize().y, count * row) << category;
    }
    EXPECT_EQ(b.browser->GetCategoryName(), "Favorites");
    // All 52 do not fit in 520 pixels: the panel shows its bar; Landscape fits.
    b.browser->SetCategory(0);
    tlv::test::PumpPending();
    EXPECT_TRUE(b.panel->IsScrollBarShown());
    b.browser->SetCategory(3);
    tlv::test::PumpPending();
    EXPECT_FALSE(b.panel->IsScrollBarShown());
    EXPECT_GE(b.panel->GetMinSize().x, b.browser->GetMinSize().x + b.panel->GetScrollBarWidth());
    b.Repaint();
    tlv::test::SaveScreenshot(b.frame, "filterbrowser-landscape");
}

TEST(FilterBrowser, ClicksPickFiltersAndADoubleClickAsksToHide) {
    Browser b;
    b.browser->SetCategory(kCategoryLandscape);
    b.Repaint();
    const auto ids = b.browser->GetCategoryItemIds();
    b.Mouse(wxEVT_LEFT_UP, b.Name(2));
    b.browser->SetSelectedFilter(ids[2]);
    b.Mouse(wxEVT_LEFT_UP, b.Name(2));  // the selected one: nothing
    b.Mouse(wxEVT_LEFT_DCLICK, b.Name(2));  // still sent, with 1
    // The blank stripe right of a short name picks it as well; the star picks nothing.
    b.Mouse(wxEVT_LEFT_UP, {b.browser->GetSize().x - 2, b.Name(1).y});
    b.browser->SetSelectedFilter(ids[1]);
    b.Mouse(wxEVT_LEFT_UP, b.Star(1));
    ASSERT_EQ(b.sent.size(), 4u);  // the star's own notice last
    EXPECT_EQ(b.sent[0].string, ids[2]);
    EXPECT_EQ(b.sent[0].value, 0);
    EXPECT_EQ(b.sent[1].type, wxEVT_BUTTON);
    EXPECT_EQ(b.sent[1].value, 1);
    EXPECT_EQ(b.sent[2].type, wxEVT_BUTTON);
    EXPECT_EQ(b.sent[2].string, ids[1]);
    EXPECT_EQ(b.sent[3].type, EVT_NOTIFICATION);
    b.Mouse(wxEVT_LEFT_UP, b.Star(1));  // back as it was
    // Hover marks only over a name or star; a click clears them.
    b.Mouse(wxEVT_MOTION, b.Name(4));
    EXPECT_EQ(b.browser->GetHoveredItem(), 4);
    b.Mouse(wxEVT_MOTION, b.Star(5));
    EXPECT_EQ(b.browser->GetHoveredStar(), 5);
    EXPECT_EQ(b.browser->GetToolTipText(), "Add to Favorites");
    b.Repaint();
    tlv::test::SaveScreenshot(b.frame, "filterbrowser-hover");
    b.Mouse(wxEVT_LEFT_DOWN, b.Star(5));
    EXPECT_EQ(b.browser->GetHoveredStar(), -1);
    EXPECT_EQ(b.browser->GetHoveredItem(), -1);
}

TEST(FilterBrowser, StarsToggleFavoritesAndTheSeventeenthIsRefused) {
    Browser b;
    b.browser->SetCategory(kCategoryAll);
    b.Repaint();
    const auto ids = b.browser->GetCategoryItemIds();
    b.Mouse(wxEVT_LEFT_UP, b.Star(0));
    ASSERT_EQ(b.sent.size(), 1u);
    EXPECT_EQ(b.sent[0].type, EVT_NOTIFICATION);
    EXPECT_EQ(b.sent[0].string, ids[0]);
    EXPECT_EQ(b.sent[0].value, 0);  // not yet a favourite when told
    EXPECT_EQ(b.favorites, std::vector<wxString>{ids[0]});
    for (int i = 1; i < 16; ++i) b.Mouse(wxEVT_LEFT_UP, b.Star(i));
    EXPECT_EQ(b.favorites.size(), 16u);
    // The 17th: a warning, and nothing changes.
    bool warned = false;
    wxTheApp->CallAfter([&] {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<MessageDialog*>(w); d && d->IsModal()) {
                warned = d->GetMessage()->GetLabel().Contains("at most 16 filters");
                tlv::test::PumpPending();
                tlv::test::SaveScreenshot(d, "filterbrowser-too-many-favorites");
                d->EndModal(wxID_OK);
            }
    });
    b.Mouse(wxEVT_LEFT_UP, b.Star(20));
    EXPECT_TRUE(warned);
    EXPECT_EQ(b.favorites.size(), 16u);
    EXPECT_FALSE(b.browser->GetModel().IsFavorite(ids[20]));
    // A double click on a star toggles nothing by itself.
    const std::size_t before = b.sent.size();
    b.Mouse(wxEVT_LEFT_DCLICK, b.Star(3));
    EXPECT_EQ(b.sent.size(), before);
}

TEST(FilterBrowser, RemovalInFavoritesQueuesTheChoiceEventAndStripesReachRow17) {
    Browser b({"tlv3::Fog", "tlv3::Ink", "tlv3::Pastel", "tlv3::Vignette"});
    b.browser->SetCategory(kCategoryLandscape);
    b.Repaint();
    // Removing elsewhere sends no choice event.
    const auto landscape = b.browser->GetCategoryItemIds();
    const int fog = static_cast<int>(std::find(landscape.begin(), landscape.end(), "tlv3::Fog") - landscape.begin());
    b.Mouse(wxEVT_LEFT_UP, b.Star(fog));
    tlv::test::PumpPending();
    for (const Sent& s : b.sent) EXPECT_NE(s.type, wxEVT_CHOICE);
    b.browser->SetCategory(-1);
    b.Repaint();
    EXPECT_EQ(b.browser->GetCategoryItemIds(), (std::vector<wxString>{"tlv3::Ink", "tlv3::Pastel", "tlv3::Vignette"}));
    b.sent.clear();
    b.Mouse(wxEVT_LEFT_UP, b.Star(2));
    EXPECT_TRUE(b.sent.size() == 1u && b.sent[0].type == EVT_NOTIFICATION);  // the choice event is queued
    tlv::test::PumpUntil([&] { return b.sent.size() == 2u; });
    ASSERT_EQ(b.sent.size(), 2u);
    EXPECT_EQ(b.sent[1].type, wxEVT_CHOICE);
    EXPECT_EQ(b.favorites, (std::vector<wxString>{"tlv3::Ink", "tlv3::Pastel"}));
    // Put two back (they go last) and look: three rows... stripes down to row 17.
    b.browser->SetCategory(0);
    b.browser->SetCategory(-1);
    b.Repaint();
    b.browser->SetSelectedFilter("tlv3::Pastel");
    b.Repaint();
    const BrowserLayout& l = b.browser->GetLayout();
    ASSERT_EQ(l.rows.size(), 2u);
    const int row = l.rowHeight;
    const int height = b.browser->GetClientSize().y;
    ASSERT_GT(height, 18 * row);
    EXPECT_EQ(l.filler.size(), 15u);  // rows 3 to 17
    const wxImage shot = tlv::test::CaptureWindow(b.browser);
    ASSERT_TRUE(shot.IsOk());
    const auto grey = [&](int y) { return static_cast<int>(shot.GetRed(b.browser->GetClientSize().x - 3, y)); };
    for (int r = 0; r < 17; ++r) EXPECT_EQ(grey(r * row + row / 2), r % 2 ? 44 : 50) << "row " << r;
    ASSERT_EQ(shot.GetHeight(), height);  // the list is as tall as its room
    EXPECT_EQ(grey(height - 2), 16 % 2 ? 44 : 50);  // the last stripe reaches the bottom
    tlv::test::SaveScreenshot(b.frame, "filterbrowser-favorites");
}
