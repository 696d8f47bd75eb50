// One table per element of the panel builder, with the edge cases of each.
#include <gtest/gtest.h>
#include <wx/bookctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "PanelTestSupport.h"
#include "controls/CheckBox.h"
#include "controls/ColourButton.h"
#include "controls/FontHelper.h"
#include "controls/IconicButton.h"
#include "controls/ImagePanel.h"
#include "controls/ImageSlider.h"
#include "controls/Notebook.h"
#include "controls/Slider.h"
#include "controls/TabControl.h"
#include "controls/TextCtrl.h"
#include "controls/TextualButton.h"
#include "controls/Twirler.h"
#include "core/LookupTable.h"
#include "dialogs/HistogramDisplay.h"
#include "dialogs/SplineControl.h"
#include "filter_host/XMLUIElements.h"
#include "support/GuiTest.h"

using paneltest::PanelFixture;

namespace {

// Puts one control element into a row of its own. The results can be joined with + to give a panel
// several rows.
wxString Row(const wxString& control) { return "<row><control>" + control + "</control></row>"; }

// ---- slider ----

TEST(SliderElement, Table) {
    // An empty stored means that the parameter does not exist before the build. The value shown
    // and the value left in the parameter set are separate columns, because they may differ.
    struct Case {
        const char* body;
        std::optional<int> stored;
        int shown, parameter;
        bool image;
    };
    // Shared by the first three cases, so that only the stored value varies between them: none,
    // one inside the range and one above it.
    const char* kPercent =
        "<slider unit=\"%\"><textitem name=\"s\" text=\"Amount\"/><minvalue>0</minvalue><maxvalue>100</maxvalue>"
        "<default>50</default></slider>";
    // A default written with a leading blank is not taken, and the slider and its parameter both
    // start at the minimum, 10. An image track needs a spectrum of true or a gradient with its
    // start: a gradient with only an end gives a plain slider.
    const Case cases[] = {
        {kPercent, {}, 50, 50, false},
        {kPercent, 80, 80, 80, false},
        {kPercent, 150, 100, 150, false},  // shown clamped, kept: the filter clamps
        {"<slider><textitem name=\"s\"/><minvalue>10</minvalue><maxvalue>90</maxvalue><default> 50</default></slider>",
         {}, 10, 10, false},
        {"<slider><textitem name=\"s\"/><spectrum>false</spectrum></slider>", {}, 0, 0, false},
        {"<slider><textitem name=\"s\"/><spectrum>true</spectrum></slider>", {}, 0, 0, true},
        {"<slider><textitem name=\"s\"/><gradient><start>70b9ff</start><end>d5aa15</end></gradient></slider>", {}, 0,
         0, true},
        {"<slider><textitem name=\"s\"/><gradient><end>d5aa15</end></gradient></slider>", {}, 0, 0, false},
        {"<slider><textitem name=\"s\" style=\"left\"/></slider>", {}, 0, 0, false},
    };
    for (const Case& c : cases) {
        PanelFixture f;
        // Stored before the build and without notifying, so that the builder meets the value as
        // one that was already there.
        if (c.stored) f.parameters.SetInt("tlv3::Test.s", *c.stored, false);
        ASSERT_NE(f.Build(PanelFixture::Wrap(Row(c.body))), nullptr) << c.body;
        auto* slider = dynamic_cast<Slider*>(f.Mapped("tlv3::Test.s"));
        ASSERT_NE(slider, nullptr) << c.body;
        EXPECT_EQ(slider->GetValue(), c.shown) << c.body;
        EXPECT_EQ(f.parameters.GetInt("tlv3::Test.s"), c.parameter) << c.body;
        // The cast to Slider above succeeds for both kinds, so this second cast is what tells an
        // image slider from a plain one.
        EXPECT_EQ(dynamic_cast<ImageSlider*>(slider) != nullptr, c.image) << c.body;
        EXPECT_FALSE(slider->GetLook().iconLabel) << c.body;  // style applies to icon sliders only
        EXPECT_TRUE(f.sink.events.empty()) << "set-up events reach nobody";
    }
}

TEST(SliderElement, GradientTrackAndSign) {
    PanelFixture f;
    f.Build(PanelFixture::Wrap(
        Row("<slider><textitem name=\"g\"/><gradient><start>70b9ff</start><end>d5aa15</end></gradient></slider>") +
        Row("<slider><textitem name=\"signed\"/><minvalue>-100</minvalue><maxvalue>100</maxvalue></slider>")));
    auto* gradient = dynamic_cast<ImageSlider*>(f.Mapped("tlv3::Test.g"));
    ASSERT_NE(gradient, nullptr);
    const wxImage& track = gradient->GetTrackImage();
    // One column for each of 256 steps, so the end colours must be met exactly in columns 0 and
    // 255: 70b9ff is 112, 185, 255 and d5aa15 is 213, 170, 21.
    EXPECT_EQ(track.GetWidth(), 256);
    EXPECT_EQ(wxColour(track.GetRed(0, 0), track.GetGreen(0, 0), track.GetBlue(0, 0)), wxColour(112, 185, 255));
    EXPECT_EQ(wxColour(track.GetRed(255, 0), track.GetGreen(255, 0), track.GetBlue(255, 0)), wxColour(213, 170, 21));
    auto* signedSlider = dynamic_cast<Slider*>(f.Mapped("tlv3::Test.signed"));
    ASSERT_NE(signedSlider, nullptr);
    signedSlider->SetValue(20, false);
    // This range runs from -100 to 100, and a value above zero is written with its plus sign.
    EXPECT_EQ(signedSlider->GetValueField()->GetValue(), "+20");
}

TEST(SliderElement, ColumnLinesUpTracksOfDifferentThumbs) {
    PanelFixture f;
    // The two sliders differ only in thumb height, and with it in how far their tracks are inset
    // from the edges.
    XMLUIItemPtr item = f.CreateItem(
        "<col><control><slider><textitem name=\"a\"/></slider></control>"
        "<control><slider thumbheight=\"5\"><textitem name=\"b\"/></slider></control></col>");
    ASSERT_NE(item, nullptr);
    // The column reports the larger inset of its two sliders as its own margin: 6 for the default
    // thumb against 4 for the smaller one.
    EXPECT_EQ(item->leadingMargin, 6);
    EXPECT_EQ(item->trailingMargin, 6);
    // The thumb-5 slider (insets 4) is padded by 2 on each side.
    wxSizerItem* padded = item->sizer->GetItem(1);
    // A slider that needs padding is wrapped in a sizer of its own: a gap at 0, the slider at 1
    // and a gap at 2.
    ASSERT_NE(padded->GetSizer(), nullptr);
    // The index is spelled as a size_t because a plain 0 could also mean a null window or sizer
    // pointer, which makes the call ambiguous.
    EXPECT_EQ(padded->GetSizer()->GetItem(std::size_t{0})->GetSize().x, 2);
    EXPECT_EQ(padded->GetSizer()->GetItem(2)->GetSize().x, 2);
    delete item->sizer;
}

// ---- button-like elements ----

TEST(ButtonElements, ButtonAndCheckbox) {
    struct Case {
        const char* body;
        bool toggle;
    };
    // A button is a toggle unless told otherwise. The attribute is compared with its exact letter
    // case, so "yes" keeps the toggle and "Yes" gives a push button.
    const Case buttons[] = {{"<button><textitem name=\"b\" text=\"Go\"/></button>", true},
                            {"<button><textitem name=\"b\" isToggleButton=\"yes\"/></button>", true},
                            {"<button><textitem name=\"b\" isToggleButton=\"Yes\"/></button>", false}};
    for (const Case& c : buttons) {
        PanelFixture f;
        f.Build(PanelFixture::Wrap(Row(c.body)));
        auto* button = dynamic_cast<TextualButton*>(f.Mapped("tlv3::Test.b"));
        ASSERT_NE(button, nullptr) << c.body;
        EXPECT_EQ(button->IsToggle(), c.toggle) << c.body;
        EXPECT_EQ(button->GetName(), "b");
    }
    // As in the slider table, an empty stored means no parameter before the build, and parameter
    // is what the set holds after it.
    struct Box {
        const char* body;
        std::optional<int> stored;
        bool ticked;
        int parameter;
    };
    // A stored value wins over the default: 5 ticks the box against a default of false, and it
    // stays 5 instead of becoming 1. Without a default the box starts unticked and 0 is written.
    const Box boxes[] = {
        {"<checkbox><textitem name=\"c\" text=\"Tick\"/><default>false</default></checkbox>", {}, false, 0},
        {"<checkbox><textitem name=\"c\" text=\"Tick\"/><default>true</default></checkbox>", {}, true, 1},
        {"<checkbox><textitem name=\"c\" text=\"Tick\"/><default>false</default></checkbox>", 5, true, 5},
        {"<checkbox><textitem name=\"c\" text=\"Tick\"/></checkbox>", {}, false, 0},
    };
    for (const Box& b : boxes) {
        PanelFixture f;
        if (b.stored) f.parameters.SetInt("tlv3::Test.c", *b.stored, false);
        f.Build(PanelFixture::Wrap(Row(b.body)));
        auto* box = dynamic_cast<CheckBox*>(f.Mapped("tlv3::Test.c"));
        ASSERT_NE(box, nullptr) << b.body;
        EXPECT_EQ(box->GetValue(), b.ticked) << b.body;
        EXPECT_EQ(f.parameters.GetInt("tlv3::Test.c"), b.parameter) << b.body;
    }
    PanelFixture f;
    // The name comes from the textitem. Without one there is nothing to bind, so no item is made
    // and one warning is added.
    EXPECT_EQ(f.CreateItem("<checkbox/>"), nullptr);
    EXPECT_EQ(f.builder->GetWarnings().size(), 1u);
    XMLUIItemPtr item = f.CreateItem("<checkbox><textitem name=\"c\"/></checkbox>");
    EXPECT_EQ(item->placement, 512);
    EXPECT_EQ(item->grow, 4);
    delete item->sizer;
}

TEST(ButtonElements, ColourPickerWithEyedropper) {
    PanelFixture f;
    f.Build(PanelFixture::Wrap(Row("<colorpicker name=\"tone\" eyedropper=\"true\"/>")));
    // One element makes two controls: the swatch is bound to the name itself and the button to the
    // name with ".eyedropper" added.
    auto* swatch = dynamic_cast<ColourButton*>(f.Mapped("tlv3::Test.tone"));
    auto* dropper = dynamic_cast<IconicButton*>(f.Mapped("tlv3::Test.tone.eyedropper"));
    ASSERT_NE(swatch, nullptr);
    ASSERT_NE(dropper, nullptr);
    EXPECT_EQ(swatch->GetColour(), wxColour(127, 127, 127));
    // With nothing stored, the grey the swatch starts with is written to the parameter too, so
    // both agree from the start.
    EXPECT_EQ(f.parameters.GetColour("tlv3::Test.tone"), wxColour(127, 127, 127));
    // Starts at a value the parameter should not have, so that the 0 below is known to have been
    // read.
    int zero = -1;
    EXPECT_TRUE(f.parameters.ReadInt("tlv3::Test.tone.eyedropper", &zero));
    EXPECT_EQ(zero, 0);
    EXPECT_EQ(swatch->GetEventString(), "colorpicker");
    EXPECT_EQ(dropper->GetEventString(), "eyedropper.viewColor");
    EXPECT_EQ(dropper->GetToolTipText(), "Pick the color from the image");
    // Swatch, a 3-pixel gap and the eyedropper share their row, each with proportion 1.
    wxSizer* row = swatch->GetContainingSizer();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetItem(swatch)->GetProportion(), 1);
    EXPECT_EQ(row->GetItem(dropper)->GetProportion(), 1);
    // The item at 1 is the gap, between the swatch at 0 and the eyedropper at 2.
    EXPECT_EQ(row->GetItem(1)->GetSize().x, 3);
    // A click reaches the control callback with the button's event string.
    wxCommandEvent click(wxEVT_BUTTON, dropper->GetId());
    // An event made by hand carries no string, so the button's own is put in before it is sent.
    click.SetString(dropper->GetEventString());
    // ProcessEvent runs the handlers before it returns, so the sink can be read at once without
    // pumping.
    dropper->GetEventHandler()->ProcessEvent(click);
    ASSERT_FALSE(f.sink.events.empty());
    EXPECT_EQ(f.sink.events.back().text, "eyedropper.viewColor");
    // A stored colour is shown.
    PanelFixture g;
    // A new fixture has a parameter set of its own, so the grey written above cannot be taken for
    // the stored colour.
    g.parameters.SetColour("tlv3::Test.tone", wxColour(10, 20, 30), false);
    g.Build(PanelFixture::Wrap(Row("<colorpicker name=\"tone\"/>")));
    EXPECT_EQ(dynamic_cast<ColourButton*>(g.Mapped("tlv3::Test.tone"))->GetColour(), wxColour(10, 20, 30));
}

