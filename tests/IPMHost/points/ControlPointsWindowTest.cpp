// Control points in the real main window: the parameters and the overlay objects in step
// when points are added, deleted, dragged and duplicated, and the question before
// deleting several.
#include "PointsWindowScene.h"

#include "IPMHost/ControlPointParameters.h"
#include "controls/Localization.h"
#include "core/NotificationEvent.h"
#include "preview/Preview.h"
#include "preview/FilterThreadManager.h"
#include "preview/PreviewChildGenericControlPoint.h"

#include <gtest/gtest.h>
#include <wx/config.h>

using points::AppScene;

namespace {

// Each test builds a PointsScene, acts on its window through direct calls or hand-made menu,
// notification and mouse events, and then reads the outcome from two sides. PointsOf gives the
// overlay objects of the current filter, StoredPos and StoredInt the values kept in the
// parameters. Point n must be found at index n on both sides, so most tests compare them index by
// index. Some changes arrive as posted events, and those tests pump the event loop before they
// look.
const wxString kFilter = "tlv3::ContrastOnly";

// Takes a snapshot in list order of pointers it does not own, so it is called again after points
// are added or deleted. An empty result can mean no list as well as no points, and an object of
// another class comes out as null.
std::vector<PreviewChildGenericControlPoint*> PointsOf(IPMHostDialog* w) {
    std::vector<PreviewChildGenericControlPoint*> out;
    PreviewChildObjectList* list = w->GetControlPointList(w->GetCurrentFilterId());
    if (!list) return out;
    PreviewChildIterator it, end;
    list->Begin(it);
    list->End(end);
    for (; it != end; ++it) out.push_back(dynamic_cast<PreviewChildGenericControlPoint*>(*it));
    return out;
}

// Starts from (-1, -1), a place no test puts a point, so a read that leaves the variable untouched
// cannot pass for a stored position.
wxPoint StoredPos(DynamicParameters& p, int n) {
    wxPoint pos(-1, -1);
    p.ReadPoint(ControlPointParameters::PointPrefix(kFilter, n) + "pos", &pos);
    return pos;
}

// Starts from -1 for the same reason: the counts, opacities and base effects expected here are 0
// or more.
int StoredInt(DynamicParameters& p, const wxString& name) {
    int v = -1;
    p.ReadInt(name, &v);
    return v;
}

// The scene on the chosen filter, its first image shown.
struct PointsScene : AppScene {
    // The checks are EXPECT because a fatal ASSERT cannot be used in a constructor. A test
    // therefore runs on even when the filter or image did not come up.
    explicit PointsScene(int width = points::kWidth, int height = points::kHeight) : AppScene(3, width, height) {
        Window()->SelectFilter(kFilter, false);
        EXPECT_TRUE(WaitShown());
        EXPECT_EQ(Window()->GetCurrentFilterId(), kFilter);
    }
};

}  // namespace

// The base effect becomes the opposite of the first point: opacity 100 gives base 0, and opacity 0
// gives base 100 when none was set. A base in between, here 40, is taken as chosen by the user and
// survives both opacities.
TEST(ControlPointsWindow, TheFirstPointSetsAFullOrEmptyBaseEffectAndLeavesAnyOther) {
    struct Case {
        int baseBefore;  // -1: not set
        int opacity;
        int baseAfter;
    };
    for (const Case c : {Case{-1, 100, 0}, Case{100, 100, 0}, Case{-1, 0, 100}, Case{40, 100, 40}, Case{40, 0, 40}}) {
        SCOPED_TRACE(testing::Message() << "base " << c.baseBefore << ", opacity " << c.opacity);
        // A new scene for each case, so that "not set" really means no base effect left over from
        // the case before.
        PointsScene s;
        IPMHostDialog* w = s.Window();
        if (c.baseBefore >= 0) s.Params().SetInt(ControlPointParameters::BaseName(kFilter), c.baseBefore, true);
        w->AddControlPoint(kFilter, wxPoint(30, 20), c.opacity);
        EXPECT_EQ(StoredInt(s.Params(), ControlPointParameters::BaseName(kFilter)), c.baseAfter);
        EXPECT_EQ(StoredInt(s.Params(), ControlPointParameters::CountName(kFilter)), 1);
        const auto objects = PointsOf(w);
        ASSERT_EQ(objects.size(), 1u);
        ASSERT_NE(objects[0], nullptr);
        // GetType is compared with the point's index, which is 0 for the first one.
        EXPECT_EQ(objects[0]->GetType(), 0);
        EXPECT_EQ(objects[0]->GetPosition(), wxPoint(30, 20));
        EXPECT_EQ(objects[0]->GetValue("opacity"), c.opacity);
        // A second point leaves the base effect alone.
        w->AddControlPoint(kFilter, wxPoint(60, 40), 100 - c.opacity);
        // The second point has the opposite opacity, the one that would show a wrong update: in
        // the first case it is 0, which for a first point would have set the base to 100, yet the
        // base stays 0.
        EXPECT_EQ(StoredInt(s.Params(), ControlPointParameters::BaseName(kFilter)), c.baseAfter);
        EXPECT_EQ(PointsOf(w).size(), 2u);
    }
}

