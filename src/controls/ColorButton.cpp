/*
 * Sets up an LED with the given colour as its foreground and turns each left press into a
 * wxEVT_BUTTON event.
 */
#include "controls/ColorButton.h"

#include "controls/MouseEvents.h"

ColorButton::ColorButton(wxWindow* parent, wxWindowID id, const wxColour& colour, bool flag, const wxPoint& pos,
                         const wxSize& size)
    : LED(parent, id, flag, pos, size) {
    SetForegroundColour(colour);
    SetBackgroundColour(*wxWHITE);
    controls::BindClickMouseEvents(this, [this](wxMouseEvent& e) {
        if (e.GetEventType() != wxEVT_LEFT_DOWN) return;
        wxCommandEvent click(wxEVT_BUTTON, GetId());
        GetEventHandler()->ProcessEvent(click);
    });
    // wxWidgets asserts when a lost mouse capture goes unhandled, so an empty handler takes it.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [](wxMouseCaptureLostEvent&) {});
}
