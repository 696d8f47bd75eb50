// The concrete buttons on the painted skins: sizes, pictures per look, the dialog
// button's label and keys, the colour readout, and the textual, tool-bar and twirler
// buttons' own rules.
#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/tooltip.h>

#include <cstdlib>
#include <functional>

#include "ControlTestHelpers.h"
#include "controls/BigIconicButton.h"
#include "controls/ColourButton.h"
#include "controls/DialogButton.h"
#include "controls/FontHelper.h"
#include "controls/IconicButton.h"
#include "controls/InkContrast.h"
#include "controls/SkinSource.h"
#include "controls/TextualButton.h"
#include "controls/ToolBarButton.h"
#include "controls/Twirler.h"

using namespace ctltest;

namespace {
// A blue-keyed test icon: opaque grey with a lighter band.
wxImage Icon(int w, int h, int grey = 150) {
    wxImage image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int g = y == h / 2 ? 230 : grey;
            image.SetRGB(x, y, g, g, g);
        }
    return image;
}
wxBitmap Swatch(int w, int h, const wxColour& c) {
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), c.Red(), c.Green(), c.Blue());
    return wxBitmap(image);
}
}  // namespace

TEST(BigIconicButton, SizeFixedByIconAndSkin) {
    Stage s;
    auto* normal = new BigIconicButton(s.panel, wxID_ANY, Icon(60, 25), wxImage(), "Add point", false);
    auto* small = new BigIconicButton(s.panel, wxID_ANY, Icon(62, 14), wxImage(), "Add point", true);
    s.sizer->Add(normal, 1, wxEXPAND | wxALL, 6);
    s.sizer->Add(small, 1, wxEXPAND | wxALL, 6);
    s.Show();
    EXPECT_EQ(normal->GetSize(), wxSize(62, 27));
    EXPECT_EQ(small->GetSize(), wxSize(64, 19));
    EXPECT_EQ(normal->GetBestSize(), wxSize(62, 27));
    // No disabled icon: the normal one on the disabled skin.
    EXPECT_TRUE(normal->Icons()[4].IsSameAs(normal->Icons()[0]));
    // A small icon leaves the skin visible around it.
    auto* b = new BigIconicButton(s.panel, wxID_ANY, Icon(20, 9), wxImage(), "Add point", false);
    s.sizer->Add(b, 0, wxALL, 6);
    s.panel->Layout();
    tlv::test::PumpUntil([&] { return At(tlv::test::CaptureWindow(b), 11, 13) == wxColour(230, 230, 230); });
    const wxImage idle = tlv::test::CaptureWindow(b);
    b->Disable();
    EXPECT_EQ(b->GetVisualState(), 4);
    tlv::test::PumpUntil([&] { return At(tlv::test::CaptureWindow(b), 11, 4) != At(idle, 11, 4); });
    const wxImage disabled = tlv::test::CaptureWindow(b);
    ASSERT_TRUE(idle.IsOk() && disabled.IsOk());
    tlv::test::SaveScreenshot(tlv::test::OverChecker(wxBitmap(idle), 4), "bigiconic-idle-x4");
    tlv::test::SaveScreenshot(tlv::test::OverChecker(wxBitmap(disabled), 4), "bigiconic-disabled-x4");
    EXPECT_EQ(At(idle, 11, 13), At(disabled, 11, 13));  // the icon
    EXPECT_NE(At(idle, 11, 4), At(disabled, 11, 4));    // the skin
    // Corners take the panel's colour.
    EXPECT_EQ(At(idle, 0, 0), kPanelColour);
    tlv::test::SaveScreenshot(s.panel, "bigiconic");
}

TEST(IconicButton, PicturesPerLookAndFallbacks) {
    Stage s;
    const wxBitmap normal = Swatch(16, 16, wxColour(90, 90, 90)), on = Swatch(16, 16, wxColour(200, 60, 60));
    auto* b = new IconicButton(s.panel, wxID_ANY, normal, wxNullBitmap, on, wxNullBitmap, "Pin");
    s.sizer->Add(b, 0, wxALL, 6);
    s.Show();
    EXPECT_EQ(b->GetSize(), wxSize(16, 16));
    const int expectOn[10] = {0, 0, 1, 1, 0, 0, 0, 1, 1, 0};
    for (int st = 0; st < 10; ++st)
        EXPECT_TRUE(b->ImageForState(st).IsSameAs(expectOn[st] ? on : normal)) << st;
    Mouse(b, wxEVT_LEFT_DOWN, 4, 4);
    EXPECT_EQ(b->GetVisualState(), 3);
    const wxColour onColour(200, 60, 60);
    EXPECT_EQ(At(CaptureWhen(b, [&](const wxImage& i) { return At(i, 8, 8) == onColour; }), 8, 8),
              onColour);  // pressed shows on
    Mouse(b, wxEVT_LEFT_UP, 4, 4);
}