TEST(ControlPointsWindow, DeletingRenumbersTheSurvivorsAndTheirObjectsAndAsksForSeveral) {
    PointsScene s;
    IPMHostDialog* w = s.Window();
    std::vector<wxString> asked;
    // The hook answers in place of the question, so nothing blocks, and it records each message to
    // let the test count how often the user was asked.
    w->SetQuestionHook([&](const wxString& message, bool withFlag) {
        EXPECT_TRUE(withFlag);
        asked.push_back(message);
        return kAnswerYes;
    });
    // Points land at (10, 5), (30, 15), (50, 25), (70, 35) and (90, 45). Even ones have opacity
    // 100 and odd ones 0, so a survivor that picked up a deleted neighbour's parameters shows up
    // as 0.
    for (int i = 0; i < 5; ++i) w->AddControlPoint(kFilter, wxPoint(10 + 20 * i, 5 + 10 * i), i % 2 ? 0 : 100);
    ASSERT_EQ(PointsOf(w).size(), 5u);
    // With 1 and 3 gone the survivors move by different amounts: 2 goes down by one and 4 by two.
    // A single shift for all would not pass.
    PointsOf(w)[1]->Select();
    PointsOf(w)[3]->Select();
    w->DeleteControlPoints(kFilter, false, false);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], Translate("@IPMHost.WarningsErrors.WarningDelCP"));

    // 0, 2 and 4 are now 0, 1 and 2, with their own parameters and objects.
    EXPECT_EQ(StoredInt(s.Params(), ControlPointParameters::CountName(kFilter)), 3);
    const wxPoint expected[3] = {{10, 5}, {50, 25}, {90, 45}};
    const auto objects = PointsOf(w);
    ASSERT_EQ(objects.size(), 3u);
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(StoredPos(s.Params(), n), expected[n]) << n;
        EXPECT_EQ(StoredInt(s.Params(), ControlPointParameters::PointPrefix(kFilter, n) + "opacity"), 100) << n;
        EXPECT_EQ(objects[size_t(n)]->GetType(), n);
        EXPECT_EQ(objects[size_t(n)]->GetPosition(), expected[n]);
    }
    // The entries past the new count must go too, not just be hidden by the smaller count.
    EXPECT_FALSE(s.Params().Has(ControlPointParameters::PointPrefix(kFilter, 3) + "pos"));

    // One point goes without a question; with "ShowWarningDelCP" off two go without one too.
    objects[2]->Select();
    w->DeleteControlPoints(kFilter, false, false);
    EXPECT_EQ(asked.size(), 1u);
    // This setting lives in the global configuration, beyond the scene. Only EXPECT checks stand
    // between here and the DeleteEntry below, so a failed check still reaches the clean-up.
    wxConfigBase::Get()->Write("ShowWarningDelCP", false);
    PointsOf(w)[0]->Select();
    PointsOf(w)[1]->Select();
    w->DeleteControlPoints(kFilter, false, false);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_TRUE(PointsOf(w).empty());
    // The last point gone, a base effect of 0 is full again.
    EXPECT_EQ(StoredInt(s.Params(), ControlPointParameters::BaseName(kFilter)), 100);
    wxConfigBase::Get()->DeleteEntry("ShowWarningDelCP");
}

