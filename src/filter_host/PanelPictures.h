// The pictures of the generated panels and their name bar, painted with the skins
// (pictures::FilterPanel), and the conversion of the filters' module bitmaps into toolkit ones.
#pragma once

#include <wx/bitmap.h>

// Three looks of an icon button.
struct PanelIcons {
    wxBitmap normal, hover, on;
};

class PanelPictures {
public:
    // Adds the painter to the skin build; call before SkinArt::Build. Repeated calls add it
    // once. The program adds it when it loads this file; a test that paints the skins without
    // the panels calls it.
    static void Register();
    // 18 x 27: the name bar's arrows.
    static const PanelIcons& PreviousArrow();
    static const PanelIcons& NextArrow();
    // 19 x 17: the control-point button, the colour eyedropper and the position picker.
    static const PanelIcons& ControlPointButton();
    static const PanelIcons& ColourPicker();
    static const PanelIcons& CoordinatePicker();
};

// Makes the filters' bitmap parameters hold toolkit bitmaps: each module bitmap becomes
// one shared bitmap for the process. Idempotent; needs the toolkit.
void InstallPanelBitmapConverter();
// Paints every shared bitmap made so far anew from its module bitmap, after a filter's
// pictures were painted over them.
void RefreshConvertedBitmaps();
