// How a preview shows its image, as one value: the image and visible rectangles, the zoom
// with its display mode and factor, the scroll offset, the view mode and the panes laid out
// for them. The window keeps one and changes it through the placement calls below; the tools
// read it to turn pointer positions into image points. Free of windows: tested without a
// display.
#pragma once

#include <vector>

#include <wx/gdicmn.h>

#include "preview/PreviewChildObject.h"
#include "preview/PreviewGeometry.h"

struct PreviewViewState {
    using Zoom = PreviewGeometry::Zoom;

    wxRect imageRect;      // the filter rectangle, image pixels; empty without an image
    wxRect visibleRect;    // the part shown, image pixels
    wxPoint scrollOffset;  // display pixels of the first visible image pixel left of / above the pane
    Zoom zoom;             // num display pixels for den image pixels; one of them is 1
    double factor = 1.0;   // the free zoom's extra scale; 1.0 in the other display modes
    int displayMode = PreviewGeometry::kFixedZoom;
    int viewMode = PreviewGeometry::kViewFiltered;           // PreviewGeometry::ViewMode
    int orientation = PreviewGeometry::kPanesLeftRight;  // of kViewSideBySide
    bool captions = false;  // captions and frame enabled (half the pane gap widens pane 1's side)
    wxSize available;      // the client size left for one pane
    wxRect pane1, pane2;   // client rectangles of the panes; pane 2 empty for a single pane
    wxRect toggle;         // the orientation toggle in the gap of kViewSideBySide

    // ---- Placement: the value changes only here and in the preview's plain assignments ----

    // The zoom made valid for the image (1:1 without one; table entries; fit), the free
    // zoom's factor quantised to it.
    void NormaliseZoom(Zoom requested, bool imageOpen, const std::vector<Zoom>& table);
    // The visible rectangle and scroll offset that put image point (x, y) where the
    // alignment bits say; nothing visible without an image.
    void Place(double x, double y, int flags, bool imageOpen);
    // The panes and the toggle for the visible rectangle at the zoom.
    void LayoutPanes(const PreviewGeometry::LayoutInput& in);

    // ---- Reading ----

    bool SideBySide() const { return PreviewGeometry::PanesSideBySide(viewMode); }
    bool LeftRight() const { return PreviewGeometry::PanesLeftRight(viewMode, orientation); }
    const wxRect& Pane(int pane) const { return pane == 2 ? pane2 : pane1; }
    // The pane a client point belongs to by position: pane 2 from its start less half the gap.
    int PaneAt(wxPoint client) const;
    // Hit result of the area alone (PreviewTools::Hit): a pane, the toggle, the client, outside.
    int HitArea(wxPoint client, wxSize clientSize) const;
    // The panes with the gap between them: what a change of the picture repaints.
    wxRect ImageArea() const;

    // Image point of a pane point (integer arithmetic, as the tools report points).
    wxPoint PaneToImage(wxPoint pane) const;
    // The same in doubles (where the loupe zooms to).
    wxRealPoint PaneToImageExact(wxRealPoint pane) const;
    // The same through the free zoom's factor, truncated (the custom tool's points).
    wxPoint PaneToImageScaled(wxPoint pane) const;
    // Pane position of an image point's top-left.
    wxPoint ImageToPane(wxPoint image) const;
    // Pane rectangle showing an image rectangle, clipped to the visible part.
    wxRect DisplayRect(const wxRect& image) const;
    // Image distance of a display distance (zoom only, truncated).
    wxPoint DisplayToImageDistance(wxPoint d) const {
        return wxPoint(d.x * zoom.den / zoom.num, d.y * zoom.den / zoom.num);
    }

    // The image point under the middle of pane 1.
    wxRealPoint Centre() const;
    bool IsScrollable() const {
        return visibleRect.width < imageRect.width || visibleRect.height < imageRect.height;
    }

    // What overlay objects are told when drawn (no display factor) and on mouse calls.
    PreviewViewInfo DrawingInfo() const;
    PreviewViewInfo MouseInfo(int modifiers) const;
};
