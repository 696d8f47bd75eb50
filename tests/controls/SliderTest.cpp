// The slider on real windows: mouse, keys, the value field, parameter pushes, the image
// slider's track and the looks of every style.
#include <gtest/gtest.h>
#include <wx/accel.h>
#include <wx/dcmemory.h>
#include <wx/gbsizer.h>

#include "ControlTestHelpers.h"
#include "controls/BitmapHelper.h"
#include "controls/ImageSlider.h"
#include "controls/SkinSource.h"
#include "controls/Slider.h"

using namespace ctltest;
using controls::ThumbLeftForValue;

namespace {

// Slider events as the parent sees them during dispatch (the Ctrl byte lives only then).
struct SliderEvents {
    struct Event {
        int id, value;
        long extra;
        int control;
    };
    std::vector<Event> events;
    explicit SliderEvents(wxWindow* window) {
        window->Bind(wxEVT_SLIDER, [this](wxCommandEvent& e) {
            const auto* control = static_cast<const unsigned char*>(e.GetClientData());
            events.push_back({e.GetId(), e.GetInt(), e.GetExtraLong(), control ? *control : -1});
        });
    }
    size_t size() const { return events.size(); }
    int Count(long extra) const {
        return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const Event& e) { return e.extra == extra; }));
    }
};

Slider* Plain(wxWindow* parent, int id = 700, int min = 0, int value = 30, int max = 100, int style = 0) {
    return new Slider(parent, id, min, value, max, wxDefaultPosition, wxSize(200, -1), "Amount", "", style, false, 7);
}

wxPoint ThumbCentre(Slider* s) {
    const wxRect& r = s->GetThumbRect();
    return wxPoint(r.x + s->GetThumbHeight() - 1, r.y + 3);
}

bool Press(wxWindow* w, wxEventType type, wxPoint at, bool control = false) {
    wxMouseEvent e(type);
    e.SetPosition(at);
    e.SetEventObject(w);
    e.SetControlDown(control);
    e.m_leftDown = type == wxEVT_LEFT_DOWN;
    e.m_rightDown = type == wxEVT_RIGHT_DOWN;
    return w->GetEventHandler()->ProcessEvent(e);
}

// An 18 x 14 icon for the icon styles.
wxBitmap Icon() {
    wxBitmap bitmap(18, 14);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(wxColour(53, 53, 53)));
    dc.Clear();
    dc.SetPen(wxPen(wxColour(154, 154, 154)));
    dc.SetBrush(wxBrush(wxColour(110, 110, 110)));
    dc.DrawCircle(9, 7, 6);
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

// The keyboard given as the window gives it, not as Tab does. Without a window manager the
// toolkit reports focus events only while the frame is active, so they are delivered here as
// it would (a second delivery changes nothing).
bool GiveKeyboard(Slider* w, Slider* from = nullptr) {
    w->SetFocus();
    if (from) {
        wxFocusEvent kill(wxEVT_KILL_FOCUS, from->GetId());
        kill.SetEventObject(from);
        from->GetEventHandler()->ProcessEvent(kill);
    }
    wxFocusEvent set(wxEVT_SET_FOCUS, w->GetId());
    set.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(set);
    return tlv::test::PumpUntil([&] { return w->HasFocus(); });
}

wxString Field(Slider* w) { return w->GetValueField()->GetValue(); }

bool AllSelected(Slider* w) {
    int from = 0, to = 0;
    w->GetValueField()->GetSelection(&from, &to);
    return from == 0 && to == static_cast<int>(w->GetValueField()->GetValue().length()) && to > 0;
}

}  // namespace

TEST(Slider, BuildsAtItsBestSizeWithThePlainLayout) {
    Stage s;
    auto* slider = Plain(s.panel);
    s.sizer->Add(slider, 0, wxALL, 10);
    s.Show();
    EXPECT_EQ(slider->GetSize().x, 200);
    EXPECT_EQ(slider->GetSize().y, slider->GetBestSize().y);
    EXPECT_EQ(slider->GetMinSize(), slider->GetBestSize());
    const controls::SliderParts& p = slider->GetParts();
    EXPECT_EQ(p.label.GetTopLeft(), wxPoint(6, 1));
    EXPECT_EQ(p.track.x, 6);
    EXPECT_EQ(p.track.width, 188);
    EXPECT_EQ(p.field.GetRight(), 200 - 7 + 2);  // w - t + 3 - 1
    EXPECT_EQ(slider->GetValueField()->GetRect(), wxRect(p.field).Deflate(1));
    EXPECT_EQ(slider->GetValueField()->GetValue(), "30");
    EXPECT_EQ(slider->GetThumbRect(), wxRect(ThumbLeftForValue(30, 0, 100, 6, 188, 7), p.track.y + 2, 13, 7));

    // The painted track and thumb.
    const wxImage shot = tlv::test::CaptureWindow(slider);
    ASSERT_TRUE(shot.IsOk());
    EXPECT_EQ(At(shot, 100, p.track.y), wxColour(10, 10, 10));
    EXPECT_EQ(At(shot, 100, p.track.y + 1), wxColour(71, 71, 71));
    const wxPoint apex(slider->GetThumbRect().x + 6, slider->GetThumbRect().y);
    EXPECT_EQ(At(shot, apex.x, apex.y), wxColour(154, 154, 154));
    EXPECT_EQ(At(shot, apex.x, apex.y + 4), wxColour(29, 29, 29));  // the line down the middle
    EXPECT_EQ(At(shot, apex.x - 5, apex.y + 6), wxColour(154, 154, 154));
    EXPECT_EQ(At(shot, apex.x - 5, apex.y + 1), wxColour(53, 53, 53));
    tlv::test::SaveScreenshot(slider, "slider-plain");

    // A resize lays the parts out again and keeps the value's place.
    slider->SetSize(300, -1);
    EXPECT_EQ(slider->GetParts().track.width, 288);
    EXPECT_EQ(slider->GetThumbRect().x, ThumbLeftForValue(30, 0, 100, 6, 288, 7));
}

