// A preview's notification to its parent windows, decoded once: the code with what its
// extra number and client data carry, typed. The preview sends its notifications at once
// with pointers at its own locals (Preview::Notify), so a notice is read while the event is
// handled and never kept. With the rule of a rectangle selection: plain functions, tested
// without a display.
#pragma once

#include <optional>

#include <wx/gdicmn.h>

#include "preview/PreviewGeometry.h"
#include "preview/PreviewTools.h"

class PreviewChildObject;

struct PreviewNotice {
    int code = 0;  // PreviewTools::NotifyCode; another number carries nothing
    // kNotifyZoom: the zoom shown, and whether it fits the image.
    std::optional<PreviewGeometry::Zoom> zoom;
    bool fit = false;
    // kNotifyRectSelect: the band in image pixels and the keys of the press (Alt takes
    // away, Shift adds and remembers the selected objects' positions for a move).
    std::optional<wxRect> band;
    bool alt = false, shift = false;
    // kNotifyMoveSelected: how far the selected objects move, image pixels.
    std::optional<wxPoint> offset;
    // kNotifyRightDown and the custom tool's codes: the image point, and whether it lies on
    // the image.
    std::optional<wxPoint> imagePoint;
    bool onImage = false;
    // kNotifyDuplicate: the preview's slot holding the dragged object; a copy stored there
    // takes the drag over.
    PreviewChildObject** dragged = nullptr;
};

// The notice of a preview's event (its integer, extra number and client data).
PreviewNotice DecodePreviewNotice(int code, long extra, void* data);

// What a rectangle selection does to one object.
enum class BandChange { Keep, Select, Deselect };
// Inside the band an object is selected, kept with Alt and deselected with Alt and Shift;
// outside it is deselected unless Alt or Shift keeps it.
BandChange RectangleSelection(bool inside, bool alt, bool shift);
