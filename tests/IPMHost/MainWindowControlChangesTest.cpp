// Control events into parameters, without a window: what is written (and whether the
// control hears it back), what the filter's notify callback hears, when the preview
// recomputes, and how picking tools and the add-point mode start and end.
#include "IPMHost/MainWindowControlChanges.h"
#include "IPMHost/PickingCursors.h"
#include "core/DynamicControlInterface.h"
#include "core/DynamicParameters.h"
#include "filter_interface/FilterInterface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Tests name a control as this filter, a dot and the rest, such as "tlv3::Sunshine.slider1val";
// the notify callback is then expected to hear only the rest, "slider1val".
const wxString kFilter = "tlv3::Sunshine";

// A copy of one notify request, so a test can still read the values after Apply has returned. The
// two flags keep a null value pointer apart from a block that happens to hold zeros.
struct Heard {
    std::string name;
    bool hasOld = false, hasNew = false;
    NotifyValueBlock oldValue, newValue;
};
// Shared by the whole file because RecordNotify is a plain function with no fixture to write to.
// It outlives each fixture, so SetUp has to empty it or the counts of one test would leak into the
// next.
std::vector<Heard> g_heard;

int RecordNotify(FilterInterface*, void* request) {
    auto* r = static_cast<NotifyRequest*>(request);
    Heard h;
    h.name = r->name;
    // The assignment inside the condition is intended: it stores whether a value came along and
    // guards the copy against null. The copy is a fixed 32 bytes, so the sender's block and the
    // one in Heard must both be at least that long.
    if ((h.hasOld = r->oldValue != nullptr)) std::memcpy(h.oldValue.bytes.data(), r->oldValue, 32);
    if ((h.hasNew = r->newValue != nullptr)) std::memcpy(h.newValue.bytes.data(), r->newValue, 32);
    g_heard.push_back(h);
    return 0;
}

// A control that counts what the parameter set pushes into it.
struct CountingControl : DynamicControlInterface {
    int pushes = 0;
    void SetValue(const wxString&, int, const void*) override { ++pushes; }
    // False, with the output buffer left untouched: this control has no value of its own to offer.
    bool GetValue(const wxString&, int, void*) override { return false; }
    void Enable(bool) override {}
};

// The window's side, recorded.
struct FakeWindow : ControlChangeWindow {
    FilterInterface filter{};
    int invalidated = 0;
    int colourModel = 0;
    // Empty stands for Cancel in the colour dialog, which is also the state a new fixture starts
    // in.
    std::optional<wxColour> dialogAnswer;
    std::vector<wxColour> dialogOpenedWith;
    // Empty stands for a point where no pixel can be read. The same colour is returned for every
    // point, so tests don't depend on image data.
    std::optional<wxColour> imageColour;
    // One line of text per call, in order. Comparing the whole vector therefore checks the
    // arguments, the sequence and that nothing else was called.
    std::vector<std::string> calls;

    FakeWindow() { filter.notify = RecordNotify; }
    bool HasFilter(const wxString& id) override { return id == kFilter || id == "tlv3::Fog"; }
    // Fog is known to HasFilter but has no instance here, which lets a test tell "unknown filter"
    // from "known, but nobody to notify".
    FilterInterface* FilterInstance(const wxString& id) override { return id == kFilter ? &filter : nullptr; }
    void Invalidate() override { ++invalidated; }
    std::optional<wxColour> ChooseColour(const wxColour& old) override {
        dialogOpenedWith.push_back(old);
        return dialogAnswer;
    }
    int ColourModel() const override { return colourModel; }
    std::optional<wxColour> SampleImageColour(const wxPoint&) override { return imageColour; }
    // The three keep flags are printed as adjacent digits in parameter order: "keep 001" keeps
    // only the view mode, "keep 100" keeps only the armed button.
    void StartPickingTool(const wxString& tool, PickingCursor cursor, bool keepArmed, bool keepPin,
                          bool keepViewMode) override {
        calls.push_back(wxString::Format("tool %s cursor %d keep %d%d%d", tool, static_cast<int>(cursor), keepArmed,
                                         keepPin, keepViewMode)
                            .ToStdString());
    }
    void EndPickingTool() override { calls.push_back("end tool"); }
    void AddControlPoint(const wxString& id, const wxPoint& p, int opacity) override {
        calls.push_back(wxString::Format("add %s (%d,%d) %d", id, p.x, p.y, opacity).ToStdString());
    }
    void AddFilterControlPoint(const wxString& id, const wxString& part, const wxPoint& p) override {
        calls.push_back(wxString::Format("add filter point %s %s (%d,%d)", id, part, p.x, p.y).ToStdString());
    }
    void DeleteControlPoints(bool all) override { calls.push_back(all ? "delete all" : "delete selected"); }
    void NavigatorControl(const ControlEventFacts& f, const wxString& prefix, const wxString& rest) override {
        calls.push_back(wxString::Format("navigator %s %s %d", prefix, rest, f.intValue).ToStdString());
    }
    void StoreQuickSaveSlot(int slot) override { calls.push_back("store " + std::to_string(slot)); }
    void LoadQuickSaveSlot(int slot) override { calls.push_back("load " + std::to_string(slot)); }
};