// A name too long for the width a narrow column gives the slider stands over the track in
// lines, each clear of the value field, and the slider grows by a line rather than ask for
// more width; where the width holds it, or none is given, it is one line again. The name and
// the track are drawn where the parts say: the ink of the second line lies under the first.
TEST(Slider, ALongNameBreaksIntoLinesClearOfItsValueWhereTheWidthIsShort) {
    Stage s;
    auto* slider = new Slider(s.panel, 700, 0, 30, 100, wxDefaultPosition, wxDefaultSize,
                              "Reduction of the cool colours", "%", 0, false, 7);
    s.sizer->Add(slider, 0, wxALL, 10);
    s.Show();
    const wxSize oneLine = slider->GetBestSize();
    ASSERT_EQ(slider->GetLabelLines().size(), 1u);

    struct Case {
        const char* name;
        int width;
        size_t lines;
    };
    const int narrow = oneLine.x * 2 / 3;
    for (const Case& c : {Case{"too narrow: two lines or more", narrow, 2}, Case{"its best width: one line", oneLine.x, 1},
                          Case{"no width given: one line", 0, 1}}) {
        SCOPED_TRACE(c.name);
        slider->FitLabelToWidth(c.width);
        if (c.width > 0) slider->SetSize(c.width, slider->GetBestSize().y);
        const controls::SliderParts& p = slider->GetParts();
        const std::vector<wxString>& lines = slider->GetLabelLines();
        if (c.lines == 1) {
            EXPECT_EQ(lines.size(), 1u);
        } else {
            EXPECT_GE(lines.size(), c.lines);
        }
        wxString joined;
        for (const wxString& line : lines) joined += (joined.empty() ? "" : " ") + line;
        EXPECT_EQ(joined, slider->GetLabel()) << "every word, in order";
        if (c.width == 0) {
            EXPECT_EQ(slider->GetBestSize(), oneLine);
            EXPECT_EQ(slider->GetMinSize(), oneLine);
            continue;
        }
        EXPECT_LE(slider->GetMinSize().x, c.width) << "fits the width it was broken for";
        EXPECT_EQ(slider->GetMinSize().y, slider->GetBestSize().y);
        EXPECT_LE(p.label.GetRight() + controls::kSliderLabelGap, p.field.x) << "clear of the value field";
        EXPECT_GT(p.track.y, p.label.GetBottom()) << "the track under the name's lines";
        const int lineHeight = p.label.height / int(lines.size());
        if (lines.size() > 1) {
            EXPECT_GT(slider->GetBestSize().y, oneLine.y) << "taller by its lines";
        } else {
            EXPECT_EQ(slider->GetBestSize(), oneLine);
        }
        if (lines.size() > 1) {
            // Letters' pixels across the middle of the second line.
            const auto inked = [&](const wxImage& shot) {
                int n = 0;
                for (int x = p.label.x; x < p.label.GetRight() && x < shot.GetWidth(); ++x)
                    n += At(shot, x, p.label.y + lineHeight + lineHeight / 2).Red() > 100;
                return n;
            };
            const wxImage shot = ctltest::CaptureWhen(slider, [&](const wxImage& img) { return inked(img) > 0; });
            ASSERT_TRUE(shot.IsOk());
            EXPECT_GT(inked(shot), 0) << "the second line is drawn";
            tlv::test::SaveScreenshot(slider, "slider-name-in-lines");
        }
    }
}

TEST(Slider, TrackClickThumbClickAndDrag) {
    Stage s;
    auto* slider = Plain(s.panel, 701);
    s.sizer->Add(slider, 0, wxALL, 10);
    SliderEvents ev(s.panel);
    s.Show();
    const controls::SliderParts p = slider->GetParts();

    // A click on the track without moving: two final events with one value.
    const wxPoint onTrack(p.track.x + 150, p.track.y);
    Press(slider, wxEVT_LEFT_DOWN, onTrack);
    EXPECT_TRUE(slider->HasCapture());
    Press(slider, wxEVT_LEFT_UP, onTrack);
    EXPECT_FALSE(slider->HasCapture());
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(slider->GetValue(), 80);  // 150 / 187 of 100, rounded
    for (const auto& e : ev.events) {
        EXPECT_EQ(e.id, 701);
        EXPECT_EQ(e.value, 80);
        EXPECT_EQ(e.extra, 0);
        EXPECT_EQ(e.control, 0);
    }

    // A click on the thumb: one final event, on release, and the value stays.
    ev.events.clear();
    Press(slider, wxEVT_LEFT_DOWN, ThumbCentre(slider));
    EXPECT_EQ(ev.size(), 0u);
    Press(slider, wxEVT_LEFT_UP, ThumbCentre(slider));
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev.events[0].value, 80);
    EXPECT_EQ(ev.events[0].extra, 0);

    // A drag past either end stays at the bound and sends one interim event per motion.
    ev.events.clear();
    const wxPoint start = ThumbCentre(slider);
    Press(slider, wxEVT_LEFT_DOWN, start);
    const int xs[] = {start.x - 10, -100, -300, 500, 900};
    const int values[] = {75, 0, 0, 100, 100};
    for (int i = 0; i < 5; ++i) {
        Drag(slider, xs[i], start.y);
        EXPECT_EQ(slider->GetValue(), values[i]) << xs[i];
        ASSERT_EQ(ev.size(), static_cast<size_t>(i + 1));
        EXPECT_EQ(ev.events.back().extra, 1);
        EXPECT_EQ(ev.events.back().value, values[i]);
    }
    EXPECT_EQ(slider->GetThumbRect().x, ThumbLeftForValue(100, 0, 100, 6, 188, 7));
    Press(slider, wxEVT_LEFT_UP, wxPoint(900, start.y));
    EXPECT_EQ(ev.Count(1), 5);
    EXPECT_EQ(ev.Count(0), 1);
    EXPECT_EQ(ev.events.back().value, 100);

    // The right button adds 2 to the extra long; Ctrl sets the byte.
    ev.events.clear();
    Press(slider, wxEVT_RIGHT_DOWN, onTrack, true);
    Drag(slider, onTrack.x + 5, onTrack.y);
    Press(slider, wxEVT_LEFT_UP, onTrack);  // not the pressing button: ignored
    EXPECT_TRUE(slider->HasCapture());
    Press(slider, wxEVT_RIGHT_UP, onTrack);
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev.events[0].extra, 2);
    EXPECT_EQ(ev.events[0].control, 1);
    EXPECT_EQ(ev.events[1].extra, 3);
    EXPECT_EQ(ev.events[2].extra, 2);

    // The wheel changes nothing; a lost capture ends the drag without an event.
    ev.events.clear();
    const int before = slider->GetValue();
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.SetPosition(onTrack);
    wheel.m_wheelRotation = 120;
    wheel.m_wheelDelta = 120;
    slider->GetEventHandler()->ProcessEvent(wheel);
    EXPECT_EQ(slider->GetValue(), before);
    Press(slider, wxEVT_LEFT_DOWN, ThumbCentre(slider));
    slider->ReleaseMouse();
    wxMouseCaptureLostEvent lost;
    slider->GetEventHandler()->ProcessEvent(lost);
    Drag(slider, 20, onTrack.y);
    EXPECT_EQ(slider->GetValue(), before);
    EXPECT_EQ(ev.size(), 0u);
}

