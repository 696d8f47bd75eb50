// The texts of the control-point panel's list, filled from translated templates by plain
// string replacement: a translation is never used as a printf format.
#pragma once

#include <vector>

#include <wx/string.h>

// "Control Point %d - %0.f%%": every "%d" the point's number, every "%0.f" the opacity to
// the nearest whole percent, every "%%" a "%".
wxString FormatControlPointRow(const wxString& format, int number, double opacity);
// "%d Control Points used" with every "%d" replaced by "0".
wxString EmptyControlPointListText(const wxString& label);

// What the panel's list shows for the points of a filter, in list order.
struct ControlPointRowState {
    double opacity;
    bool selected;
};
struct ControlPointListLook {
    std::vector<wxString> rows;
    std::vector<bool> selected;  // one per row
    bool listEnabled;
    bool resetEnabled;
    bool deleteEnabled;
};
ControlPointListLook ControlPointListFor(const std::vector<ControlPointRowState>& points, const wxString& rowFormat,
                                         const wxString& emptyText);
