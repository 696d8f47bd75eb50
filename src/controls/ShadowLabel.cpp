/*
 * Paints a panel with a large and a small text, an optional shadow and an optional icon at the
 * right that works as a button. Render draws it all into one bitmap, which the first successful
 * paint creates and later paints copy to the window. SetLabel and SetBorders store their values,
 * draw the bitmap anew and ask for a repaint. The mouse handler turns a click on the icon into a
 * queued button event.
 */
#include "controls/ShadowLabel.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>

#include "controls/FontHelper.h"
#include "controls/MouseEvents.h"

ShadowLabel::ShadowLabel(wxWindow* parent, wxWindowID id, const wxString& label, const wxString& secondText,
                         const wxColour& background, const wxColour& text, const wxColour& shadow,
                         const wxPoint& offset, int)
    : m_shadowOffset(offset), m_label(label), m_secondText(secondText), m_text(text), m_shadow(shadow),
      m_background(background) {
    wxPanel::Create(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxTAB_TRAVERSAL, "panel");
    Init();
}

ShadowLabel::ShadowLabel(wxWindow* parent, wxWindowID id, const wxString& label, const wxString&,
                         const wxImage& background, const wxColour& text, const wxColour& shadow,
                         const wxPoint& offset, const wxSize& size, int)
    : m_shadowOffset(offset), m_label(label), m_text(text), m_shadow(shadow), m_backgroundImage(background) {
    wxPanel::Create(parent, id, wxDefaultPosition, size, wxBORDER_NONE | wxTAB_TRAVERSAL, "panel");
    Init();
}

ShadowLabel::ShadowLabel(wxWindow* parent, wxWindowID id, const wxString& label, const wxString&,
                         const wxImage& background, const wxBitmap& icon, const wxColour& text,
                         const wxColour& shadow, const wxPoint& offset, const wxSize& size, int)
    : m_shadowOffset(offset), m_label(label), m_text(text), m_shadow(shadow), m_backgroundImage(background),
      m_icon(icon) {
    wxPanel::Create(parent, id, wxDefaultPosition, size, wxBORDER_NONE | wxTAB_TRAVERSAL, "panel");
    Init();
}

void ShadowLabel::Init() {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &ShadowLabel::OnPaint, this);
    controls::BindClickMouseEvents(this, &ShadowLabel::OnMouse, this);
    // When the capture is taken away in mid-press, clearing the flag keeps a later release from
    // counting as a click.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_iconPressed = false; });
}

void ShadowLabel::SetLabel(const wxString& text) {
    m_label = text;
    Render();
    Refresh(false);
}

void ShadowLabel::SetBorders(int sides, const wxColour& top, const wxColour& bottom, const wxColour& left,
                             const wxColour& right) {
    m_borders = sides;
    m_top = top;
    m_bottom = bottom;
    m_left = left;
    m_right = right;
    Render();
    Refresh(false);
}