TEST(Slider, DoubleClickOnTheThumbRestoresTheDefault) {
    Stage s;
    auto* slider = Plain(s.panel, 702);
    s.sizer->Add(slider, 0, wxALL, 10);
    SliderEvents ev(s.panel);
    s.Show();
    EXPECT_FALSE(slider->SetValueText("1.5"));
    EXPECT_FALSE(slider->SetValueText("101"));
    EXPECT_TRUE(slider->SetValueText("50"));
    // The toolkit's order (RealDoubleClick measures it): press, release, double click in
    // place of the second press, release.
    const wxPoint at = ThumbCentre(slider);
    Press(slider, wxEVT_LEFT_DOWN, at);
    Press(slider, wxEVT_LEFT_UP, at);
    Press(slider, wxEVT_LEFT_DCLICK, at);
    Press(slider, wxEVT_LEFT_UP, at);
    EXPECT_EQ(slider->GetValue(), 50);
    ASSERT_FALSE(ev.events.empty());
    EXPECT_EQ(ev.events.back().value, 50);
    // Without a click on the thumb first, a double click does nothing.
    slider->SetValue(20, false);
    Press(slider, wxEVT_LEFT_DCLICK, ThumbCentre(slider));
    EXPECT_EQ(slider->GetValue(), 20);
}

TEST(Slider, Keys) {
    Stage s;
    auto* slider = Plain(s.panel, 703, -50, 0, 50);
    auto* other = Plain(s.panel, 709);
    s.sizer->Add(slider, 0, wxALL, 10);
    s.sizer->Add(other, 0, wxALL, 10);
    SliderEvents ev(s.panel);
    Recorder<wxNavigationKeyEvent> nav(s.panel, wxEVT_NAVIGATION_KEY);
    s.Show();
    // The slider's own keys, with its field not editing: the keyboard is in the other one's.
    other->SetFocus();
    wxFocusEvent kill(wxEVT_KILL_FOCUS, slider->GetId());
    slider->GetEventHandler()->ProcessEvent(kill);
    ASSERT_FALSE(slider->IsEditing());
    struct Step {
        int key;
        bool shift;
        int value;
    };
    const Step steps[] = {{WXK_RIGHT, false, 1}, {WXK_UP, true, 11},    {WXK_LEFT, false, 10}, {WXK_DOWN, true, 0},
                          {WXK_HOME, false, -50}, {WXK_DOWN, false, -50}, {WXK_END, false, 50}, {WXK_PAGEDOWN, false, 40}};
    size_t events = 0;
    for (const Step& st : steps) {
        const int before = slider->GetValue();
        Key(slider, st.key, WXK_NONE, st.shift);
        EXPECT_EQ(slider->GetValue(), st.value) << st.key;
        if (st.value != before) ++events;
        EXPECT_EQ(ev.size(), events) << "one final event per change, none without";
    }
    EXPECT_EQ(ev.Count(0), static_cast<int>(events));

    // "0": nothing in mode 0, 0 in mode 1, the middle in mode 2.
    Key(slider, '0', '0');
    EXPECT_EQ(slider->GetValue(), 40);
    slider->SetZeroKeyMode(1);
    Key(slider, '0', '0');
    EXPECT_EQ(slider->GetValue(), 0);
    slider->SetRange(10, 31);
    EXPECT_EQ(slider->GetValue(), 10);  // clamped by the new range, silently
    slider->SetZeroKeyMode(2);
    Key(slider, '0', '0');
    EXPECT_EQ(slider->GetValue(), 20);

    // Page Up on 0 ... 5 changes nothing and sends nothing.
    slider->SetRange(0, 5);
    slider->SetValue(2, false);
    ev.events.clear();
    Key(slider, WXK_PAGEUP);
    EXPECT_EQ(slider->GetValue(), 2);
    EXPECT_EQ(ev.size(), 0u);

    // Tab sends a navigation event to the parent, also while disabled.
    slider->Disable();
    Key(slider, WXK_RIGHT);
    EXPECT_EQ(slider->GetValue(), 2);
    Key(slider, WXK_TAB, WXK_NONE, true);
    ASSERT_GE(nav.size(), 1u);
    EXPECT_FALSE(nav.events[0].GetDirection());
    EXPECT_EQ(nav.events[0].GetCurrentFocus(), slider);
}

TEST(Slider, DisabledShowsTheDefaultsPlace) {
    Stage s;
    auto* slider = Plain(s.panel, 704, 0, 10, 100);
    s.sizer->Add(slider, 0, wxALL, 10);
    s.Show();
    ASSERT_TRUE(slider->SetValueText("50"));
    const controls::SliderParts& p = slider->GetParts();
    slider->Disable();
    EXPECT_EQ(slider->GetThumbRect().x, ThumbLeftForValue(50, 0, 100, p.track.x, p.track.width, 7));
    slider->SetValue(90, false);
    EXPECT_EQ(slider->GetThumbRect().x, ThumbLeftForValue(50, 0, 100, p.track.x, p.track.width, 7));
    // Disabled: nothing reacts to the mouse.
    Press(slider, wxEVT_LEFT_DOWN, wxPoint(p.track.x + 10, p.track.y));
    EXPECT_EQ(slider->GetValue(), 90);
    tlv::test::PumpPending();
    const wxImage shot = tlv::test::CaptureWindow(slider);
    EXPECT_EQ(At(shot, 100, p.track.y), wxColour(29, 29, 29));
    EXPECT_EQ(At(shot, slider->GetThumbRect().x + 6, slider->GetThumbRect().y), wxColour(75, 75, 75));
    slider->Enable();
    EXPECT_EQ(slider->GetThumbRect().x, ThumbLeftForValue(90, 0, 100, p.track.x, p.track.width, 7));
}

