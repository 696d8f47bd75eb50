// The main window's control changes, quick-save slots, keys and curve writes, driven
// through the real window: clicks and events of the real panel controls, the preview's
// custom-tool notifications as the preview sends them, keys through the window's key hook;
// where the colour dialog goes beside the photo.
#include "MainWindowScene.h"

#include "IPMHost/ControlChanges.h"
#include "IPMHost/MainWindowKeys.h"
#include "IPMHost/QuickSaveSlots.h"
#include "controls/BaseButton.h"
#include "controls/ComboBox.h"
#include "controls/Slider.h"
#include "controls/Twirler.h"
#include "core/DynamicControlInterface.h"
#include "core/LookupTable.h"
#include "core/NotificationEvent.h"
#include "dialogs/MessageDialog.h"
#include "dialogs/QuickSaveSlotPanel.h"
#include "dialogs/SplineControl.h"
#include "filter_host/IPMHostFilterDialog.h"
#include "preview/Navigator.h"
#include "preview/PreviewControlPanel.h"
#include "../windows/ModalDriver.h"
#include "support/NamedInText.h"

#include <gtest/gtest.h>
#include <wx/colordlg.h>
#include <wx/fileconf.h>
#include <wx/stattext.h>

#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <vector>

using mainwindow::Scene;
using mainwindow::SceneOptions;

namespace {

// What a filter's notify callback heard, while the spy lives; the filter still hears it.
struct Heard {
    std::string name;
    bool hasOld = false, hasNew = false;
    NotifyValueBlock oldValue, newValue;
};

class NotifySpy {
public:
    explicit NotifySpy(FilterInterface* filter) : filter_(filter) {
        original_ = filter->notify;
        filter->notify = &Record;
        heard_.clear();
    }
    ~NotifySpy() { filter_->notify = original_; }
    const std::vector<Heard>& Got() const { return heard_; }

private:
    static int Record(FilterInterface* f, void* request) {
        auto* r = static_cast<NotifyRequest*>(request);
        Heard h;
        h.name = r->name;
        if ((h.hasOld = r->oldValue != nullptr)) std::memcpy(h.oldValue.bytes.data(), r->oldValue, 32);
        if ((h.hasNew = r->newValue != nullptr)) std::memcpy(h.newValue.bytes.data(), r->newValue, 32);
        heard_.push_back(h);
        return original_ ? original_(f, request) : 0;
    }
    FilterInterface* filter_;
    static inline decltype(FilterInterface::notify) original_ = nullptr;
    static inline std::vector<Heard> heard_;
};

struct CountingControl : DynamicControlInterface {
    int pushes = 0;
    void SetValue(const wxString&, int, const void*) override { ++pushes; }
    bool GetValue(const wxString&, int, void*) override { return false; }
    void Enable(bool) override {}
};

// The first shown window of that class the predicate accepts (the panel host keeps the
// panels of filters shown before, hidden).
template <class T>
T* FindChild(wxWindow* root, const std::function<bool(T*)>& match) {
    if (root == nullptr) return nullptr;
    for (wxWindow* child : root->GetChildren()) {
        if (!child->IsShownOnScreen()) continue;
        if (auto* t = dynamic_cast<T*>(child); t && match(t)) return t;
        if (T* found = FindChild<T>(child, match)) return found;
    }
    return nullptr;
}
template <class T>
T* Named(wxWindow* root, const wxString& name) {
    return FindChild<T>(root, [&](T* t) { return t->GetName() == name; });
}
// Any window of that name below root, shown or not.
wxWindow* AnyNamed(wxWindow* root, const wxString& name) {
    for (wxWindow* child : root->GetChildren()) {
        if (child->GetName() == name) return child;
        if (wxWindow* found = AnyNamed(child, name)) return found;
    }
    return nullptr;
}

void Click(wxWindow* button) {
    ASSERT_NE(button, nullptr);
    const wxPoint centre(button->GetClientSize().x / 2, button->GetClientSize().y / 2);
    for (const wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent event(type);
        event.SetPosition(centre);
        event.m_leftDown = type == wxEVT_LEFT_DOWN;
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }
}

// The preview's custom-tool notification (press 4, drag 5, release 6) at an image point,
// sent as the preview sends it.
void PreviewClick(IPMHostDialog* w, const wxString& tool, int code, wxPoint point, bool onImage = true) {
    Preview* preview = w->GetPreview();
    NotificationEvent event(EVT_NOTIFICATION, preview->GetId());
    event.SetEventObject(preview);
    event.SetInt(code);
    event.SetExtraLong(onImage ? 1 : 0);
    event.SetClientData(&point);
    event.SetString(tool);
    preview->ProcessWindowEvent(event);
}

void Key(IPMHostDialog* w, int code, bool ctrl = false) {
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = code;
    if (code >= 32 && code < 127) key.m_uniChar = static_cast<wxChar>(code);
    key.SetControlDown(ctrl);
    key.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(key);
}

class ControlChangesWindow : public testing::Test {
protected:
    void Open(const wxString& filter, SceneOptions options = {}) {
        scene_ = std::make_unique<Scene>(std::move(options));
        scene_->Show();
        w_ = scene_->Window();
        w_->SelectFilter(filter, false);
        tlv::test::PumpPending();
        filter_ = filter;
    }
    void TearDown() override { scene_.reset(); }
    DynamicParametersHostIPM& Params() { return scene_->Params(); }
    FilterInterface* Instance() { return scene_->Manager()->GetInstance(filter_); }
    // The keyboard off every value field (the window starts with it in the first one): on
    // the loupe, where Tab brings it too. Without a window manager the toolkit reports no
    // focus change, so the field's loss is delivered as the toolkit would deliver it.
    void KeyboardOnTheLoupe() {
        if (auto* slider = dynamic_cast<Slider*>(wxWindow::FindFocus())) {
            wxFocusEvent kill(wxEVT_KILL_FOCUS, slider->GetId());
            slider->GetEventHandler()->ProcessEvent(kill);
        }
        ASSERT_NE(w_->GetNavigator(), nullptr);
        w_->GetNavigator()->SetFocusFromKbd();
        tlv::test::PumpPending();
        ASSERT_EQ(ClassifyKeyFocus(wxWindow::FindFocus(), w_), KeyFocus::Other);
    }
    wxWindow* Panel() { return w_->GetFilterHost(); }

