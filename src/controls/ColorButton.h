#pragma once

#include "controls/LED.h"

// A colour button on the LED.
class ColorButton : public LED {
public:
    ColorButton(wxWindow* parent, wxWindowID id, const wxColour& colour, bool flag,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
};
