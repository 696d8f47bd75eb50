/*
 * Turns the untyped number and pointer of a preview's notification into typed fields by its code,
 * and decides what a rectangle selection does to one object.
 */
#include "preview/PreviewNotice.h"

namespace T = PreviewTools;

// The code alone decides the cast, so each case must match what the sender passes. Null data
// leaves the optional fields empty.
PreviewNotice DecodePreviewNotice(int code, long extra, void* data) {
    PreviewNotice n;
    n.code = code;
    switch (code) {
        case T::kNotifyZoom:
            if (data) {
                const auto* zoom = static_cast<const int*>(data);
                n.zoom = PreviewGeometry::Zoom{zoom[0], zoom[1]};
            }
            n.fit = extra == PreviewGeometry::kFitZoom;
            break;
        case T::kNotifyRectSelect:
            if (data) n.band = *static_cast<const wxRect*>(data);
            n.alt = (extra & T::kAlt) != 0;
            n.shift = (extra & T::kShift) != 0;
            break;
        case T::kNotifyMoveSelected:
            if (data) n.offset = *static_cast<const wxPoint*>(data);
            break;
        case T::kNotifyRightDown:
        case T::kNotifyCustomDown:
        case T::kNotifyCustomDrag:
        case T::kNotifyCustomUp:
            if (data) n.imagePoint = *static_cast<const wxPoint*>(data);
            n.onImage = extra != 0;
            break;
        // The other cases copy the value; this one keeps the sender's pointer, because the handler
        // writes its copy through it.
        case T::kNotifyDuplicate: n.dragged = static_cast<PreviewChildObject**>(data); break;
        default: break;
    }
    return n;
}

BandChange RectangleSelection(bool inside, bool alt, bool shift) {
    if (inside) {
        if (!alt) return BandChange::Select;
        return shift ? BandChange::Deselect : BandChange::Keep;
    }
    // Outside the band Alt and Shift together also keep the object; inside, the same keys deselect
    // it.
    return alt || shift ? BandChange::Keep : BandChange::Deselect;
}