TEST(DialogButton, OkIsHighlightedAndBold) {
    Stage s;
    auto* ok = new DialogButton(s.panel, wxID_OK, "OK");
    auto* cancel = new DialogButton(s.panel, wxID_CANCEL, "Cancel");
    s.sizer->Add(ok, 0, wxALL, 6);
    s.sizer->Add(cancel, 0, wxALL, 6);
    s.Show();
    EXPECT_EQ(ok->GetVisualState(), 5);
    EXPECT_TRUE(ok->IsLabelBold());
    EXPECT_FALSE(cancel->IsLabelBold());
    EXPECT_EQ(ok->GetSize().y, 28);
    tlv::test::SaveScreenshot(s.panel, "dialogbuttons");
}

// A button Tab reaches (every button of a dialog, and a text button made a stop) answers
// Return and the keypad's Enter at once and Space when it is let go; any other button passes
// the keys on, whatever its id.
TEST(DialogButton, AButtonTabReachesAnswersReturnAndSpace) {
    Stage s;
    auto* dialog = new wxDialog(s.frame, wxID_ANY, "keys", wxPoint(40, 40), wxSize(300, 120));
    auto* framedOk = new DialogButton(s.panel, wxID_OK, "OK");
    const std::vector<DialogButton*> inDialog = {new DialogButton(dialog, wxID_OK, "OK"),
                                                 new DialogButton(dialog, wxID_CANCEL, "Cancel")};
    auto* stop = new TextualButton(s.panel, 41, "Reset");
    stop->SetKeyboardStop(true);
    auto* plain = new TextualButton(s.panel, 42, "Reset");
    for (wxWindow* w : {static_cast<wxWindow*>(framedOk), static_cast<wxWindow*>(stop), static_cast<wxWindow*>(plain)})
        s.sizer->Add(w, 0, wxALL, 6);
    s.Show();
    dialog->Show();
    Recorder<> clicks(s.panel, wxEVT_BUTTON), dialogClicks(dialog, wxEVT_BUTTON);
    const auto press = [](wxWindow* w, wxEventType type, int code, bool shift = false) {
        wxKeyEvent key(type);
        key.m_keyCode = code;
        key.m_shiftDown = shift;
        key.SetEventObject(w);
        return w->GetEventHandler()->ProcessEvent(key);
    };
    std::vector<int> ids;
    const auto answered = [&](BaseButton* b) {
        EXPECT_TRUE(b->AcceptsFocusFromKeyboard()) << b->GetLabel();
        EXPECT_TRUE(b->AcceptsFocus()) << b->GetLabel();
        for (int code : {WXK_RETURN, WXK_NUMPAD_ENTER}) EXPECT_TRUE(press(b, wxEVT_KEY_DOWN, code));
        EXPECT_TRUE(press(b, wxEVT_KEY_DOWN, WXK_SPACE));
        const size_t before = clicks.size() + dialogClicks.size();
        EXPECT_TRUE(press(b, wxEVT_KEY_UP, WXK_SPACE));
        EXPECT_EQ(clicks.size() + dialogClicks.size(), before + 1) << "the release clicks";
        EXPECT_FALSE(press(b, wxEVT_KEY_UP, WXK_SPACE)) << "a release without its press";
        EXPECT_FALSE(press(b, wxEVT_KEY_DOWN, WXK_RETURN, true)) << "Shift+Return passes on";
        ids.insert(ids.end(), 3, b->GetId());
    };
    for (DialogButton* b : inDialog) answered(b);
    answered(stop);
    for (BaseButton* b : {static_cast<BaseButton*>(framedOk), static_cast<BaseButton*>(plain)}) {
        EXPECT_FALSE(b->AcceptsFocusFromKeyboard()) << b->GetLabel();
        for (int code : {WXK_RETURN, WXK_NUMPAD_ENTER, WXK_SPACE}) EXPECT_FALSE(press(b, wxEVT_KEY_DOWN, code));
        EXPECT_FALSE(press(b, wxEVT_KEY_UP, WXK_SPACE));
    }
    std::vector<int> seen;
    for (const auto& e : dialogClicks.events) seen.push_back(e.GetId());
    for (const auto& e : clicks.events) seen.push_back(e.GetId());
    EXPECT_EQ(seen, ids);
    dialog->Destroy();
}

