// What the element handlers read from their elements, as plain records: the reading rules
// (defaults, which child wins, how numbers parse) apart from the windows, so they run
// without a display. Texts come back as written; the handlers localize them, except where
// a record says otherwise.
#pragma once

#include <wx/colour.h>
#include <wx/string.h>

#include <functional>
#include <optional>
#include <vector>

class wxXmlNode;

namespace xmlui {

// Whether an element's name is `exact`, or `word` in any case (the control-point elements).
inline bool Is(const wxString& name, const char* exact) { return name == exact; }
inline bool IsNoCase(const wxString& name, const char* word) { return name.IsSameAs(word, false); }

// Base-10 with the C library's leading-number rule: leading blanks and a sign, then
// digits; text without a leading number gives 0.
int LeadingInt(const wxString& text);
// The whole text as a base-10 integer (an optional sign, digits, nothing around them).
std::optional<int> StrictInt(const wxString& text);
// The whole text as a decimal number; anything else is absent.
std::optional<double> StrictNumber(const wxString& text);
// The element's text content (its text and CDATA children); absent when it has none.
std::optional<wxString> TextContent(const wxXmlNode* node);
// The children that are elements (comments and text skipped), in document order.
std::vector<wxXmlNode*> ElementChildren(const wxXmlNode* node);
// The first child node that is not a comment (elements and text alike), or null.
wxXmlNode* FirstNonComment(const wxXmlNode* node);
// The first element child of that exact name, or null.
wxXmlNode* FirstChildNamed(const wxXmlNode* node, const wxString& name);
wxString Attribute(const wxXmlNode* node, const wxString& name, const wxString& fallback = wxString());
bool HasAttribute(const wxXmlNode* node, const wxString& name);

struct SliderSpec {
    wxString unit;
    int thumbHeight = 7;
    wxString name, label, image;
    bool leftStyle = false;  // the text item's style "left"
    std::optional<int> minimum, maximum, defaultValue;
    int minProposed = 0, maxProposed = 0;
    wxString minDescription, maxDescription;
    enum class Track { None, Picture, Spectrum, Gradient } track = Track::None;
    wxString trackImage;      // Track::Picture: the bitmap parameter
    wxColour gradientStart, gradientEnd;  // Track::Gradient: both valid

    // A slider without a minimum or maximum ranges 0..100 at that end.
    int Minimum() const { return minimum.value_or(0); }
    int Maximum() const { return maximum.value_or(100); }
    bool ProposedRangeCounts() const { return maxProposed > minProposed; }
    bool DescriptionsCount() const { return !minDescription.empty() && !maxDescription.empty(); }
};
// A gradient missing an end is a plain track.
SliderSpec ReadSlider(const wxXmlNode* element);

struct ComboboxSpec {
    bool centred = false;
    wxString name;
    // Parallel lists; with grouping the captions ("@" and the group name) stand before
    // the first item of each run, with no icon.
    std::vector<wxString> texts, icons;
    std::vector<wxString> captions;
    bool grouped = false;
};
// `localize` turns the texts (and the group names of image items) into display text.
ComboboxSpec ReadCombobox(const wxXmlNode* element, const std::function<wxString(const wxString&)>& localize);

struct ListboxSpec {
    bool enabled = true, multiselect = true;
    wxString name;
    std::vector<wxString> texts;  // as written
};
ListboxSpec ReadListbox(const wxXmlNode* element);

struct ButtonSpec {
    wxString label, tooltip, name;
    bool toggle = false;
};
ButtonSpec ReadButton(const wxXmlNode* element);

struct CheckboxSpec {
    bool found = false;  // a first child to name it
    wxString label, name;  // label as written, leading blanks removed after localizing
    bool ticked = false;
};
CheckboxSpec ReadCheckbox(const wxXmlNode* element);

struct NamedSpec {
    bool found = false;  // the naming child was there
    wxString name, tooltip;
};
// "controlpointbutton": the first "textitem"'s name.
NamedSpec ReadControlPointButton(const wxXmlNode* element);

struct ColorpickerSpec {
    wxString name = "btnColour";
    bool eyedropper = false;
    wxString tooltip;  // as written; empty: the standard tooltip
};
ColorpickerSpec ReadColorpicker(const wxXmlNode* element);

struct EyedropperSpec {
    wxString mode;
    NamedSpec item;  // the first "textitem"
    bool ModeKnown() const { return mode == "viewCoordinates" || mode == "viewColor"; }
};
EyedropperSpec ReadEyedropper(const wxXmlNode* element);

struct LabelSpec {
    bool found = false;  // a first child to read the caption from
    wxString caption, name;
    enum class Align { Left, Centre, Right } align = Align::Left;
};
LabelSpec ReadLabel(const wxXmlNode* element);

struct ImageLabelSpec {
    wxString name, image;
    int width = 0, height = 0;
};
ImageLabelSpec ReadImageLabel(const wxXmlNode* element);

// "textbox": the element name of its first non-comment child; empty when there is none.
wxString ReadTextboxName(const wxXmlNode* element);

// Where a slider's track ends lie from its left and right edges, by the slider's style:
// the thumb reaches past the track's ends by its height less one.
struct TrackInsets {
    int lead = 0, trail = 0;
};
TrackInsets SliderTrackInsets(int style, int thumbHeight);

// One slider of a control-point type.
struct CPSliderSpec {
    wxString name, label, image, tooltip, unit;
    double minimum = 0, maximum = 100;
    bool proposed = false;
    double minProposed = 0, maxProposed = 0;
    wxString minDescription, maxDescription;
    bool integerValues = true;
    double increment = 0;
    // The range has ends apart; a slider whose ends coincide cannot place its knob.
    bool RangeUsable() const { return maximum != minimum; }
};
CPSliderSpec ReadCPSlider(const wxXmlNode* element);

}  // namespace xmlui
