/*
 * Shows a fixed caption by building one TextBitmap in the constructor and copying its bitmap to
 * the window's top left corner on each paint, with the control's best size taken from that same
 * bitmap.
 */
#include "controls/StaticLayoutText.h"

#include <wx/dcbuffer.h>

#include "controls/BaseButton.h"
#include "controls/TextBitmap.h"

StaticLayoutText::StaticLayoutText(wxWindow* parent, wxWindowID id, const wxString& label, const wxColour& colour,
                                   const wxPoint& pos, const wxSize& size, bool extraDescent) {
    // wxAutoBufferedPaintDC in the paint handler requires this background style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    wxControl::Create(parent, id, pos, wxDefaultSize, wxBORDER_NONE, wxDefaultValidator, "control");
    m_text = std::make_unique<TextBitmap>(label, colour, GetFont(), false, 10.5, 4, 5, 6, extraDescent);
    if (size != wxDefaultSize) SetSize(size);
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxAutoBufferedPaintDC dc(this);
        const wxSize client = GetClientSize();
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(EffectiveBackgroundColour(this)));
        dc.DrawRectangle(0, 0, client.x, client.y);
        const wxBitmap text = m_text->GetBitmap();
        if (text.IsOk()) dc.DrawBitmap(text, 0, 0, true);
    });
}

// Defined here because the header only forward-declares TextBitmap, and unique_ptr needs the
// complete type to delete it.
StaticLayoutText::~StaticLayoutText() = default;

wxBitmap StaticLayoutText::GetTextBitmap() const { return m_text->GetBitmap(); }

wxSize StaticLayoutText::DoGetBestSize() const {
    const wxBitmap text = m_text->GetBitmap();
    // Falls back to one pixel so the best size stays valid without a bitmap.
    const wxSize best = text.IsOk() ? text.GetSize() : wxSize(1, 1);
    CacheBestSize(best);
    return best;
}
