// A view or tool button of the preview's tool bar: an icon on a 24 x 18 face, the
// highlighted icon while pressed or chosen.
#pragma once

#include "controls/BaseButton.h"
#include "controls/ButtonFace.h"

class ToolBarButton : public BaseButton {
public:
    ToolBarButton(wxWindow* parent, wxWindowID id, const wxBitmap& normal, const wxBitmap& highlighted,
                  const wxString& tooltip, const wxPoint& pos = wxDefaultPosition);
    // The icon a visual state shows.
    const wxBitmap& IconForState(int state) const { return state >= 5 && state <= 8 ? m_highlightedIcon : m_icon; }

protected:
    wxSize DoGetBestSize() const override { return wxSize(24, 18); }
    void PaintButton(wxDC& dc) override;

private:
    wxBitmap m_icon, m_highlightedIcon;
    StateBitmaps m_faces;
};
