// The main window's small labels read at WCAG's 4.5:1 against what lies under them, as the
// window draws them: the cores of their strokes reach it, a tenth of each label's ink pixels at
// least (the anti-aliased edges fade into the ground). They were grey on grey at 3:1 to 4:1.
#include "MainWindowScene.h"
#include "PhotoFacts.h"

#include "controls/FoldPanel.h"
#include "controls/InkContrast.h"
#include "controls/Twirler.h"
#include "dialogs/DialogButtonPanel.h"
#include "dialogs/QuickSaveSlotPanel.h"
#include "preview/Preview.h"
#include "support/NamedInText.h"
#include "support/RealPointer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

namespace {

void Mouse(wxWindow* w, wxEventType type, const wxPoint& p, bool leftDown = false) {
    wxMouseEvent event(type);
    event.SetPosition(p);
    event.m_leftDown = leftDown;
    event.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(event);
}

}  // namespace

TEST(MainWindowLabels, TheSmallLabelsReadAtFourAndAHalfToOneInEveryLook) {
    mainwindow::SceneOptions o = mainwindow::LabelledScene();
    mainwindow::Scene scene(o);
    scene.Show();
    IPMHostDialog* w = scene.Window();
    // At rest is without the pointer: it goes to a corner of the screen off the window.
    const tlv::test::PointerKept kept;
    const wxSize screen = wxGetDisplaySize();
    wxPoint off;
    for (const wxPoint corner : {wxPoint(0, 0), wxPoint(screen.x - 1, 0), wxPoint(0, screen.y - 1),
                                 wxPoint(screen.x - 1, screen.y - 1)})
        if (!w->GetScreenRect().Contains(corner)) off = corner;
    ASSERT_FALSE(w->GetScreenRect().Contains(off)) << "the window covers the screen";
    ASSERT_TRUE(tlv::test::PointerTo(off));
    ASSERT_TRUE(mainwindow::WaitUntilPainted(w));

    // A label: the window that draws it, the box its ink lies in and a column of its ground
    // beside it (each row of the ground is one colour across), in that window; and how the
    // window is brought to the look, and back.
    struct Label {
        std::string name;
        wxWindow* window = nullptr;
        wxRect box;
        int groundX = 0;
        std::function<void()> before, after;
    };
    std::vector<Label> labels;
    for (const wxString& title : {wxString("Shadows / Highlights"), wxString("Control Points")}) {
        auto* header = mainwindow::Find<TwirlerButton>(w, title);
        ASSERT_NE(header, nullptr) << title;
        const wxRect box = header->GetLabelRect();
        // Its line starts a pixel right of the label.
        labels.push_back({title.utf8_string(), header, box, box.GetRight() + 1, {}, {}});
        const wxPoint over = box.GetPosition() + wxPoint(2, box.height / 2);
        labels.push_back({title.utf8_string() + " under the pointer", header, box, box.GetRight() + 1,
                          [=] {
                              Mouse(header, wxEVT_ENTER_WINDOW, over);
                              Mouse(header, wxEVT_MOTION, over);
                          },
                          [=] { Mouse(header, wxEVT_LEAVE_WINDOW, wxPoint(-5, -5)); }});
    }
    auto* loupe = mainwindow::Find<FoldPanelButton>(w->GetNavigatorSection(), "Loupe");
    ASSERT_NE(loupe, nullptr);
    labels.push_back({"Loupe", loupe, loupe->GetTitleRect(), loupe->GetTitleRect().x - 1, {}, {}});
    DialogButtonPanel* row = w->GetButtonRow();
    const wxRect number = row->ImageNumberRect();
    ASSERT_FALSE(number.IsEmpty());
    labels.push_back({"Image 1 of 4", row, number, number.x - 3, {}, {}});
    QuickSaveSlotPanel* slots = w->GetQuickSavePanel();
    const int slotText = 23, slotGround = 20;  // the rows' text starts at 23, the numbers end at 15
    for (const int r : {0, 1}) {
        const std::string text = r == 0 ? "Default Settings" : "empty";
        const wxRect box(slotText, r * QuickSaveSlotPanel::kRowHeight + 1, slots->ButtonX() - slotText - 3,
                         QuickSaveSlotPanel::kRowHeight - 1);
        const wxPoint on(60, r * QuickSaveSlotPanel::kRowHeight + 7);
        labels.push_back({text, slots, box, slotGround, {}, {}});
        labels.push_back({text + " under the pointer", slots, box, slotGround, [=] { Mouse(slots, wxEVT_MOTION, on); },
                          [=] { Mouse(slots, wxEVT_LEAVE_WINDOW, wxPoint(-5, -5)); }});
        labels.push_back({text + " pressed", slots, box, slotGround,
                          [=] {
                              Mouse(slots, wxEVT_MOTION, on);
                              Mouse(slots, wxEVT_LEFT_DOWN, on, true);
                          },
                          [=] {
                              // Released outside the strip: no slot is used.
                              Mouse(slots, wxEVT_LEFT_UP, wxPoint(-5, -5));
                              Mouse(slots, wxEVT_LEAVE_WINDOW, wxPoint(-5, -5));
                          }});
    }

    const auto check = [](const std::string& name, const wxImage& shot, const wxRect& box, int groundX) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(shot.IsOk());
        const tlv::test::Ink ink = tlv::test::InkIn(shot, box, groundX);
        ASSERT_GT(ink.pixels, 10) << "the label shows";
        EXPECT_GE(10 * ink.solid, ink.pixels) << ink.solid << " of " << ink.pixels << " pixels at 4.5:1, at most "
                                              << ink.peak << ":1";
    };
    for (const Label& label : labels) {
        if (label.before) label.before();
        label.window->Refresh();
        const wxImage shot = tlv::test::CaptureWindow(label.window);
        check(label.name, shot, label.box, label.groundX);
        std::string file = "label-contrast-" + label.name;
        std::replace_if(file.begin(), file.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '-');
        tlv::test::SaveScreenshot(shot.GetSubImage(wxRect(label.box).Inflate(4).Intersect(wxRect(shot.GetSize()))), file);
        if (label.after) label.after();
    }

    // The photo's facts in each of the preview's looks: light, middle and dark.
    Preview* preview = w->GetPreview();
    ASSERT_EQ(w->GetInfoLabel(), "(6.0 MP, ISO 200, " + tlv::test::Named("Talon Z9") + ")");
    for (int look = 0; look < 3; ++look) {
        preview->SetAppearance(look);
        const wxImage shot = tlv::test::CaptureWindow(preview);
        ASSERT_TRUE(shot.IsOk());
        const mainwindow::Facts facts = mainwindow::FactsUnder(shot, preview->GetPaneRect(1));
        check("the photo's facts, look " + std::to_string(look), shot, facts.box, facts.groundX);
        tlv::test::SaveScreenshot(shot.GetSubImage(wxRect(facts.box).Inflate(4).Intersect(wxRect(shot.GetSize()))),
                                  "label-contrast-facts-" + std::to_string(look));
    }
}
