// The curve editor driven by synthesized mouse events: its edge cases as one table, the
// curve table it hands out, parameter pushes, and the notices it queues.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <cmath>

#include "controls/RealInput.h"
#include "core/NotificationEvent.h"
#include "dialogs/SplineControl.h"
#include "support/GuiTest.h"
#include "support/RealPointer.h"

namespace {

// Feeds mouse events and named values to a curve control and compares the points, selection,
// cursor, pixels and notices that come back with expected ones. Each test builds its own Editor,
// which opens a frame, gives four channels the same two-point diagonal and records the notices
// that reach the parent panel. Points and selection can be read straight after an event, but
// notices are queued, so a test pumps them in through PumpNotices first. The last test drives the
// real pointer instead.
struct Notice {
    wxString name;
    int channel;
};

// A panel holding the editor as the panel builder makes it.
class Editor {
public:
    Editor() {
        frame = new wxFrame(nullptr, wxID_ANY, "curve", wxPoint(40, 40), wxSize(260, 240));
        auto* panel = new wxPanel(frame);
        panel->SetBackgroundColour(wxColour(53, 53, 53));
        // The size given is that of the curve box; with a margin of 10 on each side the window
        // comes out 180 by 180, which the paint test checks.
        control = new SplineControl(panel, 4711, wxPoint(20, 20), wxSize(160, 160), 0, wxDefaultValidator, 10, 10);
        for (const char* name : {"luminance", "red", "green", "blue"}) control->AddChannel(name);
        control->SetMaxPoints(20);
        control->SetCurveName("splinecurve");
        for (int i = 0; i < 4; ++i) {
            control->GetChannelCurve(i)->SetClampEnds(true);
            SetPoints(i, {{0, 160}, {160, 0}});
        }
        panel->Bind(EVT_NOTIFICATION, &Editor::OnNotice, this);
        frame->Show();
        tlv::test::PumpUntil([&] { return control->IsShownOnScreen(); });
        tlv::test::PumpPending();
        // Anything queued while setting up has just been delivered; dropping it makes the counts
        // in the tests start at zero.
        notices.clear();
    }
    ~Editor() {
        // Notices still queued must not reach this object once it is gone.
        tlv::test::PumpPending();
        // Destroy only marks a top-level window for later deletion, so the panel can outlive this
        // object and must lose its handler first.
        control->GetParent()->Unbind(EVT_NOTIFICATION, &Editor::OnNotice, this);
        frame->Destroy();
    }
    void OnNotice(NotificationEvent& e) {
        EXPECT_EQ(e.GetEventObject(), control);
        EXPECT_EQ(e.GetId(), 4711);
        notices.push_back({e.GetString(), e.GetInt()});
    }

    // Writes a channel directly, without mouse handling. The count is set again after the points
    // so that the list alone decides it, the selection is dropped because an old index may no
    // longer fit, and the coefficients come last because they follow from the points. An empty
    // list leaves a curve without points.
    void SetPoints(int channel, const std::vector<wxPoint>& points) {
        SplineChannel* curve = control->GetChannelCurve(channel);
        curve->SetPointCount(0);
        for (std::size_t i = 0; i < points.size(); ++i) curve->SetPoint(int(i), points[i]);
        curve->SetPointCount(int(points.size()));
        curve->SetSelectedIndex(-1);
        curve->ComputeCoefficients();
    }
    std::vector<wxPoint> Points(int channel = 0) const {
        std::vector<wxPoint> out;
        const SplineChannel* curve = control->GetChannelCurve(channel);
        for (int i = 0; i < curve->GetPointCount(); ++i)
            out.emplace_back(int(curve->GetPoint(i)->x), int(curve->GetPoint(i)->y));
        return out;
    }
    // Box coordinates; the control adds its margins.
    void Send(wxEventType type, wxPoint box, bool leftDown, bool alt = false) {
        wxMouseEvent event(type);
        event.SetPosition(box + control->GetMargins());
        // A hand-made event starts with its buttons up, so the state has to be set here for a
        // motion to count as a drag.
        event.m_leftDown = leftDown;
        event.m_altDown = alt;
        event.SetEventObject(control);
        control->GetEventHandler()->ProcessEvent(event);
    }
    void Press(wxPoint p, bool alt = false) { Send(wxEVT_LEFT_DOWN, p, true, alt); }
    void Drag(wxPoint p) { Send(wxEVT_MOTION, p, true); }
    void Release(wxPoint p) { Send(wxEVT_LEFT_UP, p, false); }
    // Returns the total since construction, not the number of new arrivals, since the list is not
    // emptied between calls.
    std::size_t PumpNotices() {
        tlv::test::PumpPending();
        return notices.size();
    }

