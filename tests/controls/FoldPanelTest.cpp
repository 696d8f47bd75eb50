/*
 * Drives a FoldPanel with synthetic mouse events and direct calls, then checks which sections are
 * open, which events its parent window hears, where the header parts lie and what colours reach
 * the screen. Content() supplies section bodies of a known height and colour, so expected
 * positions and pixels can be worked out by hand. FoldFixture puts three of them in one dark panel
 * and records button and check box events on the panel's parent, while tests that need another
 * style or number of sections build their own Stage. Positions and pixels are read after the stage
 * has been shown, because layout gives the windows their places.
 */
#include <gtest/gtest.h>
#include <wx/stattext.h>

#include "ControlTestHelpers.h"
#include "controls/FoldPanel.h"
#include "controls/ScrollBar.h"

using ctltest::Mouse;
using ctltest::Stage;

namespace {

// The height is set both as size and as minimum size, so layout can't shrink the body and the sums
// in the tests hold. The grey 41 is the value that the pixel checks look for as a section's rows.
// The label sits at the top left, away from the points they sample.
wxPanel* Content(wxWindow* parent, int height, const wxString& text) {
    auto* content = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(200, height));
    content->SetMinSize(wxSize(200, height));
    content->SetBackgroundColour(wxColour(41, 41, 41));
    auto* label = new wxStaticText(content, wxID_ANY, text, wxPoint(6, 4));
    label->SetForegroundColour(wxColour(180, 180, 180));
    return content;
}

// A dark fold panel of three sections: the second with a check box and reset button, the
// third without an arrow.
struct FoldFixture {
    // Has to stay the first member: panel and the two recorders are initialised from stage.panel,
    // and members are built in the order of declaration.
    Stage stage{wxSize(300, 420)};
    FoldPanel* panel;
    wxPanel* first;
    wxPanel* second;
    wxPanel* third;
    // Both recorders listen on the panel's parent. Command events travel up the parent chain, so
    // an event from a header that the panel let through would be recorded here beside the panel's
    // own.
    ctltest::Recorder<> buttons;
    ctltest::Recorder<> checks;
    explicit FoldFixture(bool fitHeight = false)
        : panel(new FoldPanel(stage.panel, 0, fitHeight)), buttons(stage.panel, wxEVT_BUTTON),
          checks(stage.panel, wxEVT_CHECKBOX) {
        first = Content(stage.panel, 80, "navigator");
        second = Content(stage.panel, 60, "quick save slots");
        third = Content(stage.panel, 40, "fixed");
        // The margins of 2 above and below make this section's area 80 + 4 = 84 high, and the next
        // one's 60 + 4 = 64. The short call for the third gives it no margin, so it takes 40. The
        // last string is the section's key: "fx" comes back in events as "effect.fx" and
        // "reset.fx".
        panel->AddSection("Navigator", first, true, 2, 2, 2, 2, nullptr, nullptr, false, false, false, "", "", "nav");
        panel->AddSection("Effect", second, true, 2, 2, 2, 2, nullptr, nullptr, false, true, true, "On or off",
                          "Reset", "fx");
        panel->AddSection("Fixed", third, false, 0, nullptr, nullptr, false);
        stage.sizer->Add(panel, 1, wxEXPAND);
    }
    FoldPanelButton* Header(wxWindow* content) { return panel->FindHeader(content); }
    // Counts recorded events of both kinds whose id is not the panel's, each comparison adding 0
    // or 1. Zero means that whatever reached the parent was sent under the panel's id.
    size_t HeaderEvents() const {
        size_t n = 0;
        for (const auto& e : buttons.events) n += e.GetId() != panel->GetId();
        for (const auto& e : checks.events) n += e.GetId() != panel->GetId();
        return n;
    }
};

