// The filter panel host builds each filter's panel once and keeps it; the name bar steps
// through the filter list with wrap-around.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "PanelTestSupport.h"
#include "controls/IconicButton.h"
#include "controls/ShadowLabel.h"
#include "controls/Slider.h"
#include "filter_host/FilterModuleManager.h"
#include "filter_host/IPMHostFilterDialog.h"
#include "filter_host/IPMHostFilterNamePanel.h"
#include "preview/FilterObject.h"
#include "support/GuiTest.h"

namespace {

// Members initialise in declaration order: manager and builder are made from the addresses and
// references of parameters, names and sink, so these stand before them. The body then makes the
// windows, and the host dialog gets pointers to manager and builder, so both must outlive it.
struct HostFixture {
    HostFixture() {
        manager.LoadFilterModule("", true);
        frame = new wxFrame(nullptr, wxID_ANY, "host", wxPoint(0, 0), wxSize(300, 700));
        host = new IPMHostFilterDialog(frame, wxID_ANY, &manager, &builder);
        frame->SetSizer(new wxBoxSizer(wxVERTICAL));
        frame->GetSizer()->Add(host, 1, wxEXPAND);
        frame->Show();
    }
    // Destroying a top-level window only queues it for deletion; the pump carries that out. Since
    // a destructor body runs before the members go, the host dialog is gone while manager and
    // builder still exist.
    ~HostFixture() {
        frame->Destroy();
        tlv::test::PumpPending();
    }
    DynamicParametersHostIPM parameters;
    ControlParamNameMap names;
    paneltest::EventSink sink;
    FilterModuleManager manager{nullptr, &parameters, wxSize(64, 48), wxRect(0, 0, 64, 48), kModeRGB};
    XMLUIBuilder builder{&sink, static_cast<XMLUIBuilder::Callback>(&paneltest::EventSink::OnControlEvent), names,
                         parameters, nullptr};
    wxFrame* frame;
    IPMHostFilterDialog* host;
};

// The map runs from window id to parameter name, so the lookup by name is a linear search that
// stops at the first match. The id is then looked for only below the host dialog. The result is
// null when the name is unmapped, when no window has the id, or when that window is not a Slider.
Slider* SliderOf(HostFixture& h, const wxString& parameter) {
    for (const auto& [id, name] : h.names)
        if (name == parameter) return dynamic_cast<Slider*>(wxWindow::FindWindowById(id, h.host));
    return nullptr;
}

TEST(FilterPanelHost, BuildsOnceAndKeepsEachPanel) {
    HostFixture h;
    h.host->ShowFilter("tlv3::Fog");
    wxWindow* fog = h.host->GetCurrentPanel();
    ASSERT_NE(fog, nullptr);
    EXPECT_EQ(fog->GetName(), "Fog:Panel");
    // Taken between the two shows, so that entries added by a second build would appear as growth
    // of the map.
    const std::size_t mapped = h.names.size();
    h.host->ShowFilter("tlv3::Fog");
    EXPECT_EQ(h.host->GetCurrentPanel(), fog);
    EXPECT_EQ(h.host->GetPanelCount(), 1u);
    EXPECT_EQ(h.names.size(), mapped) << "the second show builds nothing";

    Slider* fogSlider = SliderOf(h, "tlv3::Fog.slider1val");
    ASSERT_NE(fogSlider, nullptr);
    // One step above the minimum gives a position that can be told from the lowest one. The value
    // is read back rather than computed, so the later comparison holds for whatever the slider
    // actually accepted.
    fogSlider->SetValue(fogSlider->GetMin() + 1, false);
    const int moved = fogSlider->GetValue();
    h.host->ShowFilter("tlv3::Sunshine");
    wxWindow* sunshine = h.host->GetCurrentPanel();
    EXPECT_NE(sunshine, fog);
    EXPECT_FALSE(fog->IsShown());
    // Coming back must show the very window that was hidden, with the slider where it was left. A
    // panel destroyed and rebuilt on each switch would lose that position.
    h.host->ShowFilter("tlv3::Fog");
    EXPECT_EQ(h.host->GetCurrentPanel(), fog);
    EXPECT_TRUE(fog->IsShown());
    EXPECT_FALSE(sunshine->IsShown());
    EXPECT_EQ(fogSlider->GetValue(), moved);
    EXPECT_EQ(h.host->GetPanelCount(), 2u);
    // The description had no control-point types of its own.
    EXPECT_FALSE(h.manager.HasControlPoints("tlv3::Fog"));
    // HasControlPoints is false for this filter, yet its type map exists and holds a "selection"
    // entry. A map with entries therefore does not imply that HasControlPoints is true.
    ControlPointTypeMap* types = h.manager.GetControlPointTypes("tlv3::Fog");
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(types->count("selection"), 1u);
}

// An id with no panel of its own still gets a window, named from the part after "::" plus
// ":Panel". It is counted and kept like a real panel, so a second show returns the same pointer
// and the count stays 1.
TEST(FilterPanelHost, FilterWithoutPanelGetsAMessageOnce) {
    HostFixture h;
    h.host->ShowFilter("tlv3::NoSuchFilter");
    wxWindow* empty = h.host->GetCurrentPanel();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetName(), "NoSuchFilter:Panel");
    h.host->ShowFilter("tlv3::NoSuchFilter");
    EXPECT_EQ(h.host->GetCurrentPanel(), empty);
    EXPECT_EQ(h.host->GetPanelCount(), 1u);
    tlv::test::PumpPending();
    tlv::test::SaveScreenshot(h.frame, "panel-host-empty");
}

