// Every control in every state on one sheet, saved as screenshots to look at; the test
// checks that each button shows the state it was put in.
#include <gtest/gtest.h>
#include <wx/stattext.h>

#include "ControlTestHelpers.h"
#include "controls/BigIconicButton.h"
#include "controls/BitmapHelper.h"
#include "controls/CheckBox.h"
#include "controls/ColourButton.h"
#include "controls/DialogButton.h"
#include "controls/FontHelper.h"
#include "controls/IconicColourButton.h"
#include "controls/LED.h"
#include "controls/ProgressBar.h"
#include "controls/Separator.h"
#include "controls/ShadowLabel.h"
#include "controls/SizeButton.h"
#include "controls/StaticLayoutText.h"
#include "controls/TextCtrl.h"
#include "controls/TextualButton.h"
#include "controls/TitleBarButton.h"
#include "controls/ToolBarButton.h"
#include "controls/Twirler.h"

using namespace ctltest;

namespace {

// Puts a button into visual state s: 5..9 highlighted; 1 and 3 under the pointer; 2 and 3
// on; 4 disabled.
void ForceState(BaseButton* b, int s) {
    // State 8, for example, has base 3: highlighted, on and under the pointer. State 7 has base 2,
    // which is highlighted and on but gets no motion event.
    const int base = s % 5;
    b->SetHighlighted(s >= 5);
    b->SetValue(base == 2 || base == 3);
    if (base == 1 || base == 3) Mouse(b, wxEVT_MOTION, 2, 2);
    if (base == 4) b->Disable();
}

// Draws a grey cross on pure blue, with arms three pixels thick. At 24 by 17 the centre is (12,
// 8), so the ink covers columns 11 to 13 and rows 7 to 9. Any size works, since the centre follows
// from the width and height.
wxImage BlueKeyedIcon(int w, int h) {
    wxImage image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool ink = std::abs(x - w / 2) <= 1 || std::abs(y - h / 2) <= 1;
            if (ink)
                image.SetRGB(x, y, 200, 200, 200);
            else
                image.SetRGB(x, y, 0, 0, 255);  // uncovered
        }
    return image;
}

// An XPM picture: 15 columns, 15 rows, 2 colours, one character per pixel. Its blank pixels have
// the same pure blue as the icons above. A changed row count or row length must be matched in the
// first string.
const char* const kCross[] = {"15 15 2 1", "  c #0000FF", "x c #B0B0B0", "               ", "               ",
                              "   xx     xx   ", "    xx   xx    ", "     xx xx     ", "      xxx      ",
                              "       x       ", "      xxx      ", "     xx xx     ", "    xx   xx    ",
                              "   xx     xx   ", "               ", "               ", "               ",
                              "               "};

// Adds a titled strip to the sheet and returns its panel. Callers create their controls as
// children of that panel and add them to its sizer, after the title. The fixed title width of 110
// makes the controls of each strip start at the same x, so states line up in columns.
wxPanel* Row(wxWindow* parent, wxSizer* sizer, const wxString& title, const wxColour& background) {
    auto* row = new wxPanel(parent);
    row->SetBackgroundColour(background);
    auto* rowSizer = new wxBoxSizer(wxHORIZONTAL);
    auto* label = new wxStaticText(row, wxID_ANY, title, wxDefaultPosition, wxSize(110, -1));
    label->SetFont(FontHelper::DefaultControlFont());
    // Red alone stands for brightness, which is enough for grey backgrounds: 219 is over 128 and
    // gets black text.
    label->SetForegroundColour(background.Red() > 128 ? *wxBLACK : wxColour(200, 200, 200));
    rowSizer->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    row->SetSizer(rowSizer);
    sizer->Add(row, 0, wxEXPAND | wxBOTTOM, 2);
    return row;
}

}  // namespace