TEST(FoldPanel, HeaderClickClosesTheSectionAndOnlyThePanelTells) {
    FoldFixture f;
    f.stage.Show();
    FoldPanelButton* header = f.Header(f.first);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->GetName(), "FPBtn");
    EXPECT_TRUE(f.panel->IsSectionShown(f.first));
    const int secondY = f.Header(f.second)->GetPosition().y;
    // The point is well right of the arrow, which ends before x = 13, so this shows that the bar
    // itself folds the section and not just its arrow.
    ctltest::Click(header, 100, 10);
    EXPECT_FALSE(f.panel->IsSectionShown(f.first));
    EXPECT_FALSE(header->IsOpen());
    ASSERT_EQ(f.buttons.size(), 1u);
    EXPECT_EQ(f.buttons.events[0].GetId(), f.panel->GetId());
    EXPECT_EQ(f.buttons.events[0].GetString(), "");
    EXPECT_EQ(f.HeaderEvents(), 0u);
    // The sections below moved up by the closed area.
    EXPECT_EQ(f.Header(f.second)->GetPosition().y, secondY - (80 + 4));
    ctltest::Click(header, 100, 10);
    EXPECT_TRUE(f.panel->IsSectionShown(f.first));

    // A header without an arrow does nothing on a click.
    f.buttons.events.clear();
    // The recorder was emptied just before, so the count of zero below covers this click alone and
    // not the two folds above.
    ctltest::Click(f.Header(f.third), 100, 10);
    EXPECT_TRUE(f.panel->IsSectionShown(f.third));
    EXPECT_EQ(f.buttons.size(), 0u);
}

TEST(FoldPanel, CheckBoxAndResetSendThePanelsEvents) {
    FoldFixture f;
    f.stage.Show();
    FoldPanelButton* header = f.Header(f.second);
    const wxRect box = header->GetCheckBoxRect();
    // Integer division gives 7 / 2 + 1 = 4, so the 14 pixel box covers rows 4 to 17 of the 21
    // pixel header.
    EXPECT_EQ(box, wxRect(20, (21 - 14) / 2 + 1, 14, 14));
    // Measured from the right edge: the button starts 22 pixels before it and ends 8 pixels before
    // it, whatever width the sizer gives the header.
    EXPECT_EQ(header->GetResetRect(), wxRect(header->GetSize().x - 28 + 6, 4, 14, 14));
    // Pressed on the title, released on the check box: the box toggles, the section stays.
    const wxRect title = header->GetTitleRect();
    // Press and release are sent separately to show that the place of the release decides the
    // action. The box starts checked, so one toggle leaves it off and the event carries 0.
    Mouse(header, wxEVT_LEFT_DOWN, title.x + 5, 10);
    Mouse(header, wxEVT_LEFT_UP, box.x + 7, box.y + 7);
    EXPECT_FALSE(header->GetEffect());
    EXPECT_TRUE(f.panel->IsSectionShown(f.second));
    ASSERT_EQ(f.checks.size(), 1u);
    EXPECT_EQ(f.checks.events[0].GetId(), f.panel->GetId());
    EXPECT_EQ(f.checks.events[0].GetInt(), 0);
    EXPECT_EQ(f.checks.events[0].GetString(), "effect.fx");
    // Released outside the header: nothing.
    Mouse(header, wxEVT_LEFT_DOWN, box.x + 7, box.y + 7);
    // Row 200 is far below the 21 pixel header. Had the release counted, the box would be on again
    // and a second event recorded.
    Mouse(header, wxEVT_LEFT_UP, box.x + 7, 200);
    EXPECT_FALSE(header->GetEffect());
    EXPECT_EQ(f.checks.size(), 1u);
    // Reset.
    const wxRect reset = header->GetResetRect();
    ctltest::Click(header, reset.x + 7, reset.y + 7);
    ASSERT_EQ(f.buttons.size(), 1u);
    EXPECT_EQ(f.buttons.events[0].GetString(), "reset.fx");
    EXPECT_EQ(f.buttons.events[0].GetId(), f.panel->GetId());
    // Reset shares the button event type with folding, so the section must be seen to stay open;
    // the string tells a listener which of the two happened.
    EXPECT_TRUE(f.panel->IsSectionShown(f.second));
    EXPECT_EQ(f.HeaderEvents(), 0u);
}