class ControlChangesTest : public testing::Test {
protected:
    void SetUp() override { g_heard.clear(); }

    ControlEventFacts Event(ControlEventFacts::Kind kind, int value, const wxString& string = "") {
        ControlEventFacts f;
        f.kind = kind;
        f.windowId = 120;
        f.intValue = value;
        f.string = string;
        return f;
    }
    // The preview's custom tool notification at an image point.
    ControlEventFacts PreviewEvent(int code, wxPoint point, bool onImage = true) {
        // The codes used by the tests are 4 for the press, 5 for a drag and 6 for the release.
        // Whether the point lies on the image travels in extra, apart from the coordinates.
        ControlEventFacts f;
        f.kind = ControlEventFacts::Kind::Notification;
        f.windowId = 1001;
        f.intValue = code;
        f.extra = onImage ? 1 : 0;
        f.imagePoint = point;
        return f;
    }

    DynamicParametersHostIPM params;
    FakeWindow window;
    // The full name of the add-point button that is waiting for a click in the preview, empty when
    // there is none. The changes object works on this same string, so tests can watch the mode
    // start and end.
    wxString armed;
    // Must stay the last member: it is built from the three above, and members are constructed in
    // declaration order and destroyed in reverse.
    MainWindowControlChanges changes{params, window, armed};
};

using Kind = ControlEventFacts::Kind;

}  // namespace

TEST_F(ControlChangesTest, ASliderIsWrittenWithoutPushBackAndTheFilterHearsOldAndNew) {
    const wxString p = kFilter + ".slider1val";
    params.SetInt(p, 10, false);
    CountingControl slider;
    // With the control bound, a push count of 0 after Apply shows that the slider is not sent the
    // value it has just reported. The starting value 10 is written before binding, so it can't add
    // to the count.
    params.BindControl(p, &slider, false);
    changes.Apply(Event(Kind::Other, 25), p);
    EXPECT_EQ(params.GetInt(p), 25);
    EXPECT_EQ(slider.pushes, 0);
    ASSERT_EQ(g_heard.size(), 1u);
    EXPECT_EQ(g_heard[0].name, "slider1val");
    ASSERT_TRUE(g_heard[0].hasOld && g_heard[0].hasNew);
    EXPECT_EQ(g_heard[0].oldValue.Int(), 10);
    EXPECT_EQ(g_heard[0].newValue.Int(), 25);
    EXPECT_EQ(window.invalidated, 1);
    // The slider is a local while the parameter set belongs to the fixture and lives longer, so it
    // has to be unbound before it goes out of scope.
    params.UnbindControl(p);

    // A filter without an instance still gets its parameter and a new preview.
    changes.Apply(Event(Kind::Other, 3), "tlv3::Fog.amount");
    EXPECT_EQ(params.GetInt("tlv3::Fog.amount"), 3);
    EXPECT_EQ(g_heard.size(), 1u);
    EXPECT_EQ(window.invalidated, 2);
}

