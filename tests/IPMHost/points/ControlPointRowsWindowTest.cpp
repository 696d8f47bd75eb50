// The Control Points section of the shown filter's panel lists a row per point, visible to
// the user, and follows adding, deleting with renumbering, a filter switch and an image
// switch.
#include "PointsWindowScene.h"

#include "controls/ListBox.h"
#include "controls/Twirler.h"
#include "filter_host/IPMHostFilterControlPointArea.h"
#include "filter_host/IPMHostFilterDialog.h"
#include "preview/FilterThreadManager.h"
#include "preview/PreviewChildGenericControlPoint.h"

#include <gtest/gtest.h>
#include <wx/config.h>

using points::AppScene;

namespace {

const wxString kFilter = "tlv3::ContrastOnly";
const wxString kOther = "tlv3::Fog";

IPMHostFilterControlPointArea* AreaOf(IPMHostDialog* w) {
    wxWindow* panel = w->GetFilterHost()->GetCurrentPanel();
    return panel ? dynamic_cast<IPMHostFilterControlPointArea*>(panel->FindWindow("ControlPointArea")) : nullptr;
}

// The rows as the user sees them: empty when the list is not on screen or has no room.
std::vector<wxString> VisibleRows(IPMHostDialog* w) {
    std::vector<wxString> rows;
    IPMHostFilterControlPointArea* area = AreaOf(w);
    if (!area) return rows;
    ListBox* list = area->GetListBox();
    if (!list->IsShownOnScreen() || list->GetSize().y < 20) return rows;
    // The list lies inside the panel host, which the side column shows.
    const wxRect host = w->GetFilterHost()->GetScreenRect();
    if (!host.Contains(list->GetScreenRect())) return rows;
    for (unsigned i = 0; i < list->GetCount(); ++i) rows.push_back(list->GetString(int(i)));
    return rows;
}

void Press(IPMHostDialog* w, int id) {
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(w);
    w->ProcessWindowEvent(click);
}

struct RowsScene : AppScene {
    RowsScene() : AppScene(3, 600, 400) {
        Window()->SetSize(wxRect(0, 0, 1280, 960));
        Window()->SelectFilter(kFilter, false);
        EXPECT_TRUE(WaitShown());
    }
};

}  // namespace

TEST(ControlPointRowsWindow, EachPointHasAVisibleRowThatFollowsAddAndDelete) {
    RowsScene s;
    IPMHostDialog* w = s.Window();
    ASSERT_NE(AreaOf(w), nullptr);
    w->AddControlPoint(kFilter, wxPoint(180, 150), 100);
    w->AddControlPoint(kFilter, wxPoint(420, 260), 0);
    w->AddControlPoint(kFilter, wxPoint(300, 100), 100);
    tlv::test::PumpPending();
    EXPECT_EQ(VisibleRows(w), (std::vector<wxString>{"Control Point 1 - 100%", "Control Point 2 - 0%",
                                                     "Control Point 3 - 100%"}));
    EXPECT_TRUE(s.Params().GetBool(kFilter + ".controlPointTab.open"));  // kept as a click keeps it
    tlv::test::PumpUntil([&] { return !w->GetJobManager()->IsBusy(); });
    tlv::test::PumpPending();
    tlv::test::SaveScreenshot(w, "control-point-rows");

    // Deleting the first renumbers the others.
    PreviewChildIterator it;
    w->GetControlPointList(kFilter)->Begin(it);
    (*it)->Select();
    w->DeleteControlPoints(kFilter, false, true);
    tlv::test::PumpPending();
    EXPECT_EQ(VisibleRows(w), (std::vector<wxString>{"Control Point 1 - 0%", "Control Point 2 - 100%"}));
}

TEST(ControlPointRowsWindow, RowsFollowTheFilterAndTheImageShown) {
    RowsScene s;
    IPMHostDialog* w = s.Window();
    w->AddControlPoint(kFilter, wxPoint(100, 100), 100);
    tlv::test::PumpPending();
    ASSERT_EQ(VisibleRows(w).size(), 1u);

    // Another filter shows its own (none), and its own point when one is added.
    w->SelectFilter(kOther, false);
    tlv::test::PumpPending();
    IPMHostFilterControlPointArea* other = AreaOf(w);
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->GetListBox()->IsEnabled());
    w->AddControlPoint(kOther, wxPoint(50, 60), 0);
    w->AddControlPoint(kOther, wxPoint(70, 80), 0);
    tlv::test::PumpPending();
    EXPECT_EQ(VisibleRows(w), (std::vector<wxString>{"Control Point 1 - 0%", "Control Point 2 - 0%"}));
    w->SelectFilter(kFilter, false);
    tlv::test::PumpPending();
    EXPECT_EQ(VisibleRows(w), std::vector<wxString>{"Control Point 1 - 100%"});

    // The next image has no points yet; coming back shows this one's again.
    Press(w, kIdNextImage);
    ASSERT_TRUE(s.WaitShown());
    ASSERT_NE(AreaOf(w), nullptr);
    EXPECT_FALSE(AreaOf(w)->GetListBox()->IsEnabled());
    EXPECT_EQ(AreaOf(w)->GetListBox()->GetCount(), 1u);
    Press(w, kIdPreviousImage);
    ASSERT_TRUE(s.WaitShown());
    EXPECT_EQ(VisibleRows(w), std::vector<wxString>{"Control Point 1 - 100%"});
}
