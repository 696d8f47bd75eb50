/*
 * Runs a button that paints itself and turns mouse and keyboard input into click events. Input,
 * the setters and enabling change flags, which UpdateState folds into m_state, repainting when
 * that differs. Clicks by mouse or key end in SendClick, whose handler may destroy the button, so
 * callers finish their own changes before it. Painting and the best size both prefer the label,
 * then the bitmap, then a plain area.
 */
#include "controls/BaseButton.h"

#include <wx/anybutton.h>
#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "controls/ControlLogic.h"
#include "controls/MouseEvents.h"

#include <algorithm>

wxDEFINE_EVENT(ButtonRightClickEvent, wxCommandEvent);

// Takes the nearest colour set explicitly, from the window up to and including its top-level
// window. If none is set, the window's own colour serves; a null window gives an invalid colour.
wxColour EffectiveBackgroundColour(const wxWindow* window) {
    for (const wxWindow* w = window; w; w = w->GetParent()) {
        if (w->UseBgCol()) return w->GetBackgroundColour();
        if (w->IsTopLevel()) break;
    }
    return window ? window->GetBackgroundColour() : wxColour();
}

BaseButton::BaseButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                       const wxSize& size, long style, const wxString& name) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    wxControl::Create(parent, id, pos, size, style | wxNO_BORDER, wxDefaultValidator, name);
    // Must come before the label or bitmap is stored, since it clears both.
    Reset();
    m_label = label;
    BindEvents();
    // The given size also becomes the minimum. A part left at -1, as in (80, -1), is filled from
    // the best size, so the label must be in place by now.
    if (size != wxDefaultSize) SetInitialSize(size);
}

BaseButton::BaseButton(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos,
                       const wxSize& size) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    wxControl::Create(parent, id, pos, size, wxNO_BORDER, wxDefaultValidator, "button");
    Reset();
    m_bitmap = bitmap;
    BindEvents();
    if (size != wxDefaultSize) SetInitialSize(size);
}

void BaseButton::Reset() {
    m_label.clear();
    m_eventString.clear();
    m_bitmap = wxNullBitmap;
    m_pressed = m_rightPressed = m_highlighted = m_value = m_toggle = m_rightClickEnabled = false;
    m_state = 0;
    UpdateState(false);
}

void BaseButton::BindEvents() {
    Bind(wxEVT_PAINT, &BaseButton::OnPaint, this);
    // Handled without Skip, so no default erase runs ahead of the paint and flickers.
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    controls::BindClickMouseEvents(this, &BaseButton::OnMouse, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &BaseButton::OnMouseCaptureLost, this);
    Bind(wxEVT_KEY_DOWN, &BaseButton::OnKeyDown, this);
    Bind(wxEVT_KEY_UP, &BaseButton::OnKeyUp, this);
    for (const auto type : {wxEVT_SET_FOCUS, wxEVT_KILL_FOCUS})
        Bind(type, [this](wxFocusEvent& event) {
            // A Space pressed before the focus moved must not click when it is released later.
            m_spaceDown = false;
            if (AcceptsFocusFromKeyboard()) Refresh(false);  // the ring
            event.Skip();
        });
}

// Return clicks as it goes down, Space only when released. With a modifier held, Shift included,
// the key is passed on.
void BaseButton::OnKeyDown(wxKeyEvent& event) {
    const int code = event.GetKeyCode();
    if (!AcceptsFocusFromKeyboard() || event.HasAnyModifiers()) {
        event.Skip();
    } else if (code == WXK_RETURN || code == WXK_NUMPAD_ENTER) {
        Click();
    } else if (code == WXK_SPACE) {
        m_spaceDown = true;
    } else {
        event.Skip();
    }
}

void BaseButton::OnKeyUp(wxKeyEvent& event) {
    if (event.GetKeyCode() != WXK_SPACE || !m_spaceDown) {
        event.Skip();
        return;
    }
    // Cleared before Click, whose handler may destroy the button.
    m_spaceDown = false;
    Click();
}

void BaseButton::UpdateState(bool hover) {
    const int old = m_state;
    // IsThisEnabled ignores the parents, so a button in a disabled window keeps its look, while
    // OnMouse and Click test IsEnabled and refuse input there.
    m_state = controls::ButtonVisualState(IsThisEnabled(), m_highlighted, hover, m_pressed, m_value);
    if (m_state != old) {
        OnStateChanged();
        Refresh(true);
    }
}

// The setters don't know where the pointer is, so the hover is read back from the state shown
// last.
void BaseButton::RefreshState() { UpdateState(controls::IsHoverState(m_state)); }

void BaseButton::SetHighlighted(bool highlighted) {
    m_highlighted = highlighted;
    RefreshState();
}

void BaseButton::SetValue(bool value) {
    if (value == m_value) return;
    m_value = value;
    RefreshState();
}

void BaseButton::SetLabel(const wxString& label) {
    // A button made without a label (a skin or icon button) keeps showing none.
    if (!m_label.empty()) m_label = label;
    Refresh(true);
}

void BaseButton::DoEnable(bool enable) {
    wxControl::DoEnable(enable);
    RefreshState();
    OnEnableChanged();
}

// Any type but 2, or a null pointer, is ignored; otherwise the pointer must lead to a bool.
void BaseButton::SetValue(const wxString&, int type, const void* value) {
    if (type == 2 && value) SetValue(*static_cast<const bool*>(value));
}

bool BaseButton::GetValue(const wxString&, int type, void* out) {
    if (type != 2 || !out) return false;
    *static_cast<bool*>(out) = m_value;
    return true;
}

