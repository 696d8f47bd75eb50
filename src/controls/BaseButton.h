// The owner-drawn button every button of the library derives from: the ten looks, the
// mouse handling (two quick clicks are two clicks, as on GTK's buttons), the click events,
// the on/off value, the toggle rule and the highlighted (default-button) look. Subclasses
// only paint, picking their skin by GetVisualState().
#pragma once

#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/event.h>

#include "controls/DynamicControl.h"

// A right click on a button whose right clicks are enabled.
wxDECLARE_EVENT(ButtonRightClickEvent, wxCommandEvent);

// The background colour of the nearest window, from `window` up through its parents,
// whose background colour was set explicitly; else the window's own.
wxColour EffectiveBackgroundColour(const wxWindow* window);

class BaseButton : public wxControl, public DynamicControl {
public:
    BaseButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = "button");
    BaseButton(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize);

    void SetHighlighted(bool highlighted);
    bool IsHighlighted() const { return m_highlighted; }
    void SetValue(bool value);
    bool GetValue() const { return m_value; }
    void SetToggle(bool toggle) { m_toggle = toggle; }
    bool IsToggle() const { return m_toggle; }
    void SetEventString(const wxString& text) { m_eventString = text; }
    const wxString& GetEventString() const { return m_eventString; }
    void SetRightClickEnabled(bool enabled) { m_rightClickEnabled = enabled; }

    int GetVisualState() const { return m_state; }
    bool HasHighlightedLook() const { return m_state >= 5; }
    bool IsPressed() const { return m_pressed; }
    void UpdateState(bool hover);
    // The click a left press and release would give (keys use it); false when the button
    // is disabled, or on and not a toggle button, and sends nothing.
    bool Click();
    void RefreshState();
    wxColour GetEffectiveBackgroundColour() const { return EffectiveBackgroundColour(this); }

    // wxControl
    void SetLabel(const wxString& label) override;
    wxString GetLabel() const override { return m_label; }
    using wxControl::Enable;
    // Whether Tab reaches the button. One that it reaches shows a ring while it has the
    // keyboard (the subclass draws it; the button repaints as the keyboard comes and goes),
    // and answers Return at once and Space when it is let go, as a mouse button does: a held
    // key repeats its presses, and a release whose press went elsewhere clicks nothing.
    bool AcceptsFocusFromKeyboard() const override { return false; }
    // A click leaves the keyboard where it was (a value field keeps what is being typed),
    // unless the button is one Tab reaches too: a button has no look for the keyboard
    // otherwise, and the keys would go where no frame shows.
    bool AcceptsFocus() const override { return AcceptsFocusFromKeyboard() && wxControl::AcceptsFocus(); }

    // DynamicControlInterface: type 2, the on/off value.
    void SetValue(const wxString& name, int type, const void* value) override;
    bool GetValue(const wxString& name, int type, void* out) override;

protected:
    // Called whenever the visual state changes, before the repaint is asked for.
    virtual void OnStateChanged() {}
    wxSize DoGetBestSize() const override;
    void DoEnable(bool enable) override;
    void EnableFromParameter(bool enable) override { wxControl::Enable(enable); }
    // Called after the enabled state changed (RefreshState has run).
    virtual void OnEnableChanged() {}
    void OnPaint(wxPaintEvent& event);
    // A paint handler's off-screen drawing: fills nothing, the subclass draws all.
    virtual void PaintButton(wxDC& dc);

    wxString m_label;
    wxBitmap m_bitmap;

private:
    void Reset();
    void BindEvents();
    void OnMouse(wxMouseEvent& event);
    void OnMouseCaptureLost(wxMouseCaptureLostEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void SendClick(wxEventType type);
    // Where the pointer is now, as the display server has it.
    bool PointerIsOver() const;

    wxString m_eventString;
    int m_state = 0;
    bool m_pressed = false;
    bool m_rightPressed = false;
    bool m_highlighted = false;
    bool m_value = false;
    bool m_toggle = false;
    bool m_rightClickEnabled = false;
    bool m_spaceDown = false;  // Space was pressed with the keyboard here
};
