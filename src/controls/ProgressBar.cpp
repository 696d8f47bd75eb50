/*
 * Draws a progress bar as an off-screen picture that is copied to the window in one step. The
 * setters compare the new value with the stored one and go through Repaint only on a change, so
 * setting the same value again neither redraws nor raises the repaint count. A paint event then
 * has Render build the bar from the stored fraction, label and skin pieces at the current client
 * size.
 */
#include "controls/ProgressBar.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>

#include <algorithm>

#include "controls/ControlLogic.h"
#include "controls/SkinArt.h"
#include "controls/SkinSets.h"
#include "controls/SkinSource.h"

ProgressBar::ProgressBar(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    wxControl::Create(parent, id, pos, size, wxBORDER_NONE, wxDefaultValidator, "control");
    m_font = controls::ControlFont();
    if (SkinArt::IsBuilt()) {
        m_gradient = SkinSets::Get().progressBar.fill;
        m_end = SkinSets::Get().progressBar.end;
    }
    // The extra row is the dark line that Render puts on top: without a gradient this gives 18 + 1
    // = 19. Equal minimum and maximum fix the height while the width stays free.
    const int H = (m_gradient.IsOk() ? m_gradient.GetHeight() : 18) + 1;
    if (size != wxDefaultSize) SetInitialSize(size);
    SetMinSize(wxSize(10, H));
    SetMaxSize(wxSize(-1, H));
    Bind(wxEVT_PAINT, &ProgressBar::OnPaint, this);
}

void ProgressBar::Repaint() {
    ++m_repaints;
    Refresh(false);
}

void ProgressBar::SetValue(double fraction) {
    if (fraction == m_value) return;
    m_value = fraction;
    Repaint();
}

void ProgressBar::SetValue(int done, int total) { SetValue(controls::ProgressFraction(done, total)); }

void ProgressBar::SetLabel(const wxString& label) {
    if (label == m_label) return;
    m_label = label;
    Repaint();
}

void ProgressBar::SetLabel(const wxString& text, const wxColour& colour) {
    if (text == m_label && colour == m_labelColour) return;
    m_label = text;
    m_labelColour = colour;
    Repaint();
}

void ProgressBar::SetLabelColour(const wxColour& colour) {
    if (colour == m_labelColour) return;
    m_labelColour = colour;
    Repaint();
}

wxBitmap ProgressBar::Render(int w, int h) const {
    wxBitmap buffer(std::max(w, 1), std::max(h, 1));
    wxMemoryDC dc(buffer);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(skin::colour::kLineDark));
    dc.DrawRectangle(0, 0, w, 1);
    const wxColour track = skin::colour::kProgressTrack;
    if (m_value <= 0) {
        dc.SetBrush(wxBrush(track));
        dc.DrawRectangle(0, 1, w, h - 1);
    } else {
        const int E = m_end.IsOk() ? m_end.GetWidth() : 7;
        const int c = controls::ProgressFilledWidth(w, m_value);
        // The track starts behind the end piece: with w 200, c 100 and E 7 it covers 107 to 199.
        // At c 195 no track is left and the bitmap's edge cuts the end piece.
        if (c + E < w) {
            dc.SetBrush(wxBrush(track));
            dc.DrawRectangle(c + E, 1, w - c - E, h - 1);
        }
        if (m_gradient.IsOk()) {
            for (int r = 0; r < m_gradient.GetHeight(); ++r) {
                dc.SetBrush(wxBrush(wxColour(m_gradient.GetRed(0, r), m_gradient.GetGreen(0, r), m_gradient.GetBlue(0, r))));
                dc.DrawRectangle(0, r + 1, std::min(c, w), 1);
            }
        }
        if (m_end.IsOk() && c < w) dc.DrawBitmap(m_end, c, 1, false);
    }
    if (!m_label.empty()) {
        dc.SetFont(m_font);
        dc.SetTextForeground(m_labelColour.IsOk() ? m_labelColour : *wxWHITE);
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        wxCoord tw = 0, th = 0;
        dc.GetTextExtent(m_label, &tw, &th);
        dc.DrawText(m_label, 11, (h - th) / 2);
    }
    dc.SelectObject(wxNullBitmap);
    return buffer;
}

void ProgressBar::OnPaint(wxPaintEvent&) {
    // The paint DC must be created even when nothing is drawn, or Windows keeps the area invalid
    // and goes on sending paint events.
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    if (size.x <= 0 || size.y <= 0) return;
    dc.DrawBitmap(Render(size.x, size.y), 0, 0, false);
}
