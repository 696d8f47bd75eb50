#include "controls/FontHelper.h"

#include <cstdlib>

wxString FontHelper::InstalledFace(const wxString& face) {
    if (face.IsEmpty() || face.CmpNoCase("Arial") == 0) return "Liberation Sans";
    return face;
}

wxFont FontHelper::MakeFont(int pixelHeight, bool bold, const wxString& face,
                            bool italic) {
    wxFontInfo info(wxSize(0, std::abs(pixelHeight)));
    info.FaceName(InstalledFace(face)).Family(wxFONTFAMILY_SWISS);
    if (bold) info.Bold();
    if (italic) info.Italic();
    return wxFont(info);
}

wxFont FontHelper::DefaultControlFont() { return MakeFont(kDefaultControlFontHeight); }
