/*
 * Remembers each object's last drawn rectangle, using its address only as a key.
 */
#include "preview/PreviewOverlayRects.h"

void PreviewOverlayRects::Drawn(const PreviewChildObject* child, const wxRect& drawing) {
    if (drawing.IsEmpty()) drawn_.erase(child);
    else drawn_[child] = drawing;
}

std::optional<wxRect> PreviewOverlayRects::Dirty(const PreviewChildObject* child, const wxRect& now) const {
    const auto was = drawn_.find(child);
    if (was == drawn_.end() || now.IsEmpty()) return std::nullopt;
    // A copy: wxRect::Union changes the rectangle it is called on.
    wxRect dirty = was->second;
    dirty.Union(now);
    // A 4 x 4 drawing moved from (10, 10) to (20, 10) gives 14 x 4 joined, and (8, 8) with 18 x 8
    // grown.
    dirty.Inflate(2, 2);
    return dirty;
}