    std::unique_ptr<Scene> scene_;
    IPMHostDialog* w_ = nullptr;
    wxString filter_;
};

}  // namespace

TEST_F(ControlChangesWindow, ASliderMoveIsWrittenWithoutPushBackAndTheFilterHearsOldAndNew) {
    Open("tlv3::Sunshine");
    auto* slider = Named<Slider>(Panel(), "slider7val");
    ASSERT_NE(slider, nullptr);
    const wxString p = "tlv3::Sunshine.slider7val";
    Params().SetInt(p, 10, true);
    CountingControl stand;  // in the slider's place, to see whether the value is pushed back
    Params().BindControl(p, &stand, false);
    NotifySpy spy(Instance());
    wxCommandEvent move(wxEVT_SLIDER, slider->GetId());
    move.SetInt(25);
    move.SetEventObject(slider);
    slider->GetEventHandler()->ProcessEvent(move);
    EXPECT_EQ(Params().GetInt(p), 25);
    EXPECT_EQ(stand.pushes, 0);
    ASSERT_EQ(spy.Got().size(), 1u);
    EXPECT_EQ(spy.Got()[0].name, "slider7val");
    EXPECT_EQ(spy.Got()[0].oldValue.Int(), 10);
    EXPECT_EQ(spy.Got()[0].newValue.Int(), 25);
    Params().BindControl(p, slider, false);

    // A plain push button: the filter hears the press without values; nothing is written.
    const std::size_t count = Params().GetCount();
    wxCommandEvent press(wxEVT_BUTTON, wxID_ANY);
    w_->ApplyControlChange(press, "tlv3::Sunshine.pressMe");
    ASSERT_EQ(spy.Got().size(), 2u);
    EXPECT_EQ(spy.Got()[1].name, "pressMe");
    EXPECT_FALSE(spy.Got()[1].hasOld || spy.Got()[1].hasNew);
    // The filter's control-point types by name.
    EXPECT_NE(w_->GetSliderDescriptors("tlv3::Sunshine", "selection"), nullptr);
    EXPECT_EQ(w_->GetSliderDescriptors("tlv3::Sunshine", "noSuchType"), nullptr);
    EXPECT_EQ(w_->GetSliderDescriptors("tlv3::NoSuchFilter", "selection"), nullptr);
    // An unknown class id: nothing at all.
    wxCommandEvent other(wxEVT_SLIDER, wxID_ANY);
    other.SetInt(3);
    w_->ApplyControlChange(other, "tlv3::NoSuchFilter.slider");
    EXPECT_EQ(Params().GetCount(), count);
    EXPECT_EQ(spy.Got().size(), 2u);
}