TEST(Slider, ValueField) {
    Stage s;
    auto* slider = Plain(s.panel, 705);
    auto* tenths = new Slider(s.panel, 706, 0, 15, 100, wxDefaultPosition, wxSize(200, -1), "Radius", " px", 0,
                              false, 7, 10);
    s.sizer->Add(slider, 0, wxALL, 10);
    s.sizer->Add(tenths, 0, wxALL, 10);
    SliderEvents ev(s.panel);
    s.Show();
    EXPECT_EQ(tenths->GetValueField()->GetValue(), "1.5");
    EXPECT_EQ(tenths->GetValueField()->Core().GetDisplayed(), "1.5 px");

    // Hovering frames the field.
    const wxRect f = slider->GetParts().field;
    Mouse(slider, wxEVT_MOTION, f.x + 5, f.y + 5);
    EXPECT_TRUE(slider->IsFieldHovered());
    tlv::test::PumpPending();
    wxImage shot = tlv::test::CaptureWindow(slider);
    EXPECT_EQ(At(shot, f.x + 3, f.y), wxColour(0, 0, 0));
    EXPECT_EQ(At(shot, f.x + 3, f.GetBottom()), wxColour(80, 80, 80));
    tlv::test::SaveScreenshot(slider, "slider-field-hovered");
    Mouse(slider, wxEVT_LEAVE_WINDOW, 300, 5);
    EXPECT_FALSE(slider->IsFieldHovered());

    // With the keyboard elsewhere, a press on the field's text edits it with all selected;
    // typing 5, 0, 0 ends at 100.
    wxFocusEvent elsewhere(wxEVT_KILL_FOCUS, slider->GetId());
    slider->GetEventHandler()->ProcessEvent(elsewhere);
    ASSERT_FALSE(slider->IsEditing());
    Press(slider, wxEVT_LEFT_DOWN, wxPoint(f.x + f.width - 4, f.y + 6));
    EXPECT_TRUE(slider->IsEditing());
    int from = 0, to = 0;
    slider->GetValueField()->GetSelection(&from, &to);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 2);
    Press(slider, wxEVT_LEFT_UP, wxPoint(f.x + f.width - 4, f.y + 6));
    ev.events.clear();
    const int seen[] = {5, 50, 100};
    int i = 0;
    for (wxUniChar c : wxString("500")) {
        Key(slider, static_cast<int>(c.GetValue()), static_cast<int>(c.GetValue()));
        EXPECT_EQ(slider->GetValue(), seen[i++]);
    }
    EXPECT_EQ(slider->GetValueField()->GetValue(), "100");
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev.events.back().value, 100);
    EXPECT_EQ(ev.events.back().extra, 0);
    // Arrows move the caret while editing, not the value.
    Key(slider, WXK_LEFT);
    EXPECT_EQ(slider->GetValue(), 100);
    tlv::test::PumpPending();
    tlv::test::SaveScreenshot(slider, "slider-field-editing");

    // An emptied field sets 0, clamped, and stays empty for the digits to come; a lone "-"
    // is left as typed.
    slider->SetRange(10, 100);
    slider->GetValueField()->Core().SelectAll();
    Key(slider, WXK_BACK);
    EXPECT_EQ(slider->GetValue(), 10);
    EXPECT_EQ(slider->GetValueField()->GetValue(), "");
    Key(slider, '-', '-');
    EXPECT_EQ(slider->GetValueField()->GetValue(), "-");
    EXPECT_EQ(slider->GetValue(), 10);

    // A press on the slider's own thumb leaves the field editing, the value formatted and
    // selected.
    Press(slider, wxEVT_LEFT_DOWN, ThumbCentre(slider));
    EXPECT_TRUE(slider->IsEditing());
    EXPECT_EQ(slider->GetValueField()->GetValue(), "10");
    EXPECT_TRUE(AllSelected(slider));
    Press(slider, wxEVT_LEFT_UP, ThumbCentre(slider));

    // With divisor 10, typing 3 sets 30 and shows 3; leaving shows 3.0.
    tenths->SetFocusFromKbd();
    EXPECT_TRUE(tenths->IsEditing());
    Key(tenths, '3', '3');
    EXPECT_EQ(tenths->GetValue(), 30);
    EXPECT_EQ(tenths->GetValueField()->GetValue(), "3");
    wxFocusEvent kill(wxEVT_KILL_FOCUS);
    tenths->GetEventHandler()->ProcessEvent(kill);
    EXPECT_FALSE(tenths->IsEditing());
    EXPECT_EQ(tenths->GetValueField()->GetValue(), "3.0");

    // Tab in the edited field moves on through a navigation event.
    Recorder<wxNavigationKeyEvent> nav(s.panel, wxEVT_NAVIGATION_KEY);
    tenths->SetFocusFromKbd();
    Key(tenths, WXK_TAB);
    EXPECT_GE(nav.size(), 1u);
}