TEST(FoldPanel, DarkHeaderGeometry) {
    FoldFixture f;
    f.stage.Show();
    FoldPanelButton* header = f.Header(f.first);
    EXPECT_EQ(header->GetBestSize().y, 21);
    EXPECT_EQ(header->GetSize().y, 21);
    // The 9 pixel arrow leaves 6 rows above and 6 below it in a header of 21. The title's start is
    // checked against its own height, since that depends on the font of the machine.
    EXPECT_EQ(header->GetArrowRect(), wxRect(4, 6, 9, 9));
    const wxRect title = header->GetTitleRect();
    EXPECT_EQ(title.x, 12 + title.height / 2);
    // Without an arrow the rectangle keeps its place but is 1 pixel wide, not empty, so code that
    // puts the title right of it still works.
    EXPECT_EQ(f.Header(f.third)->GetArrowRect(), wxRect(4, 6, 1, 9));
    // The open arrow points down: its middle, above the tip, is in the mark grey.
    const wxImage shot = ctltest::CaptureWhen(
        header, [](const wxImage& img) { return ctltest::At(img, 8, 11) == wxColour(108, 108, 108); });
    EXPECT_EQ(ctltest::At(shot, 8, 11), wxColour(108, 108, 108));
    EXPECT_EQ(ctltest::At(shot, 2, 10), wxColour(53, 53, 53));
}

// A header asks for room for its title where the title is drawn: right of the arrow (and the
// check box), clear of the reset button. As wide as its title alone it cut the title's end
// ("Enregistrements rapides" in a narrow column).
TEST(FoldPanel, AHeaderAtItsBestWidthHoldsItsTitleWhole) {
    FoldFixture f;
    f.stage.Show();
    for (wxWindow* content : {static_cast<wxWindow*>(f.first), static_cast<wxWindow*>(f.second),
                              static_cast<wxWindow*>(f.third)}) {
        FoldPanelButton* header = f.Header(content);
        SCOPED_TRACE(header->GetLabel().utf8_string());
        // The sizer has stretched the header to the panel's width, where a best width that is too
        // small would go unnoticed. Shrinking it to that width puts the title under real pressure.
        header->SetSize(header->GetBestSize());
        const wxRect title = header->GetTitleRect();
        ASSERT_FALSE(title.IsEmpty());
        EXPECT_TRUE(wxRect(header->GetClientSize()).Contains(title));
        EXPECT_GT(title.x, header->GetArrowRect().GetRight());
        // A width of zero means that the header has no check box; the reset button below follows
        // the same rule. GetRight() is the last pixel inside a rectangle, so the strict
        // comparisons rule out even one shared column.
        if (header->GetCheckBoxRect().width > 0) {
            EXPECT_GT(title.x, header->GetCheckBoxRect().GetRight());
        }
        if (header->GetResetRect().width > 0) {
            EXPECT_LT(title.GetRight(), header->GetResetRect().x);
        }
    }
}

TEST(FoldPanel, OpenSectionFindsSectionsByContent) {
    FoldFixture f;
    f.stage.Show();
    // A null content stands for the first section, here and in IsSectionShown(). Folding by code
    // sends the panel's button event just as a click does.
    f.panel->OpenSection(nullptr, false);  // the first section
    EXPECT_FALSE(f.panel->IsSectionShown(f.first));
    EXPECT_EQ(f.buttons.size(), 1u);
    f.panel->OpenSection(nullptr, true);
    EXPECT_TRUE(f.panel->IsSectionShown(nullptr));
    // A window that belongs to no section is not treated like null. The first section is open at
    // this point, so falling back to it would make IsSectionShown() return true.
    auto* stranger = new wxPanel(f.stage.panel);
    f.buttons.events.clear();
    f.panel->OpenSection(stranger, false);
    EXPECT_EQ(f.buttons.size(), 0u);
    EXPECT_FALSE(f.panel->IsSectionShown(stranger));
    f.panel->SetSectionLabel(f.second, "Renamed");
    EXPECT_EQ(f.Header(f.second)->GetLabel(), "Renamed");
    // The panel passes its own label on to the header added last, here the third.
    f.panel->SetLabel("Last");
    EXPECT_EQ(f.Header(f.third)->GetLabel(), "Last");
    f.panel->OpenSection(f.second, false);
    EXPECT_FALSE(f.panel->IsSectionShown(f.second));
    EXPECT_TRUE(f.panel->IsSectionShown(f.first));
}