TEST_F(ControlChangesWindow, TheColourDialogOnAGreyImageWritesTheMean) {
    SceneOptions grey;
    grey.mode = kModeGrey;
    Open("tlv3::Vignette", grey);
    auto* swatch = Named<wxWindow>(Panel(), "advancedColor1");
    ASSERT_NE(swatch, nullptr);
    const wxString p = "tlv3::Vignette.advancedColor1";
    Params().SetColour(p, wxColour(10, 20, 30), true);
    std::vector<wxColour> shown;
    bool full = false;
    w_->SetColourDialogHook([&](wxColourDialog& d) {
        shown.push_back(d.GetColourData().GetColour());
        shown.push_back(d.GetColourData().GetCustomColour(0));
        full = d.GetColourData().GetChooseFull();
        EXPECT_EQ(d.GetParent(), w_);
        d.GetColourData().SetColour(wxColour(200, 100, 1));
        return int(wxID_OK);
    });
    NotifySpy spy(Instance());
    Click(swatch);
    EXPECT_EQ(shown, (std::vector<wxColour>{wxColour(10, 20, 30), wxColour(10, 20, 30)}));
    EXPECT_TRUE(full);
    EXPECT_EQ(Params().GetColour(p), wxColour(100, 100, 100));
    ASSERT_EQ(spy.Got().size(), 1u);
    EXPECT_EQ(spy.Got()[0].name, "advancedColor1");
    EXPECT_DOUBLE_EQ(spy.Got()[0].oldValue.Colour()[0], 10 / 255.0);
    EXPECT_DOUBLE_EQ(spy.Got()[0].newValue.Colour()[2], 100 / 255.0);

    // Cancel changes nothing.
    w_->SetColourDialogHook([](wxColourDialog& d) {
        d.GetColourData().SetColour(wxColour(1, 2, 3));
        return int(wxID_CANCEL);
    });
    Click(swatch);
    EXPECT_EQ(Params().GetColour(p), wxColour(100, 100, 100));
    EXPECT_EQ(spy.Got().size(), 1u);
}

TEST_F(ControlChangesWindow, ACoordinateEyedropperWritesTheClickedPointAndTheReleaseEndsIt) {
    Open("tlv3::Vignette");
    auto* picker = Named<BaseButton>(Panel(), "positionPicker.eyedropper");
    ASSERT_NE(picker, nullptr);
    Click(picker);
    Preview* preview = w_->GetPreview();
    const wxString tool = "tlv3::Vignette.positionPicker.viewCoordinates";
    EXPECT_TRUE(preview->IsCustomTool());
    EXPECT_EQ(preview->GetCustomToolName(), tool);
    const wxString p = "tlv3::Vignette.positionPicker";
    const wxPoint before = Params().GetPoint(p);
    NotifySpy spy(Instance());
    PreviewClick(w_, tool, 4, {123, 77});
    EXPECT_EQ(Params().GetPoint(p), wxPoint(123, 77));
    ASSERT_EQ(spy.Got().size(), 1u);
    EXPECT_EQ(spy.Got()[0].name, "positionPicker.viewCoordinates");
    EXPECT_EQ(spy.Got()[0].oldValue.Point(), before);
    EXPECT_EQ(spy.Got()[0].newValue.Point(), wxPoint(123, 77));
    PreviewClick(w_, tool, 6, {123, 77});
    EXPECT_FALSE(preview->IsCustomTool());
    EXPECT_EQ(Params().GetPoint(p), wxPoint(123, 77));
}

