// The panel builder: naming, binding, the registry's letter-case rules, comments, bad
// descriptions and the control-point types.
#include <gtest/gtest.h>
#include <wx/sizer.h>
#include <wx/xml/xml.h>

#include "PanelTestSupport.h"
#include "controls/Slider.h"
#include "preview/ControlPointType.h"
#include "support/GuiTest.h"

using paneltest::PanelFixture;

namespace {

// The smallest useful body: one row with one slider from 0 to 100 and a default of 40. It has no
// outer elements, so each test puts them around it, and its bound parameter is the class id, a dot
// and slider1val.
const char kOneSlider[] =
    "<row><control><slider><textitem name=\"slider1val\" text=\"Strength\"/>"
    "<minvalue>0</minvalue><maxvalue>100</maxvalue><default>40</default></slider></control></row>";

TEST(XMLUIBuilder, OneRowWithASliderBuildsANamedBoundPanel) {
    PanelFixture f;
    wxPanel* panel = f.Build(PanelFixture::Wrap(kOneSlider), "tlv3::Fog");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetName(), "Fog:Panel");
    auto* slider = dynamic_cast<Slider*>(f.Mapped("tlv3::Fog.slider1val"));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->GetName(), "slider1val");
    EXPECT_LT(slider->GetId(), 0) << "generated controls take the toolkit's automatic ids";
    // Nothing was stored before the build, so the default from the description, 40, has been
    // written into the parameter set.
    EXPECT_EQ(f.parameters.GetInt("tlv3::Fog.slider1val"), 40);
    // Bound both ways: a parameter write moves the slider, a user move reaches the sink.
    f.parameters.SetInt("tlv3::Fog.slider1val", 70, true);
    // The write above passes true as its last argument so that the bound control follows at once.
    // Tests that store a value before the panel exists pass false.
    EXPECT_EQ(slider->GetValue(), 70);
    slider->SetValue(20, true);
    // Stops the test here if no event came, because back() on an empty list is undefined.
    ASSERT_FALSE(f.sink.events.empty());
    EXPECT_EQ(f.sink.events.back().id, slider->GetId());
    EXPECT_EQ(f.sink.events.back().type, wxEVT_SLIDER);
    EXPECT_EQ(f.sink.events.back().value, 20);
    EXPECT_TRUE(f.builder->GetWarnings().empty());
}

TEST(XMLUIBuilder, PanelWithoutControlPointTypesEndsWithTheControlPointPanel) {
    PanelFixture f;
    wxPanel* panel = f.Build(PanelFixture::Wrap(kOneSlider), "tlv3::Fog");
    ASSERT_NE(panel, nullptr);
    wxWindow* area = panel->FindWindow("ControlPointArea");
    ASSERT_NE(area, nullptr);
    const wxSizerItemList& items = panel->GetSizer()->GetChildren();
    ASSERT_FALSE(items.empty());
    // GetWindow() gives null for an item that holds a sizer or a spacer, so this also checks that
    // the area sits in the panel's sizer directly.
    EXPECT_EQ(items.back()->GetWindow(), area) << "at the bottom of the panel";
    EXPECT_EQ(f.parameters.GetInt("tlv3::Fog.SliderBaseEffect"), 100);
    // With its own types a description gets no such panel.
    PanelFixture g;
    // The outer elements are written out by hand because the cpdescription has to stand beside the
    // uidescription, not inside it.
    wxPanel* own = g.Build("<ipm><uidescription>" + wxString(kOneSlider) +
                           "</uidescription><cpdescription><cptype name=\"t\"/></cpdescription></ipm>");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->FindWindow("ControlPointArea"), nullptr);
}