// A name bar inside a frame that plays the window listening for filter switches. Each switch is
// stored with its event string and the bar's index at that moment.
struct BarFixture {
    BarFixture() {
        frame = new wxFrame(nullptr, wxID_ANY, "bar", wxPoint(0, 0), wxSize(300, 54));
        bar = new IPMHostFilterNamePanel(frame, 4242);
        frame->SetSizer(new wxBoxSizer(wxVERTICAL));
        frame->GetSizer()->Add(bar, 1, wxEXPAND);
        // Command events climb from a child to its parents, so the arrows' own clicks could arrive
        // here too; only events with the bar's id, 4242, are kept. The index is read inside the
        // handler because a later read could not tell whether the bar moved before or after the
        // event was sent.
        frame->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
            if (e.GetId() == 4242) switched.push_back({e.GetString(), bar->GetCurrentIndex()});
        });
        frame->Show();
        frame->Layout();
    }
    // The button handler captures this, so the frame has to be deleted by the pump while the
    // fixture's members are still alive.
    ~BarFixture() {
        frame->Destroy();
        tlv::test::PumpPending();
    }
    // Ids and labels are parallel lists: the label at a position belongs to the id at the same
    // position, so both need the same length.
    void List(std::initializer_list<const char*> ids, std::initializer_list<const char*> labels) {
        wxArrayString i, n;
        for (const char* id : ids) i.Add(id);
        for (const char* l : labels) n.Add(l);
        bar->SetFilterList(i, n, "Traditional");
    }
    wxFrame* frame;
    IPMHostFilterNamePanel* bar;
    std::vector<std::pair<wxString, int>> switched;  // event string, current index when it arrived
};

TEST(FilterNameBar, NeighboursWrapAround) {
    BarFixture b;
    wxString name, id;
    EXPECT_FALSE(b.bar->GetNeighbour(&name, &id, false)) << "an empty list has no neighbour";
    EXPECT_FALSE(b.bar->GetPreviousButton()->IsEnabled());

    // With a single entry, a step either way wraps onto that entry, and the next arrow stays
    // enabled.
    b.List({"tlv3::A"}, {"Alpha"});
    b.bar->SelectFilter("tlv3::A");
    EXPECT_EQ(b.bar->GetPreviousButton()->GetEventString(), "tlv3::A");
    EXPECT_EQ(b.bar->GetNextButton()->GetEventString(), "tlv3::A");
    EXPECT_TRUE(b.bar->GetNextButton()->IsEnabled());

    b.List({"tlv3::A", "tlv3::B", "tlv3::C"}, {"Alpha", "Beta", "Gamma"});
    // The middle case without wrapping: from index 1 of three, previous is index 0 and next is
    // index 2. The arrow's tooltip carries the neighbour's label, its event string the neighbour's
    // id.
    b.bar->SelectFilter("tlv3::B");
    EXPECT_EQ(b.bar->GetNameLabel()->GetLabel(), "Beta");
    EXPECT_EQ(b.bar->GetPreviousButton()->GetEventString(), "tlv3::A");
    EXPECT_EQ(b.bar->GetNextButton()->GetEventString(), "tlv3::C");
    EXPECT_EQ(b.bar->GetPreviousButton()->GetToolTipText(), "Alpha");
    // Now both ends: from index 2 the next step wraps to 0, and from index 0 the previous step
    // wraps to 2.
    b.bar->SelectFilter("tlv3::C");
    EXPECT_EQ(b.bar->GetNextButton()->GetEventString(), "tlv3::A");
    b.bar->SelectFilter("tlv3::A");
    EXPECT_EQ(b.bar->GetPreviousButton()->GetEventString(), "tlv3::C");
    // An id not in the list leaves the current filter.
    b.bar->SetFilter("tlv3::Z");
    // Index 0 is tlv3::A, left current by the last SelectFilter.
    EXPECT_EQ(b.bar->GetCurrentIndex(), 0);
    // A name not in the list is shown but not made current.
    b.bar->SetDisplayedFilter("Elsewhere");
    EXPECT_EQ(b.bar->GetNameLabel()->GetLabel(), "Elsewhere");
    EXPECT_EQ(b.bar->GetCurrentIndex(), 0);
}

