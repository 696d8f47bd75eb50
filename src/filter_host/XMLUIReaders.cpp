/*
 * Turns the XML elements of a panel description into plain records that the element handlers build
 * controls from. A small set of helpers parses numbers, text and attributes, and one reader per
 * element walks the children and fills a record that starts from its defaults. Malformed input
 * raises no error: depending on the helper, it becomes 0, an absent value or the default. Nothing
 * is kept between calls, so the readers can run in any order, but each needs a non-null element.
 * Where a child element is repeated, the later one usually overwrites the earlier.
 */
#include "filter_host/XMLUIReaders.h"

#include <wx/xml/xml.h>

#include <cerrno>
#include <cstdlib>

namespace xmlui {

// Takes the number at the front and ignores the rest: "12px" gives 12 and "px" gives 0. Values out
// of range are clamped, so "3000000000" gives INT32_MAX.
int LeadingInt(const wxString& text) {
    const std::string s = text.ToStdString();
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would be
    // taken for this call's. The comparison with the 32-bit limits is needed as well, where long
    // has 64 bits.
    errno = 0;
    const long v = std::strtol(s.c_str(), nullptr, 10);
    if (errno == ERANGE || v > INT32_MAX || v < INT32_MIN) return v < 0 ? INT32_MIN : INT32_MAX;
    return static_cast<int>(v);
}

std::optional<int> StrictInt(const wxString& text) {
    const std::string s = text.ToStdString();
    // strtol skips leading blanks itself, so they have to be turned away beforehand. Trailing
    // characters are caught by the test of *end: "42" passes, while " 42", "42 " and "4.2" are
    // absent.
    if (s.empty() || s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r') return {};
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (end == s.c_str() || *end != '\0' || errno == ERANGE || v > INT32_MAX || v < INT32_MIN) return {};
    return static_cast<int>(v);
}

std::optional<double> StrictNumber(const wxString& text) {
    // Blanks around the number are allowed here, unlike in StrictInt: " 0.5 " gives 0.5. Other
    // trailing text still makes it absent, as in "5%".
    const std::string s = text.Strip(wxString::both).ToStdString();
    if (s.empty()) return {};
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (end == s.c_str() || *end != '\0') return {};
    return v;
}

// Joins all direct text and CDATA children, passing over elements and comments between them.
// Absent and empty differ: an empty CDATA section gives an empty string, which LeadingInt then
// reads as 0, while an element without text leaves the reader's default in place.
std::optional<wxString> TextContent(const wxXmlNode* node) {
    bool any = false;
    wxString text;
    for (const wxXmlNode* c = node->GetChildren(); c != nullptr; c = c->GetNext())
        if (c->GetType() == wxXML_TEXT_NODE || c->GetType() == wxXML_CDATA_SECTION_NODE) {
            text += c->GetContent();
            any = true;
        }
    if (!any) return {};
    return text;
}

// The vector is new on each call, but the nodes still belong to the document and must not be
// deleted.
std::vector<wxXmlNode*> ElementChildren(const wxXmlNode* node) {
    std::vector<wxXmlNode*> out;
    for (wxXmlNode* c = node->GetChildren(); c != nullptr; c = c->GetNext())
        if (c->GetType() == wxXML_ELEMENT_NODE) out.push_back(c);
    return out;
}

// The node returned can be a text node, so a caller that wants an element has to check its type,
// as ReadTextboxName does.
wxXmlNode* FirstNonComment(const wxXmlNode* node) {
    for (wxXmlNode* c = node->GetChildren(); c != nullptr; c = c->GetNext())
        if (c->GetType() != wxXML_COMMENT_NODE) {
            // Blanks between elements are layout, not a child the description meant.
            if (c->GetType() == wxXML_TEXT_NODE && c->GetContent().Strip(wxString::both).empty()) continue;
            return c;
        }
    return nullptr;
}

wxXmlNode* FirstChildNamed(const wxXmlNode* node, const wxString& name) {
    for (wxXmlNode* c = node->GetChildren(); c != nullptr; c = c->GetNext())
        if (c->GetType() == wxXML_ELEMENT_NODE && c->GetName() == name) return c;
    return nullptr;
}

// The fallback stands in for a missing attribute, not for an empty one: enabled="" gives an empty
// string, which a comparison with "true" rejects even where the fallback is "true".
wxString Attribute(const wxXmlNode* node, const wxString& name, const wxString& fallback) {
    return node->GetAttribute(name, fallback);
}

bool HasAttribute(const wxXmlNode* node, const wxString& name) { return node->HasAttribute(name); }

namespace {

// The description writes the digits without the hash, which is added here, as in "FF8000". Text
// that does not form a colour gives an absent value, so callers need no check of their own.
std::optional<wxColour> HexColour(const std::optional<wxString>& text) {
    if (!text) return {};
    const wxColour c("#" + *text);
    if (!c.IsOk()) return {};
    return c;
}

std::optional<int> LeadingIntContent(const wxXmlNode* node) {
    const std::optional<wxString> text = TextContent(node);
    if (!text) return {};
    return LeadingInt(*text);
}

}  // namespace

SliderSpec ReadSlider(const wxXmlNode* element) {
    SliderSpec s;
    s.unit = Attribute(element, "unit");
    // An empty attribute keeps the default height; without this test LeadingInt would turn it into
    // 0.
    if (HasAttribute(element, "thumbheight") && !Attribute(element, "thumbheight").empty())
        s.thumbHeight = LeadingInt(Attribute(element, "thumbheight"));
    for (const wxXmlNode* c : ElementChildren(element)) {
        const wxString& n = c->GetName();
        if (n == "textitem") {
            s.name = Attribute(c, "name");
            s.label = Attribute(c, "text");
            s.image = Attribute(c, "image");
            s.leftStyle = Attribute(c, "style") == "left";
        } else if (n == "minvalue") {
            // The limits use the lenient rule: "10px" counts as 10 and "abc" as 0, while an
            // element without text leaves the limit unset.
            if (auto v = LeadingIntContent(c)) s.minimum = v;
        } else if (n == "maxvalue") {
            if (auto v = LeadingIntContent(c)) s.maximum = v;
        } else if (n == "default") {
            // The default value uses the strict rule instead: "5.5" leaves it absent and does not
            // become 5.
            if (auto text = TextContent(c)) s.defaultValue = StrictInt(*text);
        } else if (n == "shaftBackground") {
            if (HasAttribute(c, "image")) {
                s.track = SliderSpec::Track::Picture;
                s.trackImage = Attribute(c, "image");
            }
        } else if (n == "spectrum") {
            // The track elements compete for one field, so the last valid one in document order
            // decides. A "spectrum" with text other than "true" leaves an earlier choice as it
            // was.
            if (TextContent(c).value_or(wxString()) == "true") s.track = SliderSpec::Track::Spectrum;
        } else if (n == "gradient") {
            std::optional<wxColour> start, end;
            for (const wxXmlNode* g : ElementChildren(c)) {
                if (g->GetName() == "start") start = HexColour(TextContent(g));
                if (g->GetName() == "end") end = HexColour(TextContent(g));
            }
            // Both ends must be valid colours before anything is stored, which keeps the record's
            // promise that a gradient track has two usable colours. Otherwise the track chosen so
            // far stays.
            if (start && end) {
                s.track = SliderSpec::Track::Gradient;
                s.gradientStart = *start;
                s.gradientEnd = *end;
            }
        } else if (n == "minproposed") {
            if (auto v = LeadingIntContent(c)) s.minProposed = *v;
        } else if (n == "maxproposed") {
            if (auto v = LeadingIntContent(c)) s.maxProposed = *v;
        } else if (n == "mindescription") {
            s.minDescription = Attribute(c, "text");
        } else if (n == "maxdescription") {
            s.maxDescription = Attribute(c, "text");
        }
    }
    return s;
}

// Collects texts, icons and group names in step, one entry in each list per accepted item, and
// then inserts captions if every item has a group name. An item is skipped before its first push,
// so the lists keep equal lengths.
ComboboxSpec ReadCombobox(const wxXmlNode* element, const std::function<wxString(const wxString&)>& localize) {
    ComboboxSpec s;
    s.centred = Attribute(element, "alignment") == "center";
    bool grouping = true;
    std::vector<wxString> groups;
    for (const wxXmlNode* c : ElementChildren(element)) {
        const wxString& n = c->GetName();
        const bool image = n == "imageitem", text = n == "textitem";
        // A dynamic entry holds a place with an empty text and icon. Having no group name, it
        // switches grouping off for the whole list.
        if (n == "dynamic") {
            if (HasAttribute(c, "name")) s.name = Attribute(c, "name");
            s.texts.emplace_back();
            s.icons.emplace_back();
            groups.emplace_back();
            grouping = false;
            continue;
        }
        if (!image && !text) continue;
        if (image && !HasAttribute(c, "image")) continue;
        // Items are dropped until one supplies the control's name; after that a name is no longer
        // needed. With A unnamed, B named "x" and C unnamed, the list is B and C, and the control
        // is "x".
        if (s.name.empty()) {
            if (!HasAttribute(c, "name")) continue;  // an item must name a control that has none yet
            s.name = Attribute(c, "name");
        }
        // An item without a text attribute gets a single blank, not an empty string.
        s.texts.push_back(localize(Attribute(c, "text", " ")));
        s.icons.push_back(image ? Attribute(c, "image") : wxString());
        if (HasAttribute(c, "groupname")) {
            const wxString g = Attribute(c, "groupname");
            groups.push_back(image ? localize(g) : g);
        } else {
            groups.emplace_back();
            grouping = false;
        }
    }
    // Grouping needs items; without any there is no first item to open a caption.
    s.grouped = grouping && !s.texts.empty();
    if (s.grouped) {
        std::vector<wxString> texts, icons;
        for (std::size_t i = 0; i < s.texts.size(); ++i) {
            // Compares neighbours only, so a group that returns after another one gets a second
            // caption. Items a, b, c in groups G, G, H become "@G", a, b, "@H", c. The test for i
            // == 0 comes first because groups[i - 1] does not exist there.
            if (i == 0 || groups[i] != groups[i - 1]) {
                s.captions.push_back("@" + groups[i]);
                texts.push_back(s.captions.back());
                // A caption takes an empty icon, so that texts and icons still match by index.
                icons.emplace_back();
            }
            texts.push_back(s.texts[i]);
            icons.push_back(s.icons[i]);
        }
        s.texts = std::move(texts);
        s.icons = std::move(icons);
    }
    return s;
}

ListboxSpec ReadListbox(const wxXmlNode* element) {
    ListboxSpec s;
    // A missing attribute means true, but a value other than exactly "true" means false, "yes"
    // included. The same goes for multiselect.
    s.enabled = Attribute(element, "enabled", "true") == "true";
    s.multiselect = Attribute(element, "multiselect", "true") == "true";
    for (const wxXmlNode* c : ElementChildren(element)) {
        s.texts.push_back(Attribute(c, "text"));
        // The first non-empty name wins, whereas each element child adds a text, whatever its
        // element name.
        if (s.name.empty() && HasAttribute(c, "name")) s.name = Attribute(c, "name");
    }
    return s;
}

ButtonSpec ReadButton(const wxXmlNode* element) {
    ButtonSpec s;
    for (const wxXmlNode* c : ElementChildren(element)) {
        if (c->GetName() != "textitem") continue;
        s.label = Attribute(c, "text");
        s.tooltip = Attribute(c, "tooltip");
        s.name = Attribute(c, "name");
        // A button is a toggle unless its "textitem" says otherwise; here "yes" counts as well as
        // "true". Without a "textitem" the record keeps its default, which is no toggle.
        const wxString t = Attribute(c, "isToggleButton", "true");
        s.toggle = t == "true" || t == "yes";
    }
    return s;
}

CheckboxSpec ReadCheckbox(const wxXmlNode* element) {
    CheckboxSpec s;
    const wxXmlNode* first = element->GetChildren();
    // Skips the blank text that indentation leaves in front of the first child. The node after it
    // must be an element; with anything else there, found stays false and the label and name stay
    // empty.
    while (first != nullptr && first->GetType() == wxXML_TEXT_NODE && first->GetContent().Strip(wxString::both).empty())
        first = first->GetNext();
    if (first != nullptr && first->GetType() == wxXML_ELEMENT_NODE) {
        s.found = true;
        s.label = Attribute(first, "text");
        s.name = Attribute(first, "name").Strip(wxString::leading);
    }
    for (const wxXmlNode* c : ElementChildren(element))
        if (c->GetName() == "default") s.ticked = TextContent(c).value_or(wxString()) == "true";
    return s;
}

NamedSpec ReadControlPointButton(const wxXmlNode* element) {
    NamedSpec s;
    // The flag tells a missing "textitem" from one whose name is empty.
    if (const wxXmlNode* item = FirstChildNamed(element, "textitem")) {
        s.found = true;
        s.name = Attribute(item, "name");
    }
    return s;
}

ColorpickerSpec ReadColorpicker(const wxXmlNode* element) {
    ColorpickerSpec s;
    s.name = Attribute(element, "name", "btnColour");
    s.eyedropper = Attribute(element, "eyedropper") == "true";
    s.tooltip = Attribute(element, "tooltip");
    return s;
}

EyedropperSpec ReadEyedropper(const wxXmlNode* element) {
    EyedropperSpec s;
    // The mode is stored unchecked; ModeKnown on the record tells whether it is one of the two
    // known ones.
    s.mode = Attribute(element, "mode");
    if (const wxXmlNode* item = FirstChildNamed(element, "textitem")) {
        s.item.found = true;
        s.item.name = Attribute(item, "name");
        s.item.tooltip = Attribute(item, "tooltip");
    }
    return s;
}

LabelSpec ReadLabel(const wxXmlNode* element) {
    LabelSpec s;
    const wxString align = Attribute(element, "alignment");
    // Any alignment other than "center" and "right", a missing one included, means left.
    s.align = align == "center" ? LabelSpec::Align::Centre : align == "right" ? LabelSpec::Align::Right
                                                                               : LabelSpec::Align::Left;
    const wxXmlNode* first = element->GetChildren();
    while (first != nullptr && first->GetType() == wxXML_TEXT_NODE && first->GetContent().Strip(wxString::both).empty())
        first = first->GetNext();
    if (first != nullptr && first->GetType() == wxXML_ELEMENT_NODE) {
        s.found = true;
        s.caption = Attribute(first, "text");
        s.name = Attribute(first, "name").Strip(wxString::leading);
    }
    return s;
}

ImageLabelSpec ReadImageLabel(const wxXmlNode* element) {
    ImageLabelSpec s;
    s.name = Attribute(element, "name");
    for (const wxXmlNode* c : ElementChildren(element)) {
        // The image comes from the "name" attribute of the "textitem", while the label's own name
        // is on the element itself.
        if (c->GetName() == "textitem") s.image = Attribute(c, "name");
        if (c->GetName() == "size") {
            // The fallback of 10 applies to a "size" element that lacks the attribute. Without a
            // "size" element both measures stay 0.
            s.width = LeadingInt(Attribute(c, "width", "10"));
            s.height = LeadingInt(Attribute(c, "height", "10"));
        }
    }
    return s;
}

wxString ReadTextboxName(const wxXmlNode* element) {
    const wxXmlNode* first = FirstNonComment(element);
    // The control's name is the child's tag itself, not an attribute: a first child <abc/> gives
    // "abc". Text in front of it gives an empty name.
    return first != nullptr && first->GetType() == wxXML_ELEMENT_NODE ? first->GetName() : wxString();
}

TrackInsets SliderTrackInsets(int style, int thumbHeight) {
    // For a thumb height of 7 the reach is 6: style 3 gives insets 0 and 6, and styles other than
    // 1 and 3 give 6 and 6. Style 1 has fixed insets that do not depend on the thumb.
    const int reach = thumbHeight - 1;
    if (style == 3) return {0, reach};
    if (style == 1) return {2, 2};
    return {reach, reach};
}

CPSliderSpec ReadCPSlider(const wxXmlNode* element) {
    CPSliderSpec s;
    s.tooltip = Attribute(element, "tooltip");
    s.integerValues = Attribute(element, "integervalues", "true") == "true";
    // Kept apart from the record's own fields, whose defaults could not show whether the
    // description gave a limit. The missing ones are derived after the loop, when the order of the
    // elements no longer matters.
    std::optional<double> minimum, maximum, minProposed, maxProposed;
    // Limits here are decimal and strict, unlike those of ReadSlider: "5%" counts as not given,
    // where ReadSlider would take 5.
    auto number = [](const wxXmlNode* c) { return StrictNumber(TextContent(c).value_or(wxString())); };
    for (const wxXmlNode* c : ElementChildren(element)) {
        const wxString& n = c->GetName();
        if (n == "textitem") {
            s.name = Attribute(c, "name");
            s.label = Attribute(c, "text");
        } else if (n == "imageitem") {
            s.name = Attribute(c, "name");
            s.image = Attribute(c, "image");
        } else if (n == "unit") {
            s.unit = Attribute(c, "text");
        } else if (n == "minvalue") {
            minimum = number(c);
        } else if (n == "maxvalue") {
            maximum = number(c);
        } else if (n == "minproposed") {
            minProposed = number(c);
        } else if (n == "maxproposed") {
            maxProposed = number(c);
        } else if (n == "mindescription") {
            s.minDescription = Attribute(c, "text");
        } else if (n == "maxdescription") {
            s.maxDescription = Attribute(c, "text");
        } else if (n == "increment") {
            s.increment = number(c).value_or(0);
        }
    }
    if (!minimum && !maximum) {
        s.minimum = 0;
        s.maximum = 100;
    } else if (!minimum) {
        s.maximum = *maximum;
        // A lone maximum of 50 gives 0 to 50, and one of -20 gives -40 to -20, so the minimum
        // stays below it. For 0 both ends are 0, which RangeUsable reports.
        s.minimum = *maximum > 0 ? 0 : 2 * *maximum;
    } else if (!maximum) {
        s.minimum = *minimum;
        // A lone minimum of 20 gives 20 to 100. From 100 upwards the default maximum would not lie
        // above it, so 150 gives 150 to 300.
        s.maximum = *minimum < 100 ? 100 : 2 * *minimum;
    } else {
        s.minimum = *minimum;
        s.maximum = *maximum;
    }
    // One proposed limit is enough; the other falls back to the end of the full range, which must
    // therefore be settled first. With a range of 0 to 100 and a proposed minimum of 20, the
    // proposed range is 20 to 100.
    if (minProposed || maxProposed) {
        s.proposed = true;
        s.minProposed = minProposed.value_or(s.minimum);
        s.maxProposed = maxProposed.value_or(s.maximum);
    }
    return s;
}

}  // namespace xmlui