TEST(DialogButton, LabelColourFollowsStateUntilSetByCaller) {
    Stage s;
    auto* b = new DialogButton(s.panel, wxID_ANY, "Reset");
    auto* light = new DialogButton(s.panel, wxID_ANY, "Apply", "", 1);
    s.sizer->Add(b, 0, wxALL, 6);
    s.sizer->Add(light, 0, wxALL, 6);
    s.Show();
    EXPECT_EQ(b->GetLabelColour(), wxColour(245, 245, 245));
    b->Disable();
    EXPECT_EQ(b->GetLabelColour(), wxColour(150, 150, 150));
    tlv::test::SaveScreenshot(s.panel, "dialogbutton-disabled");
    b->Enable();
    EXPECT_EQ(b->GetLabelColour(), wxColour(245, 245, 245));
    light->Disable();
    EXPECT_EQ(light->GetLabelColour(), wxColour(153, 147, 147));
    b->SetForegroundColour(wxColour(200, 40, 40));
    Mouse(b, wxEVT_MOTION, 5, 5);
    EXPECT_EQ(b->GetVisualState(), 1);
    b->Disable();
    EXPECT_EQ(b->GetLabelColour(), wxColour(200, 40, 40));
    // Best size: the label bitmap + 34 wide.
    light->SetLabel("A much longer label");
    EXPECT_GT(light->GetBestSize().x, 34 + 60);
}

TEST(ColourButton, TooltipFollowsEveryPush) {
    Stage s;
    auto* b = new ColourButton(s.panel, wxID_ANY, wxColour(127, 127, 127), wxDefaultPosition, wxSize(20, 10));
    s.sizer->Add(b, 0, wxALL, 6);
    s.Show();
    auto tip = [b] { return b->GetToolTip() ? b->GetToolTip()->GetTip() : wxString(); };
    EXPECT_EQ(tip(), "R127 G127 B127");
    DynamicControlInterface* dci = b;
    ColorExt cmyk;
    cmyk.red = 255;
    cmyk.green = 191;
    cmyk.blue = 64;
    cmyk.c[0] = 0;
    cmyk.c[1] = 64;
    cmyk.c[2] = 191;
    cmyk.c[3] = 255;
    cmyk.model = kColorModelCmyk;
    dci->SetValue("f.colour", 20, &cmyk);
    EXPECT_EQ(tip(), "C100% M75% Y25% K0% \nR255 G191 B64");
    EXPECT_EQ(b->GetColour(), wxColour(255, 191, 64));
    ColorExt grey;
    grey.c[0] = 128;
    grey.model = kColorModelGray;
    dci->SetValue("f.colour", 20, &grey);
    EXPECT_EQ(tip(), "Gray 50%");
    ColorExt odd = grey;
    odd.model = 5;
    dci->SetValue("f.colour", 20, &odd);
    EXPECT_EQ(tip(), "");
    const wxColour red(255, 0, 0);
    dci->SetValue("f.colour", 7, &red);
    EXPECT_EQ(tip(), "R255 G0 B0");
    const int ignored = 3;
    dci->SetValue("f.colour", 1, &ignored);
    EXPECT_EQ(b->GetColour(), red);
    EXPECT_EQ((new ColourButton(s.panel, wxID_ANY, red, wxPoint(300, 200)))->GetBestSize(), wxSize(10, 10));
    const wxImage shot = CaptureWhen(b, [&](const wxImage& i) { return At(i, 10, 5) == red; });
    EXPECT_EQ(At(shot, 0, 0), *wxBLACK);
    EXPECT_EQ(At(shot, 1, 1), wxColour(159, 159, 159));
    EXPECT_EQ(At(shot, 10, 5), red);
}

