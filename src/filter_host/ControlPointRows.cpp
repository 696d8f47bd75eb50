/*
 * Turns a filter's control points into the list's rows, selection flags and button states, with
 * one placeholder row when there are no points.
 */
#include "filter_host/ControlPointRows.h"

#include <algorithm>

wxString FormatControlPointRow(const wxString& format, int number, double opacity) {
    wxString row = format;
    // With number 2 and opacity 50, "Control Point %d - %0.f%%" is "Control Point 2 - 50%%" after
    // two steps, and the last step leaves a single percent sign.
    row.Replace("%d", wxString::Format("%d", number));
    row.Replace("%0.f", wxString::Format("%.0f", opacity));
    row.Replace("%%", "%");
    return row;
}

wxString EmptyControlPointListText(const wxString& label) {
    wxString text = label;
    text.Replace("%d", "0");
    return text;
}

ControlPointListLook ControlPointListFor(const std::vector<ControlPointRowState>& points, const wxString& rowFormat,
                                         const wxString& emptyText) {
    ControlPointListLook look;
    if (points.empty()) {
        look.rows = {emptyText};
        // The placeholder row gets a flag too, so both vectors keep the same length.
        look.selected = {false};
        look.listEnabled = look.resetEnabled = look.deleteEnabled = false;
        return look;
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
        look.rows.push_back(FormatControlPointRow(rowFormat, int(i) + 1, points[i].opacity));
        look.selected.push_back(points[i].selected);
    }
    look.listEnabled = look.resetEnabled = true;
    // Deleting needs a selected point, while reset needs only that there is a point.
    look.deleteEnabled = std::find(look.selected.begin(), look.selected.end(), true) != look.selected.end();
    return look;
}