TEST(ButtonElements, EyedropperAndControlPointButton) {
    PanelFixture f;
    f.Build(PanelFixture::Wrap(
        Row("<eyedropper mode=\"viewCoordinates\"><textitem name=\"positionPicker\"/></eyedropper>") +
        Row("<eyedropper mode=\"viewcolor\"><textitem name=\"other\"/></eyedropper>") +
        "<row><control tooltip=\"Place a point\"><controlpointbutton><textitem name=\"cp\"/></controlpointbutton>"
        "</control></row>"));
    // The window is mapped under the name with ".eyedropper" added, while the parameter it serves
    // keeps the plain name, as the check of GetControl below shows.
    auto* picker = dynamic_cast<IconicButton*>(f.Mapped("tlv3::Test.positionPicker.eyedropper"));
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->GetName(), "positionPicker.eyedropper");
    EXPECT_EQ(picker->GetEventString(), "eyedropper.viewCoordinates");
    // The cast turns the button pointer into a pointer to its interface part, which is the type
    // the parameter set hands out.
    EXPECT_EQ(f.parameters.GetControl("tlv3::Test.positionPicker"), static_cast<DynamicControlInterface*>(picker));
    // Modes are compared with their exact letter case: "viewcolor" is unknown, while "viewColor"
    // is what the colour picker's own eyedropper uses.
    EXPECT_EQ(f.MappedId("tlv3::Test.other.eyedropper"), wxID_NONE) << "an unknown mode builds nothing";
    auto* cp = dynamic_cast<IconicButton*>(f.Mapped("tlv3::Test.cp"));
    ASSERT_NE(cp, nullptr);
    // The tooltip is written on the surrounding control element and handed down to the button
    // inside it.
    EXPECT_EQ(cp->GetToolTipText(), "Place a point");
    EXPECT_EQ(cp->GetEventString(), "controlpoint");
    EXPECT_TRUE(cp->IsToggle());
    // Starts as true, so the false checked below must have come from the parameter.
    bool state = true;
    EXPECT_TRUE(f.parameters.ReadBool("tlv3::Test.cp.State", &state));
    EXPECT_FALSE(state);
    f.parameters.SetBool("tlv3::Test.cp.State", true, true);
    // Writing the ".State" parameter presses the button in, so the binding works from the
    // parameter to the control as well.
    EXPECT_TRUE(cp->GetValue());
    PanelFixture g;
    EXPECT_EQ(g.CreateItem("<controlpointbutton/>"), nullptr);
    // The mode is a known one here, so it is the missing name that stops the element.
    EXPECT_EQ(g.CreateItem("<eyedropper mode=\"viewColor\"/>"), nullptr);
    EXPECT_EQ(g.builder->GetWarnings().size(), 2u);
}