// Wherever the keyboard comes from, the framed field takes what is typed: the field edits
// with its value selected, so digits replace it; Escape puts back what was typed.
TEST(Slider, TheFieldWithTheKeyboardTakesWhatIsTypedHoweverTheKeyboardCame) {
    Stage s;
    auto* amount = Plain(s.panel, 707, 0, 30, 100);
    auto* saturation = Plain(s.panel, 708, 70, 100, 135);
    s.sizer->Add(amount, 0, wxALL, 10);
    s.sizer->Add(saturation, 0, wxALL, 10);
    SliderEvents ev(s.panel);
    s.Show();
    ASSERT_TRUE(amount->SetValueText("50"));

    ASSERT_TRUE(GiveKeyboard(amount));
    EXPECT_TRUE(amount->IsEditing());
    EXPECT_TRUE(AllSelected(amount));
    Type(amount, "12");
    EXPECT_EQ(amount->GetValue(), 12);
    EXPECT_EQ(Field(amount), "12");
    // A letter is no part of a number: it is left to the window (its tool keys).
    EXPECT_FALSE(Key(amount, 'z', 'z'));
    EXPECT_EQ(Field(amount), "12");
    // Up and Down step the value, shown selected; End at the end of the text stays the caret's.
    Key(amount, WXK_UP, WXK_NONE, true);
    EXPECT_EQ(amount->GetValue(), 22);
    EXPECT_TRUE(AllSelected(amount));
    Key(amount, WXK_DOWN);
    EXPECT_EQ(amount->GetValue(), 21);
    Key(amount, WXK_END);
    Key(amount, WXK_END);
    EXPECT_EQ(amount->GetValue(), 21);
    Key(amount, WXK_BACK);
    EXPECT_EQ(Field(amount), "2") << "the caret took End: Backspace erased the last digit";
    EXPECT_EQ(amount->GetValue(), 2);

    // A click on the thumb leaves the field the keyboard, its value selected. A double click
    // resets, selected too.
    const wxPoint at = ThumbCentre(amount);
    Press(amount, wxEVT_LEFT_DOWN, at);
    EXPECT_TRUE(amount->IsEditing());
    EXPECT_TRUE(AllSelected(amount));
    Press(amount, wxEVT_LEFT_UP, at);
    EXPECT_TRUE(amount->IsEditing());
    EXPECT_TRUE(AllSelected(amount));
    Press(amount, wxEVT_LEFT_DCLICK, at);
    Press(amount, wxEVT_LEFT_UP, at);
    EXPECT_EQ(amount->GetValue(), 50);
    EXPECT_EQ(Field(amount), "50");
    EXPECT_TRUE(AllSelected(amount));
    Type(amount, "7");
    EXPECT_EQ(amount->GetValue(), 7);

    // Escape puts back the value the field had before the typing, with an event, and leaves
    // it selected; with nothing typed, Escape is not the field's.
    ev.events.clear();
    EXPECT_TRUE(Key(amount, WXK_ESCAPE, WXK_ESCAPE));
    EXPECT_EQ(amount->GetValue(), 50);
    EXPECT_EQ(Field(amount), "50");
    EXPECT_TRUE(AllSelected(amount));
    ASSERT_FALSE(ev.events.empty());
    EXPECT_EQ(ev.events.back().value, 50);
    EXPECT_FALSE(Key(amount, WXK_ESCAPE, WXK_ESCAPE));
    EXPECT_EQ(amount->GetValue(), 50);

    // An emptied field counts as 0 and stays empty, so 25 typed next is 25, not 250.
    Key(amount, WXK_BACK);
    EXPECT_EQ(amount->GetValue(), 0);
    EXPECT_EQ(Field(amount), "");
    Type(amount, "25");
    EXPECT_EQ(amount->GetValue(), 25);
    EXPECT_EQ(Field(amount), "25");

    // In 70 ... 135 the digits of 100 pass through values below the range as typed; 200
    // cannot come back into it and reads 135 with the caret after it.
    ASSERT_TRUE(GiveKeyboard(saturation, amount));
    EXPECT_FALSE(amount->IsEditing());
    EXPECT_EQ(Field(amount), "25");
    Type(saturation, "1");
    EXPECT_EQ(saturation->GetValue(), 70);
    EXPECT_EQ(Field(saturation), "1");
    Type(saturation, "00");
    EXPECT_EQ(saturation->GetValue(), 100);
    EXPECT_EQ(Field(saturation), "100");
    saturation->GetValueField()->Core().SelectAll();
    Type(saturation, "200");
    EXPECT_EQ(saturation->GetValue(), 135);
    EXPECT_EQ(Field(saturation), "135");
    EXPECT_EQ(saturation->GetValueField()->Core().GetCaret(), 3);
}

// A step by a key in the field is an edit like a digit, on the main keys and the keypad's:
// Enter takes it, Escape puts back the value the keyboard came with. Enter, Escape and a value
// set from elsewhere settle the field; a step that changes nothing is a key pressed there too.
TEST(Slider, AStepInTheFieldIsAnEditThatEnterTakesAndEscapePutsBack) {
    Stage s;
    auto* amount = Plain(s.panel, 710, 0, 30, 100);
    s.sizer->Add(amount, 0, wxALL, 10);
    s.Show();
    ASSERT_TRUE(GiveKeyboard(amount));
    const controls::EditTextCore& core = amount->GetValueField()->Core();
    const auto escape = [&] { return Key(amount, WXK_ESCAPE, WXK_ESCAPE); };

    Type(amount, "12");
    Key(amount, WXK_UP);
    EXPECT_EQ(amount->GetValue(), 13);
    EXPECT_EQ(Field(amount), "13");
    EXPECT_TRUE(AllSelected(amount));
    EXPECT_TRUE(core.KeyedSinceArrival()) << "Enter takes 13";
    EXPECT_TRUE(escape());
    EXPECT_EQ(amount->GetValue(), 30) << "the value the keyboard came with, not the 12 before the step";
    EXPECT_EQ(Field(amount), "30");
    EXPECT_FALSE(core.KeyedSinceArrival());

    const struct {
        int key, value;
    } steps[] = {{WXK_PAGEDOWN, 20}, {WXK_NUMPAD_UP, 21}, {WXK_NUMPAD_PAGEDOWN, 11}};
    for (const auto& st : steps) {
        Key(amount, st.key);
        EXPECT_EQ(amount->GetValue(), st.value) << st.key;
        EXPECT_TRUE(AllSelected(amount)) << st.key;
        EXPECT_TRUE(core.KeyedSinceArrival()) << st.key;
    }
    EXPECT_TRUE(Key(amount, WXK_RETURN, WXK_RETURN));
    EXPECT_FALSE(core.KeyedSinceArrival()) << "Enter took 11; the next Enter is the window's";
    EXPECT_FALSE(escape());
    EXPECT_EQ(amount->GetValue(), 11);

    // From elsewhere (a reset, a slot, another image): a new start, selected.
    Type(amount, "5");
    amount->SetValue(100, true);
    EXPECT_EQ(Field(amount), "100");
    EXPECT_TRUE(AllSelected(amount));
    EXPECT_FALSE(core.KeyedSinceArrival());
    EXPECT_FALSE(escape());
    Key(amount, WXK_UP);
    EXPECT_EQ(amount->GetValue(), 100);
    EXPECT_TRUE(core.KeyedSinceArrival()) << "Up at the top changed nothing, but it was pressed in the field";
    EXPECT_TRUE(escape()) << "Escape is the field's";
    EXPECT_EQ(amount->GetValue(), 100);
}

