/*
 * Paints an icon centred on a face chosen by the visual state, in a button of fixed size. Faces
 * are copied once, in the constructor, so a button made before the skin art is built shows its
 * icon on the plain background.
 */
#include "controls/ToolBarButton.h"

#include "controls/SkinArt.h"
#include "controls/SkinSets.h"

ToolBarButton::ToolBarButton(wxWindow* parent, wxWindowID id, const wxBitmap& normal, const wxBitmap& highlighted,
                             const wxString& tooltip, const wxPoint& pos)
    : BaseButton(parent, id, wxString(), pos, wxDefaultSize, wxBORDER_NONE, "button"), m_icon(normal),
      m_highlightedIcon(highlighted) {
    if (SkinArt::IsBuilt())
        for (int s = 0; s < 10; ++s) m_faces[s] = SkinSets::Get().toolBarButton[s];
    SetSizeHints(wxSize(24, 18), wxSize(24, 18));
    SetSize(wxSize(24, 18));
    SetToolTip(tooltip);
}

void ToolBarButton::PaintButton(wxDC& dc) {
    controls::PaintOffscreen(this, dc, [this](wxDC& mem, int w, int h) {
        const int s = GetVisualState();
        const wxColour background = GetEffectiveBackgroundColour();
        mem.SetPen(*wxTRANSPARENT_PEN);
        mem.SetBrush(wxBrush(background));
        mem.DrawRectangle(0, 0, w, h);
        if (m_faces[s].IsOk()) mem.DrawBitmap(m_faces[s], 0, 0, true);
        const wxBitmap& icon = IconForState(s);
        // Centred by whole pixels: a 16 x 16 icon on the 24 x 18 button lands at (4, 1).
        if (icon.IsOk()) mem.DrawBitmap(icon, (w - icon.GetWidth()) / 2, (h - icon.GetHeight()) / 2, true);
        // Comes last, so that neither face nor icon can paint over the corners again.
        controls::FillCorners(mem, background, w, h);
    });
}