TEST_F(ControlChangesWindow, AnArmedAddPointButtonIsDisarmedByAnotherClickAndTwirlersKeepOpen) {
    Open("tlv3::Vignette");
    // The control-point section starts closed, with its small add-point buttons.
    auto* add = FindChild<BaseButton>(Panel(), [](BaseButton* b) { return b->GetEventString() == "controlpointSmall"; });
    ASSERT_NE(add, nullptr);
    Click(add);
    EXPECT_TRUE(w_->GetPreview()->IsCustomTool());
    EXPECT_EQ(w_->GetPreview()->GetCustomToolName(), "tlv3::Vignette.controlpointSmall");
    // The clicked button and its big partner both show pressed.
    const wxString armed = w_->GetControlChanges().Armed();
    ASSERT_TRUE(armed.StartsWith("tlv3::Vignette.BtnAddSelectionCP") && armed.EndsWith("Small")) << armed;
    EXPECT_TRUE(Params().GetBool(armed));
    EXPECT_TRUE(Params().GetBool(armed.BeforeLast('S')));

    // A press on the image adds a point there; the release ends the mode.
    const wxString tool = "tlv3::Vignette.controlpointSmall";
    PreviewClick(w_, tool, 4, {40, 30});
    EXPECT_EQ(Params().GetInt("tlv3::Vignette.ControlPointCount"), 1);
    EXPECT_FALSE(Params().GetBool(armed));
    PreviewClick(w_, tool, 6, {40, 30});
    EXPECT_FALSE(w_->GetPreview()->IsCustomTool());
    EXPECT_TRUE(w_->GetControlChanges().Armed().empty());

    // Armed again, another click on the panel (the position picker) disarms first: no
    // add-point button shows pressed, and the picker's tool takes over.
    Click(add);
    ASSERT_EQ(w_->GetControlChanges().Armed(), armed);
    auto* other = Named<BaseButton>(Panel(), "positionPicker.eyedropper");
    ASSERT_NE(other, nullptr);
    Click(other);
    EXPECT_TRUE(w_->GetControlChanges().Armed().empty());
    for (const char* name : {"BtnAddSelectionCP100", "BtnAddSelectionCP100Small", "BtnAddSelectionCP0",
                             "BtnAddSelectionCP0Small"})
        EXPECT_FALSE(Params().GetBool(wxString("tlv3::Vignette.") + name)) << name;
    EXPECT_EQ(w_->GetPreview()->GetCustomToolName(), "tlv3::Vignette.positionPicker.viewCoordinates");

    // The control-point section's twirler: its ".open" follows it.
    auto* twirler = FindChild<Twirler>(Named<wxWindow>(Panel(), "ControlPointArea"), [](Twirler*) { return true; });
    ASSERT_NE(twirler, nullptr);
    const bool wasOpen = twirler->IsOpen();
    auto* header = FindChild<TwirlerButton>(twirler, [](TwirlerButton*) { return true; });
    Click(header);
    EXPECT_NE(twirler->IsOpen(), wasOpen);
    EXPECT_EQ(Params().GetBool("tlv3::Vignette.controlPointTab.open"), twirler->IsOpen());
}

TEST_F(ControlChangesWindow, EscapeEndsTheAddPointToolThenClosesAndCtrlPlusZoomsAboutTheCentre) {
    Open("tlv3::Sunshine");
    KeyboardOnTheLoupe();
    Preview* preview = w_->GetPreview();
    auto* add = FindChild<BaseButton>(Panel(), [](BaseButton* b) { return b->GetEventString() == "controlpointSmall"; });
    ASSERT_NE(add, nullptr);

    int num = 0, den = 0;
    preview->GetZoom(&num, &den);
    const wxRealPoint centre = preview->GetViewCentre();
    Key(w_, '+');  // without Ctrl: nothing
    int n2 = 0, d2 = 0;
    preview->GetZoom(&n2, &d2);
    EXPECT_EQ(n2 * den, num * d2);
    Key(w_, '+', true);
    preview->GetZoom(&n2, &d2);
    EXPECT_GT(double(n2) / d2, double(num) / den);
    EXPECT_NEAR(preview->GetViewCentre().x, centre.x, 2.0);
    EXPECT_NEAR(preview->GetViewCentre().y, centre.y, 2.0);

    // The window never gets smaller than its content needs.
    w_->SetSize(200, 150);
    const wxSize minimum = w_->GetSizer()->GetMinSize();
    EXPECT_GE(w_->GetClientSize().x, minimum.x);
    EXPECT_GE(w_->GetClientSize().y, minimum.y);

    Click(add);
    ASSERT_TRUE(preview->IsCustomTool());
    Key(w_, WXK_ESCAPE);
    EXPECT_FALSE(preview->IsCustomTool());
    tlv::test::PumpPending();
    EXPECT_FALSE(scene_->Closed());
    Key(w_, WXK_ESCAPE);
    tlv::test::PumpUntil([&] { return scene_->Closed(); });
    EXPECT_TRUE(scene_->Closed());
}

