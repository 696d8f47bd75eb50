/*
 * Builds a fixed-size grip and turns mouse drags on it into size changes of the target window. A
 * left press captures the mouse and stores the press point, each drag event resizes the target by
 * the distance from that point, and release or loss of capture ends the drag.
 */
#include "controls/SizeButton.h"

#include <wx/dcclient.h>

#include "controls/MouseEvents.h"
#include "controls/SkinSource.h"

SizeButton::SizeButton(wxWindow* parent, wxWindowID id, wxWindow* target, int skin, const wxPoint& pos,
                       const wxSize& size, const wxString& name)
    : m_target(target) {
    wxControl::Create(parent, id, pos, size, wxBORDER_NONE, wxDefaultValidator, name);
    if (skin == 0 || skin == 1) m_grip = controls::SkinBitmap(pictures::SizeButton::grip(skin));
    // Without a picture the size falls back to 14 x 13 for skin 1 and 20 x 20 for other numbers.
    const wxSize grip = m_grip.IsOk() ? m_grip.GetSize() : (skin == 1 ? wxSize(14, 13) : wxSize(20, 20));
    SetSizeHints(grip, grip);
    SetSize(grip);
    SetCursor(wxCursor(wxCURSOR_SIZENWSE));
    controls::BindClickMouseEvents(this, &SizeButton::OnMouse, this);
    // The capture is already gone here, so only the flag is cleared and ReleaseMouse is not
    // called.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_pressed = false; });
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxPaintDC dc(this);
        if (m_grip.IsOk()) dc.DrawBitmap(m_grip, 0, 0, false);
    });
}

wxSize SizeButton::DoGetBestSize() const { return GetMinSize(); }

void SizeButton::OnMouse(wxMouseEvent& event) {
    if (event.LeftDown() && !m_pressed) {
        if (!HasCapture()) CaptureMouse();
        m_pressed = true;
        m_pressPoint = event.GetPosition();
    } else if (event.LeftUp() && m_pressed) {
        if (HasCapture()) ReleaseMouse();
        m_pressed = false;
    } else if (event.Dragging() && m_pressed && m_target) {
        // Both points are in the grip's own coordinates, so a grip that moves along with the
        // target's corner measures only the step still to be made.
        const wxPoint delta = event.GetPosition() - m_pressPoint;
        const wxSize size = m_target->GetSize();
        m_target->SetSize(size.x + delta.x, size.y + delta.y);
    }
}
