/*
 * Shows one of two bitmaps at the top left corner and fills the rest with the background colour.
 * m_second picks the bitmap for both the best size and the painting. A left press is turned into a
 * button event for the parent.
 */
#include "controls/ImagePanel.h"

#include <wx/dcclient.h>

#include "controls/MouseEvents.h"

ImagePanel::ImagePanel(wxWindow* parent, wxWindowID id, const wxBitmap& first, const wxBitmap& second,
                       const wxPoint& pos, const wxSize& size, long style)
    : m_first(first), m_bitmapSecond(second) {
    wxPanel::Create(parent, id, pos, size, style, "panel");
    Init(size);
}

ImagePanel::ImagePanel(wxWindow* parent, wxWindowID id, const wxImage& first, const wxImage& second,
                       const wxPoint& pos, const wxSize& size, long style)
    : m_first(first.IsOk() ? wxBitmap(first) : wxBitmap()), m_bitmapSecond(second.IsOk() ? wxBitmap(second) : wxBitmap()) {
    wxPanel::Create(parent, id, pos, size, style, "panel");
    Init(size);
}

void ImagePanel::Init(const wxSize& size) {
    // OnPaint fills the area around the picture itself, so background erasing is turned off to
    // prevent flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (size != wxDefaultSize) SetMinSize(size);
    Bind(wxEVT_PAINT, &ImagePanel::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    controls::BindClickMouseEvents(this, [this](wxMouseEvent& e) {
        if (e.GetEventType() != wxEVT_LEFT_DOWN) return;
        wxCommandEvent click(wxEVT_BUTTON, GetId());
        click.SetEventObject(this);
        // The event goes straight to the parent's handler, so a button handler bound to the panel
        // itself does not see it. It is handled before this call returns.
        if (GetParent()) GetParent()->GetEventHandler()->ProcessEvent(click);
    });
    // The toolkit complains if a window loses the mouse capture without handling this event.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [](wxMouseCaptureLostEvent&) {});
}

wxSize ImagePanel::DoGetBestSize() const {
    const wxBitmap& b = m_second ? m_bitmapSecond : m_first;
    return b.IsOk() ? b.GetSize() : wxSize(10, 10);
}

void ImagePanel::SetAlternate(bool second) {
    if (second == m_second) return;
    m_second = second;
    // Counts real changes of picture, not paint events. The new picture is only repainted; no new
    // layout is asked for.
    ++m_repaints;
    Refresh(false);
}

void ImagePanel::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const wxSize client = GetClientSize();
    const wxBitmap& b = m_second ? m_bitmapSecond : m_first;
    const int bw = b.IsOk() ? b.GetWidth() : 0, bh = b.IsOk() ? b.GetHeight() : 0;
    dc.SetPen(wxPen(GetBackgroundColour()));
    dc.SetBrush(wxBrush(GetBackgroundColour()));
    // A 60 by 40 picture in a 100 by 80 panel leaves a 60 by 40 area below and a 40 by 80 strip at
    // the right. With no picture the second rectangle covers the whole panel.
    dc.DrawRectangle(0, bh, bw, client.y - bh);
    dc.DrawRectangle(bw, 0, client.x - bw, client.y);
    if (b.IsOk()) dc.DrawBitmap(b, 0, 0, true);
}