TEST_F(ControlChangesTest, NamesThatAreNoKnownFilterChangeNothing) {
    // The total is compared because a wrong write could land under any name, not just the one in
    // the event.
    const std::size_t before = params.GetCount();
    // The second name is a known filter without a control part, and the last has the navigator's
    // prefix but "Other" in place of "Ctrl". Each name is sent as a value change and as a button
    // press, because those two kinds have different effects on a valid name.
    for (const wxString name : {"tlv3::Unknown.slider", "tlv3::Sunshine", "plain.name", "", "TLV_3_0.Other.View.Pin"}) {
        changes.Apply(Event(Kind::Other, 7), name);
        changes.Apply(Event(Kind::Button, 0), name);
    }
    EXPECT_EQ(params.GetCount(), before);
    EXPECT_TRUE(g_heard.empty());
    EXPECT_EQ(window.invalidated, 0);
    EXPECT_TRUE(window.calls.empty());
    // The navigator's controls reach it with the rest of their name.
    changes.Apply(Event(Kind::Button, 0), "TLV_3_0.Ctrl.View.Pin");
    // The name is split at its last dot: "TLV_3_0.Ctrl.View" is the prefix and "Pin" the rest. The
    // final 0 is the event's integer value.
    EXPECT_EQ(window.calls, std::vector<std::string>{"navigator TLV_3_0.Ctrl.View Pin 0"});
}

TEST_F(ControlChangesTest, ButtonsListsTwirlersAndCurves) {
    // A plain push button: nothing written, the filter hears the press without values.
    const std::size_t before = params.GetCount();
    changes.Apply(Event(Kind::Button, 0), kFilter + ".resetButton");
    EXPECT_EQ(params.GetCount(), before);
    ASSERT_EQ(g_heard.size(), 1u);
    EXPECT_EQ(g_heard[0].name, "resetButton");
    EXPECT_FALSE(g_heard[0].hasOld || g_heard[0].hasNew);
    EXPECT_EQ(window.invalidated, 1);

    // A list box: its selected index, pushed to the control; the filter is not told.
    CountingControl list;
    params.BindControl(kFilter + ".styles.selectedIndex", &list, false);
    changes.Apply(Event(Kind::ListBox, 4), kFilter + ".styles");
    EXPECT_EQ(params.GetInt(kFilter + ".styles.selectedIndex"), 4);
    // Unlike the slider, the list's index is pushed back, to the control bound under the derived
    // name ".selectedIndex" and not under the event's own name.
    EXPECT_EQ(list.pushes, 1);
    params.UnbindControl(kFilter + ".styles.selectedIndex");

    // A twirler: ".open" follows it; nothing else.
    ControlEventFacts twirl = Event(Kind::PageChanged, 0);
    // The integer value stays 0 in both twirler events, so ".open" can only have followed this
    // field.
    twirl.twirlerOpen = true;
    changes.Apply(twirl, kFilter + ".advanced");
    EXPECT_TRUE(params.GetBool(kFilter + ".advanced.open"));
    twirl.twirlerOpen = false;
    changes.Apply(twirl, kFilter + ".advanced");
    EXPECT_FALSE(params.GetBool(kFilter + ".advanced.open"));
    // Both counts still stand at 1 from the button press, so neither the list box nor the twirler
    // notified the filter or asked for a new preview.
    EXPECT_EQ(g_heard.size(), 1u);
    EXPECT_EQ(window.invalidated, 1);

    // A curve editor's change on the green channel.
    CurveState curve;
    curve.points = {{0, 160}, {80, 70}, {160, 0}};
    curve.table.assign(2048, 0.5);
    curve.ymin = curve.ymax = 0.5;
    ControlEventFacts edited = Event(Kind::Notification, 2, "splinecurve");
    // The event only points at the curve, so the curve has to stay alive until Apply returns.
    edited.curve = &curve;
    changes.Apply(edited, kFilter + ".curves");
    EXPECT_EQ(params.GetInt(kFilter + ".curves.channel"), 2);
    EXPECT_EQ(params.GetInt(kFilter + ".curves.green.curvePointCount"), 3);
    // Stored points are numbered from 1: index 2 is the second of the three points, (80, 70).
    EXPECT_EQ(params.GetPoint(kFilter + ".curves.green.curvePoint[2]"), wxPoint(80, 70));
    ASSERT_EQ(g_heard.size(), 2u);
    EXPECT_EQ(g_heard[1].name, "curves");
    EXPECT_FALSE(g_heard[1].hasOld || g_heard[1].hasNew);
    EXPECT_EQ(window.invalidated, 2);
}

