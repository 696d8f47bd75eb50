// A button made only of up to four pictures, one per look (normal, hover, on, pressed).
#pragma once

#include "controls/BaseButton.h"
#include "controls/ButtonFace.h"

// Keeps one bitmap per look in m_images, so that painting and measuring can work from pictures
// already at hand. The tooltip is the only text a caller passes in.
class IconicButton : public BaseButton {
public:
    IconicButton(wxWindow* parent, wxWindowID id, const char* const* normal, const char* const* hover,
                 const char* const* on, const char* const* pressed, const wxString& tooltip,
                 const wxPoint& pos = wxDefaultPosition);
    IconicButton(wxWindow* parent, wxWindowID id, const wxBitmap& normal, const wxBitmap& hover,
                 const wxBitmap& on, const wxBitmap& pressed, const wxString& tooltip,
                 const wxPoint& pos = wxDefaultPosition);
    // The state is used directly as the index, so it must be one that m_images has. The reference
    // points into the button; copy the bitmap if it must outlive it.
    const wxBitmap& ImageForState(int state) const { return m_images[state]; }

protected:
    wxSize DoGetBestSize() const override;
    void PaintButton(wxDC& dc) override;

private:
    void Init(const wxBitmap& normal, const wxBitmap& hover, const wxBitmap& on, const wxBitmap& pressed,
              const wxString& tooltip);
    StateBitmaps m_images;
};
