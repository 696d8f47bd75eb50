// A grip that resizes its target window while it is dragged.
#pragma once

#include <wx/bitmap.h>
#include <wx/control.h>

// Keeps the state of one drag for a borrowed target window, which must outlive the grip unless it
// is null.
class SizeButton : public wxControl {
public:
    SizeButton(wxWindow* parent, wxWindowID id, wxWindow* target, int skin, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, const wxString& name = "sizeButton");
    bool AcceptsFocus() const override { return false; }
    bool IsPressed() const { return m_pressed; }

protected:
    wxSize DoGetBestSize() const override;

private:
    void OnMouse(wxMouseEvent& event);
    bool m_pressed = false;
    // Set on the left press, in client coordinates; meaningful only while m_pressed is true.
    wxPoint m_pressPoint;
    wxWindow* m_target;
    wxBitmap m_grip;
};