// A press captures the mouse, so the release arrives even outside the button, where it cancels the
// click. A right press sets m_pressed too: a left press during it starts nothing, and a left
// release leaves it running.
void BaseButton::OnMouse(wxMouseEvent& event) {
    if (!IsEnabled()) return;  // consumed
    bool inside = GetClientRect().Contains(event.GetPosition());
    bool click = false, rightClick = false;
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_LEFT_DOWN && !m_pressed) {
        if (!HasCapture()) CaptureMouse();
        m_pressed = true;
        event.Skip();
    } else if (type == wxEVT_RIGHT_DOWN && !m_pressed && m_rightClickEnabled) {
        if (!HasCapture()) CaptureMouse();
        m_pressed = m_rightPressed = true;
        event.Skip();
    } else if (type == wxEVT_LEFT_UP && m_pressed && !m_rightPressed) {
        if (HasCapture()) ReleaseMouse();
        m_pressed = false;
        // A button whose value is on takes no click unless m_toggle is set; Click keeps the same
        // rule.
        click = inside && (!m_value || m_toggle);
    } else if (type == wxEVT_RIGHT_UP && m_rightPressed) {
        if (HasCapture()) ReleaseMouse();
        m_pressed = m_rightPressed = false;
        rightClick = inside && (!m_value || m_toggle);
    } else if (type == wxEVT_LEAVE_WINDOW) {
        inside = false;
    } else {
        event.Skip();
    }
    // The capture is released and the state settled before the event goes out, as its handler may
    // open a dialog or destroy the button.
    UpdateState(inside);
    if (click)
        SendClick(wxEVT_BUTTON);
    else if (rightClick && m_rightClickEnabled)
        SendClick(ButtonRightClickEvent);
}

// True means that the event was sent, not that a handler took it.
bool BaseButton::Click() {
    if (!IsEnabled() || (m_value && !m_toggle)) return false;
    SendClick(wxEVT_BUTTON);
    return true;
}

void BaseButton::SendClick(wxEventType type) {
    wxCommandEvent event(type, GetId());
    event.SetInt(0);
    event.SetString(m_eventString);
    // Becomes null if the handler destroys the button, which must then not be touched.
    const wxWeakRef<BaseButton> alive(this);
    GetEventHandler()->ProcessEvent(event);
    // A modal dialog the click opened took the mouse while it ran: the pointer left the
    // button with no event of it here, and the button would stay lit until touched again.
    if (alive) UpdateState(PointerIsOver());
}

// Both positions are in screen coordinates. The shown test also covers a hidden parent, as when
// the click hid the page the button is on.
bool BaseButton::PointerIsOver() const {
    return IsShownOnScreen() && GetScreenRect().Contains(wxGetMousePosition());
}

// wxWidgets requires a window that captures the mouse to handle this event. The press is
// forgotten, so a later release sends no click.
void BaseButton::OnMouseCaptureLost(wxMouseCaptureLostEvent&) { m_pressed = m_rightPressed = false; }

void BaseButton::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    PaintButton(dc);
}

void BaseButton::PaintButton(wxDC& dc) {
    const wxSize client = GetClientSize();
    const int w = client.x, h = client.y;
    const wxRect clientRect(0, 0, w, h);
    wxRect content;
    const bool ownBackground = UseBgCol();
    if (!m_label.empty()) {
        dc.SetFont(GetFont());
        wxCoord tw = 0, th = 0;
        dc.GetTextExtent(m_label, &tw, &th);
        dc.SetTextForeground(GetForegroundColour());
        if (ownBackground) {
            dc.SetTextBackground(GetBackgroundColour());
            dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
        }
        content = wxRect((w - tw) / 2, (h - th) / 2, tw, th);
        dc.DrawText(m_label, content.GetTopLeft());
    } else if (m_bitmap.IsOk()) {
        // A bitmap larger than the button starts at its top left corner: one 40 wide in a button
        // of 30 gives bw 30 and x 0, and its right 10 columns are cut off.
        const int bw = std::min(m_bitmap.GetWidth(), w), bh = std::min(m_bitmap.GetHeight(), h);
        content = wxRect((w - bw) / 2, (h - bh) / 2, bw, bh);
        dc.DrawBitmap(m_bitmap, content.GetTopLeft(), true);
    } else {
        if (ownBackground) {
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(GetBackgroundColour()));
            dc.DrawRectangle(clientRect);
        }
        content = clientRect;
    }
    // Fills only the strips around the content, so what was just drawn is not painted over. In a
    // 100 x 30 button with a 40 x 10 label at (30, 10), they are 100 x 10 above and below and 30 x
    // 10 at each side.
    if (ownBackground && content != clientRect) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(GetBackgroundColour()));
        const int cx = content.x, cy = content.y, cw = content.width, ch = content.height;
        dc.DrawRectangle(0, 0, w, cy);
        dc.DrawRectangle(0, cy, cx, ch);
        dc.DrawRectangle(cx + cw, cy, w - cx - cw, ch);
        dc.DrawRectangle(0, cy + ch, w, h - cy - ch);
    }
}

wxSize BaseButton::DoGetBestSize() const {
    wxSize best(10, 10);
    if (!m_label.empty()) {
        int w = 0, h = 0;
        GetTextExtent(m_label, &w, &h);
        if (!HasFlag(wxBU_EXACTFIT)) {
            int cw = 0, ch = 0;
            // The sample text sets a least width, so short labels give buttons of equal width: a
            // label 25 wide beside a sample of 60 gives 60, or 25 with wxBU_EXACTFIT.
            GetTextExtent("_CANCEL_", &cw, &ch);
            w = std::max(w, cw);
        }
        best = wxSize(w, h);
    } else if (m_bitmap.IsOk()) {
        best = m_bitmap.GetSize();
    }
    CacheBestSize(best);
    return best;
}
