/*
 * Paints a horizontal strip by stretching the first pixel column of a skin image across the
 * panel's width, one row at a time. The image's height also fixes the panel's, so the image is
 * loaded before Create asks for its size.
 */
#include "dialogs/TopPanel.h"

#include <wx/dcbuffer.h>

#include "controls/Palette.h"
#include "controls/SkinSets.h"

TopPanel::TopPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, const wxString& name)
    : background_(SkinSets::Get().topPanel) {
    // Painted in full by OnPaint; no erasing, so the strip never flickers.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, id, pos, wxSize(size.GetWidth(), background_.GetHeight()), wxBORDER_NONE, name);
    SetBackgroundColour(skin::colour::kPanel);
    SetMinSize(wxSize(-1, background_.GetHeight()));
    SetMaxSize(wxSize(-1, background_.GetHeight()));
    Bind(wxEVT_PAINT, &TopPanel::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
}

void TopPanel::DoSetSize(int x, int y, int width, int height, int sizeFlags) {
    // wxDefaultCoord passes through, as it can mean "leave the height alone". The IsOk test keeps
    // an image that failed to load from forcing its height on the panel.
    if (background_.IsOk() && height != wxDefaultCoord) height = background_.GetHeight();
    wxPanel::DoSetSize(x, y, width, height, sizeFlags);
}

void TopPanel::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const int width = GetClientSize().GetWidth();
    dc.SetPen(*wxTRANSPARENT_PEN);
    for (int row = 0; row < background_.GetHeight(); ++row) {
        dc.SetBrush(wxBrush(wxColour(background_.GetRed(0, row), background_.GetGreen(0, row), background_.GetBlue(0, row))));
        dc.DrawRectangle(0, row, width, 1);
    }
}