TEST_F(ControlChangesWindow, EnterInAComboBoxOrAValueFieldNeverConfirms) {
    Open("tlv3::Sunshine");
    int confirmed = 0;
    w_->SetCommandProbe([&](MainCommand c, wxEvent&) {
        if (c == MainCommand::OK) ++confirmed;
        return c == MainCommand::OK;
    });
    // Typing into a slider's value field and pressing Enter: the field takes the digits, the
    // window is not confirmed.
    auto* slider = Named<Slider>(Panel(), "slider7val");
    ASSERT_NE(slider, nullptr);
    slider->SetFocus();
    slider->GetValueField()->OnSetFocus(true);
    tlv::test::PumpPending();
    ASSERT_EQ(wxWindow::FindFocus(), slider);
    slider->GetValueField()->SetValue("");
    for (const int digit : {'4', '2'}) Key(w_, digit);
    EXPECT_EQ(slider->GetValueField()->GetValue(), "42");
    Key(w_, WXK_RETURN);
    Key(w_, WXK_NUMPAD_ENTER);
    EXPECT_EQ(confirmed, 0);
    // A tool letter is no part of a number: the field leaves it to the window's tool keys.
    Key(w_, 'h');
    EXPECT_EQ(slider->GetValueField()->GetValue(), "42");
    // A combo box keeps Enter as well.
    auto* combo = Named<ComboBox>(Panel(), "popupA");
    ASSERT_NE(combo, nullptr);
    slider->GetValueField()->OnKillFocus();
    combo->SetFocus();
    tlv::test::PumpPending();
    ASSERT_EQ(ClassifyKeyFocus(wxWindow::FindFocus(), w_), KeyFocus::ComboBox);
    Key(w_, WXK_RETURN);
    EXPECT_EQ(confirmed, 0);
    // The same Enter with the focus elsewhere confirms like OK.
    slider->GetValueField()->OnKillFocus();
    w_->SetFocus();
    tlv::test::PumpPending();
    Key(w_, WXK_RETURN);
    EXPECT_EQ(confirmed, 1);
}

TEST_F(ControlChangesWindow, AThreePointRedCurveIsWrittenIntoItsParameters) {
    Open("tlv3::FilmEffectsFT");
    // The curves sit on a page of the panel that is not shown at first.
    auto* editor = dynamic_cast<SplineControl*>(AnyNamed(Named<wxWindow>(Panel(), "FilmEffectsFT:Panel"), "curves"));
    ASSERT_NE(editor, nullptr);
    // The filter shows the channel its combo box names (it writes ".channel" when it hears
    // of a curve change): the user picks red there first.
    Params().SetInt("tlv3::FilmEffectsFT.curvesRGB", 1, true);
    editor->SelectChannel(1);
    editor->GetCurrentCurve()->Clear();
    editor->AddPoint(0, 160, 0);
    editor->AddPoint(80, 60, 0);
    editor->AddPoint(160, 0, 0);
    editor->NotifyCurveChanged(1, true);
    tlv::test::PumpPending();
    const wxString n = "tlv3::FilmEffectsFT.curves";
    EXPECT_EQ(Params().GetInt(n + ".channel"), 1);
    EXPECT_EQ(Params().GetInt(n + ".red.curvePointCount"), 3);
    const wxPoint expected[] = {{0, 160}, {80, 60}, {160, 0}};
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(Params().GetPoint(n + wxString::Format(".red.curvePoint[%d]", k)), expected[k - 1]) << k;
    double ymin = -1, ymax = -1;
    EXPECT_TRUE(Params().ReadDouble(n + ".red.ymin", &ymin));
    EXPECT_TRUE(Params().ReadDouble(n + ".red.ymax", &ymax));
    EXPECT_LE(ymin, ymax);
    LookupTable lut;
    ASSERT_TRUE(Params().ReadLUT(n + ".red.curve", &lut));
    EXPECT_EQ(lut.entryCount, 2048);
    ReleaseLookupTable(&lut);
}