TEST_F(ControlChangesTest, TheColourPickerGoesThroughTheDialogAndGreyImagesTakeTheMean) {
    const wxString p = kFilter + ".tint";
    // Cancel: nothing written, nothing heard; an unset colour opens as mid grey.
    changes.Apply(Event(Kind::Button, 0, "colorpicker"), p);
    ASSERT_EQ(window.dialogOpenedWith.size(), 1u);
    EXPECT_EQ(window.dialogOpenedWith[0], wxColour(128, 128, 128));
    EXPECT_FALSE(params.Has(p));
    EXPECT_TRUE(g_heard.empty());
    EXPECT_EQ(window.invalidated, 0);

    struct Case {
        int model;
        wxColour chosen, written;
    };
    // With colour model 2 the three channels become their mean, rounded down: 200 + 100 + 1 = 301
    // gives 100, and 255 + 255 + 254 = 764 gives 254, where rounding to nearest would give 255.
    // With model 0 the chosen colour is written as it is.
    const Case cases[] = {{0, wxColour(200, 100, 1), wxColour(200, 100, 1)},
                          {2, wxColour(200, 100, 1), wxColour(100, 100, 100)},
                          {2, wxColour(255, 255, 254), wxColour(254, 254, 254)}};
    for (const Case& c : cases) {
        g_heard.clear();
        // The rounds share one parameter, so each dialog opens with what the previous round wrote:
        // mid grey while unset, then (200, 100, 1), then (100, 100, 100).
        const wxColour before = params.Has(p) ? params.GetColour(p) : wxColour(128, 128, 128);
        window.colourModel = c.model;
        window.dialogAnswer = c.chosen;
        changes.Apply(Event(Kind::Button, 0, "colorpicker"), p);
        EXPECT_EQ(window.dialogOpenedWith.back(), before);
        EXPECT_EQ(params.GetColour(p), c.written) << c.model;
        ASSERT_EQ(g_heard.size(), 1u);
        EXPECT_EQ(g_heard[0].name, "tint");
        // The filter hears colours as fractions of 255, and for an unset parameter the old value
        // is the mid grey that the dialog opened with.
        EXPECT_DOUBLE_EQ(g_heard[0].oldValue.Colour()[0], before.Red() / 255.0);
        EXPECT_DOUBLE_EQ(g_heard[0].newValue.Colour()[1], c.written.Green() / 255.0);
    }
    // One new preview for each of the three chosen colours; the cancelled dialog added none.
    EXPECT_EQ(window.invalidated, 3);
}

TEST_F(ControlChangesTest, EyedroppersPickColoursAndPointsFromThePreview) {
    // The colour eyedropper next to a colour picker.
    changes.Apply(Event(Kind::Button, 0, "eyedropper.viewColor"), kFilter + ".tint.eyedropper");
    // A coordinate picker.
    changes.Apply(Event(Kind::Button, 0, "eyedropper.viewCoordinates"), kFilter + ".centre.eyedropper");
    // An unknown mode starts nothing.
    changes.Apply(Event(Kind::Button, 0, "eyedropper.viewSomething"), kFilter + ".x.eyedropper");
    // The tool's name is the button's name with ".eyedropper" replaced by the mode from the event
    // string: "tint.eyedropper" with "eyedropper.viewColor" gives "tint.viewColor".
    EXPECT_EQ(window.calls, (std::vector<std::string>{"tool tlv3::Sunshine.tint.viewColor cursor 0 keep 001",
                                                      "tool tlv3::Sunshine.centre.viewCoordinates cursor 1 keep 001"}));
    window.calls.clear();

    // The coordinate picker writes the clicked point and the filter hears both points.
    params.SetPoint(kFilter + ".centre", wxPoint(5, 6), false);
    changes.Apply(PreviewEvent(4, {300, 200}), kFilter + ".centre.viewCoordinates");
    EXPECT_EQ(params.GetPoint(kFilter + ".centre"), wxPoint(300, 200));
    ASSERT_EQ(g_heard.size(), 1u);
    // The parameter written is ".centre", without the mode, but the filter hears the name with the
    // mode still on it.
    EXPECT_EQ(g_heard[0].name, "centre.viewCoordinates");
    EXPECT_EQ(g_heard[0].oldValue.Point(), wxPoint(5, 6));
    EXPECT_EQ(g_heard[0].newValue.Point(), wxPoint(300, 200));
    // Outside the image nothing is written, and a drag never falls through to an int write.
    changes.Apply(PreviewEvent(5, {-4, 2}, false), kFilter + ".centre.viewCoordinates");
    EXPECT_EQ(params.GetPoint(kFilter + ".centre"), wxPoint(300, 200));
    EXPECT_FALSE(params.Has(kFilter + ".centre.viewCoordinates"));
    EXPECT_EQ(g_heard.size(), 1u);
    // The release ends the tool.
    changes.Apply(PreviewEvent(6, {300, 200}), kFilter + ".centre.viewCoordinates");
    EXPECT_EQ(window.calls, std::vector<std::string>{"end tool"});
    EXPECT_EQ(params.GetPoint(kFilter + ".centre"), wxPoint(300, 200));

    // The colour eyedropper: opaque colour, no value blocks; nothing where no pixel is read.
    g_heard.clear();
    changes.Apply(PreviewEvent(4, {10, 10}), kFilter + ".tint.viewColor");
    EXPECT_FALSE(params.Has(kFilter + ".tint"));
    EXPECT_TRUE(g_heard.empty());
    // The sampled alpha of 0 must not reach the parameter, or the picked colour would be
    // transparent; 255 is expected below.
    window.imageColour = wxColour(12, 34, 56, 0);
    changes.Apply(PreviewEvent(4, {10, 10}), kFilter + ".tint.viewColor");
    EXPECT_EQ(params.GetColour(kFilter + ".tint"), wxColour(12, 34, 56, 255));
    ASSERT_EQ(g_heard.size(), 1u);
    EXPECT_FALSE(g_heard[0].hasOld || g_heard[0].hasNew);
}

