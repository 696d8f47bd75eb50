// The preview's pictures and cursors: the tool cursors, the control point's marker, knobs,
// label box and cursors, the loupe's pin button and the tool bar's icons. Painted with the
// skins (SkinArt) once the toolkit runs.
#pragma once

#include <wx/bitmap.h>
#include <wx/cursor.h>

#include "controls/PictureNames.h"

namespace PreviewArt {

// Adds the painter to the skin build; call before SkinArt::Build. Repeated calls add it once.
void Register();

// Cursor pictures (masked images): the tools' pictures::PreviewCursor (16 x 16), and the
// control point's ControlPoint::cursorMove and cursorDuplicate (12 x 21). A cursor from one
// of them with its hot spot; the standard arrow before the build.
wxCursor Cursor(PictureName name, int hotX, int hotY);
// The separator's move cursors: Separator::cursorLeftRight (hot spot 7, 6) and cursorUpDown
// (6, 7). Its pictures: Preview::separatorEndTop and separatorEndSide (17 x 14, every
// appearance) and Preview::separatorHandleTop and separatorHandleSide (17 x 20).
// Preview cursor `index` 1 … 6 with its hot spot; 0 and others give the standard arrow.
wxCursor ToolCursor(int index);
wxPoint ToolCursorHotSpot(int index);

// A picture as a bitmap (grey pictures with their transparency); an empty bitmap before the build.
wxBitmap Bitmap(PictureName name);

// The tab the captions stand on under the pane frame's right end, made of the appearance's
// pane-frame pictures: `interior` of `background` with the frame's shadow strips down its
// left and right and along its bottom, the two lower corner pieces, and the left strip
// meeting the frame's bottom strip (the darker of the two) where it leaves the frame.
// Size: interior plus 10 on the left, right and bottom. An empty image before the build.
wxImage CaptionTab(int appearance, wxSize interior, const wxColour& background);

}  // namespace PreviewArt
