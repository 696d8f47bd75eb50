/*
 * Keeps an image's zoom, visible part, scroll offset and panes, and converts points between pane
 * and image. A new view is built in order: NormaliseZoom sets zoom and factor, Place uses them for
 * the visible rectangle, and LayoutPanes sizes the panes from that. The conversions read these
 * stored values, so their answers belong to the last placement.
 */
#include "preview/PreviewViewState.h"

#include "preview/PreviewTools.h"

namespace G = PreviewGeometry;

void PreviewViewState::NormaliseZoom(Zoom requested, bool imageOpen, const std::vector<Zoom>& table) {
    const int fitDen = imageOpen ? G::FitDenominator(imageRect.GetSize(), available) : 1;
    zoom = G::NormaliseZoom(requested, imageOpen, table, fitDen);
    // Comes after the zoom, because the factor is quantised to the new denominator.
    factor = G::QuantiseDisplayFactor(displayMode, factor, zoom.den);
}

void PreviewViewState::Place(double x, double y, int flags, bool imageOpen) {
    if (!imageOpen) {
        visibleRect = wxRect();
        scrollOffset = wxPoint();
        return;
    }
    const G::ViewPlacement p = G::PlaceView(x, y, flags, imageRect, available, zoom, displayMode, factor);
    visibleRect = p.visible;
    scrollOffset = p.scrollOffset;
}

void PreviewViewState::LayoutPanes(const G::LayoutInput& in) {
    const G::PaneLayout l = G::LayoutPanes(in, visibleRect.GetSize(), available, zoom, factor, wxSize(15, 15));
    pane1 = l.pane1;
    pane2 = l.pane2;
    toggle = l.toggle;
}

int PreviewViewState::PaneAt(wxPoint client) const {
    if (!SideBySide()) return 1;
    // Only the axis the panes are split on counts, so a point outside both panes still gets a
    // pane; with captions pane 2 starts one pixel early.
    const int half = captions ? 1 : 0;
    if (LeftRight()) return client.x >= pane2.x - half ? 2 : 1;
    return client.y >= pane2.y - half ? 2 : 1;
}

int PreviewViewState::HitArea(wxPoint client, wxSize clientSize) const {
    namespace T = PreviewTools;
    if (pane1.Contains(client)) return T::kHitPane;
    if (SideBySide()) {
        if (pane2.Contains(client)) return T::kHitPane;
        if (toggle.Contains(client)) return T::kHitToggle;
    }
    return wxRect(clientSize).Contains(client) ? T::kHitClient : T::kHitOutside;
}

wxRect PreviewViewState::ImageArea() const {
    if (!SideBySide()) return pane1;
    wxRect r = pane1;
    if (LeftRight()) r.width += G::kPaneGap + pane2.width;
    else r.height += G::kPaneGap + pane2.height;
    return r;
}

wxPoint PreviewViewState::PaneToImage(wxPoint p) const {
    // Multiplies before dividing to lose less in integers: at zoom 2:1, 7 display pixels become 3
    // image pixels. The free zoom's factor is left out.
    return wxPoint(visibleRect.x + (p.x + scrollOffset.x) * zoom.den / zoom.num,
                   visibleRect.y + (p.y + scrollOffset.y) * zoom.den / zoom.num);
}

wxRealPoint PreviewViewState::PaneToImageExact(wxRealPoint p) const {
    return wxRealPoint(visibleRect.x + (p.x + scrollOffset.x) * zoom.den / zoom.num,
                       visibleRect.y + (p.y + scrollOffset.y) * zoom.den / zoom.num);
}

wxPoint PreviewViewState::PaneToImageScaled(wxPoint p) const {
    const double f = factor > 0 ? factor : 1.0;
    // The zoom divides in integers before the factor applies: at 2:1 and factor 1.5, 9 display
    // pixels give 4, then 2.67, cut to 2.
    return wxPoint(visibleRect.x + static_cast<int>((p.x + scrollOffset.x) * zoom.den / zoom.num / f),
                   visibleRect.y + static_cast<int>((p.y + scrollOffset.y) * zoom.den / zoom.num / f));
}

wxPoint PreviewViewState::ImageToPane(wxPoint image) const {
    return G::ImageToPane(image, visibleRect, scrollOffset, zoom, displayMode, factor);
}

wxRect PreviewViewState::DisplayRect(const wxRect& image) const {
    return G::DisplayRect(image, visibleRect, scrollOffset, zoom, displayMode, factor);
}

wxRealPoint PreviewViewState::Centre() const {
    return wxRealPoint(G::ViewCentreAxis(visibleRect.x, scrollOffset.x, pane1.width, zoom, displayMode, factor),
                       G::ViewCentreAxis(visibleRect.y, scrollOffset.y, pane1.height, zoom, displayMode, factor));
}

PreviewViewInfo PreviewViewState::DrawingInfo() const {
    PreviewViewInfo v;
    v.imageRect = imageRect;
    v.visibleRect = visibleRect;
    // The scroll offset counts display pixels hidden left and above, so drawing starts at its
    // negative.
    v.offset = wxPoint(-scrollOffset.x, -scrollOffset.y);
    v.num = zoom.num;
    v.den = zoom.den;
    return v;
}

PreviewViewInfo PreviewViewState::MouseInfo(int modifiers) const {
    PreviewViewInfo v = DrawingInfo();
    v.factor = factor;
    v.modifiers = modifiers;
    return v;
}
