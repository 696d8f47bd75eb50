// The control-point panel on a shown frame, over one filter's overlay list.
#include "filter_host/IPMHostFilterControlPointArea.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <wx/frame.h>
#include <wx/sizer.h>

#include "controls/BigIconicButton.h"
#include "controls/ListBox.h"
#include "controls/Localization.h"
#include "controls/SkinArt.h"
#include "controls/Slider.h"
#include "controls/TextualButton.h"
#include "controls/Twirler.h"
#include "core/DynamicParameters.h"
#include "filter_host/ControlPointAreaArt.h"
#include "preview/PreviewArt.h"
#include "preview/PreviewChildGenericControlPoint.h"
#include "support/GuiTest.h"

namespace {

using tlv::test::PumpPending;

// A namespace-scope object, so the lambda is handed over during static initialisation, before a
// test body runs. Both Register calls stand ahead of SkinArt::Build; keep that order.
const tlv::test::GuiStartHook skins([] {
    ControlPointAreaArt::Register();
    PreviewArt::Register();
    SkinArt::Build();
});

// Stands in front of the panel's parameter names, as in "tlv3::Fake.SliderBaseEffect". The builder
// gets the same id in LoadText, so the two must stay equal for the tests to find the parameters.
const wxString kId = "tlv3::Fake";

// Counts what the overlay list tells its listeners.
struct Recorder : PreviewUpdateListener {
    // Keeps the event codes in order of arrival, so a test can count one code or compare the whole
    // sequence.
    void OnUpdate(PreviewChildObjectList*, const PreviewChildEvent& event, PreviewChildObject*, const wxRect&) override {
        codes.push_back(event.GetCode());
    }
    int Count(int code) const { return int(std::count(codes.begin(), codes.end(), code)); }
    std::vector<int> codes;
};

// Records the control events the builder routes to the main window.
struct Sink : wxEvtHandler {
    // Stores window ids, which are not fixed in the test; the fixture's `names` map turns an id
    // back into its parameter name.
    void OnControlEvent(wxEvent& event) { ids.push_back(event.GetId()); }
    std::vector<int> ids;
};

// Puts one panel over an empty overlay list on a shown frame. Texts, parameters, list and builder
// are prepared before the panel is constructed, because its constructor takes them and the tests
// look at its state straight afterwards.
struct AreaFixture {
    AreaFixture(bool open = false) {
        FreeLocalization();
        InitLocalization("en", "us", false);
        LoadLocalizationBuffer(GetBuiltInHostLocalization(), "@IPMHost");
        LoadLocalizationBuffer(GetBuiltInControlsLocalization(), "@CommonCtrl");
        // Written before the panel is constructed, so that it starts open. With `open` false the
        // key stays absent, which StartsEmptyWithItsParameters checks.
        if (open) parameters.SetBool(kId + ".controlPointTab.open", true, false);
        types["selection"] = GetSelectionControlPointType();
        lists.push_back(&list);
        // The cast turns a pointer to a Sink member into the builder's callback type. It is valid
        // because the handler passed with it really is a Sink.
        builder = std::make_unique<XMLUIBuilder>(&sink, static_cast<XMLUIBuilder::Callback>(&Sink::OnControlEvent),
                                                 names, parameters, &lists);
        builder->LoadText("<root><uidescription/></root>", kId);
        frame = new wxFrame(nullptr, wxID_ANY, "control points", wxPoint(0, 0), wxSize(300, 520));
        frame->SetBackgroundColour(wxColour(53, 53, 53));
        frame->SetSizer(new wxBoxSizer(wxVERTICAL));
        XMLUIBuildContext context{builder.get(), &builder->GetRegistry(), frame, wxString()};
        area = new IPMHostFilterControlPointArea(frame, wxID_ANY, context, wxDefaultPosition, wxDefaultSize,
                                                 wxTAB_TRAVERSAL, "ControlPointArea", &parameters, &lists, 0);
        frame->GetSizer()->Add(area, 0, wxEXPAND);
        frame->Show();
        frame->Layout();
        PumpPending();
    }
    // The frame goes first, since its panel listens to the list. wxWidgets defers the deletion of
    // a frame, so pending events are pumped before DeleteAll removes the points. A test that
    // destroyed the frame itself must have set `frame` to null.
    ~AreaFixture() {
        if (frame != nullptr) frame->Destroy();
        PumpPending();
        list.DeleteAll();
    }
    // The point gets its list in the constructor, so there is no separate add call. The list
    // deletes it in the fixture's destructor unless a test removes it first.
    PreviewChildGenericControlPoint* AddPoint(wxPoint at, double opacity) {
        auto* p = new PreviewChildGenericControlPoint(&list, wxRect(0, 0, 800, 600), frame->GetFont(), at, types,
                                                      "selection");
        p->SetValue("opacity", opacity);
        // SetValue alone does not refresh the row; this announcement does.
        list.NotifyValueChanged(p, "opacity", opacity, 0);
        return p;
    }
    // Reads the texts the list box really shows, so with no points the result is one placeholder
    // row and not an empty vector.
    std::vector<wxString> Rows() const {
        std::vector<wxString> rows;
        for (unsigned i = 0; i < area->GetListBox()->GetCount(); ++i) rows.push_back(area->GetListBox()->GetString(int(i)));
        return rows;
    }
    // A click's outcome in the rows, as the list box reports it.
    void SelectRows(std::initializer_list<int> rows) {
        ListBox* box = area->GetListBox();
        // Clears the old selection; each later call then adds a row, so {0, 2} leaves rows 0 and 2
        // selected.
        box->SetSelection(-1);
        for (int r : rows) box->SetSelection(r);
        wxCommandEvent event(wxEVT_COMMAND_LISTBOX_SELECTED, box->GetId());
        event.SetEventObject(box);
        box->GetEventHandler()->ProcessEvent(event);
    }

