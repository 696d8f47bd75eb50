// The plain side of turning control events into parameters: how a parameter name splits
// into filter and control, the partner of an add-point button and the picking tool's
// name, the value blocks a filter's notify callback receives, and what a curve editor's
// change writes.
#pragma once

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <array>
#include <cstdint>
#include <vector>

class DynamicParameters;
struct FilterInterface;

// A filter parameter's name is "<class id>.<control part>" and the class id holds "::".
bool SplitFilterName(const wxString& name, wxString* classId, wxString* controlPart);
// The text after the last dot (the whole text without one).
wxString LastDottedPart(const wxString& name);
// The other button of an add-point pair: "X" and "XSmall".
wxString PartnerButtonName(const wxString& name);
// The picking tool of a control: its parameter up to the last dot, a dot, and the mode
// (the last dotted part of the event's string).
wxString PickingToolName(const wxString& parameter, const wxString& eventString);

// What a filter's notify callback gets as old and new value: 32 zeroed bytes holding an
// int, a point as two ints, or a colour as three doubles (each component / 255).
struct NotifyValueBlock {
    alignas(8) std::array<std::uint8_t, 32> bytes{};

    static NotifyValueBlock FromInt(int value);
    static NotifyValueBlock FromPoint(const wxPoint& point);
    static NotifyValueBlock FromColour(const wxColour& colour);
    int Int() const;
    wxPoint Point() const;
    std::array<double, 3> Colour() const;
};

// Calls the filter's notify callback with {name as 8-bit text, old, new}; answers its
// status, or -1 without a filter or callback.
int SendFilterNotify(FilterInterface* filter, const wxString& name, const NotifyValueBlock* oldValue,
                     const NotifyValueBlock* newValue);

// A grey image takes grey colours: each component the integer mean of the three.
wxColour GreyOf(const wxColour& colour);

// One curve channel as the editor hands it over.
struct CurveState {
    std::vector<wxPoint> points;  // in ascending x, already truncated to integers
    std::vector<double> table;    // the sampled curve (2048 entries)
    double ymin = 0.0;
    double ymax = 0.0;
};
// The parameters of a curve control `name` for channel 0 luminance, 1 red, 2 green,
// 3 blue: <name>.<channel>.curvePoint[k] (k from 1), .curvePointCount, .ymin, .ymax,
// .curve, and <name>.channel. Another channel writes only .channel. No notifications.
void WriteCurveParameters(DynamicParameters& parameters, const wxString& name, int channel, const CurveState& curve);