// ---- curve and histogram ----

TEST(CurveElement, FreshAndStoredCurves) {
    PanelFixture f;
    // A stored channel other than the first, to show further down that the editor does not take it
    // over.
    f.parameters.SetInt("tlv3::Test.curves.channel", 2, false);
    // Points are stored one by one and counted from 1, with their number in a parameter beside
    // them.
    f.parameters.SetInt("tlv3::Test.curves.red.curvePointCount", 3, false);
    f.parameters.SetPoint("tlv3::Test.curves.red.curvePoint[1]", wxPoint(0, 150), false);
    f.parameters.SetPoint("tlv3::Test.curves.red.curvePoint[2]", wxPoint(80, 70), false);
    f.parameters.SetPoint("tlv3::Test.curves.red.curvePoint[3]", wxPoint(160, 10), false);
    // The count says three, but only the first and the last point are stored, which leaves a hole
    // at 2.
    f.parameters.SetInt("tlv3::Test.curves.green.curvePointCount", 3, false);
    f.parameters.SetPoint("tlv3::Test.curves.green.curvePoint[1]", wxPoint(0, 140), false);
    f.parameters.SetPoint("tlv3::Test.curves.green.curvePoint[3]", wxPoint(160, 20), false);
    // The channel element does not add to or rename the channels: the editor still has its four,
    // luminance, red, green and blue.
    f.Build(PanelFixture::Wrap(Row("<splinecontrol name=\"curves\"><channel name=\"cyan\"/></splinecontrol>")));
    auto* editor = dynamic_cast<SplineControl*>(f.Mapped("tlv3::Test.curves"));
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->GetChannelCount(), 4);
    EXPECT_EQ(editor->GetChannelCurve(0)->GetName(), "luminance");
    EXPECT_EQ(editor->GetChannelCurve(3)->GetName(), "blue");
    EXPECT_EQ(editor->GetCurrentChannel(), 0);
    // The editor opens on channel 0, and the stored 2 is overwritten to match.
    EXPECT_EQ(f.parameters.GetInt("tlv3::Test.curves.channel"), 0);
    // Collects a channel's points as whole numbers, so that they can be compared with the stored
    // ones as one list.
    auto points = [&](int channel) {
        std::vector<wxPoint> out;
        SplineChannel* c = editor->GetChannelCurve(channel);
        for (int i = 0; i < c->GetPointCount(); ++i)
            out.emplace_back(static_cast<int>(c->GetPoint(i)->x), static_cast<int>(c->GetPoint(i)->y));
        return out;
    };
    // With nothing stored a channel is the straight diagonal. Height is measured downwards, so it
    // runs from the bottom left, (0, 160), to the top right, (160, 0).
    EXPECT_EQ(points(0), (std::vector<wxPoint>{{0, 160}, {160, 0}}));
    EXPECT_EQ(points(1), (std::vector<wxPoint>{{0, 150}, {80, 70}, {160, 10}}));
    // [2] missing: [1] is repeated in its place (and, at the same x, replaces itself).
    EXPECT_EQ(points(2).front(), wxPoint(0, 140));
    EXPECT_EQ(points(2).back(), wxPoint(160, 20));
    LookupTable table;
    ASSERT_TRUE(f.parameters.ReadLUT("tlv3::Test.curves.blue.curve", &table));
    // The blue channel had nothing stored either, so its table holds the straight line: entry i is
    // i / 2047, which gives 0 at the first of the 2048 entries and 1 at the last.
    ASSERT_EQ(table.entryCount, 2048);
    // The table keeps its entries as raw memory, so they have to be read as the doubles they are.
    const double* entries = reinterpret_cast<const double*>(table.data);
    EXPECT_DOUBLE_EQ(entries[0], 0.0);
    EXPECT_DOUBLE_EQ(entries[1], 1.0 / 2047);
    EXPECT_DOUBLE_EQ(entries[2047], 1.0);
    // ReadLUT filled this table for the caller, who has to release it.
    ReleaseLookupTable(&table);
}

