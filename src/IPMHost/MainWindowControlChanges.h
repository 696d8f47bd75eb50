// What the main window does with one control event, without the window: which parameter
// it writes, what the filter's notify callback hears, when the preview recomputes, and
// which picking tool or add-point mode starts or ends. The window takes the facts out of
// the toolkit's event and answers the few questions only it can (filters, the colour
// dialog, the preview's pixels and tools) through `ControlChangeWindow`.
#pragma once

#include "IPMHost/ControlChanges.h"

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <cstdint>
#include <optional>

class DynamicParameters;
struct FilterInterface;

// The facts of one event as the window's control callback receives it.
struct ControlEventFacts {
    enum class Kind {
        Button,        // a button click
        Notification,  // the program's notification (the preview's, a curve editor's)
        ListBox,       // a list box selection
        PageChanged,   // a twirler opened or closed
        Other,         // sliders, check boxes, combo boxes and the like
    };
    Kind kind = Kind::Other;
    int windowId = 0;
    int intValue = 0;   // the event's integer: the new value, the preview's code, the channel
    long extra = 0;     // the preview: not 0 when the point lies on the image
    std::optional<wxPoint> imagePoint;  // the preview's client data
    wxString string;    // the control's event string
    bool twirlerOpen = false;             // PageChanged: the twirler's state now
    const CurveState* curve = nullptr;    // a curve editor's channel, as it is now
};

// The cursors of the picking tools.
enum class PickingCursor { ColourEyedropper, CoordinatePicker, AddPoint, Pin };

// What only the window can do.
class ControlChangeWindow {
public:
    virtual ~ControlChangeWindow() = default;
    virtual bool HasFilter(const wxString& classId) = 0;
    // The filter's callback record, or null.
    virtual FilterInterface* FilterInstance(const wxString& classId) = 0;
    virtual void Invalidate() = 0;
    // The colour dialog, modal, starting from `old`: the chosen colour, nothing on Cancel.
    virtual std::optional<wxColour> ChooseColour(const wxColour& old) = 0;
    // The image's colour space (ColourSpace: 0 RGB, 1 CMYK, 2 grey, 3 Lab).
    virtual int ColourModel() const = 0;
    // The image's colour at an image point (8-bit values), or nothing outside the image.
    virtual std::optional<wxColour> SampleImageColour(const wxPoint& imagePoint) = 0;
    // The preview and the navigator take the custom tool; the control panel shows no tool;
    // then the window's add-point disarming with these keeps.
    virtual void StartPickingTool(const wxString& toolName, PickingCursor cursor, bool keepArmed, bool keepPin,
                                  bool keepViewMode) = 0;
    // The control panel's stored tool again, and the navigator's view mode.
    virtual void EndPickingTool() = 0;
    virtual void AddControlPoint(const wxString& classId, const wxPoint& point, int opacity) = 0;
    virtual void AddFilterControlPoint(const wxString& classId, const wxString& controlPart,
                                       const wxPoint& point) = 0;
    // The current filter's points: all of them, or the selected ones.
    virtual void DeleteControlPoints(bool all) = 0;
    // The navigator's own controls ("TLV_3_0.Ctrl.View.<rest>").
    virtual void NavigatorControl(const ControlEventFacts& facts, const wxString& prefix, const wxString& rest) = 0;
    virtual void StoreQuickSaveSlot(int slot) = 0;
    virtual void LoadQuickSaveSlot(int slot) = 0;
};

class MainWindowControlChanges {
public:
    // `armedName` is the window's armed add-point button (a parameter name, empty when none).
    MainWindowControlChanges(DynamicParameters& parameters, ControlChangeWindow& window, wxString& armedName)
        : parameters_(parameters), window_(window), armed_(armedName) {}

    // The control callback: a mapped control (its parameter name, or null when the id is
    // not in the control-name map) goes to Apply; otherwise the quick-save panel's strings.
    void OnControlEvent(const ControlEventFacts& facts, const wxString* mappedName);
    // One change of the control bound to parameter `name` (or of the picking tool so named).
    void Apply(const ControlEventFacts& facts, const wxString& name);
    // The armed add-point button and its partner go back to off; nothing stays armed.
    void Disarm();
    // Arms the add-point button `name`: it and its partner show pressed.
    void Arm(const wxString& name);
    const wxString& Armed() const { return armed_; }

private:
    // Returns whether the filter is to hear of the change.
    bool ApplyPreviewEvent(const ControlEventFacts& facts, const wxString& name, const wxString& classId,
                           const wxString& controlPart, NotifyValueBlock* oldValue, NotifyValueBlock* newValue,
                           bool* haveValues);
    bool ApplyButton(const ControlEventFacts& facts, const wxString& name, NotifyValueBlock* oldValue,
                     NotifyValueBlock* newValue, bool* haveValues);
    void AddPoint(const wxString& classId, const wxString& controlPart, const wxPoint& point);
    void EndAddPointMode();
    void SetButtonPair(const wxString& name, bool on);

    DynamicParameters& parameters_;
    ControlChangeWindow& window_;
    wxString& armed_;
};
