// What the main window's key hook makes of the focused control, and what a curve
// editor's change hands to the parameters, on real controls.
#include "IPMHost/CurveEditorState.h"
#include "IPMHost/MainWindowKeys.h"
#include "controls/ComboBox.h"
#include "controls/Slider.h"
#include "controls/TextCtrl.h"
#include "dialogs/SplineControl.h"
#include "support/GuiTest.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>

TEST(MainWindowKeys, TheFocusedControlDecidesWhoTakesEnterAndEscape) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "keys", wxPoint(40, 40), wxSize(400, 200));
    auto* slider = new Slider(frame, wxID_ANY, 0, 10, 100, wxPoint(0, 0), wxSize(200, 40), "Amount", "%", 0, false, 9);
    wxArrayString items;
    items.Add("One");
    items.Add("Two");
    auto* combo = new ComboBox(frame, wxID_ANY, "One", items, 0, false, wxPoint(0, 50));
    auto* field = new TextField(frame, wxID_ANY, "Width", "px", wxPoint(0, 90));
    auto* text = new TextCtrl(frame, wxID_ANY, "abc", 0, wxPoint(0, 130));
    auto* button = new wxButton(frame, wxID_ANY, "B", wxPoint(250, 0));
    frame->Show();
    tlv::test::PumpUntil([&] { return slider->IsShownOnScreen(); });

    EXPECT_EQ(ClassifyKeyFocus(nullptr, frame), KeyFocus::Window);
    EXPECT_EQ(ClassifyKeyFocus(frame, frame), KeyFocus::Window);
    EXPECT_EQ(ClassifyKeyFocus(button, frame), KeyFocus::Other);
    EXPECT_EQ(ClassifyKeyFocus(combo, frame), KeyFocus::ComboBox);
    for (wxWindow* child : combo->GetChildren()) EXPECT_EQ(ClassifyKeyFocus(child, frame), KeyFocus::ComboBox);
    EXPECT_EQ(ClassifyKeyFocus(text, frame), KeyFocus::TextField);
    // A slider or a number field counts as a field only while its field has the keyboard,
    // and as one that keeps Enter and Escape only once a key was pressed in it (until Escape
    // puts the value back).
    EXPECT_EQ(ClassifyKeyFocus(slider, frame), KeyFocus::Other);
    slider->GetValueField()->OnSetFocus(true);
    EXPECT_EQ(ClassifyKeyFocus(slider, frame), KeyFocus::SettledField);
    slider->GetValueField()->WriteChar('4');
    EXPECT_EQ(ClassifyKeyFocus(slider, frame), KeyFocus::TextField);
    slider->GetValueField()->OnKillFocus();
    EXPECT_EQ(ClassifyKeyFocus(slider, frame), KeyFocus::Other);
    slider->GetValueField()->OnSetFocus(true);
    EXPECT_EQ(ClassifyKeyFocus(slider, frame), KeyFocus::SettledField) << "a field the keyboard comes back to";
    // A key that changes nothing is a key pressed in the field too: End, its key-down taken.
    const wxString shown = slider->GetValueField()->GetValue();
    wxKeyEvent end(wxEVT_KEY_DOWN);
    end.m_keyCode = WXK_END;
    end.SetEventObject(slider);
    EXPECT_TRUE(slider->GetEventHandler()->ProcessEvent(end));
    EXPECT_EQ(slider->GetValueField()->GetValue(), shown);
    EXPECT_EQ(ClassifyKeyFocus(slider, frame), KeyFocus::TextField);
    slider->GetValueField()->OnKillFocus();
    EXPECT_EQ(ClassifyKeyFocus(field, frame), KeyFocus::Other);

    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = '+';
    key.SetControlDown(true);
    const KeyPress press = KeyPressOf(key, KeyFocus::ComboBox, true);
    EXPECT_EQ(press.keyCode, '+');
    EXPECT_TRUE(press.ctrl && !press.alt && !press.shift && press.customTool);
    EXPECT_EQ(press.focus, KeyFocus::ComboBox);
    frame->Destroy();
    tlv::test::PumpPending();
}

TEST(CurveEditorState, ARedCurveOfThreePointsAsTheParametersTakeIt) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "curve", wxPoint(40, 40), wxSize(240, 240));
    auto* editor = new SplineControl(frame, wxID_ANY, wxPoint(0, 0), wxSize(160, 160));
    for (const char* channel : {"luminance", "red", "green", "blue"}) editor->AddChannel(channel);
    editor->SelectChannel(1);
    editor->GetCurrentCurve()->Clear();
    editor->AddPoint(0, 160, 0);
    editor->AddPoint(80, 40, 0);
    editor->AddPoint(160, 0, 0);
    editor->GetCurrentCurve()->ComputeCoefficients();

    const CurveState red = CurveStateOf(*editor, 1);
    EXPECT_EQ(red.points, (std::vector<wxPoint>{{0, 160}, {80, 40}, {160, 0}}));
    ASSERT_EQ(red.table.size(), 2048u);
    EXPECT_LE(red.ymin, red.table[0]);
    EXPECT_GE(red.ymax, red.table[1024]);
    EXPECT_LT(red.table[0], red.table[2047]);  // grows from the dark end to the light one
    // A channel the editor lacks hands over nothing.
    const CurveState none = CurveStateOf(*editor, 7);
    EXPECT_TRUE(none.points.empty() && none.table.empty());
    frame->Destroy();
    tlv::test::PumpPending();
}