TEST(ControlPointsWindow, ANoAnswerKeepsEveryPoint) {
    PointsScene s;
    IPMHostDialog* w = s.Window();
    w->SetQuestionHook([](const wxString&, bool) { return kAnswerNo; });
    for (int i = 0; i < 3; ++i) w->AddControlPoint(kFilter, wxPoint(10 * i, 10), 100);
    // Several points must be selected, for a single one would be deleted without the question.
    w->SelectAllControlPoints();
    w->DeleteControlPoints(kFilter, false, false);
    EXPECT_EQ(PointsOf(w).size(), 3u);
    EXPECT_EQ(StoredInt(s.Params(), ControlPointParameters::CountName(kFilter)), 3);
}

TEST(ControlPointsWindow, ADraggedPointWritesBackOnlyFromTheCurrentFiltersList) {
    PointsScene s;
    IPMHostDialog* w = s.Window();
    w->AddControlPoint(kFilter, wxPoint(20, 20), 100);
    PreviewChildGenericControlPoint* p = PointsOf(w).at(0);
    p->Select();
    // A drag moves the object; its list reports the geometry change, which is posted.
    p->SetPosition(wxPoint(70, 50));
    p->GetList()->NotifyChanged(p, p->GetRect(), true, false, 0);
    // The write comes with a later event, so the test waits for it. The check is repeated
    // afterwards to report a wait that ended without the value.
    tlv::test::PumpUntil([&] { return StoredPos(s.Params(), 0) == wxPoint(70, 50); });
    EXPECT_EQ(StoredPos(s.Params(), 0), wxPoint(70, 50));
    // "OrigPos" has to follow the drag as well as "pos". The default (0, 0) cannot be mistaken for
    // the expected place.
    wxPoint placed;
    s.Params().ReadPoint(ControlPointParameters::PointPrefix(kFilter, 0) + "OrigPos", &placed);
    EXPECT_EQ(placed, wxPoint(70, 50));

    // Another filter's list: its changes never reach the parameters.
    const wxString other = "tlv3::Fog";
    PreviewChildObjectList* otherList = w->GetControlPointList(other);
    ASSERT_NE(otherList, nullptr);
    s.Params().SetPoint(ControlPointParameters::PointPrefix(kFilter, 0) + "pos", wxPoint(70, 50), false);
    // The object now differs from the stored (70, 50), so a wrong write-back would be seen as (5,
    // 5).
    p->SetPosition(wxPoint(5, 5));
    // The point still belongs to the current filter and only the list passed in is foreign, so the
    // list alone must decide that the change is dropped.
    w->OnUpdate(otherList, PreviewChildEventUpdate(true, 0), p, p->GetRect());
    // Handles anything posted before the check; without this, an unwanted write could still be
    // waiting in the queue.
    tlv::test::PumpPending();
    EXPECT_EQ(StoredPos(s.Params(), 0), wxPoint(70, 50));
}