TEST(CurveElement, FreshEditorQueuesEightNotifications) {
    PanelFixture f;
    f.Build(PanelFixture::Wrap(Row("<splinecontrol name=\"curves\"/>")));
    // The notifications are queued and not sent during the build, so the events have to be pumped
    // until they arrive.
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return f.sink.events.size() >= 8; }));
    // Pumps once more after the eighth, since the wait above ends as soon as there are eight and a
    // ninth would go unseen.
    tlv::test::PumpPending();
    EXPECT_EQ(f.sink.events.size(), 8u);
    for (const auto& e : f.sink.events) EXPECT_EQ(e.text, "splinecurve");
}

TEST(HistogramElement, IntegralsAndSharedName) {
    PanelFixture f;
    // An older text under one of the integral names, to show that the build replaces it: below,
    // RedIntegral must hold A.
    f.parameters.SetString("tlv3::Test.RedIntegral", "old", false);
    f.Build(PanelFixture::Wrap(Row("<histogram name=\"AdvancedHistogram\"/>")));
    auto* display = dynamic_cast<HistogramDisplay*>(f.Mapped("tlv3::Test.AdvancedHistogram"));
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->GetSize().y, 120);  // and as wide as its row lets it grow
    const char* const expected[][2] = {
        {"RedIntegral", "A"}, {"GreenIntegral", "B"}, {"BlueIntegral", "C"}, {"OrangeIntegral", "D"}};
    for (const auto& [name, text] : expected) {
        EXPECT_EQ(f.parameters.GetString(wxString("tlv3::Test.") + name), text) << name;
        // The four integral names and the histogram's own name all lead to the same display, so a
        // write to one of them arrives there.
        EXPECT_EQ(f.parameters.GetControl(wxString("tlv3::Test.") + name), static_cast<DynamicControlInterface*>(display));
    }
    EXPECT_EQ(f.parameters.GetControl("tlv3::Test.AdvancedHistogram"), static_cast<DynamicControlInterface*>(display));
    EXPECT_EQ(f.parameters.Find("tlv3::Test.AdvancedHistogram")->GetType(), 12);
}