    wxFrame* frame;
    SplineControl* control;
    std::vector<Notice> notices;
};

}  // namespace

TEST(SplineControl, MouseEdgeCases) {
    using P = std::vector<wxPoint>;
    struct Case {
        const char* what;
        P start;
        std::function<void(Editor&)> act;
        P expected;
        int selected;
        std::size_t notices;
    };
    const P three = {{0, 160}, {80, 80}, {160, 0}};
    // Worked distances from the middle point (80, 80): (84, 86) is about 7.2 away and takes hold
    // of it; (82, 20) is 2 away in x but 60 in y, so the point is replaced; (80, 20) shares its x
    // exactly and changes nothing. A press at y -30 lands at y 0.
    const Case cases[] = {
        {"click on empty space adds a point", {{0, 160}, {160, 0}}, [](Editor& e) { e.Press({60, 60}); },
         {{0, 160}, {60, 60}, {160, 0}}, 1, 1},
        {"click within 10 selects and moves it", three, [](Editor& e) { e.Press({84, 86}); },
         {{0, 160}, {84, 86}, {160, 0}}, 1, 1},
        {"alt-click deletes and selects the point before", three, [](Editor& e) { e.Press({82, 82}, true); },
         {{0, 160}, {160, 0}}, 0, 1},
        {"at the x of a point but far from it adds nothing", three, [](Editor& e) { e.Press({80, 20}); }, three, -1,
         0},
        {"within 3 horizontally but far away replaces the point", three, [](Editor& e) { e.Press({82, 20}); },
         {{0, 160}, {82, 20}, {160, 0}}, 1, 1},
        {"outside the box acts at the nearest edge", {{0, 160}, {160, 0}}, [](Editor& e) { e.Press({100, -30}); },
         {{0, 160}, {100, 0}, {160, 0}}, 1, 1},
        {"dragging onto the neighbour deletes, nothing stays selected", three,
         [](Editor& e) {
             e.Press({80, 80});
             e.Drag({120, 70});
             // x 160 is where the last point stands, so the held point is deleted here. The four
             // events make three notices in all.
             e.Drag({160, 60});
             e.Release({160, 60});
         },
         {{0, 160}, {160, 0}}, -1, 3},
        {"the first point drags left to the edge", {{20, 150}, {160, 0}},
         [](Editor& e) {
             e.Press({20, 150});
             e.Drag({-40, 130});
         },
         {{0, 130}, {160, 0}}, 0, 2},
        {"pressed past its neighbour, the point stays selected", three, [](Editor& e) { e.Press({88, 80}); },
         {{0, 160}, {88, 80}, {160, 0}}, 1, 1},
    };
    for (const Case& c : cases) {
        Editor e;
        e.SetPoints(0, c.start);
        c.act(e);
        EXPECT_EQ(e.Points(), c.expected) << c.what;
        EXPECT_EQ(e.control->GetCurrentCurve()->GetSelectedIndex(), c.selected) << c.what;
        EXPECT_EQ(e.PumpNotices(), c.notices) << c.what;
        for (const Notice& n : e.notices) {
            EXPECT_EQ(n.name, "splinecurve");
            EXPECT_EQ(n.channel, 0);
        }
    }
}

