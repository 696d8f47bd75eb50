/*
 * Shared rubber band behaviour for the tools: converts client coordinates to those of the pressed
 * pane, then stretches and draws the band there.
 */
#include "preview/PreviewTool.h"

#include "preview/PreviewTools.h"

namespace T = PreviewTools;

wxPoint PreviewTool::PressInPane() const { return mouse_.press.point - View().Pane(mouse_.press.pane).GetTopLeft(); }

void PreviewTool::StretchBand(wxPoint client) {
    PreviewRubberBand& band = mouse_.band;
    // Small movements start nothing; once active, the band ignores the threshold, so dragging back
    // near the press still resizes it.
    if (mouse_.press.hit == T::kHitPane && !band.IsActive() && T::BeyondBandThreshold(mouse_.press.point, client))
        band.Start();
    if (!band.IsActive()) return;
    const wxRect& pane = View().Pane(mouse_.press.pane);
    int cursor = T::kCursorArrow;
    const wxRect dirty = band.StretchTo(PressInPane(), client - pane.GetTopLeft(), pane.GetSize(), &cursor);
    host_.SetCursorIndex(cursor);
    host_.Repaint(wxRect(dirty.GetTopLeft() + pane.GetTopLeft(), dirty.GetSize()));
}

void PreviewTool::DrawBand(wxDC& dc, int pane) const {
    if (mouse_.press.pane == pane) mouse_.band.Draw(dc);
}