TEST(TextualButton, SkinHeightLabelWidthAndTransparentMiddle) {
    Stage s;
    auto* b = new TextualButton(s.panel, wxID_ANY, "Reset all", "", 0);
    s.sizer->Add(b, 1, wxEXPAND | wxALL, 6);  // offered far more height
    s.Show();
    EXPECT_EQ(b->GetSize().y, 18);
    int tw = 0, th = 0;
    b->GetTextExtent("Reset all", &tw, &th, nullptr, nullptr, &controls::ControlFont());
    EXPECT_EQ(b->GetBestSize(), wxSize(tw + 22, 18));
    EXPECT_EQ(b->LabelColour(0), wxColour(245, 245, 245));
    EXPECT_EQ(b->LabelColour(3), wxColour(255, 255, 255));
    EXPECT_EQ(b->LabelColour(9), wxColour(150, 150, 150));
    tlv::test::SaveScreenshot(s.panel, "textual");
    wxImage magenta(1, 18);
    magenta.SetRGB(wxRect(0, 0, 1, 18), 255, 0, 255);
    b->SetMiddleColumns(magenta);
    b->SetLabel("");
    const int mid = b->GetSize().x / 2;
    const wxImage shot = CaptureWhen(b, [&](const wxImage& i) { return At(i, mid, 1) == kPanelColour; });
    EXPECT_EQ(At(shot, mid, 1), kPanelColour);
}

TEST(ToolBarButton, HighlightedShowsTheSecondIconExceptDisabled) {
    Stage s;
    const wxBitmap normal = Swatch(12, 10, wxColour(120, 120, 120)), high = Swatch(12, 10, wxColour(220, 180, 40));
    auto* b = new ToolBarButton(s.panel, wxID_ANY, normal, high, "Split view");
    s.sizer->Add(b, 0, wxALL, 6);
    s.Show();
    EXPECT_EQ(b->GetSize(), wxSize(24, 18));
    EXPECT_TRUE(b->IconForState(b->GetVisualState()).IsSameAs(normal));
    b->SetHighlighted(true);
    EXPECT_TRUE(b->IconForState(b->GetVisualState()).IsSameAs(high));
    const wxColour highColour(220, 180, 40);
    const wxImage shot = CaptureWhen(b, [&](const wxImage& i) { return At(i, 12, 9) == highColour; });
    EXPECT_EQ(At(shot, 12, 9), highColour);
    EXPECT_EQ(At(shot, 0, 0), kPanelColour);
    b->Disable();
    EXPECT_EQ(b->GetVisualState(), 9);
    EXPECT_TRUE(b->IconForState(9).IsSameAs(normal));
}

TEST(TwirlerButton, ArrowSevenWideFourBeforeA13PixelLabel) {
    Stage s;
    auto* b = new TwirlerButton(s.panel, wxID_ANY, "Details", true, 0);
    s.sizer->Add(b, 0, wxALL, 6);
    // The font whose line is 13 pixels high.
    wxFont font;
    for (int px = 8; px < 20; ++px) {
        const wxFont f = FontHelper::MakeFont(px);
        int w = 0, h = 0;
        b->GetTextExtent("Details", &w, &h, nullptr, nullptr, &f);
        if (h == 13) {
            font = f;
            break;
        }
    }
    ASSERT_TRUE(font.IsOk());
    b->SetFont(font);
    b->SetSize(120, 20);
    EXPECT_EQ(b->GetLabelRect().height, 13);
    EXPECT_EQ(b->GetArrowRect().GetSize(), wxSize(7, 7));
    EXPECT_EQ(b->GetArrowRect().GetRight() + 1 + 4, b->GetLabelRect().x);
    EXPECT_EQ(b->GetLabelRect().GetRight(), 119);  // right-aligned
}

namespace {

// A dialog on the dark panel grey, so that its buttons are Tab stops that show the ring.
struct DarkDialog {
    wxDialog* dialog;
    wxBoxSizer* sizer;
    DarkDialog() {
        dialog = new wxDialog(nullptr, wxID_ANY, "buttons", wxPoint(30, 30), wxSize(360, 260));
        dialog->SetBackgroundColour(kPanelColour);
        sizer = new wxBoxSizer(wxVERTICAL);
        dialog->SetSizer(sizer);
    }
    void Show() {
        dialog->Layout();
        dialog->Show();
        tlv::test::PumpUntil([&] { return dialog->IsShownOnScreen(); });
        tlv::test::PumpPending();
    }
    ~DarkDialog() {
        dialog->Destroy();
        tlv::test::PumpPending();
    }
};

// The keyboard given as the window gives it: without a window manager the toolkit reports
// focus only while the window is active, so the event is delivered here as it would be.
bool KeyboardTo(wxWindow* w) {
    w->SetFocus();
    wxFocusEvent set(wxEVT_SET_FOCUS, w->GetId());
    set.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(set);
    return tlv::test::PumpUntil([&] { return w->HasFocus(); });
}

}  // namespace