    // Members are destroyed in reverse order, so the builder goes before the parameters, names,
    // lists and sink it was given. Keep it declared below them.
    DynamicParametersHostIPM parameters;
    ControlParamNameMap names;
    ControlPointTypeMap types;
    PreviewChildObjectList list{1, "points"};
    OverlayListArray lists;
    Sink sink;
    std::unique_ptr<XMLUIBuilder> builder;
    // Freed through Destroy and not delete; `area` is its child and goes with it.
    wxFrame* frame = nullptr;
    IPMHostFilterControlPointArea* area = nullptr;
};

}  // namespace

TEST(ControlPointArea, StartsEmptyWithItsParameters) {
    AreaFixture f;
    EXPECT_EQ(f.Rows(), std::vector<wxString>{"0 Control Points used"});
    EXPECT_FALSE(f.area->GetListBox()->IsEnabled());
    EXPECT_FALSE(f.area->GetResetButton()->IsEnabled());
    EXPECT_FALSE(f.area->GetDeleteButton()->IsEnabled());
    EXPECT_EQ(f.parameters.GetInt(kId + ".SliderBaseEffect"), 100);
    EXPECT_EQ(f.area->GetEffectSlider()->GetValue(), 100);
    EXPECT_FALSE(f.parameters.Has(kId + ".controlPointTab.open"));
    EXPECT_FALSE(f.area->GetTwirler()->IsOpen());
    // The closed panel shows the button whose parameter is BtnAddSelectionCP100Small, as the click
    // further down proves, and hides its sibling.
    EXPECT_TRUE(f.area->GetAddButton(true, true)->IsShownOnScreen());
    EXPECT_FALSE(f.area->GetAddButton(true, false)->IsShownOnScreen());
    tlv::test::SaveScreenshot(f.frame, "control-point-panel-closed");
    for (const char* b : {"BtnAddSelectionCP100", "BtnAddSelectionCP100Small", "BtnAddSelectionCP0", "BtnAddSelectionCP0Small"}) {
        // Starts as true so that the false expected below must have come from ReadBool.
        bool value = true;
        EXPECT_TRUE(f.parameters.ReadBool(kId + "." + b, &value)) << b;
        EXPECT_FALSE(value);
    }
    // Every bound control is in the name map and its events reach the main window.
    for (const char* name : {"BtnAddSelectionCP100", "BtnAddSelectionCP0Small", "SliderBaseEffect",
                             "BtnClearControlPoints", "BtnDeleteControlPoint", "controlPointTab"}) {
        // The map goes from window id to parameter name, so the search is by value.
        const auto it = std::find_if(f.names.begin(), f.names.end(),
                                     [&](const auto& e) { return e.second == kId + "." + name; });
        EXPECT_NE(it, f.names.end()) << name;
    }
    BigIconicButton* add = f.area->GetAddButton(true, true);
    wxCommandEvent click(wxEVT_COMMAND_BUTTON_CLICKED, add->GetId());
    click.SetEventObject(add);
    add->GetEventHandler()->ProcessEvent(click);
    // Stops the test here if no event arrived, because back() on an empty vector is undefined.
    ASSERT_FALSE(f.sink.ids.empty());
    EXPECT_EQ(f.names[f.sink.ids.back()], kId + ".BtnAddSelectionCP100Small");
    // The parameter moves the slider it is bound to.
    f.parameters.SetInt(kId + ".SliderBaseEffect", 40, true);
    EXPECT_EQ(f.area->GetEffectSlider()->GetValue(), 40);
}