TEST_F(ControlChangesTest, AddPointButtonsArmAndThePreviewAddsTheirPoint) {
    struct Case {
        const char* button;
        const char* eventString;
        const char* added;
    };
    // For the selection buttons the opacity, 100 or 0, follows the button's name, since the event
    // string is the same for both. A button outside that family adds a filter control point
    // instead, with the event string as its part.
    const Case cases[] = {
        {"BtnAddSelectionCP100", "controlpoint", "add tlv3::Sunshine (40,50) 100"},
        {"BtnAddSelectionCP100Small", "controlpointSmall", "add tlv3::Sunshine (40,50) 100"},
        {"BtnAddSelectionCP0", "controlpoint", "add tlv3::Sunshine (40,50) 0"},
        {"BtnAddSelectionCP0Small", "controlpointSmall", "add tlv3::Sunshine (40,50) 0"},
        {"myPoint", "controlpoint", "add filter point tlv3::Sunshine controlpoint (40,50)"},
    };
    for (const Case& c : cases) {
        window.calls.clear();
        const wxString button = kFilter + "." + c.button;
        const wxString partner = PartnerButtonName(button);
        const bool paired = button.Contains("BtnAddSelectionCP");
        changes.Apply(Event(Kind::Button, 0, c.eventString), button);
        EXPECT_EQ(armed, button);
        EXPECT_TRUE(params.GetBool(button));
        // The normal and the small button of a pair are pressed together. A button without a pair
        // must not leave a stray parameter under its partner's name.
        EXPECT_EQ(params.Has(partner), paired) << c.button;
        if (paired) {
            EXPECT_TRUE(params.GetBool(partner));
        }
        const wxString tool = kFilter + "." + c.eventString;
        ASSERT_EQ(window.calls.size(), 1u);
        EXPECT_EQ(window.calls[0], wxString::Format("tool %s cursor 2 keep 100", tool).ToStdString());

        // A drag before the press adds nothing; the press adds the point and un-presses
        // both buttons; the release ends the mode.
        changes.Apply(PreviewEvent(5, {40, 50}), tool);
        changes.Apply(PreviewEvent(4, {40, 50}), tool);
        EXPECT_FALSE(params.GetBool(button));
        if (paired) {
            EXPECT_FALSE(params.GetBool(partner));
        }
        // The press uses up the buttons but not the mode: the name stays armed until the release,
        // which also ends the tool.
        EXPECT_EQ(armed, button);
        changes.Apply(PreviewEvent(6, {40, 50}), tool);
        EXPECT_TRUE(armed.empty());
        // The first entry is compared with itself because it was already checked above; what
        // counts is that exactly one added point and one end follow it, so the early drag left no
        // trace.
        EXPECT_EQ(window.calls, (std::vector<std::string>{window.calls[0], c.added, "end tool"})) << c.button;
    }
    EXPECT_TRUE(g_heard.empty());  // the point operations notify on their own
}