TEST_F(ControlChangesWindow, QuickSaveSlotsStoreUnderANameAndTheDefaultSlotResets) {
    SceneOptions photo;  // a picture larger than the slot-name dialog, to be seen around it
    photo.width = 420;
    photo.height = 280;
    Open("tlv3::Sunshine", photo);
    QuickSaveSlotPanel* panel = w_->GetQuickSavePanel();
    ASSERT_NE(panel, nullptr);
    auto send = [&](const char* string, int slot) {
        auto* event = new NotificationEvent(EVT_NOTIFICATION, panel->GetId());
        event->SetEventObject(panel);
        event->SetString(string);
        event->SetInt(slot);
        wxQueueEvent(panel->GetParent()->GetEventHandler(), event);
        tlv::test::PumpPending();
    };
    const std::string file = scene_->Folder() + "/talvane/quicksave/Sunshine.qss";
    struct stat st;

    // Cancel writes nothing.
    hosttest::ModalDriver cancel({[](MessageDialog* d) {
        d->SetText("Never");
        hosttest::Press(d, wxID_CANCEL);
    }});
    send("QSS_SetCustomSlot", 2);
    tlv::test::PumpUntil([&] { return cancel.Met() == 1; });
    EXPECT_NE(::stat(file.c_str(), &st), 0);

    // Slot 1 stored as "Cool"; then "Cool" for slot 2 is asked again with the name in the
    // message, and "Warm" is stored.
    hosttest::ModalDriver first({[](MessageDialog* d) {
        d->SetText("Cool");
        hosttest::Press(d, wxID_YES);
    }});
    send("QSS_SetCustomSlot", 1);
    tlv::test::PumpUntil([&] { return first.Met() == 1; });
    ASSERT_EQ(panel->GetSlotName(1), "Cool");
    std::vector<wxString> seen;
    hosttest::ModalDriver store({
        [&](MessageDialog* d) {
            d->SetText("Cool");
            hosttest::Press(d, wxID_YES);
        },
        [&](MessageDialog* d) {
            wxString message = d->GetMessage()->GetLabel();
            message.Replace("\n", " ");  // the lines it was wrapped into
            seen.push_back(message);
            hosttest::Press(d, wxID_OK);
        },
        [&](MessageDialog* d) {
            d->SetText("Warm");
            // The preview under the dialog goes on taking its tiles.
            EXPECT_TRUE(mainwindow::ShowsPicture(w_));
            tlv::test::CaptureWindow(d);  // the dialog repaints with its text first
            tlv::test::SaveScreenshot(w_, "mainwindow-slot-name");
            hosttest::Press(d, wxID_YES);
        },
    });
    send("QSS_SetCustomSlot", 2);
    tlv::test::PumpUntil([&] { return store.Met() == 3; });
    EXPECT_EQ(seen, std::vector<wxString>{"The name \"" + tlv::test::Named("Cool") +
                                          "\" cannot be used: slot 1 already has that name. "
                                          "Please choose a different name."});
    EXPECT_EQ(panel->GetSlotName(2), "Warm");
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    {
        wxFileConfig slots("", "", wxString::FromUTF8(file), "", wxCONFIG_USE_LOCAL_FILE);
        EXPECT_EQ(slots.Read("__SLOTNAME2", ""), "Warm");
        long value = -1;
        EXPECT_TRUE(slots.Read("tlv3::Sunshine[2].tlv3::Sunshine.slider7val", &value));
        EXPECT_EQ(value, Params().GetInt("tlv3::Sunshine.slider7val"));
    }

    // The default slot: the filter resets through its notify callback, no file is read.
    NotifySpy spy(Instance());
    ::unlink(file.c_str());
    send("QSS_UseDefaultSlot", 0);
    ASSERT_EQ(spy.Got().size(), 1u);
    EXPECT_EQ(spy.Got()[0].name, "Reset");
    EXPECT_FALSE(spy.Got()[0].hasOld || spy.Got()[0].hasNew);
    EXPECT_NE(::stat(file.c_str(), &st), 0);
}

TEST_F(ControlChangesWindow, TheLoupesPinPinsAtTheNextClickAndASecondPinClickFollowsAgain) {
    Open("tlv3::Sunshine");
    Navigator* navigator = w_->GetNavigator();
    ASSERT_NE(navigator, nullptr);
    navigator->SetLoupeMode(true, true);
    auto* pin = FindChild<BaseButton>(navigator, [](BaseButton*) { return true; });
    ASSERT_NE(pin, nullptr);
    Click(pin);
    const wxString tool = "TLV_3_0.Ctrl.View.Pin";
    EXPECT_TRUE(navigator->IsPinnedByClick());
    EXPECT_EQ(w_->GetPreview()->GetCustomToolName(), tool);
    EXPECT_TRUE(w_->GetPreview()->IsCustomTool());
    // The release on the image pins the loupe there and gives the tool back.
    PreviewClick(w_, tool, 6, {30, 20});
    EXPECT_TRUE(navigator->IsPinned());
    EXPECT_FALSE(w_->GetPreview()->IsCustomTool());
    // The pin again: the loupe follows the mouse.
    Click(pin);
    EXPECT_FALSE(navigator->IsPinned());
    EXPECT_FALSE(navigator->IsPinnedByClick());
}