TEST(ControlPointArea, RowsFollowThePoints) {
    AreaFixture f;
    PreviewChildGenericControlPoint* first = f.AddPoint(wxPoint(100, 100), 100);
    EXPECT_EQ(f.Rows(), std::vector<wxString>{"Control Point 1 - 100%"});
    EXPECT_TRUE(f.area->GetListBox()->IsEnabled());
    EXPECT_TRUE(f.area->GetResetButton()->IsEnabled());
    EXPECT_FALSE(f.area->GetDeleteButton()->IsEnabled());
    first->SetValue("opacity", 37.6);
    f.list.NotifyValueChanged(first, "opacity", 37.6, 0);
    // The opacity is rounded to a whole percentage: 37.6 gives 38.
    EXPECT_EQ(f.Rows(), std::vector<wxString>{"Control Point 1 - 38%"});

    // A move (codes 1 and 2) leaves the rows alone, even when a value changed unannounced.
    first->SetValue("opacity", 10);
    first->NotifyChanged(first->GetRect(), true, false, 0);
    first->NotifyChanged(first->GetRect(), true, true, 0);
    EXPECT_EQ(f.Rows(), std::vector<wxString>{"Control Point 1 - 38%"});

    // RemoveChild does not delete the point, so the test does. A point deleted while still listed
    // would be deleted again by the fixture's DeleteAll.
    f.list.RemoveChild(first);
    delete first;
    EXPECT_EQ(f.Rows(), std::vector<wxString>{"0 Control Points used"});
    EXPECT_FALSE(f.area->GetListBox()->IsEnabled());
    EXPECT_FALSE(f.area->GetResetButton()->IsEnabled());
}

TEST(ControlPointArea, SelectionBothWaysWithoutEcho) {
    AreaFixture f;
    std::vector<PreviewChildGenericControlPoint*> points;
    // The opacities are 100, 60 and 20, and the points stand side by side.
    for (int i = 0; i < 3; ++i) points.push_back(f.AddPoint(wxPoint(100 + 150 * i, 200), 100 - 40 * i));
    // Joins after the points are made, so their creation and value events are not in its codes.
    Recorder recorder;
    f.list.AddListener(&recorder);

    // Two rows selected: both points selected, each told once.
    f.SelectRows({0, 2});
    EXPECT_TRUE(points[0]->IsSelected());
    EXPECT_FALSE(points[1]->IsSelected());
    EXPECT_TRUE(points[2]->IsSelected());
    EXPECT_EQ(recorder.Count(PreviewChildEvent::kSelected), 2);
    EXPECT_TRUE(f.area->GetDeleteButton()->IsEnabled());

    // A point selected in the preview marks its row, and the rows send nothing back.
    recorder.codes.clear();
    points[1]->Select(true);
    EXPECT_TRUE(f.area->GetListBox()->IsSelected(1));
    // Compares the whole sequence: if marking the row selected the point again, a second code
    // would appear.
    EXPECT_EQ(recorder.codes, std::vector<int>{PreviewChildEvent::kSelected});
    points[0]->Select(false);
    points[1]->Select(false);
    points[2]->Select(false);
    EXPECT_FALSE(f.area->GetListBox()->IsSelected(0));
    EXPECT_FALSE(f.area->GetDeleteButton()->IsEnabled());
    // The recorder is a local declared after the fixture, so it dies first. Left registered, it
    // would be a dangling listener when the fixture deletes the points.
    f.list.RemoveListener(&recorder);
}

TEST(ControlPointArea, DestroyedPanelIsToldNothing) {
    auto f = std::make_unique<AreaFixture>();
    PreviewChildGenericControlPoint* p = f->AddPoint(wxPoint(50, 50), 100);
    f->frame->Destroy();  // the panel goes with its frame
    // Destroy only schedules the deletion; without this the panel would still exist during the
    // calls below.
    PumpPending();
    // The list outlives the panel: these reach no destroyed window (ASan proves it).
    p->SetValue("opacity", 20);
    f->list.NotifyValueChanged(p, "opacity", 20, 0);
    p->Select(true);
    // Nor does a parameter write.
    f->parameters.SetInt(kId + ".SliderBaseEffect", 10, true);
    f->parameters.SetBool(kId + ".BtnAddSelectionCP0", true, true);
    // Keeps the fixture's destructor from destroying the frame a second time.
    f->frame = nullptr;
    EXPECT_EQ(f->parameters.GetInt(kId + ".SliderBaseEffect"), 10);
}

TEST(ControlPointArea, ScreenshotWithThreePoints) {
    // Opens the panel from its stored parameter, so the screenshot shows the rows of points at
    // full, zero and fractional opacity.
    AreaFixture f(true);
    EXPECT_TRUE(f.area->GetTwirler()->IsOpen());
    f.AddPoint(wxPoint(100, 100), 100);
    f.AddPoint(wxPoint(300, 100), 0);
    f.AddPoint(wxPoint(200, 300), 37.6);
    f.SelectRows({1});
    f.frame->Layout();
    PumpPending();
    EXPECT_EQ(f.Rows(), (std::vector<wxString>{"Control Point 1 - 100%", "Control Point 2 - 0%", "Control Point 3 - 38%"}));
    tlv::test::SaveScreenshot(f.frame, "control-point-panel");
}
