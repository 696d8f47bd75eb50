/*
 * Holds the slider descriptions of control point types and finds them by index or name. The Add
 * functions funnel through Make, which fills a spec and translates its texts, and Add, which
 * stores it and records its position under its name. The size slider stands apart: one spec shared
 * by all types, reached as index -1 or as "size". The built-in selection type is made on first
 * request and kept until it is destroyed.
 */
#include "preview/ControlPointType.h"

#include "controls/Localization.h"
#include "controls/SkinArt.h"

namespace {

// A leading "@" marks a text to be translated. This happens when the slider is added, so the spec
// keeps the wording of that moment.
wxString Stored(const wxString& text) { return text.StartsWith("@") ? Translate(text) : text; }

// Built on first use and handed out by mutable reference, so that SetSizeSliderMaximum changes the
// same object the lookups return.
ControlPointSliderSpec& SizeSpec() {
    static ControlPointSliderSpec spec = [] {
        ControlPointSliderSpec s;
        s.name = "size";
        s.maximum = s.proposedMaximum = 1.0;
        s.integerValues = 1;
        return s;
    }();
    return spec;
}

// Returns the owning pointer itself by reference, because the getter has to fill it and the
// destroy function to empty it.
std::unique_ptr<ControlPointType>& Selection() {
    static std::unique_ptr<ControlPointType> type;
    return type;
}

ControlPointSliderSpec Make(const wxString& name, const wxString& label, const wxImage& icon,
                            const wxString& tooltip, double minimum, double maximum, double proposedMinimum,
                            double proposedMaximum, bool proposed, const wxString& unit,
                            const wxString& minimumDescription, const wxString& maximumDescription,
                            int integerValues, double increment) {
    ControlPointSliderSpec s;
    s.name = name;
    s.label = Stored(label);
    s.tooltip = Stored(tooltip);
    s.unit = Stored(unit);
    s.icon = icon;
    s.minimum = minimum;
    s.maximum = maximum;
    // Without a proposed range the full range stands in, and the proposed numbers passed in are
    // ignored; that is why callers can hand over zeros.
    s.proposedMinimum = proposed ? proposedMinimum : minimum;
    s.proposedMaximum = proposed ? proposedMaximum : maximum;
    s.hasProposedRange = proposed;
    s.minimumDescription = Stored(minimumDescription);
    s.maximumDescription = Stored(maximumDescription);
    s.integerValues = integerValues;
    s.increment = increment;
    return s;
}

}  // namespace

ControlPointType::ControlPointType(const wxString& name, const wxString& tooltip)
    : name_(name), tooltip_(tooltip), index_(100) {}

// The position is taken before the push, while the count still equals the new slider's index, and
// the name is read before the spec is moved from. A repeated name points to the newest slider; the
// earlier one stays reachable by index. Each spec has its own allocation, so pointers to it
// survive the vector's growth.
void ControlPointType::Add(ControlPointSliderSpec spec) {
    index_[spec.name] = GetSliderCount();
    sliders_.push_back(std::make_unique<ControlPointSliderSpec>(std::move(spec)));
}

void ControlPointType::AddSlider(const wxString& name, const wxString& label, const wxString& tooltip, double minimum,
                                 double maximum, const wxString& unit, const wxString& minimumDescription,
                                 const wxString& maximumDescription, int integerValues, double increment) {
    Add(Make(name, label, wxImage(), tooltip, minimum, maximum, 0, 0, false, unit, minimumDescription,
             maximumDescription, integerValues, increment));
}

void ControlPointType::AddSliderWithProposedRange(const wxString& name, const wxString& label,
                                                  const wxString& tooltip, double minimum, double maximum,
                                                  double proposedMinimum, double proposedMaximum,
                                                  const wxString& unit, const wxString& minimumDescription,
                                                  const wxString& maximumDescription, int integerValues,
                                                  double increment) {
    Add(Make(name, label, wxImage(), tooltip, minimum, maximum, proposedMinimum, proposedMaximum, true, unit,
             minimumDescription, maximumDescription, integerValues, increment));
}

void ControlPointType::AddIconSlider(const wxString& name, const wxImage& icon, const wxString& tooltip,
                                     double minimum, double maximum, const wxString& unit,
                                     const wxString& minimumDescription, const wxString& maximumDescription,
                                     int integerValues, double increment) {
    Add(Make(name, wxString(), icon, tooltip, minimum, maximum, 0, 0, false, unit, minimumDescription,
             maximumDescription, integerValues, increment));
}

void ControlPointType::AddIconSliderWithProposedRange(const wxString& name, const wxImage& icon,
                                                      const wxString& tooltip, double minimum, double maximum,
                                                      double proposedMinimum, double proposedMaximum,
                                                      const wxString& unit, const wxString& minimumDescription,
                                                      const wxString& maximumDescription, int integerValues,
                                                      double increment) {
    Add(Make(name, wxString(), icon, tooltip, minimum, maximum, proposedMinimum, proposedMaximum, true, unit,
             minimumDescription, maximumDescription, integerValues, increment));
}

// -1 is a valid index here and means the shared size slider; other indexes out of range give null.
const ControlPointSliderSpec* ControlPointType::GetSlider(int index) const {
    if (index == -1) return &SizeSpec();
    if (index < 0 || index >= GetSliderCount()) return nullptr;
    return sliders_[std::size_t(index)].get();
}

// "size" is answered before the map is asked, so a type's own slider of that name can be reached
// by index only. The lookup uses find because operator[] would add an entry for an unknown name.
const ControlPointSliderSpec* ControlPointType::GetSliderByName(const wxString& name) const {
    if (name == "size") return &SizeSpec();
    const auto it = index_.find(name);
    return it == index_.end() ? nullptr : sliders_[std::size_t(it->second)].get();
}

const ControlPointSliderSpec& SizeSliderSpec() { return SizeSpec(); }

// Affects all types at once, including through pointers to the size spec handed out earlier. Both
// maxima move together, so the proposed range keeps ending where the full one does.
void SetSizeSliderMaximum(double value) { SizeSpec().maximum = SizeSpec().proposedMaximum = value; }

// The caller gets a borrowed pointer, which dangles after DestroySelectionControlPointType; the
// next call then builds a new object. Whether the opacity slider has an icon is settled at that
// build: skins that become ready later do not add one to an existing type.
ControlPointType* GetSelectionControlPointType() {
    std::unique_ptr<ControlPointType>& type = Selection();
    if (!type) {
        type = std::make_unique<ControlPointType>("selection", wxString());
        // The icon is a skin picture; without the skins (no display) the slider has none.
        const wxImage icon =
            SkinArt::IsBuilt() ? SkinArt::Image(pictures::ControlPointType::selectionOpacity) : wxImage();
        type->AddIconSlider("opacity", icon, "@IPMHost.SelectionCP.Opacity.Tooltip", 0, 100, "%", wxString(),
                            wxString(), 1, 0);
    }
    return type.get();
}

// Frees the type with its sliders and icon; with nothing built, the reset does nothing.
void DestroySelectionControlPointType() { Selection().reset(); }
