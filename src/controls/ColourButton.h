// A colour swatch whose tooltip reads the colour out in its colour model, and the helpers
// the colour buttons share for their value and that readout.
#pragma once

#include "controls/BaseButton.h"
#include "core/ColorExt.h"

namespace controls {
// A colour in the RGB model.
ColorExt FromColour(const wxColour& colour);
// A colour button's value: a wxColour (type 7) or a ColorExt (type 20), kept in both forms.
// False when the value is of neither kind.
bool TakeColourValue(int type, const void* value, wxColour& colour, ColorExt& ext);
// The colour read out in its colour model as the button's tooltip (none when empty).
void ShowColourTooltip(wxWindow* button, const ColorExt& ext);
}  // namespace controls

class ColourButton : public BaseButton {
public:
    ColourButton(wxWindow* parent, wxWindowID id, const wxColour& colour, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize);
    using BaseButton::SetValue;
    void SetValue(const wxString& name, int type, const void* value) override;
    const wxColour& GetColour() const { return m_colour; }
    const ColorExt& GetColorExt() const { return m_ext; }

protected:
    wxSize DoGetBestSize() const override;
    void PaintButton(wxDC& dc) override;

private:
    void UpdateTooltip();
    wxColour m_colour;
    ColorExt m_ext;
};