TEST(ControlPointsWindow, DuplicatesStayInsideTheImageAndTakeTheSelection) {
    PointsScene s;
    IPMHostDialog* w = s.Window();
    // Moved by 30 this point would land at (kWidth + 20, kHeight + 25), outside on both axes,
    // while the next one has room and goes from (10, 10) to (40, 40).
    w->AddControlPoint(kFilter, wxPoint(points::kWidth - 10, points::kHeight - 5), 0);
    w->AddControlPoint(kFilter, wxPoint(10, 10), 100);
    w->SelectAllControlPoints();
    wxCommandEvent duplicate(wxEVT_MENU, kIdDuplicatePoints);
    w->ProcessWindowEvent(duplicate);
    const auto objects = PointsOf(w);
    ASSERT_EQ(objects.size(), 4u);
    EXPECT_EQ(StoredInt(s.Params(), ControlPointParameters::CountName(kFilter)), 4);
    // Moved by 30 and kept inside the image's right and bottom edges.
    EXPECT_EQ(objects[2]->GetPosition(), wxPoint(points::kWidth - 1, points::kHeight - 1));
    EXPECT_EQ(objects[3]->GetPosition(), wxPoint(40, 40));
    EXPECT_EQ(StoredPos(s.Params(), 2), objects[2]->GetPosition());
    // The copies follow the originals in the same order, so index 2 is the copy of point 0 and has
    // its opacity of 0.
    EXPECT_EQ(StoredInt(s.Params(), ControlPointParameters::PointPrefix(kFilter, 2) + "opacity"), 0);
    EXPECT_FALSE(objects[0]->IsSelected());
    EXPECT_FALSE(objects[1]->IsSelected());
    EXPECT_TRUE(objects[2]->IsSelected());
    EXPECT_TRUE(objects[3]->IsSelected());
}

// An Alt-drag on a point: the preview hands the window the slot holding the dragged point,
// and the copy the window makes there, on the point's place, takes the drag over.
TEST(ControlPointsWindow, AnAltDragPutsACopyOnThePointThatTakesTheDragOver) {
    PointsScene s;
    IPMHostDialog* w = s.Window();
    w->AddControlPoint(kFilter, wxPoint(30, 20), 100);
    ASSERT_EQ(PointsOf(w).size(), 1u);
    // Declared with the base class because the window gets the address of this variable and writes
    // the copy's pointer through it. ProcessWindowEvent handles the event before it returns, so a
    // local variable lives long enough.
    PreviewChildObject* dragged = PointsOf(w)[0];
    NotificationEvent duplicate(EVT_NOTIFICATION, kIdPreview);
    duplicate.SetInt(PreviewTools::kNotifyDuplicate);
    duplicate.SetClientData(&dragged);
    w->ProcessWindowEvent(duplicate);
    const auto objects = PointsOf(w);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(dragged, objects[1]);
    // Unlike the menu's duplicate, this copy is not shifted.
    EXPECT_EQ(objects[1]->GetPosition(), wxPoint(30, 20));
    EXPECT_EQ(StoredPos(s.Params(), 1), wxPoint(30, 20));
    EXPECT_EQ(StoredInt(s.Params(), ControlPointParameters::CountName(kFilter)), 2);
}

TEST(ControlPointsWindow, TheAddPointCommandArmsTheToolAndAToolChoiceEndsIt) {
    PointsScene s;
    IPMHostDialog* w = s.Window();
    wxCommandEvent arm(wxEVT_MENU, kIdAddPoint);
    w->ProcessWindowEvent(arm);
    EXPECT_EQ(w->GetArmedAddPoint(), kFilter + ".BtnAddSelectionCP100");
    EXPECT_TRUE(s.Params().GetBool(kFilter + ".BtnAddSelectionCP100"));
    EXPECT_TRUE(s.Params().GetBool(kFilter + ".BtnAddSelectionCP100Small"));  // both buttons pressed
    EXPECT_TRUE(w->GetPreview()->IsCustomTool());
    EXPECT_EQ(w->GetPreview()->GetCustomToolName(), kFilter + ".controlpoint");

    NotificationEvent chosen(EVT_NOTIFICATION, kIdControlPanel);
    chosen.SetInt(0);
    w->ProcessWindowEvent(chosen);
    // Ending the tool must clear the armed name and release both buttons, or the panel would show
    // a tool that is no longer active.
    EXPECT_TRUE(w->GetArmedAddPoint().empty());
    EXPECT_FALSE(s.Params().GetBool(kFilter + ".BtnAddSelectionCP100"));
    EXPECT_FALSE(s.Params().GetBool(kFilter + ".BtnAddSelectionCP100Small"));
}

