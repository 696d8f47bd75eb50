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
    // primary selection goes in there, as a paste.
    bool PastePrimaryAt(const wxPoint& point);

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
    void OnTimer(wxTimerEvent& event);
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
    // Placeholders until the owner sets its own.
    wxColour m_text = *wxRED, m_focusedText = *wxWHITE, m_background = *wxGREEN, m_selection = *wxWHITE,
             m_caret = *wxBLUE;
    wxColour m_selectedText;
};