// ---- text and image elements ----

TEST(TextElements, LabelsCommentsImagesTextboxes) {
    PanelFixture f;
    XMLUIItemPtr gap = f.CreateItem("<label><textitem name=\"g\" text=\"\"/></label>");
    // A label with an empty text is only a gap: its sizer holds one spacer 28 pixels high, no
    // window is made and no name is mapped.
    ASSERT_EQ(gap->sizer->GetItemCount(), 1u);
    EXPECT_EQ(gap->sizer->GetItem(std::size_t{0})->GetSize().y, 28);
    EXPECT_EQ(f.MappedId("tlv3::Test.g"), wxID_NONE);
    delete gap->sizer;
    // The alignment also decides the font: the checks below expect a centred label to be bold at
    // 12 and a right-aligned one to be normal at 11.
    XMLUIItemPtr centred = f.CreateItem("<label alignment=\"center\"><textitem name=\"c\" text=\"Title\"/></label>");
    EXPECT_EQ(centred->placement, 2304);
    XMLUIItemPtr right = f.CreateItem("<label alignment=\"right\"><textitem name=\"r\" text=\"Right\"/></label>");
    EXPECT_EQ(right->placement, 512);
    // No panel was built in this test, so the labels are searched for from the frame, by the ids
    // mapped to their names.
    auto* title = dynamic_cast<wxStaticText*>(wxWindow::FindWindowById(f.MappedId("tlv3::Test.c"), f.frame));
    auto* plain = dynamic_cast<wxStaticText*>(wxWindow::FindWindowById(f.MappedId("tlv3::Test.r"), f.frame));
    ASSERT_NE(title, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(title->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
    // Compared with what FontHelper makes and not with the plain number 12, so that any scaling
    // done there counts on both sides.
    EXPECT_DOUBLE_EQ(title->GetFont().GetFractionalPointSize(), FontHelper::MakeFont(12, true).GetFractionalPointSize());
    EXPECT_EQ(plain->GetFont().GetWeight(), wxFONTWEIGHT_NORMAL);
    EXPECT_DOUBLE_EQ(plain->GetFont().GetFractionalPointSize(), FontHelper::MakeFont(11, false).GetFractionalPointSize());
    EXPECT_EQ(title->GetForegroundColour(), wxColour(154, 154, 154));
    // These sizers were never added to a window, so nobody else frees them. The labels in them
    // belong to their parent window and stay.
    delete centred->sizer;
    delete right->sizer;

    // A comment element hands back its window directly, where a label comes inside a sizer.
    XMLUIItemPtr note = f.CreateItem("<comment name=\"n\">Applies to the sky only</comment>");
    auto* text = dynamic_cast<wxStaticText*>(note->window);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetLabel(), "Applies to the sky only");
    EXPECT_EQ(text->GetFont().GetStyle(), wxFONTSTYLE_ITALIC);

    // No bitmap is stored under the name missing, yet the element still makes its panel, in the
    // size the description gives.
    XMLUIItemPtr image = f.CreateItem("<imagelabel name=\"pic\"><textitem name=\"missing\"/><size width=\"4\" height=\"3\"/></imagelabel>");
    ASSERT_NE(dynamic_cast<ImagePanel*>(image->window), nullptr);
    EXPECT_EQ(image->window->GetName(), "pic");
    EXPECT_EQ(image->window->GetSize(), wxSize(4, 3));
    // The picture is red with a black diagonal: at 4 by 3 the pixels (0, 0), (1, 1) and (2, 2) are
    // black and the other nine are red.
    const wxImage standBy = StandByPicture(4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(wxColour(standBy.GetRed(x, y), standBy.GetGreen(x, y), standBy.GetBlue(x, y)),
                      x == y ? wxColour(0, 0, 0) : wxColour(200, 0, 0));

    // A text box takes its name from the tag of its first child element. The XML comment before it
    // is skipped, so the name is amount.
    XMLUIItemPtr box = f.CreateItem("<textbox><!-- a note --><amount/></textbox>");
    auto* field = dynamic_cast<TextCtrl*>(box->window);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetName(), "amount");
    EXPECT_FALSE(field->IsEnabled());
    EXPECT_NE(f.MappedId("tlv3::Test.amount"), wxID_NONE);
    // With nothing but a comment inside there is no element to take a name from, so no item is
    // made.
    EXPECT_EQ(f.CreateItem("<textbox><!-- nothing --></textbox>"), nullptr);
}

// A panel's labels and notes are as large as their texts in their own fonts from the moment
// they are made. Until a label first shows, the toolkit measures it in the toolkit's default
// font and keeps that measure until something asks anew: a panel built before its window
// showed (the first filter's, at every start) was fitted to texts that large, or not, as the
// toolkit's next measure came before or after the fit, and Italian at 150 % opened now and then
// with taller rows and a scroll bar. The toolkit's own measure, once they show, agrees.
TEST(TextElements, LabelsAreAsLargeAsTheirTextsBeforeTheirWindowShows) {
    PanelFixture f;
    // The whole test depends on the frame still being hidden here, since the sizes have to be
    // taken before anything has shown.
    ASSERT_FALSE(f.frame->IsShown());
    XMLUIItemPtr label = f.CreateItem("<label><textitem name=\"c\" text=\"Skin Color\"/></label>");
    XMLUIItemPtr note = f.CreateItem("<comment name=\"n\">Applies to the sky only</comment>");
    auto* caption = dynamic_cast<wxStaticText*>(wxWindow::FindWindowById(f.MappedId("tlv3::Test.c"), f.frame));
    ASSERT_NE(caption, nullptr);
    ASSERT_NE(note->window, nullptr);
    // The frame's sizer takes over the label's sizer, so this one is not deleted at the end as in
    // the test above.
    f.frame->GetSizer()->Add(label->sizer);
    f.frame->GetSizer()->Add(note->window);
    const std::vector<wxWindow*> texts{caption, note->window};
    std::vector<wxSize> before;
    // The effective minimum size is what a sizer works with when it fits a window, so this is the
    // size that matters for the layout.
    for (wxWindow* text : texts) before.push_back(text->GetEffectiveMinSize());
    f.frame->Show();
    // Showing a window may take a few events, so the test waits until both texts are really on the
    // screen before it measures again.
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return caption->IsShownOnScreen() && note->window->IsShownOnScreen(); }));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i]->GetLabel().utf8_string());
        // Drops the remembered size, so that GetBestSize() measures the text anew instead of
        // repeating the earlier result.
        texts[i]->InvalidateBestSize();
        EXPECT_EQ(before[i], texts[i]->GetBestSize()) << "as the toolkit measures it shown";
        int width = 0, height = 0;
        // Measures the text itself in the window's own font. The control may be wider than its
        // text but not narrower, and its height has to match exactly.
        texts[i]->GetTextExtent(texts[i]->GetLabel(), &width, &height);
        EXPECT_LE(width, before[i].x);
        EXPECT_EQ(height, before[i].y);
    }
}

