// The preview's pictures and cursors: the tool cursors, the control point's marker, knobs,
// label box and cursors, the loupe's pin button and the tool bar's icons. Painted with the
// skins (SkinArt) once the toolkit runs.
#pragma once

#include <string>

#include <wx/bitmap.h>
#include <wx/cursor.h>

namespace PreviewArt {

// Adds the painter to the skin build; call before SkinArt::Build. Repeated calls add it once.
void Register();

// Cursor pictures (masked images): "PreviewCursor.1" … "PreviewCursor.6" (16 x 16), and the
// control point's "ControlPoint.cursor.move" and "ControlPoint.cursor.duplicate" (12 x 21).
// A cursor from one of them with its hot spot; the standard arrow before the build.
wxCursor Cursor(const std::string& name, int hotX, int hotY);
// Preview cursor `index` 1 … 6 with its hot spot; 0 and others give the standard arrow.
wxCursor ToolCursor(int index);
wxPoint ToolCursorHotSpot(int index);

// A picture as a bitmap (grey pictures with their transparency); an empty bitmap before the build.
wxBitmap Bitmap(const std::string& name);

}  // namespace PreviewArt
