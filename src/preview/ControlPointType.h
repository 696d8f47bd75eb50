// What a control point of a given kind offers: a name, a tooltip and its sliders in order.
// Every control point also has a size, whose slider is described once for the process.
#pragma once

#include <wx/image.h>
#include <wx/string.h>

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

struct ControlPointSliderSpec {
    wxString name;  // the value the slider sets; never translated
    wxString label, tooltip, unit;
    wxImage icon;  // shown in place of the label; empty for text sliders
    double minimum = 0, maximum = 0;
    double proposedMinimum = 0, proposedMaximum = 0;
    bool hasProposedRange = false;
    wxString minimumDescription, maximumDescription;
    int integerValues = 0;
    double increment = 0;  // 0: the slider's own stepping
};

class ControlPointType {
public:
    ControlPointType(const wxString& name, const wxString& tooltip);

    // Texts beginning with "@" are stored translated.
    void AddSlider(const wxString& name, const wxString& label, const wxString& tooltip, double minimum,
                   double maximum, const wxString& unit, const wxString& minimumDescription,
                   const wxString& maximumDescription, int integerValues, double increment);
    void AddSliderWithProposedRange(const wxString& name, const wxString& label, const wxString& tooltip,
                                    double minimum, double maximum, double proposedMinimum, double proposedMaximum,
                                    const wxString& unit, const wxString& minimumDescription,
                                    const wxString& maximumDescription, int integerValues, double increment);
    void AddIconSlider(const wxString& name, const wxImage& icon, const wxString& tooltip, double minimum,
                       double maximum, const wxString& unit, const wxString& minimumDescription,
                       const wxString& maximumDescription, int integerValues, double increment);
    void AddIconSliderWithProposedRange(const wxString& name, const wxImage& icon, const wxString& tooltip,
                                        double minimum, double maximum, double proposedMinimum,
                                        double proposedMaximum, const wxString& unit,
                                        const wxString& minimumDescription, const wxString& maximumDescription,
                                        int integerValues, double increment);

    int GetSliderCount() const { return static_cast<int>(sliders_.size()); }
    // Marks the sliders added so far as the basic ones; sliders added later are advanced.
    void UpdateSliderCount() { advancedStart_ = GetSliderCount(); }
    // The index of the first advanced slider; -1 when the type has none marked.
    int GetAdvancedStart() const { return advancedStart_; }
    // -1 is the size slider; other indices outside the list answer null.
    const ControlPointSliderSpec* GetSlider(int index) const;
    // "size" is always the size slider; otherwise the newest slider of that name, or null.
    const ControlPointSliderSpec* GetSliderByName(const wxString& name) const;
    wxString GetName() const { return name_; }
    wxString GetTooltip() const { return tooltip_; }

private:
    void Add(ControlPointSliderSpec spec);

    wxString name_;
    wxString tooltip_;
    int advancedStart_ = -1;
    std::unordered_map<wxString, int> index_;
    std::vector<std::unique_ptr<ControlPointSliderSpec>> sliders_;
};

// A filter's control-point types by name (entries may be null: a name looked up and not found).
using ControlPointTypeMap = std::map<wxString, ControlPointType*>;

// The size slider shared by every control point.
const ControlPointSliderSpec& SizeSliderSpec();
// Sets its maximum and proposed maximum (0.9 of the image's larger side; 0 without an image).
void SetSizeSliderMaximum(double value);

// The built-in type "selection" with its opacity slider, made at the first call.
ControlPointType* GetSelectionControlPointType();
void DestroySelectionControlPointType();