// ---- layout elements that make windows ----

TEST(LayoutElements, TwirlersStartClosedAndShowTheirClosedPage) {
    PanelFixture f;
    // The tab's first page is its content when open and the second its content when closed. The
    // plain twirler has only content for the open state, so it shows nothing when closed.
    f.Build(PanelFixture::Wrap(
        "<row><tab name=\"adv\"><twirlercontrol title=\"More\"/>"
        "<tabpage><row><control><slider><textitem name=\"open\"/></slider></control></row></tabpage>"
        "<tabpage><row><control><slider><textitem name=\"closed\"/></slider></control></row></tabpage>"
        "</tab></row>"
        "<row><twirler title=\"Details\"><row><control><slider><textitem name=\"inner\"/></slider></control></row>"
        "</twirler></row>"));
    wxWindow* open = f.Mapped("tlv3::Test.open");
    wxWindow* closed = f.Mapped("tlv3::Test.closed");
    wxWindow* inner = f.Mapped("tlv3::Test.inner");
    ASSERT_TRUE(open && closed && inner);
    EXPECT_FALSE(open->IsShownOnScreen());
    EXPECT_TRUE(closed->IsShownOnScreen());
    EXPECT_FALSE(inner->IsShownOnScreen());
    // Building a closed section does not write its ".open" parameter, so having no parameter means
    // the same as closed.
    EXPECT_FALSE(f.parameters.Has("tlv3::Test.adv.open"));
    auto* twirler = dynamic_cast<Twirler*>(f.Mapped("tlv3::Test.adv"));
    ASSERT_NE(twirler, nullptr);
    // Opening it tells the control callback (which keeps ".open").
    twirler->GetHeader()->SetValue(true);
    wxCommandEvent click(wxEVT_BUTTON, Twirler::kHeaderId);
    twirler->GetHeader()->GetEventHandler()->ProcessEvent(click);
    ASSERT_FALSE(f.sink.events.empty());
    // The sink hears of a page change that comes from the twirler, not of a button click from its
    // header.
    EXPECT_EQ(f.sink.events.back().id, twirler->GetId());
    EXPECT_EQ(f.sink.events.back().type, wxEVT_NOTEBOOK_PAGE_CHANGED);

    PanelFixture g;
    // With ".open" stored as true the same description starts the other way round: the first page
    // shows and the second is hidden.
    g.parameters.SetBool("tlv3::Test.adv.open", true, false);
    g.Build(PanelFixture::Wrap(
        "<row><tab name=\"adv\"><twirlercontrol title=\"More\"/>"
        "<tabpage><row><control><slider><textitem name=\"open\"/></slider></control></row></tabpage>"
        "<tabpage><row><control><slider><textitem name=\"closed\"/></slider></control></row></tabpage>"
        "</tab></row>"));
    EXPECT_TRUE(g.Mapped("tlv3::Test.open")->IsShownOnScreen());
    EXPECT_FALSE(g.Mapped("tlv3::Test.closed")->IsShownOnScreen());
}