TEST(SplineControl, PressPastANeighbourKeepsThatPointSelected) {
    Editor e;
    e.SetPoints(0, {{0, 160}, {80, 80}, {86, 60}, {160, 0}});
    // Within 10 of (86, 60) but left of its neighbour at 80: the point moves past it.
    e.Press({78, 62});
    const SplineChannel* curve = e.control->GetCurrentCurve();
    ASSERT_GE(curve->GetSelectedIndex(), 0);
    // Looked up through the selection because the move changes the order: x 78 now comes before
    // the neighbour at 80.
    const SplinePoint* selected = curve->GetPoint(curve->GetSelectedIndex());
    EXPECT_EQ(selected->x, 78);
    EXPECT_EQ(selected->y, 62);
    EXPECT_EQ(e.control->GetCursorKind(), wxCURSOR_SIZING);
    e.Release({78, 62});
    EXPECT_EQ(e.control->GetCursorKind(), wxCURSOR_ARROW);
}

TEST(SplineControl, FullCurveClickSelectsAndSendsNothing) {
    Editor e;
    std::vector<wxPoint> full;
    // Twenty points, the limit set in Editor, on the diagonal from (0, 160) to (152, 8). The press
    // at x 100 lies 4 from the columns at 96 and 104, outside the 3 within which a point is
    // replaced.
    for (int i = 0; i < 20; ++i) full.emplace_back(i * 8, 160 - i * 8);
    e.SetPoints(0, full);
    e.Press({100, 140});  // far from every point
    EXPECT_EQ(e.Points(), full);
    EXPECT_EQ(e.control->GetCurrentCurve()->GetSelectedIndex(), -1);
    e.Drag({120, 140});
    EXPECT_EQ(e.Points(), full);
    EXPECT_EQ(e.PumpNotices(), 0u);
}

TEST(SplineControl, DefaultTableAndPushes) {
    Editor e;
    std::vector<double> table(2048);
    double lo = -1, hi = -1;
    e.control->GetCurveTable(0, 2048, table.data(), &lo, &hi);
    for (int i = 0; i < 2048; ++i) ASSERT_NEAR(table[std::size_t(i)], i / 2047.0, 1e-9) << i;
    EXPECT_NEAR(lo, 0.0, 1e-9);
    EXPECT_NEAR(hi, 1.0, 1e-9);

    // As a file is read: the count, then the points. One queued notice per point.
    const int three = 3;
    // Setting the count queues no notice, as the total of 2 after the two point writes shows.
    e.control->SetValue("luminance.curvePointCount", 1, &three);
    int count = 0;
    EXPECT_TRUE(e.control->GetValue("luminance.curvePointCount", 1, &count));
    EXPECT_EQ(count, 3);
    const wxPoint point(80, 40);
    // Point numbers start at 1, so [3] is the last of three. The leading "filter." makes no
    // difference: the value is read back without it.
    e.control->SetValue("filter.luminance.curvePoint[3]", 4, &point);
    wxPoint back;
    EXPECT_TRUE(e.control->GetValue("luminance.curvePoint[3]", 4, &back));
    EXPECT_EQ(back, point);
    const wxPoint blue(40, 100);
    e.control->SetValue("blue.curvePoint[1]", 4, &blue);
    ASSERT_EQ(e.PumpNotices(), 2u);
    EXPECT_EQ(e.notices[0].channel, 0);
    EXPECT_EQ(e.notices[1].channel, 3);
    EXPECT_EQ(e.notices[1].name, "splinecurve");

    EXPECT_TRUE(e.control->GetValue("Luminance.CurvePointCount", 1, &count));  // names ignore case
    EXPECT_EQ(count, 3);

    // Out of range: refused.
    for (const int bad : {-1, 21, 1000000}) {
        // The limit is 20 points, so 21 is the first count too many; the channel keeps the 2 it
        // was set up with.
        e.control->SetValue("red.curvePointCount", 1, &bad);
        EXPECT_TRUE(e.control->GetValue("red.curvePointCount", 1, &count));
        EXPECT_EQ(count, 2) << bad;
    }
    for (const char* name : {"red.curvePoint[0]", "red.curvePoint[21]", "red.curvePoint[-2]", "red.curvePoint"})
        e.control->SetValue(name, 4, &point);
    EXPECT_EQ(e.control->GetChannelCurve(1)->GetPointCount(true), 2);
    EXPECT_FALSE(e.control->GetValue("luminance.curvePoint[4]", 4, &back));
    EXPECT_FALSE(e.control->GetValue("nosuch.curvePoint[1]", 4, &back));
    EXPECT_EQ(e.PumpNotices(), 2u);

    const int channel = 2;
    e.control->SetValue("curve.channel", 1, &channel);
    EXPECT_EQ(e.control->GetCurrentChannel(), 2);
    int current = -1;
    EXPECT_TRUE(e.control->GetValue("channel", 1, &current));
    EXPECT_EQ(current, 2);
}