// The mouse on the field's own slider while the field has the keyboard (a click on the
// track, a drag of the thumb) shows the value it moves to selected and leaves the field
// keyed or settled as it was: after `1 2` Escape still puts back the value the keyboard came
// with; with no key pressed, Escape is the window's. A letter a shortcut of the window takes
// is no key in the field; any other key is, even one that changes nothing.
TEST(Slider, TheMouseOnItsOwnSliderKeepsTheFieldAndTheWindowsShortcutsAreNoKeysInIt) {
    Stage s;
    const wxAcceleratorEntry tools[] = {{wxACCEL_NORMAL, 'h', 5555}};
    s.frame->SetAcceleratorTable(wxAcceleratorTable(1, tools));
    auto* amount = Plain(s.panel, 712, 0, 30, 100);
    s.sizer->Add(amount, 0, wxALL, 10);
    s.Show();
    ASSERT_TRUE(GiveKeyboard(amount));
    const controls::EditTextCore& core = amount->GetValueField()->Core();
    const controls::SliderParts p = amount->GetParts();
    const wxPoint onTrack(p.track.x + 150, p.track.y);  // 80
    const auto escape = [&] { return Key(amount, WXK_ESCAPE, WXK_ESCAPE); };

    Type(amount, "12");
    Press(amount, wxEVT_LEFT_DOWN, onTrack);
    EXPECT_EQ(amount->GetValue(), 80);
    EXPECT_TRUE(amount->IsEditing());
    EXPECT_TRUE(AllSelected(amount));
    Press(amount, wxEVT_LEFT_UP, onTrack);
    EXPECT_EQ(Field(amount), "80");
    EXPECT_TRUE(AllSelected(amount));
    EXPECT_TRUE(core.KeyedSinceArrival()) << "the keys pressed before the click still count";
    EXPECT_TRUE(escape());
    EXPECT_EQ(amount->GetValue(), 30) << "the value the keyboard came with";

    // Settled: a drag of the thumb moves the value, and the next Escape is still the window's.
    const wxPoint thumb = ThumbCentre(amount);
    Press(amount, wxEVT_LEFT_DOWN, thumb);
    Drag(amount, thumb.x + 40, thumb.y);
    EXPECT_GT(amount->GetValue(), 30);
    EXPECT_TRUE(AllSelected(amount));
    Press(amount, wxEVT_LEFT_UP, wxPoint(thumb.x + 40, thumb.y));
    EXPECT_TRUE(amount->IsEditing());
    EXPECT_FALSE(core.KeyedSinceArrival());
    EXPECT_FALSE(escape());

    // Letters as the toolkit names their key-down, in capitals.
    Key(amount, 'H', 'H');
    EXPECT_FALSE(core.KeyedSinceArrival()) << "the window's tool letter";
    Key(amount, 'Q', 'Q');
    EXPECT_TRUE(core.KeyedSinceArrival()) << "a letter that types nothing here, and no shortcut takes";
}