TEST(XMLUIBuilder, LetterCaseAndComments) {
    // Sliders and warnings are counted apart because they vary independently: an unknown element
    // costs a warning while its sibling slider is still built.
    struct Case {
        const char* body;
        int sliders;  // how many sliders the panel holds
        int warnings;
    };
    const Case cases[] = {
        {"<row><control><SLIDER><textitem name=\"a\"/></SLIDER></control></row>", 1, 0},  // ignores case
        {"<ROW><control><slider><textitem name=\"a\"/></slider></control></ROW>", 0, 1},  // exact: a gap
        {"<row><!-- a note --><control><!-- x --><slider><textitem name=\"a\"/></slider></control></row>", 1, 0},
        {"<row><unknown/><control><slider><textitem name=\"a\"/></slider></control></row>", 1, 1},
    };
    for (const Case& c : cases) {
        PanelFixture f;
        wxPanel* panel = f.Build(PanelFixture::Wrap(c.body));
        int sliders = 0;
        // A null panel counts as no sliders, so the second case does not care whether Build gives
        // null or an empty panel. GetChildren() lists direct children only, which keeps whatever
        // lies inside the control-point panel out of the count.
        if (panel != nullptr)
            for (wxWindow* w : panel->GetChildren()) sliders += dynamic_cast<Slider*>(w) != nullptr;
        EXPECT_EQ(sliders, c.sliders) << c.body;
        EXPECT_EQ(static_cast<int>(f.builder->GetWarnings().size()), c.warnings) << c.body;
    }
}

TEST(XMLUIBuilder, CommentBetweenElementsChangesNoLayout) {
    // Both fixtures stay alive to the end, because the two panels are compared with each other and
    // not with fixed numbers.
    PanelFixture plain, commented;
    // The first operand has to be a wxString, since two character arrays cannot be added.
    wxString twoRows = wxString(kOneSlider) + kOneSlider;
    wxString withComment = wxString(kOneSlider) + "<!-- between -->" + kOneSlider;
    plain.Build(PanelFixture::Wrap(twoRows));
    commented.Build(PanelFixture::Wrap(withComment));
    ASSERT_NE(plain.panel, nullptr);
    ASSERT_NE(commented.panel, nullptr);
    EXPECT_EQ(plain.panel->GetBestSize(), commented.panel->GetBestSize());
    // The item count catches what the size cannot: an empty item of no height added for the
    // comment would leave the best size as it was.
    EXPECT_EQ(plain.panel->GetSizer()->GetItemCount(), commented.panel->GetSizer()->GetItemCount());
}

TEST(XMLUIBuilder, BadDescriptionsBuildNothingAndAreReported) {
    // In order: elements left open, text without markup, an empty text, and well-formed XML that
    // has no uidescription under its root.
    const char* const texts[] = {"<ipm><uidescription>", "not xml at all", "",
                                 "<ipm><other/></ipm>"};
    for (const char* text : texts) {
        PanelFixture f;
        EXPECT_EQ(f.Build(text), nullptr) << text;
        // The text is loaded once more by hand, because the control-point types are asked for
        // between LoadText and Unload.
        f.builder->LoadText(text, "tlv3::Test");
        EXPECT_FALSE(f.builder->HasCPDescription());
        ControlPointTypeMap types;
        f.builder->RegisterControlPointTypes(&types);
        // Even after a failed load the map does not stay empty: it gets one entry, the selection
        // type.
        ASSERT_EQ(types.size(), 1u);
        EXPECT_EQ(types.begin()->first, "selection");
        // This compares pointers, so the entry must be the very object the function returns. It is
        // not deleted here, unlike the types made from a description in the next test.
        EXPECT_EQ(types.begin()->second, GetSelectionControlPointType());
        f.builder->Unload();
    }
}

