// A caption panel: a large text and a small second line with a drop shadow over a
// stretched background picture or colour, with an optional clickable icon.
#pragma once

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/panel.h>

class ShadowLabel : public wxPanel {
public:
    ShadowLabel(wxWindow* parent, wxWindowID id, const wxString& label, const wxString& secondText,
                const wxColour& background, const wxColour& text, const wxColour& shadow, const wxPoint& offset,
                int flag = 0);
    ShadowLabel(wxWindow* parent, wxWindowID id, const wxString& label, const wxString& secondText,
                const wxImage& background, const wxColour& text, const wxColour& shadow, const wxPoint& offset,
                const wxSize& size, int flag = 0);
    ShadowLabel(wxWindow* parent, wxWindowID id, const wxString& label, const wxString& secondText,
                const wxImage& background, const wxBitmap& icon, const wxColour& text, const wxColour& shadow,
                const wxPoint& offset, const wxSize& size, int flag = 0);
    // A caption, not a control: the keyboard focus passes it by (an empty panel would
    // take it, first of all, and show nowhere that it has it).
    bool AcceptsFocus() const override { return false; }
    void SetLabel(const wxString& text) override;
    wxString GetLabel() const override { return m_label; }
    void SetSecondText(const wxString& text) { m_secondText = text; }
    void SetBorders(int sides, const wxColour& top, const wxColour& bottom, const wxColour& left,
                    const wxColour& right);
    void SetIconMargin(int pixels) { m_iconMargin = pixels; }
    // The label's pixel height after the last render (15, or 12 when it did not fit).
    int GetLabelPixelHeight() const { return m_labelHeight; }

private:
    void Init();
    void Render();
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    wxRect IconRect() const;

    wxPoint m_shadowOffset;
    wxString m_label, m_secondText;
    wxColour m_text, m_shadow, m_background;
    int m_borders = 0;
    wxColour m_top, m_bottom, m_left, m_right;
    wxBitmap m_labelBitmap;
    wxImage m_backgroundImage;
    wxBitmap m_icon;
    int m_iconMargin = 9;
    bool m_iconPressed = false;
    wxPoint m_pressPoint;
    int m_labelHeight = 15;
};