// The dark buttons' labels (a dialog's buttons of both dark kinds, its default button, the
// dark text buttons of a message) read at WCAG's 4.5:1 against their faces at rest, under
// the pointer, pressed and with the keyboard's ring: the cores of the strokes reach it, a
// tenth of the label's ink pixels at least (the anti-aliased edges fade into the face).
// Disabled, a label stays legible (3:1 at its strongest) yet plainly dimmer than enabled.
// They were grey on grey at 3.6:1 and less, and disabled at 1.3:1 to 1.8:1.
TEST(DarkButtons, LabelsAreLegibleInEveryStateAndDisabledOnesStandApart) {
    DarkDialog d;
    struct Maker {
        const char* name;
        std::function<BaseButton*(wxWindow*)> make;
    };
    const Maker makers[] = {
        {"dialog button", [](wxWindow* p) { return new DialogButton(p, wxID_CANCEL, "Cancel"); }},
        {"default dialog button", [](wxWindow* p) { return new DialogButton(p, wxID_OK, "OK"); }},
        {"compact dialog button", [](wxWindow* p) { return new DialogButton(p, wxID_HELP, "Help", "", 2); }},
        {"text button", [](wxWindow* p) {
             auto* b = new TextualButton(p, 51, "Skip", "", 0);
             b->SetKeyboardStop(true);
             return b;
         }},
        {"large text button", [](wxWindow* p) {
             auto* b = new TextualButton(p, 52, "Retry", "", 1);
             b->SetKeyboardStop(true);
             return b;
         }},
    };
    std::vector<BaseButton*> buttons;
    for (const Maker& m : makers) {
        buttons.push_back(m.make(d.dialog));
        d.sizer->Add(buttons.back(), 0, wxALL, 6);
    }
    d.Show();
    enum class Look { Rest, Hover, Pressed, Focused, Disabled };
    const std::pair<Look, const char*> looks[] = {{Look::Rest, "at rest"},   {Look::Hover, "under the pointer"},
                                                  {Look::Pressed, "pressed"}, {Look::Focused, "with the ring"},
                                                  {Look::Disabled, "disabled"}};
    // The face's middle, left of every label and right of the ring and the caps' corners;
    // each row of a face is one grey across.
    constexpr int kGroundX = 7;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        BaseButton* b = buttons[i];
        const wxSize size = b->GetSize();
        const wxPoint middle(size.x / 2, size.y / 2);
        const wxRect labelArea(kGroundX + 1, 0, size.x - 2 * (kGroundX + 1), size.y);
        wxImage rest;
        double enabledPeak = 1e9;
        for (const auto& [look, lookName] : looks) {
            SCOPED_TRACE(std::string(makers[i].name) + " " + lookName);
            if (look == Look::Hover || look == Look::Pressed) Mouse(b, wxEVT_MOTION, middle.x, middle.y);
            if (look == Look::Pressed) Mouse(b, wxEVT_LEFT_DOWN, middle.x, middle.y);
            if (look == Look::Focused) {
                ASSERT_TRUE(KeyboardTo(b));
            }
            if (look == Look::Disabled) b->Disable();
            b->Refresh();
            const wxImage shot = tlv::test::CaptureWindow(b);
            ASSERT_TRUE(shot.IsOk());
            if (look == Look::Rest) rest = shot;
            // The ring is what the keyboard adds to the look at rest (a recoloured label may
            // differ by a rounding step); it is no ink of the label.
            const auto ring = [&](int x, int y) {
                return look == Look::Focused && std::abs(shot.GetGreen(x, y) - rest.GetGreen(x, y)) > 8;
            };
            const tlv::test::Ink ink = tlv::test::InkOver(shot, labelArea, [&](int x, int y) {
                return ring(x, y) ? tlv::test::Luminance(shot, x, y)
                                  : tlv::test::Luminance(look == Look::Focused ? rest : shot, kGroundX, y);
            });
            ASSERT_GT(ink.pixels, 10) << "the label shows";
            if (look == Look::Disabled) {
                EXPECT_GE(ink.peak, 3.0) << "legible";
                EXPECT_LE(ink.peak * 1.5, enabledPeak) << "plainly dimmer than enabled";
            } else {
                EXPECT_GE(10 * ink.solid, ink.pixels) << ink.solid << " of " << ink.pixels << " pixels at 4.5:1";
                enabledPeak = std::min(enabledPeak, ink.peak);
            }
            tlv::test::SaveScreenshot(shot, std::string("dark-button-") + std::to_string(i) + "-" +
                                                std::to_string(static_cast<int>(look)));
            if (look == Look::Pressed) Mouse(b, wxEVT_LEFT_UP, -5, -5);
            if (look == Look::Hover || look == Look::Pressed) Mouse(b, wxEVT_LEAVE_WINDOW, -5, -5);
        }
        b->Enable();
    }
}

