// A small picture button for a drawn title row.
#pragma once

#include "controls/BaseButton.h"
#include "controls/ButtonFace.h"

// The picture alone tells the button's state, and the tooltip text also serves as the label passed
// to BaseButton.
class TitleBarButton : public BaseButton {
public:
    TitleBarButton(wxWindow* parent, wxWindowID id, const char* const* normal, const char* const* hover,
                   const char* const* pressed, const wxString& tooltip);

protected:
    wxSize DoGetBestSize() const override;
    void PaintButton(wxDC& dc) override;

private:
    // One bitmap for each visual state, indexed by GetVisualState().
    StateBitmaps m_images;
    wxBitmap m_background;
};
