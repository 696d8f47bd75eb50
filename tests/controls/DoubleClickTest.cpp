// A double click as the X server delivers it (pressed from outside, not made up here):
// the toolkit drops the second press and sends down, up, double click, up. Every control
// that acts on a click takes it as two clicks, as GTK's buttons, check boxes and expanders
// do; the slider's thumb keeps a double click of its own and resets to its default.
#include <gtest/gtest.h>

#include <wx/bookctrl.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>

#include "ControlTestHelpers.h"
#include "RealInput.h"
#include "controls/BaseButton.h"
#include "controls/CheckBox.h"
#include "controls/ColourButton.h"
#include "controls/FoldPanel.h"
#include "controls/ImagePanel.h"
#include "controls/ListBox.h"
#include "controls/Slider.h"
#include "controls/Twirler.h"

namespace double_click {

using ctltest::Stage;

using ctltest::RealMouse;

// A control made for a row of the table: where a click lands on it, and whether what two
// clicks leave is right (a toggle back where it began).
struct Made {
    wxWindow* window;
    std::function<wxPoint()> at;  // asked once the stage is laid out
    std::function<bool()> leftRight = [] { return true; };
};

// A kind of control that acts on a click, and the event each click sends (from `id`).
struct Kind {
    const char* name;
    wxEventType event;
    std::function<Made(wxWindow* parent, int id)> make;
};

wxBitmap Filled(int w, int h, const wxColour& colour) {
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), colour.Red(), colour.Green(), colour.Blue());
    return wxBitmap(image);
}

// A fold panel of one open section whose header has an arrow and a check box.
struct FoldSection {
    FoldPanel* panel;
    wxPanel* content;
    FoldPanelButton* header;
    FoldSection(wxWindow* parent, int id, const wxString& label)
        : panel(new FoldPanel(parent, 0, true)),
          content(new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(100, 20))) {
        panel->SetId(id);
        panel->AddSection(label, content, true, 2, 2, 2, 2, nullptr, nullptr, false, true, false, "On or off", "",
                          label.Lower());
        panel->SetMinSize(wxSize(200, 60));
        header = panel->FindHeader(content);
    }
};

const Kind kKinds[] = {
    {"button (every button's base: Next, zoom, quick-save, control-point and dialog buttons)", wxEVT_BUTTON,
     [](wxWindow* parent, int id) {
         auto* b = new BaseButton(parent, id, "Next", wxDefaultPosition, wxSize(80, 24));
         return Made{b, [] { return wxPoint(40, 12); }};
     }},
    {"colour swatch", wxEVT_BUTTON,
     [](wxWindow* parent, int id) {
         auto* b = new ColourButton(parent, id, *wxRED, wxDefaultPosition, wxSize(20, 10));
         return Made{b, [] { return wxPoint(10, 5); }};
     }},
    {"check box", wxEVT_CHECKBOX,
     [](wxWindow* parent, int id) {
         auto* box = new CheckBox(parent, id, "Preview", false);
         return Made{box, [box] { return wxPoint(5, box->GetSize().y / 2); }, [box] { return !box->GetValue(); }};
     }},
    {"section header (Shadows / Highlights)", wxEVT_NOTEBOOK_PAGE_CHANGED,
     [](wxWindow* parent, int id) {
         auto* section = new Twirler(parent, id, 22);
         section->Build("Shadows / Highlights", new wxPanel(section, wxID_ANY, wxDefaultPosition, wxSize(100, 20)),
                        nullptr, false, false, true);
         return Made{section->GetHeader(), [] { return wxPoint(30, 5); }, [section] { return !section->IsOpen(); }};
     }},
    {"fold-out header (Loupe)", wxEVT_BUTTON,
     [](wxWindow* parent, int id) {
         const FoldSection f(parent, id, "Loupe");
         return Made{f.header, [] { return wxPoint(100, 10); },
                     [f] { return f.panel->IsSectionShown(f.content); }};
     }},
    {"fold-out header's check box", wxEVT_CHECKBOX,
     [](wxWindow* parent, int id) {
         const FoldSection f(parent, id, "Effect");
         FoldPanelButton* header = f.header;
         const bool before = header->GetEffect();
         return Made{header, [header] { return header->GetCheckBoxRect().GetPosition() + wxPoint(7, 7); },
                     [header, before] { return header->GetEffect() == before; }};
     }},
    {"view bar segment", wxEVT_RADIOBOX,
     [](wxWindow* parent, int id) {
         const wxBitmap normal[3] = {Filled(9, 7, *wxLIGHT_GREY), Filled(9, 7, *wxLIGHT_GREY), Filled(9, 7, *wxLIGHT_GREY)};
         auto* bar = new RadioButtonBar(parent, id, 3, normal, normal, wxArrayString());
         return Made{bar, [bar] { return wxPoint(bar->Geometry().SegmentX(1) + 5, 5); },
                     [bar] { return bar->GetSelection() == 1; }};
     }},
    {"radio group option", wxEVT_RADIOBOX,
     [](wxWindow* parent, int id) {
         wxArrayString labels;
         labels.Add("Linear");
         labels.Add("Radial");
         auto* group = new RadioButtonGroup(parent, id, 2, labels, wxArrayString());
         return Made{group, [group] { return wxPoint(group->OptionX(1) + 3, 3); },
                     [group] { return group->GetSelection() == 1; }};
     }},
    {"picture", wxEVT_BUTTON,
     [](wxWindow* parent, int id) {
         auto* picture = new ImagePanel(parent, id, Filled(20, 10, *wxBLUE), Filled(20, 10, *wxBLUE));
         return Made{picture, [] { return wxPoint(10, 5); }};
     }},
    {"list of points and choices (a row)", wxEVT_LISTBOX,
     [](wxWindow* parent, int id) {
         wxArrayString rows;
         rows.Add("Control point 1");
         rows.Add("Control point 2");
         auto* list = new ListBox(parent, id, wxDefaultPosition, wxSize(140, 40), rows);
         return Made{list, [list] { return wxPoint(30, list->GetRows()[1].GetBottom() - 2); },
                     [list] { return list->IsSelected(1) && !list->IsSelected(0); }};
     }},
    {"slider's check box", wxEVT_CHECKBOX,
     [](wxWindow* parent, int id) {
         auto* slider = new Slider(parent, id, 0, 20, 100, wxDefaultPosition, wxSize(200, -1), "Grain", "", 2, false, 7);
         return Made{slider, [slider] { return slider->GetParts().checkBox.GetPosition() + wxPoint(3, 3); },
                     [slider] { return !slider->IsChecked(); }};
     }},
};

}  // namespace double_click