// The keyboard's dotted ring runs round the label, a pixel clear of it, where the label fills
// the button: a text button's line with accents and descenders, or in Japanese or Korean
// (boxes where no font has them: as tall), and a dialog button squeezed narrower than its
// best width. It ran at a fixed inset, over the top or bottom of such a label.
TEST(DarkButtons, TheKeyboardsRingRunsRoundALabelThatFillsTheButton) {
    DarkDialog d;
    struct Case {
        const char* name;
        std::function<BaseButton*(wxWindow*, const wxString&)> make;
        const char* label;
        int narrower;  // than the best width
    };
    const auto text = [](wxWindow* p, const wxString& label) {
        auto* b = new TextualButton(p, wxID_ANY, label, "", 0);
        b->SetKeyboardStop(true);
        return b;
    };
    const auto dialog = [](wxWindow* p, const wxString& label) { return new DialogButton(p, wxID_ANY, label); };
    const Case cases[] = {
        {"accents and descenders", text, "\xc3\x85\xc3\x89gjpy", 0},
        {"Japanese", text, "\xe5\x86\x8d\xe8\xa9\xa6\xe8\xa1\x8c", 0},
        {"Korean", text, "\xeb\x8b\xa4\xec\x8b\x9c \xec\x8b\x9c\xeb\x8f\x84", 0},
        {"squeezed dialog button", dialog, "Cancel", 26},
    };
    d.Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The button, and a twin without a label at the same size: the ground under the label.
        BaseButton* b = c.make(d.dialog, wxString::FromUTF8(c.label));
        BaseButton* bare = c.make(d.dialog, " ");
        const wxSize size(b->GetBestSize().x - c.narrower, b->GetBestSize().y);
        for (BaseButton* w : {b, bare}) {
            w->SetMinSize(size);
            w->SetMaxSize(size);
            d.sizer->Add(w, 0, wxALL, 6);
        }
        d.dialog->Layout();
        tlv::test::PumpPending();
        ASSERT_EQ(b->GetSize(), size);
        const wxImage rest = tlv::test::CaptureWindow(b), ground = tlv::test::CaptureWindow(bare);
        ASSERT_TRUE(KeyboardTo(b));
        b->Refresh();
        const wxImage focused = tlv::test::CaptureWindow(b);
        ASSERT_TRUE(rest.IsOk() && ground.IsOk() && focused.IsOk());
        const wxRect ink = tlv::test::InkAgainst(rest, ground, wxRect(size)).Box();
        ASSERT_FALSE(ink.IsEmpty()) << "the label shows";
        const wxRect clearance = wxRect(ink).Inflate(1);
        int ringPixels = 0, across = 0;
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
                if (std::abs(focused.GetGreen(x, y) - rest.GetGreen(x, y)) > 8) {
                    ++ringPixels;
                    across += clearance.Contains(x, y);
                }
        EXPECT_GT(ringPixels, 2 * (size.x + size.y) / 3) << "the ring shows";
        EXPECT_EQ(across, 0) << "ring pixels on or next to the label's ink " << ink.x << "," << ink.y << " " << ink.width
                             << "x" << ink.height;
        tlv::test::SaveScreenshot(focused, std::string("focus-ring-") + c.name);
        b->Destroy();
        bare->Destroy();
        tlv::test::PumpPending();
    }
}
