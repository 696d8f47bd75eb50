// The single-line editor behind the owner-drawn text fields. Not a window: its owner
// pushes it as the first event handler, so keys and mouse reach it first, and calls
// OnSetFocus/OnKillFocus and Draw. It reports changes as text-updated command events
// under its id through the owner's handler chain.
#pragma once

#include <wx/colour.h>
#include <wx/dcmemory.h>
#include <wx/event.h>
#include <wx/font.h>
#include <wx/timer.h>
#include <wx/window.h>

#include <memory>

#include "controls/EditTextCore.h"

class EditText : public wxEvtHandler {
public:
    EditText(wxWindow* owner, int id, const wxString& text, int maxLength, const wxRect& rect,
             const wxFont& font, int style, const wxString& prefix = wxString(),
             const wxString& suffix = wxString(), bool reserved = false);
    ~EditText() override;

    void SetRect(const wxRect& rect);
    const wxRect& GetRect() const { return m_core.GetRect(); }
    void SetFont(const wxFont& font);
    void SetColours(const wxColour& text, const wxColour& focusedText, const wxColour& background,
                    const wxColour& selection, const wxColour& caret);
    // The selected text's own colour on the selection (unset: the focused text colour).
    void SetSelectedTextColour(const wxColour& colour) { m_selectedText = colour; }
    void SetBackgroundColour(const wxColour& colour) { m_background = colour; }
    void SetTextColour(const wxColour& colour) { m_text = colour; }

    wxString GetValue() const { return m_core.GetValue(); }
    void SetValue(const wxString& text) { m_core.SetValue(text); }
    void SetSuffix(const wxString& suffix);
    void SetInsertionPoint(int index) { m_core.SetInsertionPoint(index); }
    void GetSelection(int* from, int* to) const { m_core.GetSelection(from, to); }
    wxString GetSelectedText() const { return m_core.GetSelectedText(); }
    int WriteText(const wxString& text) { return m_core.WriteText(text); }
    int WriteChar(wxUniChar c) { return m_core.WriteChar(c); }

    // A middle click at `point` (owner coordinates) in a field that has the keyboard: the
    // primary selection goes in there, as a paste, unless the desktop turned that off
    // (gtk-enable-primary-paste).
    bool PastePrimaryAt(const wxPoint& point);

    // The field's menu (Cut, Copy, Paste, Delete, Select All) at `point` (owner
    // coordinates), as a right click, the Menu key or Shift+F10 opens GTK's entry's.
    void ShowMenu(const wxPoint& point);
    // While the menu is open the window may lose the keyboard to it (the menu takes every
    // key); the field, and its owner, keep what they had meanwhile.
    bool IsMenuOpen() const { return m_menuOpen; }
    // Whether the caret shows now (it blinks as the desktop says) and whether it blinks.
    bool IsCaretShown() const { return m_caretShown; }
    bool IsBlinking() const { return m_blink.IsRunning(); }

    void OnSetFocus(bool selectAll);
    void OnKillFocus();
    bool IsFocused() const { return m_core.IsFocused(); }
    bool IsDragging() const { return m_dragging; }
    bool IsAutoscrolling() const { return m_timer.IsRunning(); }

    wxSize GetBestSize(const wxString& text = wxString()) const { return m_core.GetBestSize(text); }
    void GetBestSize(const wxString& text, int* width, int* height) const;

    void Draw(wxDC& dc, bool showText);
    void RefreshText();

    controls::EditTextCore& Core() { return m_core; }
    const controls::EditTextCore& Core() const { return m_core; }

private:
    class DcMetrics : public controls::TextMetrics {
    public:
        DcMetrics();
        void SetFont(const wxFont& font);
        void Extent(const wxString& text, int* width, int* height, int* descent) const override;

    private:
        mutable wxMemoryDC m_dc;
        wxBitmap m_bitmap;
    };

    void OnKey(wxKeyEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnMouseCaptureLost(wxMouseCaptureLostEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnBlink(wxTimerEvent& event);
    // The user did something in the field: the caret shows, and blinks again a whole cycle
    // later, as GTK's does.
    void RestartBlink();
    // The third press of a triple click: within the double-click time and distance of the
    // double click before it (the toolkit reports no triple clicks).
    bool IsThirdPress(const wxMouseEvent& event) const;
    void EndDrag();
    void SendTextUpdated();
    void Navigate(bool forward, controls::EditTextCore::NavigateOrigin origin);

    wxWindow* m_owner;
    int m_id;
    bool m_reserved;
    DcMetrics m_metrics;
    controls::EditTextCore m_core;
    wxFont m_font;
    wxTimer m_timer;
    bool m_dragging = false;
    int m_step = 0;
    // What the press that began a drag does: put the caret (and select from it as the
    // pointer moves), extend the selection (Shift), select by words (a double click) or the
    // whole line (a triple click).
    enum class Gesture { kCaret, kExtend, kWords, kLine };
    Gesture m_gesture = Gesture::kCaret;
    int m_pressIndex = 0;
    bool m_moved = false;         // the pointer left the pressed character: a selection is made
    bool m_userSelected = false;  // the gesture selected something of the user's choosing
    long m_doubleClickTime = -1;  // the last double click's time, for a third press
    wxPoint m_doubleClickAt;
    bool m_menuOpen = false;
    wxTimer m_blink;
    bool m_caretShown = true;
    int m_blinkedMs = 0;  // how long the caret has blinked since the user last did something
    // Placeholders until the owner sets its own.
    wxColour m_text = *wxRED, m_focusedText = *wxWHITE, m_background = *wxGREEN, m_selection = *wxWHITE,
             m_caret = *wxBLUE;
    wxColour m_selectedText;
};
