// One place where the controls get their fonts. The windows were laid out for
// "Arial" at given pixel heights; Liberation Sans has Arial's metrics, and GTK's
// default font is larger than the layouts allow, so every control asks here.
#pragma once

#include <wx/font.h>
#include <wx/string.h>

struct FontHelper {
    // The face that is installed for `face`: "Arial" (any case) becomes "Liberation Sans".
    static wxString InstalledFace(const wxString& face);

    // A font of `pixelHeight` pixels (character height). A negative height, as the layouts
    // store it, means the same size: its magnitude is used.
    static wxFont MakeFont(int pixelHeight, bool bold = false, const wxString& face = "Arial",
                           bool italic = false);

    // The default control font: 11 px Liberation Sans.
    static wxFont DefaultControlFont();
    static constexpr int kDefaultControlFontHeight = 11;
};