TEST(XMLUIBuilder, ControlPointDescriptionMakesItsTypes) {
    PanelFixture f;
    // Each slider leaves something out on purpose: a has only a maximum, b only a minimum, and c
    // only the lower end of its proposed range. The type name cool comes twice.
    f.builder->LoadText(
        "<ipm><uidescription><row/></uidescription><cpdescription>"
        "<CPTYPE name=\"warm\" tooltip=\"Warm\">"
        "<cpslider><textitem name=\"a\" text=\"A\"/><maxvalue>-50</maxvalue></cpslider>"
        "<cpslider integervalues=\"yes\"><textitem name=\"b\" text=\"B\"/><minvalue>150</minvalue></cpslider>"
        "<cpadvanced><cpslider><textitem name=\"c\" text=\"C\"/><minproposed>20</minproposed></cpslider></cpadvanced>"
        "<cpslider><textitem name=\"after\" text=\"D\"/></cpslider>"
        "<cpslider><textitem name=\"empty\" text=\"E\"/><maxvalue>0</maxvalue></cpslider>"
        "</CPTYPE><cptype name=\"cool\"/><cptype name=\"cool\"/></cpdescription></ipm>",
        "tlv3::Test");
    EXPECT_TRUE(f.builder->HasCPDescription());
    ControlPointTypeMap types;
    f.builder->RegisterControlPointTypes(&types);
    // Unloading before the checks shows that the types live on without the loaded description.
    f.builder->Unload();
    // Three type elements give two entries, because the two called cool share one key.
    ASSERT_EQ(types.size(), 2u);
    ControlPointType* warm = types["warm"];
    ASSERT_EQ(warm->GetSliderCount(), 3);  // "after" follows the advanced block, so it is not read
    // Sliders are numbered through both parts: a is 0, b is 1, and c, the first one in the
    // advanced block, is 2.
    EXPECT_EQ(warm->GetAdvancedStart(), 2);
    const ControlPointSliderSpec* a = warm->GetSlider(0);
    // A missing end is filled in so that the range stays open: a, with only a maximum of -50,
    // starts at -100, and b, with only a minimum of 150, ends at 300.
    EXPECT_EQ(a->minimum, -100);
    EXPECT_EQ(a->maximum, -50);
    const ControlPointSliderSpec* b = warm->GetSlider(1);
    EXPECT_EQ(b->minimum, 150);
    EXPECT_EQ(b->maximum, 300);
    // The attribute value "yes" does not switch integer values on.
    EXPECT_EQ(b->integerValues, 0);
    const ControlPointSliderSpec* c = warm->GetSlider(2);
    // Giving minproposed alone is enough to turn the proposed range on, and its upper end then
    // becomes 100.
    EXPECT_TRUE(c->hasProposedRange);
    EXPECT_EQ(c->proposedMinimum, 20);
    EXPECT_EQ(c->proposedMaximum, 100);
    EXPECT_EQ(warm->GetTooltip(), "Warm");
    // The map holds plain pointers and does not free them, so the types made from the description
    // are deleted here.
    for (auto& [name, type] : types) delete type;
}

TEST(XMLUIBuilder, WithoutSinkControlsAreBoundButSilent) {
    DynamicParametersHostIPM parameters;
    ControlParamNameMap names;
    // The builder is made by hand, without PanelFixture and its sink: apart from the names and the
    // parameters it is given only null pointers.
    XMLUIBuilder builder(nullptr, nullptr, names, parameters, nullptr);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "x");
    builder.LoadText(PanelFixture::Wrap(kOneSlider), "tlv3::Test");
    wxPanel* panel = builder.BuildPanel(frame, 0, "tlv3::Test");
    Slider* slider = nullptr;
    // The map goes from window id to parameter name, so finding a control by its name means
    // walking through it.
    for (const auto& [id, name] : names)
        if (name == "tlv3::Test.slider1val") slider = dynamic_cast<Slider*>(wxWindow::FindWindowById(id, panel));
    // These are EXPECT and not ASSERT, because an ASSERT would leave the test at once and skip the
    // clean-up of the frame below.
    EXPECT_NE(panel, nullptr);
    EXPECT_NE(slider, nullptr);
    if (panel == nullptr || slider == nullptr) {
        frame->Destroy();  // before the parameter set goes
        tlv::test::PumpPending();
        return;
    }
    parameters.SetInt("tlv3::Test.slider1val", 12, true);
    EXPECT_EQ(slider->GetValue(), 12);
    frame->Destroy();
    // Destroy() on a frame only marks it for deletion. Running the pending work deletes it and its
    // controls, which has to happen before the next write.
    tlv::test::PumpPending();
    // The destroyed panel let go of its controls: this write reaches no window.
    parameters.SetInt("tlv3::Test.slider1val", 13, true);
    EXPECT_EQ(parameters.GetControl("tlv3::Test.slider1val"), nullptr);
}

}  // namespace