TEST(FoldPanel, FitHeightFollowsTheContent) {
    for (bool fit : {false, true}) {
        FoldFixture f(fit);
        f.stage.Show();
        const int before = f.panel->GetMinSize().y;
        f.panel->OpenSection(f.first, false);
        if (fit) {
            // Three headers and the three areas with their margins: 63 + 84 + 64 + 40 = 251.
            // Closing the first takes away its 84 and leaves 167, because the header of a closed
            // section stays.
            EXPECT_EQ(before, 3 * 21 + 84 + 64 + 40);
            EXPECT_EQ(f.panel->GetMinSize().y, before - 84);
        } else {
            // Without fitting, the content can scroll, so the minimum is the same with the section
            // open or closed.
            EXPECT_EQ(before, 30);  // the dark bar's minimum length
            EXPECT_EQ(f.panel->GetMinSize().y, 30);
        }
    }
}

TEST(FoldPanel, UpdateVirtualSizeSetsTheLastCheckBox) {
    Stage stage;
    auto* panel = new FoldPanel(stage.panel, 0, false);
    const int zero = 0, one = 1;
    // The middle argument names the type of the value, 1 being an int. The name has no effect on
    // the result: "other" below switches the box just as "UpdateVirtualSize" does.
    panel->SetValue("UpdateVirtualSize", 1, &zero);  // no section: nothing
    panel->AddSection("A", Content(stage.panel, 30, "a"), true, 0, 0, 0, 0, nullptr, nullptr, false, true, false,
                      "", "", "a");
    FoldPanelButton* header = panel->GetLastHeader();
    // A new check box starts on, so writing zero next is a change that can be seen.
    EXPECT_TRUE(header->GetEffect());
    panel->SetValue("UpdateVirtualSize", 1, &zero);
    EXPECT_FALSE(header->GetEffect());
    // The box is off and the value is one, so obeying this call would show at once as a box turned
    // on.
    panel->SetValue("other", 2, &one);  // not an int: ignored
    EXPECT_FALSE(header->GetEffect());
    panel->SetValue("other", 1, &one);
    EXPECT_TRUE(header->GetEffect());
    // The 7 marks the variable, to prove that a refused GetValue() leaves the caller's memory
    // untouched.
    int out = 7;
    EXPECT_FALSE(panel->GetValue("x", 1, &out));
    EXPECT_EQ(out, 7);
}

TEST(FoldPanel, ScrollsByTheBarNotByTheWheel) {
    Stage stage(wxSize(300, 300));
    auto* panel = new FoldPanel(stage.panel, 0, false);
    std::vector<wxWindow*> contents;
    // Eight sections of 21 + 60 + 4 come to 680 pixels in a stage 300 high, which forces the
    // scroll bar to appear.
    for (int i = 0; i < 8; ++i) {
        contents.push_back(Content(stage.panel, 60, wxString::Format("section %d", i)));
        panel->AddSection(wxString::Format("Section %d", i), contents.back(), true, 2, 2, 2, 2, nullptr, nullptr,
                          false, false, false, "", "", "");
    }
    stage.sizer->Add(panel, 1, wxEXPAND);
    stage.Show();
    ASSERT_TRUE(panel->IsScrollBarShown());
    FoldPanelButton* header = panel->FindHeader(contents[1]);
    const int y = header->GetPosition().y;
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    // One full notch downwards. It goes to the header and to the container in turn, since the
    // pointer may be over either, and neither may move the view.
    wheel.m_wheelRotation = -120;
    wheel.m_wheelDelta = 120;
    wheel.m_linesPerAction = 3;
    header->GetEventHandler()->ProcessEvent(wheel);
    panel->GetContainer()->GetEventHandler()->ProcessEvent(wheel);
    EXPECT_EQ(panel->GetViewStart().y, 0);
    // The view start and the header's position both change by exactly 50, so scrolling counts in
    // single pixels and child positions include the scrolled distance.
    panel->ScrollTo(50);
    EXPECT_EQ(panel->GetViewStart().y, 50);
    EXPECT_EQ(header->GetPosition().y, y - 50);
    // A re-layout keeps the scrolled place.
    panel->GetContainer()->Layout();
    EXPECT_EQ(header->GetPosition().y, y - 50);
}