// A number typed past a bound reads the bound, and digits typed on after it keep it there;
// another edit starts afresh. '<' stands for Backspace, '*' for selecting all.
TEST(Slider, DigitsTypedOnAfterABoundKeepTheBound) {
    const struct {
        int min, max, increment;
        const char* keys;
        int value;
        const char* shown;
    } cases[] = {
        {0, 100, 1, "-99999", 0, "0"},     {5, 100, 1, "-39", 5, "5"},   {-100, -10, 1, "599", -10, "-10"},
        {0, 100, 1, "5009", 100, "100"},   {0, 100, 10, "-75", 0, "0"},  {0, 100, 1, "-9<7", 7, "7"},
        {0, 100, 1, "-9*05", 5, "05"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        Stage s;
        auto* slider = new Slider(s.panel, 711, c.min, c.min, c.max, wxDefaultPosition, wxSize(200, -1), "Amount", "",
                                  0, false, 7, c.increment);
        s.sizer->Add(slider, 0, wxALL, 10);
        s.Show();
        ASSERT_TRUE(GiveKeyboard(slider));
        for (const char* k = c.keys; *k; ++k) {
            if (*k == '<') Key(slider, WXK_BACK);
            else if (*k == '*') slider->GetValueField()->Core().SelectAll();
            else Key(slider, *k, *k);
        }
        EXPECT_EQ(slider->GetValue(), c.value);
        EXPECT_EQ(Field(slider), c.shown);
    }
}

// A paste in the value field puts in what typing its characters would, and the slider moves
// as typing moves it: letters leave the value as it was, " 12.5x" is 125. Return takes the
// pasted value. A middle click pastes the primary selection where it is made, the same way.
TEST(Slider, APasteInTheValueFieldTakesWhatTypingWould) {
    const struct {
        const char* pasted;
        int value;
        const char* shown;
    } cases[] = {{"abc", 50, "50"}, {" 12.5x", 125, "125"}, {"-7", 0, "0"}, {"9999", 200, "200"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pasted);
        Stage s;
        auto* pasted = Plain(s.panel, 712, 0, 50, 200);
        auto* typed = Plain(s.panel, 713, 0, 50, 200);
        s.sizer->Add(pasted, 0, wxALL, 10);
        s.sizer->Add(typed, 0, wxALL, 10);
        SliderEvents ev(s.panel);
        s.Show();
        ASSERT_TRUE(GiveKeyboard(typed));
        for (wxUniChar ch : wxString(c.pasted)) Key(typed, static_cast<int>(ch.GetValue()), static_cast<int>(ch.GetValue()));
        ASSERT_TRUE(GiveKeyboard(pasted));
        ASSERT_TRUE(AllSelected(pasted));
        ev.events.clear();
        PutText(c.pasted);
        Key(pasted, 'V', WXK_NONE, false, true);
        EXPECT_EQ(Field(pasted), c.shown);
        EXPECT_EQ(pasted->GetValue(), c.value);
        EXPECT_EQ(Field(typed), Field(pasted)) << "typing gives the same";
        EXPECT_EQ(typed->GetValue(), pasted->GetValue());
        if (c.value == 50) {
            EXPECT_TRUE(ev.events.empty()) << "nothing put in, nothing sent";
            EXPECT_TRUE(AllSelected(pasted));
        } else {
            ASSERT_EQ(ev.size(), 1u);
            EXPECT_EQ(ev.events.back().value, c.value);
        }
        Key(pasted, WXK_RETURN, WXK_RETURN);
        EXPECT_EQ(pasted->GetValue(), c.value) << "Return takes it";
    }

    Stage s;
    auto* slider = Plain(s.panel, 714, 0, 5, 200);
    auto* other = Plain(s.panel, 715);
    s.sizer->Add(slider, 0, wxALL, 10);
    s.sizer->Add(other, 0, wxALL, 10);
    s.Show();
    ASSERT_TRUE(GiveKeyboard(other));
    ASSERT_FALSE(slider->IsEditing());
    PutText("7y", true);
    const wxRect text = slider->GetParts().text;
    Press(slider, wxEVT_MIDDLE_DOWN, wxPoint(text.GetRight(), text.y + text.height / 2));
    EXPECT_TRUE(slider->IsEditing());
    EXPECT_EQ(Field(slider), "57");
    EXPECT_EQ(slider->GetValue(), 57);
}

TEST(Slider, InterfacePushes) {
    Stage s;
    auto* plain = Plain(s.panel, 707);
    auto* swatch = Plain(s.panel, 708, 0, 30, 100, 3);
    auto* options = Plain(s.panel, 709, 0, 30, 100, 7);
    options->SetOptionLabels("Soft", "Hard");
    for (wxWindow* w : {static_cast<wxWindow*>(plain), static_cast<wxWindow*>(swatch), static_cast<wxWindow*>(options)})
        s.sizer->Add(w, 0, wxALL, 6);
    SliderEvents ev(s.panel);
    s.Show();
    DynamicControlInterface* control = plain;
    int v = 30;
    control->SetValue("x", 1, &v);
    EXPECT_EQ(ev.size(), 0u);
    v = 60;
    control->SetValue("x", 1, &v);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev.events[0].value, 60);
    v = 0;
    EXPECT_TRUE(control->GetValue("x", 1, &v));
    EXPECT_EQ(v, 60);
    bool b = true;
    EXPECT_FALSE(control->GetValue("x", 2, &b));  // no check box
    control->Enable(false);
    EXPECT_FALSE(plain->IsEnabled());

    const wxColour red(200, 30, 30);
    static_cast<DynamicControlInterface*>(swatch)->SetValue("x", 7, &red);
    tlv::test::PumpPending();
    const wxRect sw = swatch->GetParts().swatch;
    EXPECT_EQ(At(tlv::test::CaptureWindow(swatch), sw.x + sw.width / 2, sw.y + sw.height / 2), red);

    DynamicControlInterface* opt = options;
    const bool on = true;
    opt->SetValue("x", 2, &on);
    EXPECT_TRUE(options->IsChecked());
    b = false;
    EXPECT_TRUE(opt->GetValue("x", 2, &b));
    EXPECT_TRUE(b);
    const double one = 1.7;
    opt->SetValue("x", 3, &one);
    EXPECT_EQ(options->GetSelectedOption(), 1);
    double got = 0;
    EXPECT_TRUE(opt->GetValue("x", 3, &got));
    EXPECT_EQ(got, 1.0);

    // Mouse on the check box and options; the button and swatch send clicks.
    Recorder<> boxes(s.panel, wxEVT_CHECKBOX);
    Recorder<> buttons(s.panel, wxEVT_BUTTON);
    const wxRect box = options->GetParts().checkBox;
    Press(options, wxEVT_LEFT_DOWN, box.GetTopLeft() + wxPoint(3, 3));
    Press(options, wxEVT_LEFT_UP, box.GetTopLeft() + wxPoint(3, 3));
    EXPECT_FALSE(options->IsChecked());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.events[0].GetInt(), 0);
    // Unchecked, the slider is inactive: the options do not answer.
    Press(options, wxEVT_LEFT_DOWN, options->GetParts().option0.GetTopLeft() + wxPoint(3, 3));
    Press(options, wxEVT_LEFT_UP, options->GetParts().option0.GetTopLeft() + wxPoint(3, 3));
    EXPECT_EQ(options->GetSelectedOption(), 1);
    options->SetChecked(true);
    Press(options, wxEVT_LEFT_DOWN, options->GetParts().option0.GetTopLeft() + wxPoint(3, 3));
    Press(options, wxEVT_LEFT_UP, options->GetParts().option0.GetTopLeft() + wxPoint(3, 3));
    EXPECT_EQ(options->GetSelectedOption(), 0);
    Press(swatch, wxEVT_LEFT_DOWN, swatch->GetParts().button.GetTopLeft() + wxPoint(4, 4));
    Press(swatch, wxEVT_LEFT_UP, swatch->GetParts().button.GetTopLeft() + wxPoint(4, 4));
    Press(swatch, wxEVT_LEFT_DOWN, sw.GetTopLeft() + wxPoint(4, 4));
    Press(swatch, wxEVT_LEFT_UP, sw.GetTopLeft() + wxPoint(4, 4));
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons.events[0].GetInt(), 0);
    EXPECT_EQ(buttons.events[1].GetInt(), 1);
    EXPECT_EQ(buttons.events[1].GetId(), 708);
}