TEST(SplineControl, PaintsGridCurveKnobsAndTheEmptyText) {
    Editor e;
    e.SetPoints(0, {{0, 160}, {50, 110}, {110, 40}, {160, 0}});
    e.control->GetCurrentCurve()->SetSelectedIndex(1);
    e.control->Refresh();
    tlv::test::PumpPending();
    const wxImage shot = tlv::test::CaptureWindow(e.control);
    ASSERT_TRUE(shot.IsOk());
    EXPECT_EQ(shot.GetSize(), wxSize(180, 180));
    EXPECT_EQ(shot.GetRed(2, 2), 32);                 // background
    EXPECT_EQ(shot.GetRed(10, 50), 56);               // border
    // Row 25 is y 15 in the box, well above the curve at this column and the quarter one, so only
    // the grid shows there.
    EXPECT_EQ(shot.GetRed(90, 25), 48);               // centre line
    EXPECT_EQ(shot.GetRed(10 + 40, 25), 43);          // quarter line
    // The knob's left edge is sampled, 5 pixels from the centre of the point at (50, 110).
    EXPECT_EQ(shot.GetRed(10 + 50 - 5, 10 + 110), 221);  // the selected knob's red outline
    tlv::test::SaveScreenshot(shot, "curve-editor");

    e.SetPoints(0, {});
    e.control->Refresh();
    tlv::test::PumpPending();
    const wxImage empty = tlv::test::CaptureWindow(e.control);
    int bright = 0;
    // Where the letters fall depends on the font, so the brightest pixel of the row counts; the
    // grid and border levels checked above stay at 56 or below.
    for (int x = 20; x < 160; ++x) bright = std::max<int>(bright, empty.GetRed(x, 90));
    EXPECT_GT(bright, 150);  // the text across the middle
    tlv::test::SaveScreenshot(empty, "curve-editor-empty");
}

// Two quick clicks through the X server, as a person's: the second press, which the toolkit
// hands over as a double click, is a press too. On empty space the first adds a point, the
// second takes hold of it where it stands: two changes announced, as two clicks apart make.
TEST(SplineControl, TheSecondPressOfADoubleClickIsAPress) {
    Editor e;
    const tlv::test::PointerKept kept;
    ctltest::RealMouse mouse(e.control);
    ASSERT_TRUE(mouse.MoveTo(wxPoint(80, 60) + e.control->GetMargins()));
    ASSERT_TRUE(mouse.DoubleClick());
    // Real input comes back through the X server at its own pace, so this polls until the running
    // total reaches two.
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return e.PumpNotices() >= 2; })) << e.notices.size() << " notice(s)";
    EXPECT_EQ(e.Points(), (std::vector<wxPoint>{{0, 160}, {80, 60}, {160, 0}}));
    EXPECT_EQ(e.control->GetCurrentCurve()->GetSelectedIndex(), 1);
}
