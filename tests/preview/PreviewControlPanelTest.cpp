// The preview's tool bar: its start state from the settings (a table), what it saves, the
// tool and filter-browser events its parent hears, the view buttons and the Preview check
// box driving the preview, and the appearance button.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include <wx/frame.h>
#include <wx/memconf.h>
#include <wx/sizer.h>

#include "controls/CheckBox.h"
#include "controls/ComboBox.h"
#include "controls/ToolBarButton.h"
#include "core/NotificationEvent.h"
#include "preview/Preview.h"
#include "preview/PreviewControlPanel.h"
#include "preview/PreviewTestSupport.h"
#include "support/GuiTest.h"

using tlv::test::PlaneHost;
using tlv::test::PumpPending;
using tlv::test::SaveScreenshot;
namespace G = PreviewGeometry;

namespace {

// A frame acting as the parent, with the tool bar above a preview. The handlers are bound before
// the panel is made, since the panel sends its first events while it is being built; the settings
// are written earlier still, for the panel reads them then. The three vectors keep the events in
// order of arrival.
struct PanelFixture {
    explicit PanelFixture(const std::map<wxString, long>& stored, int colourSpace = 0) : host(600, 400, kModeRGB) {
        for (const auto& [key, value] : stored) settings.Write(key, value);
        frame = new wxFrame(nullptr, wxID_ANY, "panel", wxPoint(10, 10), wxSize(760, 260));
        frame->Bind(EVT_NOTIFICATION, [this](NotificationEvent& e) { tools.push_back(e.GetInt()); });
        frame->Bind(wxEVT_RADIOBOX, [this](wxCommandEvent& e) { browser.push_back(e.GetInt()); });
        frame->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& e) {
            // Command events climb from child to parent, so events of other combo boxes can arrive
            // here as well; only those with the panel's id, 1000, are counted.
            if (e.GetId() == 1000) modes.push_back(e.GetInt());
        });
        panel = new PreviewControlPanel(frame, 1000, colourSpace, &settings);
        preview = new Preview(frame, wxID_ANY, 0, 0, 1, &host.record, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, 0, wxDefaultPosition, wxSize(760, 200), false, 1, false, 0, nullptr);
        auto* column = new wxBoxSizer(wxVERTICAL);
        column->Add(panel, 0, wxEXPAND);
        column->Add(preview, 1, wxEXPAND);
        frame->SetSizer(column);
        frame->Show();
        frame->Layout();
        PumpPending();
    }
    ~PanelFixture() {
        // Destroy on a top-level window only schedules the deletion. Pumping events carries it out
        // while host and settings, which the windows were given pointers to, still exist.
        frame->Destroy();
        PumpPending();
    }
    long Saved(const char* key) {
        // Saves into a fresh store, so stored input cannot pass for output. A key the panel did
        // not write comes back as -100, which no test expects.
        wxMemoryConfig out;
        panel->SaveSettings(&out);
        return out.ReadLong(key, -100);
    }
    void Click(int id) {
        wxCommandEvent e(wxEVT_BUTTON, id);
        panel->GetToolButton(id)->GetEventHandler()->ProcessEvent(e);
    }
    void SetCheck(bool on) {
        const int value = on ? 1 : 0;
        // SetValue alone is enough to drive the preview; unlike in ChooseMode, no event has to be
        // sent by hand.
        panel->GetPreviewCheck()->SetValue(wxString(), 1, &value);
    }
    PlaneHost host;
    wxMemoryConfig settings;
    wxFrame* frame = nullptr;
    PreviewControlPanel* panel = nullptr;
    Preview* preview = nullptr;
    void ChooseMode(int entry) {
        // The selection is set first, so a handler that asks the combo box and one that reads the
        // event get the same entry.
        panel->GetModes()->SetSelection(entry);
        wxCommandEvent e(wxEVT_COMBOBOX, PreviewControlPanel::kModesId);
        e.SetInt(entry);
        panel->GetModes()->GetEventHandler()->ProcessEvent(e);
    }
    std::vector<int> tools, browser, modes;
};

}  // namespace