// The bar asks for the width that holds the longest name of its list whole (the label falls
// back to its smaller font where the larger does not fit): at that width the longest name's
// letters end before the label's edge. As wide as its arrows alone, the column cut a long
// name ("Adoucisseur de peau dynamique" at 150 %).
TEST(FilterNameBar, AsksForTheWidthOfItsLongestName) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bar", wxPoint(0, 0), wxSize(100, 54));
    auto* bar = new IPMHostFilterNamePanel(frame, 4242);
    frame->SetSizer(new wxBoxSizer(wxVERTICAL));
    frame->GetSizer()->Add(bar, 1, wxEXPAND);
    wxArrayString ids, names;
    for (const char* id : {"tlv3::A", "tlv3::B", "tlv3::C"}) ids.Add(id);
    for (const char* name : {"Fog", "A Dynamic Softener Of Skin In Daylight", "Ink"}) names.Add(name);
    bar->SetFilterList(ids, names, "All");
    bar->SelectFilter("tlv3::B");
    // The minimum width is asked for only after the list is set, because it depends on the names.
    // The client size is set rather than the window size, so the frame's borders take nothing from
    // the bar.
    frame->SetClientSize(bar->GetEffectiveMinSize().x, 54);
    frame->Show();
    ShadowLabel* label = bar->GetNameLabel();
    // The columns where the name's letters stand out from the label's ground (its left margin).
    const auto inked = [](const wxImage& shot) {
        // These start values mean that nothing was found: first lies past the right edge and last
        // before the left one, so last >= 0 tells that some column holds ink.
        int first = shot.GetWidth(), last = -1;
        // Column 1 is the reference below, so a narrower image cannot be measured.
        if (shot.GetWidth() < 2) return std::make_pair(first, last);
        // Each row is compared with its own pixel in column 1, so a ground that shades from top to
        // bottom does not count as ink. With a ground green of 41, a letter pixel of 200 differs
        // by 159 and counts, while a faint edge of 70 differs by 29 and does not.
        for (int y = 0; y < shot.GetHeight(); ++y)
            for (int x = 0; x < shot.GetWidth(); ++x)
                if (std::abs(shot.GetGreen(x, y) - shot.GetGreen(1, y)) > 40) first = std::min(first, x), last = std::max(last, x);
        return std::make_pair(first, last);
    };
    // The label may not be painted yet when the frame is first shown, so captures are repeated
    // until one holds ink.
    ASSERT_TRUE(tlv::test::PumpUntil([&] {
        const wxImage shot = tlv::test::CaptureWindow(label);
        return shot.IsOk() && inked(shot).second >= 0;
    })) << "the name shows, in a label " << label->GetSize().x << " wide";
    const wxImage shot = tlv::test::CaptureWindow(label);
    const auto [first, last] = inked(shot);
    EXPECT_GT(first, 1);
    // In a label 200 wide the last inked column may be 197 at most, which leaves columns 198 and
    // 199 clear. A name cut off by the edge would run into them.
    EXPECT_LT(last, shot.GetWidth() - 2) << "the name ends before the label's edge, " << shot.GetWidth() << " wide";
    tlv::test::SaveScreenshot(frame, "panel-namebar-longest");
    frame->Destroy();
    tlv::test::PumpPending();
}

// Indexes 1 and 2 share the label "Twin". Selecting tlv3::C makes index 1 current, the first entry
// with that label, so the next arrow points at index 2, which is tlv3::C itself.
TEST(FilterNameBar, SameDisplayNameMakesTheFirstCurrent) {
    BarFixture b;
    b.List({"tlv3::A", "tlv3::B", "tlv3::C", "tlv3::D"}, {"Alpha", "Twin", "Twin", "Delta"});
    b.bar->SelectFilter("tlv3::C");
    EXPECT_EQ(b.bar->GetCurrentIndex(), 1);
    EXPECT_EQ(b.bar->GetNextButton()->GetEventString(), "tlv3::C");
}

TEST(FilterNameBar, ArrowClickMovesTheBarBeforeTheWindowHears) {
    BarFixture b;
    b.List({"tlv3::A", "tlv3::B", "tlv3::C"}, {"Alpha", "Beta", "Gamma"});
    b.bar->SelectFilter("tlv3::C");
    tlv::test::PumpPending();
    tlv::test::SaveScreenshot(b.frame, "panel-namebar");
    IconicButton* next = b.bar->GetNextButton();
    // The click is made by hand with what a real one carries: the arrow's id and its event string,
    // the neighbour's id. ProcessEvent runs the handlers before it returns, so no pump is needed
    // before the checks.
    wxCommandEvent click(wxEVT_BUTTON, IPMHostFilterNamePanel::kNextId);
    click.SetString(next->GetEventString());
    next->GetEventHandler()->ProcessEvent(click);
    // An assertion that ends the test, since the lines below index the first element.
    ASSERT_EQ(b.switched.size(), 1u);
    EXPECT_EQ(b.switched[0].first, "tlv3::A");
    EXPECT_EQ(b.switched[0].second, 0) << "the bar shows the neighbour before the window switches";
    EXPECT_EQ(b.bar->GetNameLabel()->GetLabel(), "Alpha");
    // The arrows are aimed anew after the move: from index 0 the next one is index 1.
    EXPECT_EQ(b.bar->GetNextButton()->GetEventString(), "tlv3::B");
}

}  // namespace