void ShadowLabel::Render() {
    // Before the first paint there is no bitmap; the setters' values are already stored and get
    // drawn when OnPaint makes one.
    if (!m_labelBitmap.IsOk()) return;
    const int W = m_labelBitmap.GetWidth(), H = m_labelBitmap.GetHeight();
    wxMemoryDC dc(m_labelBitmap);
    if (m_background.IsOk()) {
        dc.SetPen(wxPen(m_background));
        dc.SetBrush(wxBrush(m_background));
        dc.DrawRectangle(1, 1, W - 2, H - 2);
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        // An edge not asked for, or without a valid colour, is drawn in the background colour,
        // which also wipes an earlier line. Top and bottom follow left, so they own the shared
        // corner pixels.
        auto edge = [&](int bit, const wxColour& colour, int x, int y, int w, int h) {
            const wxColour c = (m_borders & bit) && colour.IsOk() ? colour : m_background;
            dc.SetPen(wxPen(c));
            dc.SetBrush(wxBrush(c));
            dc.DrawRectangle(x, y, w, h);
        };
        edge(wxLEFT, m_left, 0, 0, 1, H);
        edge(wxTOP, m_top, 0, 0, W, 1);
        edge(wxBOTTOM, m_bottom, 0, H - 1, W, 1);
    } else if (m_backgroundImage.IsOk() && m_backgroundImage.GetHeight() == H) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        // Row y takes its colour from image pixel (0, y), hence the test for equal heights; a
        // strip one pixel wide is enough for any width.
        for (int y = 0; y < H; ++y) {
            dc.SetBrush(wxBrush(wxColour(m_backgroundImage.GetRed(0, y), m_backgroundImage.GetGreen(0, y),
                                         m_backgroundImage.GetBlue(0, y))));
            dc.DrawRectangle(0, y, W, 1);
        }
    }
    int iconWidth = 0;
    if (m_icon.IsOk()) {
        iconWidth = m_icon.GetWidth() + m_iconMargin;
        dc.DrawBitmap(m_icon, W - iconWidth, (H - m_icon.GetHeight()) / 2, true);
    }
    wxFont font = FontHelper::MakeFont(15);
    dc.SetFont(font);
    m_labelHeight = 15;
    // The text starts at 20, so 25 leaves 5 pixels free after it. With W 300 and iconWidth 20, a
    // label wider than 255 pixels gets the smaller font.
    if (dc.GetTextExtent(m_label).x + 25 + iconWidth > W) {
        font = FontHelper::MakeFont(12);
        dc.SetFont(font);
        m_labelHeight = 12;
    }
    const int x = 20;
    // For H 60 the label's top is 36 - 2 = 34, or 35 in the smaller font, and the second text's is
    // 40 - 18 = 22.
    const int labelY = H * 3 / 5 - 2 - (m_labelHeight == 12 ? -1 : 0);
    const int secondY = H * 2 / 3 - 18;
    const wxFont small = FontHelper::MakeFont(9);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    auto texts = [&](const wxColour& colour, int dx, int dy) {
        dc.SetTextForeground(colour);
        dc.SetFont(font);
        dc.DrawText(m_label, x + dx, labelY + dy);
        dc.SetFont(small);
        dc.DrawText(m_secondText, x + dx, secondY + dy);
    };
    // The shadow goes first so that the text covers it where they overlap.
    if (m_shadowOffset != wxPoint(0, 0)) texts(m_shadow, m_shadowOffset.x, m_shadowOffset.y);
    texts(m_text, 0, 0);
}

void ShadowLabel::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    if (!m_labelBitmap.IsOk()) {
        const wxSize size = GetClientSize();
        // An empty window leaves the bitmap unmade, so a later paint tries again.
        if (size.x <= 0 || size.y <= 0) return;
        m_labelBitmap = wxBitmap(size.x, size.y, 24);
        Render();
    }
    dc.DrawBitmap(m_labelBitmap, 0, 0, false);
}

// Repeats the icon's place from Render, so the two must change together. Three more pixels on each
// side make a 16 by 16 icon answer to 22 by 22.
wxRect ShadowLabel::IconRect() const {
    const wxSize size = GetClientSize();
    return wxRect(size.x - m_icon.GetWidth() - m_iconMargin, (size.y - m_icon.GetHeight()) / 2, m_icon.GetWidth(),
                  m_icon.GetHeight())
        .Inflate(3);
}

void ShadowLabel::OnMouse(wxMouseEvent& event) {
    event.Skip();
    if (!m_icon.IsOk()) return;
    // A press anywhere on the label is captured, so its release arrives even from outside the
    // window; whether it was on the icon is judged then.
    if (event.LeftDown() && !m_iconPressed) {
        if (!HasCapture()) CaptureMouse();
        m_iconPressed = true;
        m_pressPoint = event.GetPosition();
    } else if (event.LeftUp() && m_iconPressed) {
        if (HasCapture()) ReleaseMouse();
        m_iconPressed = false;
        const wxRect icon = IconRect();
        // Press and release must both hit the icon. The queue owns the event and delivers it after
        // this handler has returned; listeners can tell it by wxID_ABOUT.
        if (icon.Contains(m_pressPoint) && icon.Contains(event.GetPosition()))
            wxQueueEvent(GetEventHandler(), new wxCommandEvent(wxEVT_BUTTON, wxID_ABOUT));
    }
}