TEST(ControlPointsWindow, WindowWithPoints) {
    PointsScene s(600, 400);
    IPMHostDialog* w = s.Window();
    const wxPoint at[2] = {{180, 150}, {420, 260}};
    w->AddControlPoint(kFilter, at[0], 100);
    w->AddControlPoint(kFilter, at[1], 0);
    PointsOf(w).at(0)->Select();
    // The filter job has to end and its events be handled before Update repaints, otherwise the
    // capture could show an older picture.
    tlv::test::PumpUntil([&] { return !w->GetJobManager()->IsBusy(); });
    tlv::test::PumpPending();
    Preview* preview = w->GetPreview();
    preview->Update();
    const std::string shot = tlv::test::SaveScreenshot(w, "main_window_with_points");
    EXPECT_FALSE(shot.empty());
    EXPECT_EQ(PointsOf(w).size(), 2u);
    // Each point's marker is on the picture where the point is: a dark grey rim around a
    // light grey ring (the picture is in colour).
    const wxImage shown = tlv::test::CaptureWindow(preview);
    ASSERT_TRUE(shown.IsOk());
    // Gives the grey level when all three channels are equal and -1 for a coloured pixel, so (120,
    // 80, 60) counts as picture and not as marker.
    const auto grey = [&](wxPoint q) {
        const int r = shown.GetRed(q.x, q.y);
        return r == shown.GetGreen(q.x, q.y) && r == shown.GetBlue(q.x, q.y) ? r : -1;
    };
    for (const wxPoint& point : at) {
        // The first spot of the pane that shows the point.
        const wxRect pane = preview->GetPaneRect(1);
        wxPoint p = pane.GetTopLeft();
        while (p.x < pane.GetRight() && preview->PaneToImage(preview->ClientToPane(p)).x < point.x) ++p.x;
        while (p.y < pane.GetBottom() && preview->PaneToImage(preview->ClientToPane(p)).y < point.y) ++p.y;
        SCOPED_TRACE(testing::Message() << "point at " << point.x << "," << point.y << ", on the preview at " << p.x
                                        << "," << p.y);
        const int rim = grey(p + wxPoint(-5, 0));
        // Needed beside the upper limit, since the -1 of a coloured pixel would also be below 100.
        EXPECT_GE(rim, 0);
        EXPECT_LT(rim, 100) << "a dark rim";
        EXPECT_EQ(grey(p + wxPoint(0, -5)), rim);
        EXPECT_EQ(grey(p + wxPoint(0, 5)), rim);
        EXPECT_GT(grey(p + wxPoint(-4, 0)), 150) << "a light ring inside it";
    }
}

// The user's way: Ctrl+Shift+A arms the tool, a click on the picture places the point there.
TEST(ControlPointsWindow, AClickWithTheArmedToolAddsAPointWhereItWasClicked) {
    PointsScene s(600, 400);
    IPMHostDialog* w = s.Window();
    wxCommandEvent arm(wxEVT_MENU, kIdAddPoint);
    w->ProcessWindowEvent(arm);
    Preview* preview = w->GetPreview();
    const wxRect pane = preview->GetPaneRect(1);
    ASSERT_FALSE(pane.IsEmpty());
    // Off centre horizontally, so a point put at the middle of the image would not pass.
    const wxPoint client(pane.x + pane.width / 3, pane.y + pane.height / 2);
    const wxPoint image = preview->PaneToImage(preview->ClientToPane(client));
    for (const wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent mouse(type);
        mouse.SetPosition(client);
        // The button state matches the event as in a real click: down for the press, up for the
        // release.
        mouse.m_leftDown = type == wxEVT_LEFT_DOWN;
        mouse.SetEventObject(preview);
        preview->ProcessWindowEvent(mouse);
    }
    tlv::test::PumpPending();
    const auto objects = PointsOf(w);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]->GetPosition(), image);
    EXPECT_EQ(StoredPos(s.Params(), 0), image);
    // A first point of opacity 0 would have left the base effect at 100, so 0 shows which kind of
    // point the tool added.
    EXPECT_EQ(StoredInt(s.Params(), ControlPointParameters::BaseName(kFilter)), 0);  // a 100 % point
    EXPECT_TRUE(w->GetArmedAddPoint().empty());  // one point per arming
}
