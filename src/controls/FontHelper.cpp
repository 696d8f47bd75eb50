#include "controls/FontHelper.h"

#include "controls/DesktopSettings.h"

#include <wx/dcscreen.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <tuple>

namespace {

// The toolkit's own pixel size is a search over whole points measured on the screen, at the
// desktop's resolution: it keeps the pixel height whatever the desktop asks, and at 144 dpi
// rounds 11 px down to 4 points, smaller than at 96 dpi. Here the same search runs as at 96 dpi
// (a point is a third larger than a pixel there), and the font found is then drawn at the
// desktop's resolution times the text scale.
int LineHeight(wxFont font, double points) {
    font.SetFractionalPointSize(points);
    wxScreenDC dc;
    dc.SetFont(font);
    return dc.GetCharHeight();
}

// The largest whole number of points whose line, at 96 dpi, is at most `height` pixels (at least 1).
int PointsAt96(const wxFont& font, int height, double resolution) {
    const double toHere = 96.0 / resolution;  // a size at 96 dpi, as the screen measures it here
    int points = std::max(1, int(std::lround(height * 0.6)));
    if (LineHeight(font, points * toHere) <= height) {
        while (LineHeight(font, (points + 1) * toHere) <= height) ++points;
    } else {
        while (points > 1 && LineHeight(font, --points * toHere) > height) {
        }
    }
    return points;
}

wxFont Face(const wxString& face, bool bold, bool italic) {
    wxFontInfo info(10);
    info.FaceName(FontHelper::InstalledFace(face)).Family(wxFONTFAMILY_SWISS);
    if (bold) info.Bold();
    if (italic) info.Italic();
    return wxFont(info);
}

// `points` as at 96 dpi, drawn at the desktop's resolution and text scale.
void SetPoints(wxFont& font, double points, double resolution) {
    font.SetFractionalPointSize(points * FontHelper::TextScale() * 96.0 / resolution);
}

}  // namespace

wxString FontHelper::InstalledFace(const wxString& face) {
    if (face.IsEmpty() || face.CmpNoCase("Arial") == 0) return "Liberation Sans";
    return face;
}

wxFont FontHelper::MakeFont(int pixelHeight, bool bold, const wxString& face, bool italic) {
    const double resolution = DesktopSettings::TextResolution();
    const int height = std::max(1, std::abs(pixelHeight));
    // The size's search measures on the screen (tens of microseconds), and paint handlers ask
    // for their fonts at every paint: each font is made once for the resolution it is made at.
    using Key = std::tuple<int, bool, bool, wxString, double>;
    static std::map<Key, wxFont> made;
    const Key key{height, bold, italic, face, resolution};
    if (const auto found = made.find(key); found != made.end()) return found->second;
    wxFont font = Face(face, bold, italic);
    SetPoints(font, PointsAt96(font, height, resolution), resolution);
    made.emplace(key, font);
    return font;
}

wxFont FontHelper::MakePointFont(double points, bool bold, const wxString& face) {
    wxFont font = Face(face, bold, false);
    SetPoints(font, points, DesktopSettings::TextResolution());
    return font;
}

wxFont FontHelper::DefaultControlFont() { return MakeFont(kDefaultControlFontHeight); }

double FontHelper::TextScale() { return DesktopSettings::TextScale(); }

int FontHelper::Scaled(int pixels) {
    const double scale = TextScale();
    if (scale == 1.0) return pixels;
    const int magnitude = int(std::ceil(std::abs(pixels) * scale - 1e-9));
    return pixels < 0 ? -magnitude : magnitude;
}

wxSize FontHelper::Scaled(const wxSize& size) {
    return wxSize(size.x < 0 ? size.x : Scaled(size.x), size.y < 0 ? size.y : Scaled(size.y));
}

void FontHelper::SizeLabelToText(wxStaticText* label) {
    wxSize size;
    for (const wxString& line : wxSplit(label->GetLabel(), '\n', '\0')) {
        const wxSize extent = label->GetTextExtent(line.empty() ? wxString(" ") : line);
        size.x = std::max(size.x, extent.x);
        size.y += extent.y;
    }
    // The toolkit's label is a pixel wider than its text's extent: it rounds the width up.
    label->SetMinSize(wxSize(size.x + 1, size.y));
}
