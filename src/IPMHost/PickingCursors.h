// The cursors of the main window's picking tools: the colour eyedropper, the position
// picker, the add-point cross and the loupe's pin. Painted here as small images with
// transparency: black outlines around white strokes, readable on light and dark pictures.
#pragma once

#include "IPMHost/MainWindowControlChanges.h"

#include <wx/gdicmn.h>
#include <wx/image.h>

struct PickingCursorPicture {
    wxImage image;
    wxPoint hotSpot;
};

// Eyedropper 16 x 16 at (1, 13), position picker 17 x 17 at (8, 8), add point 21 x 21 at
// (10, 10), pin 16 x 16 at (4, 11).
PickingCursorPicture PickingCursorImage(PickingCursor cursor);
