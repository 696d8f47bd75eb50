// The concrete skinned buttons. Each takes its behaviour from BaseButton and adds its
// pictures, its size rule and its painter.
#pragma once

#include <wx/image.h>

#include <array>
#include <memory>

#include "controls/BaseButton.h"
#include "core/ColorExt.h"

// Ten pictures, one per visual state.
using StateBitmaps = std::array<wxBitmap, 10>;
using StateImages = std::array<wxImage, 10>;

// Caps and a stretched middle whose first column is a vertical colour ramp.
struct ThreePartSkin {
    StateBitmaps left, right;
    StateImages middle;
};

// Draws one three-part skin of state `s` across `width`; rows of the middle whose colour is
// `skip` (when valid) are left alone.
void DrawThreePart(wxDC& dc, const ThreePartSkin& skin, int s, int width, int y, bool capsMasked = true,
                   const wxColour& skip = wxNullColour);

// An icon on a three-part skin, 27 (normal) or 19 (small) pixels high.
class BigIconicButton : public BaseButton {
public:
    BigIconicButton(wxWindow* parent, wxWindowID id, const char* const* icon, const char* const* disabledIcon,
                    const wxString& tooltip, bool small);
    BigIconicButton(wxWindow* parent, wxWindowID id, const wxImage& icon, const wxImage& disabledIcon,
                    const wxString& tooltip, bool small);
    const StateBitmaps& Icons() const { return m_icons; }
    // The shared skins (normal and small).
    static const ThreePartSkin& Skin(bool small);

protected:
    wxSize DoGetBestSize() const override;
    void PaintButton(wxDC& dc) override;

private:
    void Init(const wxImage& icon, const wxImage& disabledIcon, const wxString& tooltip, bool small);
    ThreePartSkin m_skin;
    StateBitmaps m_icons;
    wxSize m_size;
};

// A button made only of up to four pictures, one per look.
class IconicButton : public BaseButton {
public:
    IconicButton(wxWindow* parent, wxWindowID id, const char* const* normal, const char* const* hover,
                 const char* const* on, const char* const* pressed, const wxString& tooltip,
                 const wxPoint& pos = wxDefaultPosition);
    IconicButton(wxWindow* parent, wxWindowID id, const wxBitmap& normal, const wxBitmap& hover,
                 const wxBitmap& on, const wxBitmap& pressed, const wxString& tooltip,
                 const wxPoint& pos = wxDefaultPosition);
    const wxBitmap& ImageForState(int state) const { return m_images[state]; }

protected:
    wxSize DoGetBestSize() const override;
    void PaintButton(wxDC& dc) override;

private:
    void Init(const wxBitmap& normal, const wxBitmap& hover, const wxBitmap& on, const wxBitmap& pressed,
              const wxString& tooltip);
    StateBitmaps m_images;
};

// A colour swatch whose tooltip reads the colour out in its colour model.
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
