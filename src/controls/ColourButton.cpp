/*
 * Draws a framed colour swatch and keeps its value in two forms that must change together: the
 * wxColour is what gets painted, the ColorExt is what the tooltip reads out. Both come from the
 * constructor's colour or from TakeColourValue, which SetValue calls. A value of another type, or
 * null, leaves both as they were.
 */
#include "controls/ColourButton.h"

#include <wx/dc.h>

#include "controls/ControlLogic.h"
#include "controls/Palette.h"

namespace controls {

ColorExt FromColour(const wxColour& c) {
    ColorExt e;
    e.red = e.c[0] = static_cast<std::int16_t>(c.Red());
    e.green = e.c[1] = static_cast<std::int16_t>(c.Green());
    e.blue = e.c[2] = static_cast<std::int16_t>(c.Blue());
    e.model = kColorModelRgb;
    return e;
}

bool TakeColourValue(int type, const void* value, wxColour& colour, ColorExt& ext) {
    if (!value) return false;
    if (type == 7) {
        colour = *static_cast<const wxColour*>(value);
        ext = FromColour(colour);
        return true;
    }
    if (type == 20) {
        ext = *static_cast<const ColorExt*>(value);
        // The low byte of each component is kept, not clamped: 300 & 0xFF gives 44. The model is
        // not looked at, so a ColorExt in another model must carry its red, green and blue as
        // well.
        colour = wxColour(ext.red & 0xFF, ext.green & 0xFF, ext.blue & 0xFF);
        return true;
    }
    return false;
}

void ShowColourTooltip(wxWindow* button, const ColorExt& ext) {
    const wxString text = ColourTooltip(ext);
    if (text.empty())
        button->UnsetToolTip();
    else
        button->SetToolTip(text);
}

}  // namespace controls

ColourButton::ColourButton(wxWindow* parent, wxWindowID id, const wxColour& colour, const wxPoint& pos,
                           const wxSize& size)
    : BaseButton(parent, id, wxString(), pos, size, wxNO_BORDER, "button"), m_colour(colour),
      m_ext(controls::FromColour(colour)) {
    UpdateTooltip();
}

void ColourButton::SetValue(const wxString&, int type, const void* value) {
    if (controls::TakeColourValue(type, value, m_colour, m_ext)) Refresh(false);
    UpdateTooltip();
}

void ColourButton::UpdateTooltip() { controls::ShowColourTooltip(this, m_ext); }

wxSize ColourButton::DoGetBestSize() const {
    CacheBestSize(wxSize(10, 10));
    return wxSize(10, 10);
}

void ColourButton::PaintButton(wxDC& dc) {
    const wxSize size = GetClientSize();
    wxRect r(0, 0, size.x, size.y);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(*wxBLACK_PEN);
    dc.DrawRectangle(r);
    // The second rectangle lies inside the black outline and its pen takes one more pixel per
    // side, so a 10 by 10 button shows 6 by 6 pixels of colour.
    r.Deflate(1);
    dc.SetBrush(wxBrush(m_colour));
    dc.SetPen(wxPen(skin::colour::kSwatchFrame));
    dc.DrawRectangle(r);
}
