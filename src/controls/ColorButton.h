// A colour button drawn as the LED's light in its colour; a left press is a button click.
#pragma once

#include "controls/LED.h"

class ColorButton : public LED {
public:
    ColorButton(wxWindow* parent, wxWindowID id, const wxColour& colour, bool flag,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
};
