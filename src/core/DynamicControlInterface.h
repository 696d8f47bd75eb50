// The interface every parameter-driven control implements beside its window class.
// Parameters push values into it; they hold a pointer to it but never own it, so a
// control must outlive its binding or be unbound first.
#pragma once

#include <wx/string.h>

class DynamicControlInterface {
public:
    virtual ~DynamicControlInterface() = default;

    // `type` is a parameter type id (1 int, 2 bool, 3 double, 4 wxPoint, 5 wxSize, 6 wxRect,
    // 7 wxColour, 8 NUL-terminated UTF-8 text, 12 HistogramData, 13 LookupTable, 20 ColorExt).
    // The control reads *value during the call only and ignores types it does not handle.
    virtual void SetValue(const wxString& name, int type, const void* value) = 0;

    // True when the control delivered a value of that type into *out; false leaves *out alone.
    virtual bool GetValue(const wxString& name, int type, void* out) = 0;

    virtual void Enable(bool enable) = 0;
};