TEST(PreviewControlPanel, StartStateFromTheSettings) {
    // The rows show which setting wins. A key ending in Default beats the plain one: ZoomDefault 0
    // gives 1:1 although 3:2 is stored, and PreviewModeDefault 4 beats 7. Zoom 0 takes the stored
    // ratio, but falls back to fit when the numerator is 0 or the denominator is -1. Unusable
    // values are replaced: PreviewMode 0 and 5 become 1, Appearance 3 becomes 0 and Tool 7 becomes
    // 0.
    struct Case {
        std::map<wxString, long> stored;
        bool fit;
        int num, den, mode, appearance, tool, browser;
        // The corrected mode is what gets written back: a stored 5 is saved as 1.
        long savedMode;
    } cases[] = {
        {{}, true, 0, 0, 1, 1, 0, 1, 1},
        {{{"ZoomDefault", 0}, {"ScaleNum", 3}, {"ScaleDenom", 2}}, false, 1, 1, 1, 1, 0, 1, 1},
        {{{"Zoom", 0}, {"ScaleNum", 3}, {"ScaleDenom", 2}}, false, 3, 2, 1, 1, 0, 1, 1},
        {{{"Zoom", 0}, {"ScaleNum", 0}, {"ScaleDenom", 2}}, true, 0, 0, 1, 1, 0, 1, 1},  // no ratio: fit
        {{{"Zoom", 0}, {"ScaleNum", 2}, {"ScaleDenom", -1}}, true, 0, 0, 1, 1, 0, 1, 1},
        {{{"PreviewMode", 5}}, true, 0, 0, 1, 1, 0, 1, 1},
        {{{"PreviewMode", 0}}, true, 0, 0, 1, 1, 0, 1, 1},
        {{{"PreviewMode", 7}}, true, 0, 0, 7, 1, 0, 1, 7},
        {{{"PreviewMode", 7}, {"PreviewModeDefault", 4}}, true, 0, 0, 4, 1, 0, 1, 4},
        {{{"Appearance", 3}}, true, 0, 0, 1, 0, 0, 1, 1},
        {{{"Appearance", 1}, {"AppearanceDefault", 2}}, true, 0, 0, 1, 2, 0, 1, 1},
        {{{"Tool", 2}, {"ShowFilterbrowser", 0}}, true, 0, 0, 1, 1, 2, 0, 1},
        {{{"Tool", 7}}, true, 0, 0, 1, 1, 0, 1, 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        PanelFixture f(c.stored);
        // Fit reports 0 and 0, so starting from -1 shows that GetScale wrote both.
        int num = -1, den = -1;
        f.panel->GetScale(&num, &den);
        EXPECT_EQ(f.panel->IsZoomFit(), c.fit) << n;
        EXPECT_EQ(num, c.num) << n;
        EXPECT_EQ(den, c.den) << n;
        EXPECT_EQ(f.panel->GetPreviewMode(), c.mode) << n;
        EXPECT_EQ(f.panel->GetAppearance(), c.appearance) << n;
        EXPECT_EQ(PreviewTools::ToolButton(f.panel->GetTool()), c.tool) << n;
        // The parent heard the filter-browser selection and the tool while the panel was built.
        EXPECT_EQ(f.browser, std::vector<int>{c.browser}) << n;
        // Whole vectors are compared, so a second event sent while building would fail too.
        EXPECT_EQ(f.tools, std::vector<int>{c.tool}) << n;
        EXPECT_EQ(f.Saved("PreviewMode"), c.savedMode) << n;
        EXPECT_EQ(f.Saved("Tool"), c.tool) << n;
        EXPECT_EQ(f.Saved("Zoom"), c.fit ? 1 : 0) << n;
        // A stored 0 turns into 1, so no row starts unfiltered and an enabled box goes with the
        // filtered view alone.
        EXPECT_EQ(f.panel->GetPreviewCheck()->IsEnabled(), c.mode == G::kViewFiltered) << n;
        // The bar's segments: single, split, side by side.
        EXPECT_EQ(f.panel->GetViewBar()->GetSelection(),
                  c.mode == G::kViewSideBySide ? 2 : c.mode == G::kViewSplitDown ? 1 : 0)
            << n;
        ++n;
    }
}

TEST(PreviewControlPanel, ToolsViewsCheckBoxAndAppearance) {
    PanelFixture f({{"Tool", 2}, {"Appearance", 2}});
    f.panel->SetPreview(f.preview);
    // Hands the stored tool to the preview. By now the parent has heard 2 a second time, after the
    // one from the construction, which is why the recorded order below is 2, 2, 0, 1.
    f.panel->ApplyTool();
    EXPECT_EQ(f.preview->GetTool(), PreviewTools::kHand);
    EXPECT_TRUE(f.panel->GetToolButton(2)->GetValue());
    EXPECT_TRUE(f.panel->GetToolButton(2)->IsHighlighted());
    f.Click(0);
    EXPECT_EQ(f.preview->GetTool(), PreviewTools::kArrow);
    EXPECT_FALSE(f.panel->GetToolButton(2)->GetValue());
    f.Click(1);
    EXPECT_EQ(f.preview->GetTool(), PreviewTools::kLoupe);
    EXPECT_EQ(f.tools, (std::vector<int>{2, 2, 0, 1}));

    f.Click(3);  // 2 wraps to 0
    EXPECT_EQ(f.panel->GetAppearance(), 0);
    f.Click(3);
    EXPECT_EQ(f.panel->GetAppearance(), 1);

    // Split view disables the check box; single view restores mode 1 or 0 from it.
    f.panel->GetViewBar()->Select(1);
    EXPECT_EQ(f.panel->GetPreviewMode(), G::kViewSplitOutside);
    EXPECT_EQ(f.preview->GetViewMode(), G::kViewSplitOutside);
    EXPECT_FALSE(f.panel->GetPreviewCheck()->IsEnabled());
    f.panel->GetViewBar()->Select(0);
    EXPECT_EQ(f.preview->GetViewMode(), G::kViewFiltered);
    EXPECT_TRUE(f.panel->GetPreviewCheck()->IsEnabled());
    // The box keeps its state while the split and side-by-side views disable it: switched off
    // here, it makes the return from side by side end in the unfiltered view.
    f.SetCheck(false);
    EXPECT_EQ(f.preview->GetViewMode(), G::kViewUnfiltered);
    f.panel->GetViewBar()->Select(2);
    EXPECT_EQ(f.preview->GetViewMode(), G::kViewSideBySide);
    f.panel->GetViewBar()->Select(0);
    EXPECT_EQ(f.preview->GetViewMode(), G::kViewUnfiltered);
    f.SetCheck(true);
    EXPECT_EQ(f.preview->GetViewMode(), G::kViewFiltered);
    EXPECT_EQ(f.Saved("Appearance"), 1);

    // Filter-browser clicks go to the parent; SetFilterbrowserMode is silent.
    f.browser.clear();
    // Select acts like a click and sends an event, while SetFilterbrowserMode changes the state
    // silently, and that state is still what gets saved.
    f.panel->GetBrowserBar()->Select(0);
    f.panel->SetFilterbrowserMode(1);
    EXPECT_EQ(f.browser, std::vector<int>{0});
    EXPECT_EQ(f.Saved("ShowFilterbrowser"), 1);
}

TEST(PreviewControlPanel, ModesSetTheChannelViewAndMaskViewsCanBeDisabled) {
    for (const int colourSpace : {0, 2}) {
        PanelFixture f({}, colourSpace);
        f.panel->SetPreview(f.preview);
        EXPECT_GE(f.panel->GetMinSize().x, f.panel->GetSizer()->GetMinSize().x);
        f.ChooseMode(2);
        EXPECT_EQ(f.preview->GetChannelView(), 18);
        // Entry 3 is chosen last so that it is the selected one when the mask views are disabled.
        // With colour space 2 it stays enabled, which checks that moving the selection off it does
        // not depend on its being disabled.
        f.ChooseMode(3);
        EXPECT_EQ(f.preview->GetChannelView(), 15);
        EXPECT_EQ(f.modes, (std::vector<int>{2, 3}));
        f.panel->EnableMaskViews(false);
        ComboBox* combo = f.panel->GetModes();
        EXPECT_FALSE(combo->IsItemEnabled(2));
        // On a grey image the mask entry stays enabled, but a selected one still moves off.
        EXPECT_EQ(combo->IsItemEnabled(3), colourSpace == 2);
        EXPECT_EQ(combo->GetSelection(), 0);
        EXPECT_EQ(f.preview->GetChannelView(), 0);
        EXPECT_EQ(f.modes.size(), 2u);  // no event for the move
        f.panel->EnableMaskViews(true);
        EXPECT_TRUE(combo->IsItemEnabled(2));
        EXPECT_TRUE(combo->IsItemEnabled(3));
    }
}

// The pictures of the bar: the chosen view's segment and the chosen tool's button look
// pressed, the others alike at rest; the open modes list covers what lay under the combo.
TEST(PreviewControlPanel, PicturesShowTheChosenViewToolAndTheOpenModes) {
    PanelFixture f({});
    f.panel->SetPreview(f.preview);
    const struct {
        int view, tool;
        const char* name;
    } shots[] = {{0, 0, "panel_single_arrow"}, {1, 1, "panel_split_loupe"}, {2, 2, "panel_sidebyside_hand"}};
    // A piece of a shot of the whole panel: a view segment or a tool button.
    const auto piece = [&](const wxImage& shot, const wxRect& r) {
        // The rectangles are in screen coordinates; taking off the panel's screen position turns
        // them into positions inside the shot.
        return shot.GetSubImage(wxRect(r.GetPosition() - f.panel->GetScreenPosition(), r.GetSize()));
    };
    const auto segment = [&](int i) {
        const auto& g = f.panel->GetViewBar()->Geometry();
        return wxRect(f.panel->GetViewBar()->GetScreenPosition() + wxPoint(g.SegmentX(i), 0),
                      wxSize(g.SegmentWidth(i), g.height));
    };
    const auto button = [&](int i) { return f.panel->GetToolButton(i)->GetScreenRect(); };
    const auto same = [](const wxImage& a, const wxImage& b) {
        // Sizes are compared first, because std::equal reads as many bytes from b as a has, three
        // for each pixel.
        return a.GetSize() == b.GetSize() &&
               std::equal(a.GetData(), a.GetData() + 3 * a.GetWidth() * a.GetHeight(), b.GetData());
    };
    // Indexed by control and then by shot: views[2][0] is segment 2 as it looked in shot 0.
    std::vector<wxImage> views[3], tools[3];
    for (const auto& s : shots) {
        f.panel->GetViewBar()->Select(s.view);
        f.panel->SetTool(PreviewTools::kToolButtons[s.tool]);
        PumpPending();
        const wxImage shot = tlv::test::CaptureWindow(f.panel);
        ASSERT_TRUE(shot.IsOk());
        SaveScreenshot(shot, s.name);
        for (int i = 0; i < 3; ++i) {
            views[i].push_back(piece(shot, segment(i)));
            tools[i].push_back(piece(shot, button(i)));
        }
    }
    // Segment and button i are chosen in shot i alone: that picture differs from the other
    // two, which are the same resting look.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // These are the two other shots, wrapping round: for i = 2 they are 0 and 1. A control is
        // compared only with itself, since different segments or buttons may differ even at rest.
        const int a = (i + 1) % 3, b = (i + 2) % 3;
        EXPECT_TRUE(same(views[i][a], views[i][b]));
        EXPECT_FALSE(same(views[i][i], views[i][a])) << "view segment " << i << " looks chosen";
        EXPECT_TRUE(same(tools[i][a], tools[i][b]));
        EXPECT_FALSE(same(tools[i][i], tools[i][a])) << "tool button " << i << " looks chosen";
    }

    // The whole frame is captured, not just the panel, because the list opens over the preview
    // below it.
    const wxImage closed = tlv::test::CaptureWindow(f.frame);
    f.panel->GetModes()->Popup();
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return f.panel->GetModes()->IsPopupShown(); }));
    PumpPending();
    const wxImage open = tlv::test::CaptureWindow(f.frame);
    SaveScreenshot(open, "panel_modes_open");
    // The list hangs below the combo box, over the preview.
    const wxRect combo = f.panel->GetModes()->GetScreenRect();
    // GetBottom is the last row inside the box, so the probe lies in the eighth row under it, at
    // half its width, and is then made relative to the frame.
    const wxPoint under = wxPoint(combo.x + combo.width / 2, combo.GetBottom() + 8) - f.frame->GetScreenPosition();
    ASSERT_TRUE(wxRect(open.GetSize()).Contains(under));
    const auto at = [](const wxImage& i, const wxPoint& p) {
        return wxColour(i.GetRed(p.x, p.y), i.GetGreen(p.x, p.y), i.GetBlue(p.x, p.y));
    };
    EXPECT_NE(at(open, under), at(closed, under)) << "the open list shows under the combo box";
    // Closes the list before the fixture destroys the frame that holds the combo box.
    f.panel->GetModes()->Dismiss();
    PumpPending();
}
