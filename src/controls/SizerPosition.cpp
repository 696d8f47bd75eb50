/*
 * Gives a sizer an item that is flat in one direction and, whenever that item moves along its
 * axis, has the parent redraw the strip between the old and new places. The strip is as thick as
 * the marker size given at construction, not as the window itself.
 */
#include "controls/SizerPosition.h"

#include <wx/dcclient.h>

#include <algorithm>

SizerPosition::SizerPosition(wxWindow* parent, const wxSize& size, bool vertical)
    : m_markerSize(size), m_vertical(vertical) {
    wxControl::Create(parent, wxID_ANY, wxDefaultPosition, wxSize(0, 0), wxBORDER_NONE, wxDefaultValidator,
                      "control");
    // A vertical marker takes no width and a horizontal one no height, so it does not push its
    // neighbours apart.
    SetSize(vertical ? wxSize(0, size.y) : wxSize(size.x, 0));
    SetMinSize(GetSize());
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxPaintDC dc(this);
        dc.SetPen(*wxRED_PEN);
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(GetClientRect());
    });
}

void SizerPosition::DoSetSize(int x, int y, int width, int height, int sizeFlags) {
    // Read before the base call, which overwrites it. A vertical marker 4 wide that moves from x
    // 10 to 30 refreshes from 10 over 4 + 20 = 24 pixels.
    const wxPoint old = GetPosition();
    wxControl::DoSetSize(x, y, width, height, sizeFlags);
    const wxPoint now = GetPosition();
    wxWindow* parent = GetParent();
    if (!parent) return;
    // The marker draws nothing: the parent repaints the band it moved across.
    if (m_vertical && old.x >= 0 && now.x != old.x)
        parent->RefreshRect(wxRect(std::min(old.x, now.x), now.y, m_markerSize.x + std::abs(now.x - old.x),
                                   m_markerSize.y),
                            true);
    else if (!m_vertical && old.y >= 0 && now.y != old.y)
        parent->RefreshRect(wxRect(now.x, std::min(old.y, now.y), m_markerSize.x,
                                   m_markerSize.y + std::abs(now.y - old.y)),
                            true);
}