TEST(Slider, ProposedRangeAndDescriptions) {
    Stage s(wxSize(420, 200));
    auto* proposed = Plain(s.panel, 710, 0, 30, 100);
    proposed->SetDisplayMode(true, 20, 60);
    auto* described = Plain(s.panel, 711, 0, 70, 100);
    described->SetDescriptions(true, "Less", "More");
    s.sizer->Add(proposed, 0, wxALL, 10);
    s.sizer->Add(described, 0, wxALL, 10);
    s.Show();
    const controls::SliderParts& p = proposed->GetParts();
    EXPECT_EQ(p.track.height, 4);
    EXPECT_EQ(proposed->GetThumbRect().y, p.track.y + 4);
    const wxImage shot = tlv::test::CaptureWindow(proposed);
    // The stripes are ORed in: magenta over the panel grey below the lines, unchanged black stripes.
    const int x0 = p.track.x + 20 * p.track.width / 100;
    int magenta = 0, outside = 0;
    for (int x = x0; x < x0 + 5; ++x)
        if (At(shot, x, p.track.y + 3) == wxColour(255, 53, 255)) ++magenta;
    for (int x = p.track.x; x < x0; ++x)
        if (At(shot, x, p.track.y + 3) != wxColour(53, 53, 53)) ++outside;
    EXPECT_EQ(magenta, 3);
    EXPECT_EQ(outside, 0);
    tlv::test::SaveScreenshot(s.panel, "slider-proposed-and-descriptions");
    // Descriptions hide the label and the field: nothing but the background where the field was.
    const wxImage d = tlv::test::CaptureWindow(described);
    const wxRect f = described->GetParts().text;
    int ink = 0;
    for (int x = f.x; x < f.GetRight(); ++x)
        for (int y = f.y; y < f.GetBottom(); ++y)
            if (At(d, x, y) != wxColour(53, 53, 53) && !described->GetParts().maxDescription.Contains(x, y)) ++ink;
    EXPECT_EQ(ink, 0);
}

TEST(ImageSlider, SpectrumAndGradient) {
    Stage s(wxSize(420, 200));
    const wxBitmap hue = controls::SkinBitmap(pictures::ImageSlider::hue);
    ASSERT_TRUE(hue.IsOk());
    ASSERT_EQ(hue.GetSize(), wxSize(361, 5));
    auto* spectrum = new ImageSlider(s.panel, 712, hue, 0, 120, 360, wxDefaultPosition, wxSize(200, -1), "Hue",
                                     wxNullBitmap, "", false, 7);
    Gradient gradient(wxColour(40, 60, 220), wxColour(240, 200, 40), wxRect(0, 0, 100, 5));
    auto* blend = new ImageSlider(s.panel, 713, *gradient.GetBitmap(), -100, 0, 100, wxDefaultPosition,
                                  wxSize(200, -1), "Warmth", wxNullBitmap, "", true, 7);
    s.sizer->Add(spectrum, 0, wxALL, 10);
    s.sizer->Add(blend, 0, wxALL, 10);
    s.Show();
    const controls::SliderParts& p = spectrum->GetParts();
    EXPECT_EQ(p.track.GetSize(), wxSize(188, 5));
    EXPECT_EQ(spectrum->GetThumbRect().y, p.track.y + 5);
    const wxImage on = tlv::test::CaptureWindow(spectrum);
    // Squeezed to 188 columns: red at the start, the hue of 180 (cyan) in the middle.
    EXPECT_GT(At(on, p.track.x, p.track.y + 2).Red(), 200);
    const wxColour middle = At(on, p.track.x + 94, p.track.y + 2);
    EXPECT_LT(middle.Red(), 60);
    EXPECT_GT(middle.Green(), 200);
    EXPECT_GT(middle.Blue(), 200);
    tlv::test::SaveScreenshot(s.panel, "imageslider-spectrum-gradient");

    // Disabled, the picture keeps its colours; the thumb greys.
    spectrum->Disable();
    tlv::test::PumpPending();
    const wxImage off = tlv::test::CaptureWindow(spectrum);
    for (int x = p.track.x; x < p.track.GetRight(); x += 17) EXPECT_EQ(At(off, x, p.track.y + 2), At(on, x, p.track.y + 2));
    EXPECT_EQ(At(off, spectrum->GetThumbRect().x + 6, spectrum->GetThumbRect().y), wxColour(75, 75, 75));
    blend->Disable();
    tlv::test::PumpPending();
    tlv::test::SaveScreenshot(s.panel, "imageslider-disabled");
}

TEST(Slider, EveryStyleEnabledAndDisabled) {
    Stage s(wxSize(560, 520));
    auto* grid = new wxGridBagSizer(4, 12);
    s.sizer->Add(grid, 0, wxALL, 8);
    const wxBitmap icon = Icon();
    std::vector<std::pair<Slider*, int>> shown;  // slider, value its thumb shows
    const char* names[] = {"Plain", "Single row", "Check box", "Button", "Icon and label", "Icon only", "Options",
                           "Stacked"};
    for (int enabled = 1; enabled >= 0; --enabled) {
        for (int style = 0; style < 8; ++style) {
            Slider* slider = nullptr;
            if (style == 4 || style == 5)
                slider = new Slider(s.panel, wxID_ANY, -100, 25, 100, wxDefaultPosition, wxSize(250, -1), names[style],
                                    icon, "%", true, 7, style);
            else
                slider = new Slider(s.panel, wxID_ANY, -100, 25, 100, wxDefaultPosition, wxSize(250, -1), names[style],
                                    "%", style, true, 7);
            if (style == 6 || style == 7) slider->SetOptionLabels("Soft", "Hard");
            if (style == 2 || style == 6 || style == 7) slider->SetChecked(true);
            if (style == 3) {
                const wxColour c(200, 120, 40);
                static_cast<DynamicControlInterface*>(slider)->SetValue("", 7, &c);
            }
            slider->SetValueText("0");
            if (!enabled) slider->Disable();
            grid->Add(slider, wxGBPosition(style, enabled ? 0 : 1));
            shown.emplace_back(slider, enabled ? 25 : 0);
            EXPECT_GE(slider->GetSize().y, slider->GetBestSize().y) << style;
            const controls::SliderParts& p = slider->GetParts();
            EXPECT_GE(slider->GetSize().y, p.thumb.GetBottom() + 1) << "thumb inside, style " << style;
        }
    }
    s.Show();
    for (size_t i = 0; i < shown.size(); ++i) {
        const auto& [slider, value] = shown[i];
        const wxRect& track = slider->GetParts().track;
        EXPECT_EQ(slider->GetThumbRect().x, ThumbLeftForValue(value, -100, 100, track.x, track.width, 7)) << i;
    }
    tlv::test::SaveScreenshot(s.panel, "slider-styles");
}