TEST_F(ControlChangesTest, AnotherClickDisarmsBeforeItIsHandled) {
    const wxString button = kFilter + ".BtnAddSelectionCP100";
    changes.Apply(Event(Kind::Button, 0, "controlpoint"), button);
    ASSERT_EQ(armed, button);
    // An unlisted button string does nothing but disarm.
    changes.Apply(Event(Kind::Button, 0, "somethingElse"), kFilter + ".other");
    EXPECT_TRUE(armed.empty());
    EXPECT_FALSE(params.GetBool(button));
    EXPECT_FALSE(params.GetBool(button + "Small"));
    EXPECT_TRUE(g_heard.empty());

    // The delete buttons disarm, then delete, and the filter hears of them.
    changes.Apply(Event(Kind::Button, 0, "controlpoint"), button);
    window.calls.clear();
    changes.Apply(Event(Kind::Button, 0, "BtnDeleteControlPoint"), kFilter + ".delete");
    EXPECT_TRUE(armed.empty());
    changes.Apply(Event(Kind::Button, 0, "BtnClearControlPoints"), kFilter + ".clear");
    EXPECT_EQ(window.calls, (std::vector<std::string>{"delete selected", "delete all"}));
    ASSERT_EQ(g_heard.size(), 2u);
    EXPECT_EQ(g_heard[1].name, "clear");
    // Only the two deletions asked for a new preview; arming the button twice and disarming it did
    // not.
    EXPECT_EQ(window.invalidated, 2);

    // A plain push button (no string) leaves an armed mode alone.
    changes.Apply(Event(Kind::Button, 0, "controlpoint"), button);
    changes.Apply(Event(Kind::Button, 0), kFilter + ".resetButton");
    EXPECT_EQ(armed, button);
    // A stale add-point tool with nothing armed adds no point.
    changes.Disarm();
    window.calls.clear();
    changes.Apply(PreviewEvent(4, {1, 1}), kFilter + ".controlpoint");
    EXPECT_TRUE(window.calls.empty());
}

TEST_F(ControlChangesTest, TheCallbackSendsUnmappedQuickSaveEventsToTheSlots) {
    const wxString mapped = kFilter + ".slider1val";
    changes.OnControlEvent(Event(Kind::Other, 9), &mapped);
    EXPECT_EQ(params.GetInt(mapped), 9);
    // The last two rows carry a usable slot number, so it is the string alone that makes them do
    // nothing. The null name in the loop marks an event that belongs to no parameter.
    const struct {
        const char* string;
        int slot;
    } events[] = {{"QSS_SetCustomSlot", 2}, {"QSS_UseCustomSlot", 3}, {"QSS_UseDefaultSlot", 0},
                  {"QSS_Other", 1},         {"", 1}};
    for (const auto& e : events) changes.OnControlEvent(Event(Kind::Notification, e.slot, e.string), nullptr);
    EXPECT_EQ(window.calls, (std::vector<std::string>{"store 2", "load 3", "load 0"}));
}

TEST(PickingCursors, SizesHotSpotsAndTransparentCorners) {
    // Hot spots count from 0 at the top left, so the odd sizes have an exact centre pixel: 8 of 17
    // and 10 of 21. The eyedropper and the pin click near their lower left instead.
    const struct {
        PickingCursor cursor;
        int size;
        wxPoint hot;
    } cases[] = {{PickingCursor::ColourEyedropper, 16, {1, 13}},
                 {PickingCursor::CoordinatePicker, 17, {8, 8}},
                 {PickingCursor::AddPoint, 21, {10, 10}},
                 {PickingCursor::Pin, 16, {4, 11}}};
    for (const auto& c : cases) {
        const PickingCursorPicture picture = PickingCursorImage(c.cursor);
        ASSERT_TRUE(picture.image.IsOk());
        EXPECT_EQ(picture.image.GetSize(), wxSize(c.size, c.size));
        EXPECT_EQ(picture.hotSpot, c.hot);
        // Checked first because the alpha values read below mean nothing for an image without an
        // alpha channel.
        ASSERT_TRUE(picture.image.HasAlpha());
        // The hot spot is drawn (the user sees where the click lands); the corners away
        // from it are clear.
        EXPECT_GT(picture.image.GetAlpha(c.hot.x, c.hot.y), 128) << static_cast<int>(c.cursor);
        EXPECT_EQ(picture.image.GetAlpha(c.size - 1, c.size - 1), 0) << static_cast<int>(c.cursor);
    }
}