TEST(Gallery, EveryButtonInEveryState) {
    Stage s(wxSize(1100, 760), "buttons");
    const wxColour light(219, 219, 219);
    std::vector<std::pair<BaseButton*, int>> forced;
    // Builds ten buttons from one factory, one for each state, and only notes which state each is
    // to have. The factory is called at once and not stored, so the lambdas passed in may capture
    // local variables by reference.
    auto addRow = [&](const wxString& title, const wxColour& background,
                      const std::function<BaseButton*(wxWindow*, int)>& make) {
        wxPanel* row = Row(s.panel, s.sizer, title, background);
        for (int st = 0; st < 10; ++st) {
            BaseButton* b = make(row, st);
            row->GetSizer()->Add(b, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
            forced.emplace_back(b, st);
        }
    };
    const wxImage icon = BlueKeyedIcon(24, 17);
    addRow("BigIconic", kPanelColour, [&](wxWindow* p, int) { return new BigIconicButton(p, wxID_ANY, icon, wxImage(), "", false); });
    addRow("BigIconic small", kPanelColour, [&](wxWindow* p, int) { return new BigIconicButton(p, wxID_ANY, BlueKeyedIcon(24, 11), wxImage(), "", true); });
    // Kind 1 and, further down, skins 2 to 4 are placed on the light background, the others on the
    // panel colour.
    for (int kind = 0; kind < 3; ++kind)
        addRow(wxString::Format("Dialog kind %d", kind), kind == 1 ? light : kPanelColour,
               [&](wxWindow* p, int st) { return new DialogButton(p, wxID_ANY, wxString::Format("State %d", st), "", kind); });
    for (int skin = 0; skin < 5; ++skin)
        addRow(wxString::Format("Textual %d", skin), skin >= 2 ? light : kPanelColour,
               [&](wxWindow* p, int st) { return new TextualButton(p, wxID_ANY, wxString::Format("State %d", st), "", skin); });
    // Both bitmaps come from the same drawing and differ only in the last argument, 1.0 against
    // 1.5. They are declared outside the factory so that the ten buttons share them.
    wxBitmap toolIcon, toolHigh;
    BitmapHelper::MakeAlphaBitmap(toolIcon, BlueKeyedIcon(12, 10), 1.0);
    BitmapHelper::MakeAlphaBitmap(toolHigh, BlueKeyedIcon(12, 10), 1.5);
    addRow("ToolBar", kPanelColour, [&](wxWindow* p, int) { return new ToolBarButton(p, wxID_ANY, toolIcon, toolHigh, ""); });
    // The same cross is passed for all three pictures, so any difference between the states comes
    // from the button and not from its image.
    addRow("TitleBar", kPanelColour, [&](wxWindow* p, int) { return new TitleBarButton(p, wxID_ANY, kCross, kCross, kCross, "Close"); });
    addRow("Twirler header", kPanelColour, [&](wxWindow* p, int) {
        auto* b = new TwirlerButton(p, wxID_ANY, "Details", false, 1);
        // The minimum size is what the row's sizer goes by, as the buttons are added with
        // proportion 0.
        b->SetMinSize(wxSize(90, 13));
        return b;
    });
    addRow("Twirler drawn", kPanelColour, [&](wxWindow* p, int) {
        auto* b = new TwirlerButton(p, wxID_ANY, "Details", false, 0);
        b->SetMinSize(wxSize(80, 13));
        return b;
    });
    addRow("IconicColour", kPanelColour, [&](wxWindow* p, int st) {
        // Each state has its own colour, so a swatch can be told from its neighbour. State 0 gives
        // (40, 120, 200) and state 9 gives (220, 120, 65); the formula would leave the 0 to 255
        // range from state 11 on.
        return new IconicColourButton(p, wxID_ANY, wxColour(40 + 20 * st, 120, 200 - 15 * st));
    });
    addRow("Colour", kPanelColour, [&](wxWindow* p, int st) {
        return new ColourButton(p, wxID_ANY, wxColour(40 + 20 * st, 120, 200 - 15 * st), wxDefaultPosition, wxSize(20, 10));
    });
    s.Show();
    // The states are set in one pass and checked in a second. A button that lost its state while a
    // later one was being changed therefore fails, which a check straight after each ForceState
    // would not notice.
    for (auto& [b, st] : forced) ForceState(b, st);
    for (auto& [b, st] : forced) EXPECT_EQ(b->GetVisualState(), st);
    // Pending events are handled first so that the picture shows the forced states.
    tlv::test::PumpPending();
    tlv::test::SaveScreenshot(s.panel, "gallery-buttons");
}

TEST(Gallery, SmallControlsInTheirStates) {
    Stage s(wxSize(700, 520), "small controls");
    wxPanel* row = Row(s.panel, s.sizer, "CheckBox", kPanelColour);
    // Two bits of the index make the four combinations: odd boxes are ticked, and boxes 2 and 3
    // are disabled.
    for (int i = 0; i < 4; ++i) {
        auto* box = new CheckBox(row, wxID_ANY, i % 2 ? "Ticked" : "Clear", i < 2);
        box->SetValue(i % 2 == 1);
        if (i >= 2) box->Disable();
        row->GetSizer()->Add(box, 0, wxALIGN_CENTER_VERTICAL | wxALL, 6);
    }
    row = Row(s.panel, s.sizer, "RadioButtonBar", kPanelColour);
    // One bitmap per segment in each array; the length must match the count of 4 passed to the
    // bars.
    wxBitmap normal[4], selected[4];
    for (int i = 0; i < 4; ++i) {
        BitmapHelper::MakeAlphaBitmap(normal[i], BlueKeyedIcon(11, 9), 0.7);
        BitmapHelper::MakeAlphaBitmap(selected[i], BlueKeyedIcon(11, 9), 1.2);
    }
    auto* bar = new RadioButtonBar(row, wxID_ANY, 4, normal, selected, wxArrayString());
    row->GetSizer()->Add(bar, 0, wxALL, 6);
    auto* pressedBar = new RadioButtonBar(row, wxID_ANY, 4, normal, selected, wxArrayString());
    row->GetSizer()->Add(pressedBar, 0, wxALL, 6);
    row = Row(s.panel, s.sizer, "ProgressBar", kPanelColour);
    for (double v : {0.0, 0.4, 1.0}) {
        auto* p = new ProgressBar(row, wxID_ANY, wxDefaultPosition, wxSize(150, 19));
        p->SetValue(v);
        // Only the 0.4 bar gets a label. The range test avoids comparing doubles for equality.
        if (v > 0.3 && v < 0.5) p->SetLabel("2 of 5", wxColour(223, 223, 223));
        row->GetSizer()->Add(p, 1, wxALL, 6);  // the bar's minimum is 10 wide: it takes what it is given
    }
    row = Row(s.panel, s.sizer, "Separator", kPanelColour);
    for (int scheme = 0; scheme < 4; ++scheme)
        row->GetSizer()->Add(new Separator(row, wxID_ANY, wxHORIZONTAL, scheme, wxDefaultPosition, wxSize(80, -1)), 0,
                             wxALIGN_CENTER_VERTICAL | wxALL, 6);
    row = Row(s.panel, s.sizer, "LED / grip", kPanelColour);
    auto* led = new LED(row, wxID_ANY, true);
    led->SetForegroundColour(wxColour(90, 220, 90));
    row->GetSizer()->Add(led, 0, wxALL, 6);
    row->GetSizer()->Add(new LED(row, wxID_ANY, false), 0, wxALL, 6);
    row->GetSizer()->Add(new SizeButton(row, wxID_ANY, nullptr, 0), 0, wxALL, 6);
    row->GetSizer()->Add(new SizeButton(row, wxID_ANY, nullptr, 1), 0, wxALL, 6);
    row->GetSizer()->Add(new StaticLayoutText(row, wxID_ANY, "Static layout text", wxColour(200, 200, 200)), 0, wxALL, 6);
    row = Row(s.panel, s.sizer, "Text", kPanelColour);
    auto* dark = new TextCtrl(row, wxID_ANY, "dark box", 0, wxDefaultPosition, wxSize(110, 20));
    auto* lightBox = new TextCtrl(row, wxID_ANY, "light box", 0, wxDefaultPosition, wxSize(110, 20));
    lightBox->SetColourScheme(1);
    auto* field = new TextField(row, wxID_ANY, "Radius", "px", wxDefaultPosition, wxSize(150, -1));
    field->GetEngine()->SetValue("25");
    row->GetSizer()->Add(dark, 0, wxALL, 6);
    row->GetSizer()->Add(lightBox, 0, wxALL, 6);
    row->GetSizer()->Add(field, 0, wxALL, 6);
    // A single pixel column as tall as the label, 54 rows, running from grey 30 at the top to grey
    // 56 at the bottom (30 + 53 / 2, rounded down).
    wxImage background(1, 54);
    for (int y = 0; y < 54; ++y) background.SetRGB(0, y, 30 + y / 2, 30 + y / 2, 30 + y / 2);
    s.sizer->Add(new ShadowLabel(s.panel, wxID_ANY, "Tonal contrast", "", background, wxColour(158, 158, 158),
                                 wxColour(28, 28, 28), wxPoint(0, -1), wxSize(300, 54)),
                 0, wxALL, 6);
    for (bool open : {false, true}) {
        auto* section = new Twirler(s.panel, wxID_ANY, 22);
        // The content is created as a child of the section before Build receives it. The two
        // rounds differ only in title and in the open flag.
        auto* content = new wxPanel(section, wxID_ANY, wxDefaultPosition, wxSize(200, 30));
        content->SetBackgroundColour(wxColour(70, 70, 70));
        section->Build(open ? "Open section" : "Closed section", content, nullptr, false, open, true);
        s.sizer->Add(section, 0, wxEXPAND | wxALL, 4);
    }
    s.Show();
    // The first bar shows a selection together with a pointer over it. The second has segment 0
    // selected while segment 2 is held down, so both looks appear at once.
    bar->SetSelection(2);
    Mouse(bar, wxEVT_MOTION, 30, 4);
    pressedBar->SetSelection(0);
    Mouse(pressedBar, wxEVT_LEFT_DOWN, 60, 4);
    // The motion at the same point must keep the press alive. Segments count from zero, so x = 60
    // falls in the third of the four.
    Mouse(pressedBar, wxEVT_MOTION, 60, 4);
    EXPECT_EQ(pressedBar->GetPressed(), 2);
    dark->SetFocus();
    tlv::test::PumpPending();
    tlv::test::SaveScreenshot(s.panel, "gallery-small-controls");
    // Ends the press only after the picture is taken, since the screenshot needs it held. The
    // release is at x = 200, well away from where the button went down.
    Mouse(pressedBar, wxEVT_LEFT_UP, 200, 4);
}
