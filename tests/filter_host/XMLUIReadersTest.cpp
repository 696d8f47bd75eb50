// What the panel builder's element handlers read from their elements: defaults, which
// child wins, how numbers parse, the combo box's group captions, the control-point
// slider's range rules. No window is made.
#include <gtest/gtest.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <cstring>
#include <memory>

#include "filter_host/XMLUIReaders.h"

using namespace xmlui;

namespace {

// Parses `xml` and keeps the document alive with its root.
struct Doc {
    // The stream reads the literal in place and lives just as long as this constructor, which is
    // enough because Load builds the whole tree before returning. A malformed text is reported
    // with EXPECT, since the fatal ASSERT form can't be used in a constructor; the test then goes
    // on, so a bad literal shows first as this failure and may bring others after it.
    explicit Doc(const char* xml) {
        wxMemoryInputStream stream(xml, std::strlen(xml));
        EXPECT_TRUE(doc.Load(stream, "UTF-8")) << xml;
    }
    // The node belongs to `doc`, so it must not outlive this Doc. The tests therefore keep each
    // Doc in a named local while a reader walks its root.
    wxXmlNode* root() const { return doc.GetRoot(); }
    wxXmlDocument doc;
};

// Stands in for the localizing function ReadCombobox asks for and changes nothing, so whatever
// differs between the XML and the texts read, such as the "@" before a group's caption, comes from
// the reader itself.
wxString Same(const wxString& s) { return s; }

// Two ways to parse. LeadingInt skips blanks, takes the digits it finds and drops the rest, giving
// 0 when there are none, so "x5" and "0" can't be told apart. StrictInt and StrictNumber give an
// empty result for text that isn't wholly a number; for StrictInt even one blank at either end is
// too much.
TEST(XMLUIReaders, Numbers) {
    EXPECT_EQ(LeadingInt("42"), 42);
    EXPECT_EQ(LeadingInt("  -7px"), -7);
    EXPECT_EQ(LeadingInt("x5"), 0);
    EXPECT_EQ(LeadingInt(""), 0);
    EXPECT_EQ(StrictInt("50"), 50);
    EXPECT_EQ(StrictInt("-3"), -3);
    EXPECT_FALSE(StrictInt(" 50"));
    EXPECT_FALSE(StrictInt("50 "));
    EXPECT_FALSE(StrictInt("5x"));
    EXPECT_FALSE(StrictInt(""));
    EXPECT_EQ(StrictNumber("2.5"), 2.5);
    EXPECT_FALSE(StrictNumber("abc"));
}

TEST(XMLUIReaders, SliderTable) {
    // One row holds the XML and everything expected of it. An empty `def` means that no default
    // was accepted, which is not the same as a default of 0.
    struct Case {
        const char* xml;
        int minimum, maximum;
        std::optional<int> def;
        SliderSpec::Track track;
        bool proposed, descriptions;
        int thumb;
    };
    using T = SliderSpec::Track;
    // Each row states all the outcomes, so one that is about a single child also pins the defaults
    // of the rest. For the thumb height a missing or empty attribute keeps 7, while text without
    // digits gives 0. A proposed range counts when its ends are in order (30 to 70, not 70 to 30),
    // and descriptions count when both ends have one.
    const Case cases[] = {
        {"<slider unit=\"%\"><textitem name=\"s\" text=\"t\"/><minvalue>0</minvalue><maxvalue>100</maxvalue>"
         "<default>50</default></slider>",
         0, 100, 50, T::None, false, false, 7},
        // A default with a blank around it does not count.
        {"<slider><minvalue>0</minvalue><maxvalue>100</maxvalue><default> 50</default></slider>", 0, 100, {},
         T::None, false, false, 7},
        {"<slider><minvalue>0</minvalue><maxvalue>100</maxvalue><default>50 </default></slider>", 0, 100, {},
         T::None, false, false, 7},
        // Without minimum or maximum the range is 0..100 at that end.
        {"<slider/>", 0, 100, {}, T::None, false, false, 7},
        {"<slider><maxvalue>30</maxvalue></slider>", 0, 30, {}, T::None, false, false, 7},
        {"<slider thumbheight=\"5\"><minvalue>-100</minvalue></slider>", -100, 100, {}, T::None, false, false, 5},
        {"<slider thumbheight=\"\"/>", 0, 100, {}, T::None, false, false, 7},
        {"<slider thumbheight=\"x\"/>", 0, 100, {}, T::None, false, false, 0},
        {"<slider><minproposed>30</minproposed><maxproposed>70</maxproposed></slider>", 0, 100, {}, T::None, true,
         false, 7},
        {"<slider><minproposed>70</minproposed><maxproposed>30</maxproposed></slider>", 0, 100, {}, T::None, false,
         false, 7},
        {"<slider><mindescription text=\"lo\"/></slider>", 0, 100, {}, T::None, false, false, 7},
        {"<slider><mindescription text=\"lo\"/><maxdescription text=\"hi\"/></slider>", 0, 100, {}, T::None, false,
         true, 7},
        {"<slider><spectrum>false</spectrum></slider>", 0, 100, {}, T::None, false, false, 7},
        {"<slider><spectrum>true</spectrum></slider>", 0, 100, {}, T::Spectrum, false, false, 7},
        {"<slider><gradient><start>70b9ff</start><end>d5aa15</end></gradient></slider>", 0, 100, {}, T::Gradient,
         false, false, 7},
        // A gradient missing an end is a plain track.
        {"<slider><gradient><start>70b9ff</start></gradient></slider>", 0, 100, {}, T::None, false, false, 7},
        // The last track-giving child wins.
        {"<slider><spectrum>true</spectrum><shaftBackground image=\"pic\"/></slider>", 0, 100, {}, T::Picture,
         false, false, 7},
        // A later child of the same name overrides an earlier one.
        {"<slider><maxvalue>10</maxvalue><maxvalue>20</maxvalue></slider>", 0, 20, {}, T::None, false, false, 7},
    };
    // The checks are EXPECTs that print the row's XML, so one failing row names itself and the
    // others still run.
    for (const Case& c : cases) {
        Doc d(c.xml);
        const SliderSpec s = ReadSlider(d.root());
        EXPECT_EQ(s.Minimum(), c.minimum) << c.xml;
        EXPECT_EQ(s.Maximum(), c.maximum) << c.xml;
        // Compares two optionals: empty matches empty alone, so a reader that turned " 50" into 0
        // or 50 would fail here.
        EXPECT_EQ(s.defaultValue, c.def) << c.xml;
        EXPECT_EQ(s.track, c.track) << c.xml;
        EXPECT_EQ(s.ProposedRangeCounts(), c.proposed) << c.xml;
        EXPECT_EQ(s.DescriptionsCount(), c.descriptions) << c.xml;
        EXPECT_EQ(s.thumbHeight, c.thumb) << c.xml;
    }
    // The table checks just the kind of track, so the colours are checked here. Each pair of hex
    // digits is one channel in the order red, green, blue: 70b9ff is 112, 185, 255 and d5aa15 is
    // 213, 170, 21.
    Doc g("<slider><gradient><start>70b9ff</start><end>d5aa15</end></gradient></slider>");
    const SliderSpec s = ReadSlider(g.root());
    EXPECT_EQ(s.gradientStart, wxColour(112, 185, 255));
    EXPECT_EQ(s.gradientEnd, wxColour(213, 170, 21));
    // The label keeps its "@" as written: the reader hands the text on without resolving it.
    Doc left("<slider><textitem name=\"n\" text=\"@t\" image=\"icon\" style=\"left\"/></slider>");
    const SliderSpec l = ReadSlider(left.root());
    EXPECT_EQ(l.name, "n");
    EXPECT_EQ(l.label, "@t");
    EXPECT_EQ(l.image, "icon");
    EXPECT_TRUE(l.leftStyle);
}

// With a first argument of 0 the inset is one less than the second argument: 7 gives 6 on both
// sides, 5 gives 4. The first argument can also take a side's inset away: 3 leaves no lead, while
// 5 still leaves a trail of 4.
TEST(XMLUIReaders, SliderTrackInsets) {
    EXPECT_EQ(SliderTrackInsets(0, 7).lead, 6);
    EXPECT_EQ(SliderTrackInsets(0, 7).trail, 6);
    EXPECT_EQ(SliderTrackInsets(0, 5).lead, 4);
    EXPECT_EQ(SliderTrackInsets(5, 5).trail, 4);
    EXPECT_EQ(SliderTrackInsets(3, 7).lead, 0);
}

// A caption is an entry of its own in the list, put in wherever the group name differs from the
// item before. It has an empty icon, so that texts and icons stay the same length and one index
// serves both.
TEST(XMLUIReaders, ComboboxGroupsAndNames) {
    struct Case {
        const char* xml;
        std::vector<wxString> texts;
        std::vector<wxString> icons;
        std::vector<wxString> captions;
        wxString name;
        bool centred;
    };
    // In the first row six items in two groups become eight entries, with captions at 0 and 4.
    // Item "4" thus sits at index 5, so an entry's index is not the item's position in the XML.
    const Case cases[] = {
        {"<combobox>"
         "<imageitem name=\"c\" image=\"a\" text=\"1\" groupname=\"G1\"/><imageitem image=\"b\" text=\"2\" groupname=\"G1\"/>"
         "<imageitem image=\"c\" text=\"3\" groupname=\"G1\"/><imageitem image=\"d\" text=\"4\" groupname=\"G2\"/>"
         "<imageitem image=\"e\" text=\"5\" groupname=\"G2\"/><imageitem image=\"f\" text=\"6\" groupname=\"G2\"/>"
         "</combobox>",
         {"@G1", "1", "2", "3", "@G2", "4", "5", "6"},
         {"", "a", "b", "c", "", "d", "e", "f"},
         {"@G1", "@G2"},
         "c",
         false},
        // Groups that are not adjacent get separate captions.
        {"<combobox alignment=\"center\"><textitem name=\"c\" text=\"1\" groupname=\"G1\"/>"
         "<textitem text=\"2\" groupname=\"G2\"/><textitem text=\"3\" groupname=\"G1\"/></combobox>",
         {"@G1", "1", "@G2", "2", "@G1", "3"},
         {"", "", "", "", "", ""},
         {"@G1", "@G2", "@G1"},
         "c",
         true},
        // One item without a group name: no captions at all.
        {"<combobox><textitem name=\"c\" text=\"1\" groupname=\"G1\"/><textitem text=\"2\"/></combobox>",
         {"1", "2"},
         {"", ""},
         {},
         "c",
         false},
        // A first item without a name is dropped; the next one names the control; a missing
        // text is one blank; an image item needs its image.
        {"<combobox alignment=\"left\"><textitem text=\"x\"/><textitem name=\"n\"/><imageitem text=\"no image\"/>"
         "<imageitem image=\"i\" text=\"y\"/></combobox>",
         {" ", "y"},
         {"", "i"},
         {},
         "n",
         false},
        // A dynamic child adds an empty entry, names the control and switches grouping off.
        {"<combobox><textitem name=\"first\" text=\"a\" groupname=\"G\"/><dynamic name=\"dyn\"/></combobox>",
         {"a", ""},
         {"", ""},
         {},
         "dyn",
         false},
        // No accepted item: no captions (grouping needs a first item).
        {"<combobox><textitem text=\"unnamed\" groupname=\"G\"/></combobox>", {}, {}, {}, "", false},
    };
    for (const Case& c : cases) {
        Doc d(c.xml);
        const ComboboxSpec s = ReadCombobox(d.root(), Same);
        EXPECT_EQ(s.texts, c.texts) << c.xml;
        EXPECT_EQ(s.icons, c.icons) << c.xml;
        EXPECT_EQ(s.captions, c.captions) << c.xml;
        // Grouping has no column of its own: it is expected to be on exactly when the row lists at
        // least one caption.
        EXPECT_EQ(s.grouped, !c.captions.empty()) << c.xml;
        EXPECT_EQ(s.name, c.name) << c.xml;
        EXPECT_EQ(s.centred, c.centred) << c.xml;
    }
    // Image items' group names are localized, text items' are taken as written.
    Doc d("<combobox><imageitem name=\"c\" image=\"a\" text=\"t\" groupname=\"g\"/>"
          "<textitem text=\"u\" groupname=\"g\"/></combobox>");
    // Upper-casing makes each call of the localizer visible. Both item texts change ("t" to "T",
    // "u" to "U") but only the image item's group name does. The same "g" therefore gives "@G" and
    // then "@g", two different names, and a second caption appears.
    const ComboboxSpec s = ReadCombobox(d.root(), [](const wxString& t) { return t.Upper(); });
    EXPECT_EQ(s.texts, (std::vector<wxString>{"@G", "T", "@g", "U"}));
}

// A list box takes child elements of whatever tag as items and skips comments. A missing text
// gives an empty entry here, where the combo box puts one blank. The first child with a name names
// the control, even if an item without one comes before it.
TEST(XMLUIReaders, ListboxAndButtons) {
    Doc list("<listbox><!-- c --><item text=\"a\"/><x name=\"first\" text=\"b\"/><y name=\"second\"/></listbox>");
    const ListboxSpec l = ReadListbox(list.root());
    EXPECT_EQ(l.texts, (std::vector<wxString>{"a", "b", ""}));
    EXPECT_EQ(l.name, "first");
    EXPECT_TRUE(l.enabled);
    EXPECT_TRUE(l.multiselect);
    // Both flags are on when their attribute is missing, and a value such as "yes" does not count
    // as true.
    Doc single("<listbox enabled=\"yes\" multiselect=\"false\"/>");
    EXPECT_FALSE(ReadListbox(single.root()).enabled);
    EXPECT_FALSE(ReadListbox(single.root()).multiselect);

    struct ButtonCase {
        const char* xml;
        bool toggle;
        wxString name;
    };
    // A text item without isToggleButton makes a toggle, but a button without a text item does
    // not. In the last row the second item starts afresh: it has neither name nor flag, so the
    // first one's "a" and "false" are both gone and the result is an unnamed toggle.
    const ButtonCase buttons[] = {
        {"<button><textitem name=\"b\" text=\"Go\"/></button>", true, "b"},
        {"<button><textitem name=\"b\" isToggleButton=\"yes\"/></button>", true, "b"},
        {"<button><textitem name=\"b\" isToggleButton=\"True\"/></button>", false, "b"},
        {"<button><textitem name=\"b\" isToggleButton=\"false\"/></button>", false, "b"},
        {"<button/>", false, ""},
        // The last text item wins, from empty values.
        {"<button><textitem name=\"a\" isToggleButton=\"false\"/><textitem text=\"x\"/></button>", true, ""},
    };
    for (const ButtonCase& c : buttons) {
        Doc d(c.xml);
        const ButtonSpec s = ReadButton(d.root());
        EXPECT_EQ(s.toggle, c.toggle) << c.xml;
        EXPECT_EQ(s.name, c.name) << c.xml;
    }
}

TEST(XMLUIReaders, CheckboxEyedropperColorpickerLabelImageTextbox) {
    // Blanks before the name are dropped, and of two default children the later decides, so the
    // box is ticked. `found` tells whether there was a text item at all.
    Doc box("<checkbox><textitem name=\"  tick\" text=\"Tick\"/><default>false</default><default>true</default></checkbox>");
    CheckboxSpec c = ReadCheckbox(box.root());
    EXPECT_TRUE(c.found);
    EXPECT_EQ(c.name, "tick");
    EXPECT_TRUE(c.ticked);
    Doc bare("<checkbox/>");
    EXPECT_FALSE(ReadCheckbox(bare.root()).found);
    Doc noDefault("<checkbox><textitem name=\"t\"/></checkbox>");
    EXPECT_FALSE(ReadCheckbox(noDefault.root()).ticked);

    // Mode and item are judged apart: an unknown mode does not keep the item from being read, nor
    // does a missing item make the mode unknown. Mode names are case-sensitive, so "viewcolor" is
    // not known.
    Doc eye("<eyedropper mode=\"viewCoordinates\"><textitem name=\"positionPicker\" tooltip=\"Pick\"/></eyedropper>");
    const EyedropperSpec e = ReadEyedropper(eye.root());
    EXPECT_TRUE(e.ModeKnown());
    EXPECT_TRUE(e.item.found);
    EXPECT_EQ(e.item.name, "positionPicker");
    Doc wrongCase("<eyedropper mode=\"viewcolor\"><textitem name=\"p\"/></eyedropper>");
    EXPECT_FALSE(ReadEyedropper(wrongCase.root()).ModeKnown());
    Doc noItem("<eyedropper mode=\"viewColor\"/>");
    EXPECT_FALSE(ReadEyedropper(noItem.root()).item.found);

    // Without a name attribute the picker falls back to a fixed name, and the eyedropper has to be
    // asked for.
    Doc picker("<colorpicker/>");
    EXPECT_EQ(ReadColorpicker(picker.root()).name, "btnColour");
    EXPECT_FALSE(ReadColorpicker(picker.root()).eyedropper);
    Doc withDropper("<colorpicker name=\"c\" eyedropper=\"true\"/>");
    EXPECT_TRUE(ReadColorpicker(withDropper.root()).eyedropper);

    Doc centred("<label alignment=\"center\"><textitem name=\" n\" text=\"T\"/></label>");
    const LabelSpec l = ReadLabel(centred.root());
    EXPECT_EQ(l.align, LabelSpec::Align::Centre);
    EXPECT_EQ(l.name, "n");
    Doc right("<label alignment=\"right\"><textitem text=\"\"/></label>");
    EXPECT_EQ(ReadLabel(right.root()).align, LabelSpec::Align::Right);
    EXPECT_TRUE(ReadLabel(right.root()).caption.empty());

    // The picture comes from the name of the last text item, not from the element's own name "il".
    // A size element without a width gives 10, whereas no size element at all gives 0, so the two
    // cases can be told apart.
    Doc image("<imagelabel name=\"il\"><textitem name=\"a\"/><textitem name=\"b\"/><size width=\"4\" height=\"3\"/></imagelabel>");
    const ImageLabelSpec i = ReadImageLabel(image.root());
    EXPECT_EQ(i.image, "b");
    EXPECT_EQ(i.width, 4);
    EXPECT_EQ(i.height, 3);
    Doc noSize("<imagelabel><size/></imagelabel>");
    EXPECT_EQ(ReadImageLabel(noSize.root()).width, 10);
    Doc none("<imagelabel/>");
    EXPECT_EQ(ReadImageLabel(none.root()).width, 0);

    // The box takes its name from the tag of its first child element. Comments are nodes too and
    // must be passed over, or the name would be lost here.
    Doc text("<textbox><!-- first --><amount/></textbox>");
    EXPECT_EQ(ReadTextboxName(text.root()), "amount");
    Doc empty("<textbox><!-- only a comment --></textbox>");
    EXPECT_EQ(ReadTextboxName(empty.root()), "");
}

TEST(XMLUIReaders, ControlPointSliderRanges) {
    // The ends are doubles compared exactly, which works because the whole numbers used here have
    // exact double values.
    struct Case {
        const char* xml;
        double minimum, maximum;
        bool proposed;
        double minProposed, maxProposed;
        bool usable;
    };
    // A missing end is normally 0 or 100, but that would turn the range round when the given end
    // lies beyond it. The missing end is then twice the given one: a maximum of -50 gets a minimum
    // of -100, and a minimum of 150 a maximum of 300. Text that is no number counts as missing.
    // One proposed end is enough for a proposed range, the other being 100 in the row that has
    // just a minimum.
    const Case cases[] = {
        {"<cpslider/>", 0, 100, false, 0, 0, true},
        {"<cpslider><maxvalue>-50</maxvalue></cpslider>", -100, -50, false, 0, 0, true},
        {"<cpslider><maxvalue>40</maxvalue></cpslider>", 0, 40, false, 0, 0, true},
        {"<cpslider><minvalue>150</minvalue></cpslider>", 150, 300, false, 0, 0, true},
        {"<cpslider><minvalue>20</minvalue></cpslider>", 20, 100, false, 0, 0, true},
        {"<cpslider><minproposed>20</minproposed></cpslider>", 0, 100, true, 20, 100, true},
        {"<cpslider><minvalue>x</minvalue><maxvalue>60</maxvalue></cpslider>", 0, 60, false, 0, 0, true},
        // Only a maximum of 0: both ends are 0, a range no knob can move in.
        {"<cpslider><maxvalue>0</maxvalue></cpslider>", 0, 0, false, 0, 0, false},
    };
    for (const Case& c : cases) {
        Doc d(c.xml);
        const CPSliderSpec s = ReadCPSlider(d.root());
        EXPECT_EQ(s.minimum, c.minimum) << c.xml;
        EXPECT_EQ(s.maximum, c.maximum) << c.xml;
        EXPECT_EQ(s.proposed, c.proposed) << c.xml;
        // In rows without a proposed range the two zeros are mere fillers, so they are not
        // compared.
        if (c.proposed) {
            EXPECT_EQ(s.minProposed, c.minProposed) << c.xml;
            EXPECT_EQ(s.maxProposed, c.maxProposed) << c.xml;
        }
        EXPECT_EQ(s.RangeUsable(), c.usable) << c.xml;
    }
    // Integer values are on by default, and "yes" turns them off because it is not read as true.
    // An increment that is no number becomes 0 rather than keeping some default.
    Doc flags("<cpslider integervalues=\"yes\"><imageitem name=\"i\" image=\"pic\"/><textitem name=\"t\" text=\"T\"/>"
              "<increment>abc</increment><unit text=\"%\"/></cpslider>");
    const CPSliderSpec s = ReadCPSlider(flags.root());
    EXPECT_FALSE(s.integerValues);
    EXPECT_EQ(s.name, "t");  // the later of text and image item names it
    EXPECT_EQ(s.increment, 0);
    EXPECT_EQ(s.unit, "%");
    Doc integer("<cpslider/>");
    EXPECT_TRUE(ReadCPSlider(integer.root()).integerValues);
}

}  // namespace