// The host's fixed section: a header image for background and no arrow.
TEST(FoldPanel, HeaderImageSectionShowsItsRowsAndStaysOpen) {
    Stage stage(wxSize(300, 300));
    auto* panel = new FoldPanel(stage.panel, 0, true);
    auto* image = new wxImage(3, 21);
    // The red value differs in each row, so a colour tells which row of the image was drawn: row
    // 10 gives 90 + 20 = 110 and row 20 gives 90 + 40 = 130. A shifted or stretched image would
    // fail the checks below.
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 3; ++x) image->SetRGB(x, y, 90 + 2 * y, 80, 70);
    wxPanel* fixed = Content(stage.panel, 40, "fixed");
    panel->AddSection("Quick save", fixed, false, 0, nullptr, image, false);
    // A footer under the sections adds its height to the minimum.
    const int before = panel->GetMinSize().y;
    // Created under the stage on purpose: SetFooter() has to move it into the panel, as the parent
    // check below confirms.
    auto* footer = new wxPanel(stage.panel, wxID_ANY, wxDefaultPosition, wxSize(100, 24));
    footer->SetMinSize(wxSize(100, 24));
    panel->SetFooter(footer);
    EXPECT_EQ(panel->GetMinSize().y, before + 24);
    EXPECT_EQ(panel->GetFooterWindow()->GetParent(), panel);
    stage.sizer->Add(panel, 0, wxEXPAND);
    stage.Show();
    FoldPanelButton* header = panel->FindHeader(fixed);
    ctltest::Click(header, 60, 10);
    EXPECT_TRUE(panel->IsSectionShown(fixed));
    const wxImage shot = ctltest::CaptureWhen(
        header, [](const wxImage& img) { return ctltest::At(img, 1, 10) == wxColour(110, 80, 70); });
    EXPECT_EQ(ctltest::At(shot, 1, 10), wxColour(110, 80, 70));
    EXPECT_EQ(ctltest::At(shot, 1, 20), wxColour(130, 80, 70));
    // The right edge shows plain grey 41, so the image is not spread over the whole header; this
    // fill also differs from the 53 of a dark header without an image.
    EXPECT_EQ(ctltest::At(shot, shot.GetWidth() - 1, 10), wxColour(41, 41, 41));
}