namespace {

// A button's click as the button sends it (for a button the layout leaves no room to
// click: its event is what counts here).
void SendClick(BaseButton* button) {
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    click.SetString(button->GetEventString());
    button->ProcessWindowEvent(click);
}

}  // namespace

TEST_F(ControlChangesWindow, TheColourEyedropperPicksTheImagesColourAtTheClick) {
    struct Case {
        int mode;
        wxColour expected;  // the scene's image at (30, 20): (37 x + 11 y + 101 c) % 256
    };
    for (const Case& c : {Case{kModeRGB, wxColour(50, 151, 252, 255)}, Case{kModeGrey, wxColour(50, 50, 50, 255)}}) {
        SceneOptions options;
        options.mode = c.mode;
        Open("tlv3::Colorize", options);
        auto* picker = dynamic_cast<BaseButton*>(AnyNamed(Panel(), "advancedColor1.eyedropper"));
        ASSERT_NE(picker, nullptr);
        SendClick(picker);
        const wxString tool = "tlv3::Colorize.advancedColor1.viewColor";
        ASSERT_EQ(w_->GetPreview()->GetCustomToolName(), tool);
        const wxString p = "tlv3::Colorize.advancedColor1";
        const wxColour before = Params().GetColour(p);
        {
            NotifySpy spy(Instance());  // gone before the filter it watches
            PreviewClick(w_, tool, 4, {30, 20}, false);  // outside the image: nothing
            EXPECT_EQ(Params().GetColour(p), before);
            EXPECT_TRUE(spy.Got().empty());
            PreviewClick(w_, tool, 4, {30, 20});
            EXPECT_EQ(Params().GetColour(p), c.expected) << c.mode;
            ASSERT_EQ(spy.Got().size(), 1u);
            EXPECT_EQ(spy.Got()[0].name, "advancedColor1.viewColor");
            EXPECT_FALSE(spy.Got()[0].hasOld || spy.Got()[0].hasNew);
        }
        PreviewClick(w_, tool, 6, {30, 20});
        EXPECT_FALSE(w_->GetPreview()->IsCustomTool());
        scene_.reset();
    }
}

TEST_F(ControlChangesWindow, DeleteInAValueFieldEditsTheTextAndDeletesNoPoint) {
    Open("tlv3::Sunshine");
    auto* add = FindChild<BaseButton>(Panel(), [](BaseButton* b) { return b->GetEventString() == "controlpointSmall"; });
    ASSERT_NE(add, nullptr);
    Click(add);
    PreviewClick(w_, "tlv3::Sunshine.controlpointSmall", 4, {40, 30});
    PreviewClick(w_, "tlv3::Sunshine.controlpointSmall", 6, {40, 30});
    ASSERT_EQ(Params().GetInt("tlv3::Sunshine.ControlPointCount"), 1);
    w_->SelectAllControlPoints();

    auto* slider = Named<Slider>(Panel(), "slider7val");
    ASSERT_NE(slider, nullptr);
    slider->SetFocus();
    slider->GetValueField()->OnSetFocus(false);
    tlv::test::PumpPending();
    ASSERT_EQ(wxWindow::FindFocus(), slider);
    slider->GetValueField()->SetValue("123");
    slider->GetValueField()->SetInsertionPoint(3);
    Key(w_, WXK_BACK);
    EXPECT_EQ(slider->GetValueField()->GetValue(), "12");
    Key(w_, WXK_DELETE);  // at the end of the text: still the field's
    EXPECT_EQ(Params().GetInt("tlv3::Sunshine.ControlPointCount"), 1);

    // With the keyboard off the fields, Delete deletes the selected point.
    KeyboardOnTheLoupe();
    Key(w_, WXK_DELETE);
    EXPECT_EQ(Params().GetInt("tlv3::Sunshine.ControlPointCount"), 0);
}
