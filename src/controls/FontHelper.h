// One place where the controls get their fonts. The windows were laid out for
// "Arial" at given pixel heights; Liberation Sans has Arial's metrics, and GTK's
// default font is larger than the layouts allow, so every control asks here.
// A layout's pixel height is its size at the desktop's usual 96 dpi: where the desktop
// asks for larger text (DesktopSettings::TextScale), every font is that much larger, as
// GTK's own are, and so are the layouts that hold text (Scaled).
#pragma once

#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

class wxStaticText;

struct FontHelper {
    // The face that is installed for `face`: "Arial" (any case) becomes "Liberation Sans".
    static wxString InstalledFace(const wxString& face);

    // A font of `pixelHeight` pixels (character height) at 96 dpi, times the desktop's text
    // scale. A negative height, as the layouts store it, means the same size: its magnitude
    // is used.
    static wxFont MakeFont(int pixelHeight, bool bold = false, const wxString& face = "Arial",
                           bool italic = false);
    // A font of `points` points as at 96 dpi, times the desktop's text scale.
    static wxFont MakePointFont(double points, bool bold = false, const wxString& face = "Arial");

    // The default control font: 11 px Liberation Sans.
    static wxFont DefaultControlFont();
    static constexpr int kDefaultControlFontHeight = 11;

    // A layout's length (a row's height, a box's width) that holds text, at the desktop's text
    // scale: itself at 100 %, rounded to the nearest pixel above.
    static int Scaled(int pixels);
    static wxSize Scaled(const wxSize& size);
    static double TextScale();

    // Gives a label the size of its text in its own font. Until a label is first shown the
    // toolkit measures it in the toolkit's default font (at larger desktop text half as large
    // again as ours) and keeps that measure until something asks anew: a layout made before the
    // window showed took the larger size or its own, as the toolkit's style updates came before
    // or after it, so a start now and then opened wider, or with taller rows and a scroll bar.
    static void SizeLabelToText(wxStaticText* label);
};