// What each style shows. Dark: the open sections' headers and rows, then below the last
// section the closing line (72) over the panel's own fill (53); closing a section moves the
// line up and leaves nothing of it where it was (a shorter filter panel after a taller one
// used to leave such lines standing). Light and pale: the area's colour beside the rows.
TEST(FoldPanel, StylesSectionsAndTheClosingLineThatFollowsThem) {
    using ctltest::At;
    Stage stage(wxSize(300, 420));
    // The stage's 30 differs from the panel's 41, 53 and 72, so a sample that misses the panel
    // cannot pass by chance.
    stage.panel->SetBackgroundColour(wxColour(30, 30, 30));
    auto* panel = new FoldPanel(stage.panel, 0, false);
    wxPanel* nav = Content(stage.panel, 90, "navigator");
    wxPanel* fx = Content(stage.panel, 60, "effect settings");
    wxPanel* closed = Content(stage.panel, 60, "closed section");
    panel->AddSection("Navigator", nav, true, 4, 4, 4, 4, nullptr, nullptr, false, false, false, "", "", "nav");
    panel->AddSection("Effect", fx, true, 4, 4, 4, 4, nullptr, nullptr, false, true, true, "On", "Reset", "fx");
    panel->AddSection("Closed section", closed, true, 4, 4, 4, 4, nullptr, nullptr, false, false, false, "", "", "");
    panel->OpenSection(closed, false);
    stage.sizer->Add(panel, 1, wxEXPAND | wxALL, 6);
    stage.Show();
    // Points in the stage's coordinates: a header's title, rows of content, the closing line.
    const wxPoint title = panel->GetPosition() + wxPoint(8, panel->FindHeader(nav)->GetPosition().y + 11);
    // Going through screen coordinates works however deeply the content is nested. The point is
    // near the bottom and far right of the label, so it meets plain background.
    const auto inside = [&](wxWindow* content) {
        return content->GetScreenPosition() - stage.panel->GetScreenPosition() + wxPoint(150, content->GetSize().y - 3);
    };
    const int x = panel->GetPosition().x + 40;
    // A function and not a value, because the container's height changes with each fold. The line
    // is expected in the first row below the container.
    const auto lineY = [&] { return panel->GetPosition().y + panel->GetContainer()->GetClientSize().y; };
    const int before = lineY();
    const wxImage shot = ctltest::CaptureWhen(stage.panel, [&](const wxImage& img) {
        return At(img, title.x, title.y) == wxColour(108, 108, 108) && At(img, x, before) == wxColour(72, 72, 72);
    });
    tlv::test::SaveScreenshot(shot, "foldpanel-dark");
    EXPECT_EQ(At(shot, title.x, title.y), wxColour(108, 108, 108)) << "the header's title";
    EXPECT_EQ(At(shot, inside(fx).x, inside(fx).y), wxColour(41, 41, 41)) << "an open section's rows";
    EXPECT_FALSE(closed->IsShownOnScreen());
    EXPECT_EQ(At(shot, x, before), wxColour(72, 72, 72)) << "the closing line";
    EXPECT_EQ(At(shot, x, before + 4), wxColour(53, 53, 53)) << "the fill below it";

    panel->OpenSection(fx, false);
    tlv::test::PumpPending();
    const int after = lineY();
    // The loop further down depends on this: if the line had not moved up, it would cover hardly
    // any rows and pass without proving much.
    ASSERT_LT(after, before);
    // As the screen shows it, without a repaint of the whole: the old line must have been
    // repainted by the panel itself.
    const wxImage shorter = ctltest::CaptureWhen(stage.panel, [&](const wxImage& img) {
        return At(img, x, after) == wxColour(72, 72, 72) && At(img, x, before) == wxColour(53, 53, 53);
    }, true);
    EXPECT_EQ(At(shorter, x, after), wxColour(72, 72, 72));
    // Starts just under the new line and runs two rows past the old one, so a leftover anywhere
    // between them is caught.
    for (int y = after + 1; y < before + 3; ++y)
        EXPECT_EQ(At(shorter, x, y), wxColour(53, 53, 53)) << "row " << y << " below the moved line";

    // The light and pale styles: each area's fill around its open rows.
    Stage light(wxSize(300, 300));
    // Kept in the order of the styles: entry 0 belongs to style 1, the light one, and entry 1 to
    // style 2, the pale one.
    std::vector<wxWindow*> opened;
    for (int style : {1, 2}) {
        auto* p = new FoldPanel(light.panel, style, true);
        wxPanel* open = Content(light.panel, 40, "open");
        opened.push_back(open);
        p->AddSection("Section", open, true, 4, 4, 4, 4, nullptr, nullptr, false, false, false, "", "", "");
        wxPanel* c = Content(light.panel, 40, "closed");
        p->AddSection("Closed", c, true, 4, 4, 4, 4, nullptr, nullptr, false, false, false, "", "", "");
        p->OpenSection(c, false);
        light.sizer->Add(p, 0, wxEXPAND | wxALL, 6);
    }
    light.Show();
    // Two pixels left of the content is inside its margin of 4, and 20 is half its height, so the
    // sample shows the area's fill and not the content or the panel's edge.
    const auto beside = [&](wxWindow* content) {
        return content->GetScreenPosition() - light.panel->GetScreenPosition() + wxPoint(-2, 20);
    };
    const wxImage lightShot = ctltest::CaptureWhen(light.panel, [&](const wxImage& img) {
        return At(img, beside(opened[0]).x, beside(opened[0]).y) == wxColour(237, 237, 235);
    });
    tlv::test::SaveScreenshot(lightShot, "foldpanel-light-pale");
    EXPECT_EQ(At(lightShot, beside(opened[0]).x, beside(opened[0]).y), wxColour(237, 237, 235)) << "light";
    EXPECT_EQ(At(lightShot, beside(opened[1]).x, beside(opened[1]).y), wxColour(232, 226, 226)) << "pale";
}

}  // namespace