TEST(LayoutElements, TabStripPagesThroughANotebook) {
    PanelFixture f;
    // Two labels stand against three pages, with an XML comment between the labels that must not
    // count as a tab.
    f.Build(PanelFixture::Wrap(
        "<row><tab name=\"pages\"><tabcontrol><textitem text=\"One\"/><!-- c --><textitem text=\"Two\"/></tabcontrol>"
        "<tabpage><row><control><slider><textitem name=\"p1\"/></slider></control></row></tabpage>"
        "<tabpage><row><control><slider><textitem name=\"p2\"/></slider></control></row></tabpage>"
        "<tabpage><row><control><slider><textitem name=\"p3\"/></slider></control></row></tabpage>"
        "</tab></row>"));
    ASSERT_TRUE(f.builder->GetWarnings().empty());
    wxWindow* p1 = f.Mapped("tlv3::Test.p1");
    ASSERT_NE(p1, nullptr);
    // The slider's parent is its page, and the page's parent is the notebook.
    auto* notebook = dynamic_cast<Notebook*>(p1->GetParent()->GetParent());
    ASSERT_NE(notebook, nullptr);
    EXPECT_EQ(notebook->GetPageCount(), 3);  // the third page has an empty label
    EXPECT_EQ(notebook->GetSelection(), 0);
    EXPECT_TRUE(p1->IsShownOnScreen());
    EXPECT_FALSE(f.Mapped("tlv3::Test.p2")->IsShownOnScreen());
    CenteredTabControl* strip = nullptr;
    // The strip is not part of the notebook but a window beside it, so it is searched for among
    // the children of their common parent.
    for (wxWindow* w : notebook->GetParent()->GetChildren())
        if (auto* s = dynamic_cast<CenteredTabControl*>(w)) strip = s;
    ASSERT_NE(strip, nullptr);
    // The strip has a tab for each page and not for each label, so it has three here as well.
    EXPECT_EQ(strip->GetTabCount(), 3);
    EXPECT_EQ(strip->GetId(), notebook->GetId());
    // Choosing a tab on the strip turns the notebook's page before the call returns, so nothing
    // has to be pumped before the checks.
    strip->NotifySelection(1);
    EXPECT_TRUE(f.Mapped("tlv3::Test.p2")->IsShownOnScreen());
    EXPECT_FALSE(p1->IsShownOnScreen());
}

TEST(LayoutElements, TabOfNoKnownFormMakesNoItem) {
    PanelFixture f;
    // A tab is led by a combo box, a twirlercontrol or a tabcontrol in the tests above. With
    // another element in that place no item is made, even though a page follows, and there is one
    // warning.
    EXPECT_EQ(f.CreateItem("<tab name=\"t\"><something/><tabpage/></tab>"), nullptr);
    EXPECT_EQ(f.builder->GetWarnings().size(), 1u);
}

}  // namespace
