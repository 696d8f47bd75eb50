// A colour swatch on a three-part skin whose tooltip reads the colour out as ColourButton's
// does.
#pragma once

#include "controls/BaseButton.h"
#include "controls/ButtonFace.h"
#include "core/ColorExt.h"

// Shows one colour that can be set at construction or as a parameter through SetValue, and
// repaints itself when that value changes.
class IconicColourButton : public BaseButton {
public:
    IconicColourButton(wxWindow* parent, wxWindowID id, const wxColour& colour,
                       const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
    IconicColourButton(wxWindow* parent, wxWindowID id, const ColorExt& colour,
                       const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
    using BaseButton::SetValue;
    void SetValue(const wxString& name, int type, const void* value) override;
    const wxColour& GetColour() const { return m_colour; }

protected:
    wxSize DoGetBestSize() const override;
    void PaintButton(wxDC& dc) override;

private:
    void Init();
    ThreePartSkin m_skin;
    wxColour m_colour;
    // The channel values as given, of which m_colour may hold just the low eight bits. Change the
    // two together, or the tooltip and the swatch will disagree.
    ColorExt m_ext;
};