TEST(RealDoubleClick, ArrivesAsDownUpDoubleClickUp) {
    using namespace double_click;
    Stage s;
    auto* probe = new wxWindow(s.panel, wxID_ANY, wxDefaultPosition, wxSize(120, 40));
    s.sizer->Add(probe, 0, wxALL, 20);
    std::vector<wxEventType> seen;
    const auto note = [&](wxMouseEvent& e) {
        seen.push_back(e.GetEventType());
        e.Skip();
    };
    probe->Bind(wxEVT_LEFT_DOWN, note);
    probe->Bind(wxEVT_LEFT_UP, note);
    probe->Bind(wxEVT_LEFT_DCLICK, note);
    s.Show();
    RealMouse mouse(probe);
    const std::vector<wxEventType> expected = {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_LEFT_UP};
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Each round 40 pixels on: its first press is too far from the last to pair with it.
        ASSERT_TRUE(mouse.MoveTo(wxPoint(20 + 40 * round, 20)));
        seen.clear();
        ASSERT_TRUE(mouse.DoubleClick());
        ASSERT_TRUE(tlv::test::PumpUntil([&] { return seen.size() >= expected.size(); }));
        tlv::test::PumpPending();
        EXPECT_EQ(seen, expected);
    }
}

// Each kind of control on one stage; each double-clicked in turn, far enough from the last
// that the toolkit pairs no press with another kind's.
TEST(RealDoubleClick, EveryControlThatActsOnAClickTakesItAsTwoClicks) {
    using namespace double_click;
    Stage s(wxSize(420, 720));
    std::vector<Made> made;
    int id = 800;
    for (const Kind& kind : kKinds) {
        made.push_back(kind.make(s.panel, id++));
        wxWindow* control = made.back().window;
        // The row's own window in the stage's column: the control, or the section or panel
        // that holds it.
        wxWindow* row = control;
        while (row->GetParent() != s.panel) row = row->GetParent();
        s.sizer->Add(row, 0, wxALL, 8);
    }
    std::map<std::pair<wxEventType, int>, int> heard;
    for (const auto& type : {wxEVT_BUTTON, wxEVT_CHECKBOX, wxEVT_RADIOBOX, wxEVT_LISTBOX})
        s.panel->Bind(type, [&](wxCommandEvent& e) {
            ++heard[{e.GetEventType(), e.GetId()}];
            e.Skip();
        });
    s.panel->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [&](wxBookCtrlEvent& e) {
        ++heard[{e.GetEventType(), e.GetId()}];
        e.Skip();
    });
    s.Show();

    for (size_t i = 0; i < made.size(); ++i) {
        const Kind& kind = kKinds[i];
        Made& m = made[i];
        SCOPED_TRACE(kind.name);
        int releases = 0, doubleClicks = 0;
        const auto count = [](int& n) {
            return [&n](wxMouseEvent& e) {
                ++n;
                e.Skip();
            };
        };
        m.window->Bind(wxEVT_LEFT_UP, count(releases));
        m.window->Bind(wxEVT_LEFT_DCLICK, count(doubleClicks));
        RealMouse mouse(m.window);
        ASSERT_TRUE(mouse.MoveTo(m.at()));
        ASSERT_TRUE(mouse.DoubleClick());
        ASSERT_TRUE(tlv::test::PumpUntil([&] { return releases >= 2; }));
        tlv::test::PumpPending();
        EXPECT_EQ(doubleClicks, 1) << "the second click came as a double click";
        EXPECT_EQ((heard[{kind.event, 800 + int(i)}]), 2) << "two clicks";
        EXPECT_TRUE(m.leftRight()) << "what two clicks leave";
    }
}

TEST(RealDoubleClick, TheSlidersThumbResetsToItsDefault) {
    using namespace double_click;
    Stage s;
    auto* slider = new Slider(s.panel, 703, 0, 20, 100, wxDefaultPosition, wxSize(200, -1), "Amount", "", 0, false, 7);
    ASSERT_TRUE(slider->SetValueText("50"));
    s.sizer->Add(slider, 0, wxALL, 12);
    ctltest::Recorder<> slides(s.panel, wxEVT_SLIDER);
    s.Show();
    // The thumb's tip: the first press arms the reset, the double click makes it.
    RealMouse onSlider(slider);
    const wxRect& thumb = slider->GetThumbRect();
    ASSERT_TRUE(onSlider.MoveTo(wxPoint(thumb.x + slider->GetThumbHeight() - 1, thumb.y + 3)));
    ASSERT_TRUE(onSlider.DoubleClick());
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return slider->GetValue() == 50; }));
    tlv::test::PumpPending();
    ASSERT_FALSE(slides.events.empty());
    EXPECT_EQ(slides.events.back().GetInt(), 50);
}
