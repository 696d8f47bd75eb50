// A thin line between areas, in one of four colour schemes (0 dark engraved, 1 light
// engraved, 2 dotted on the parent's colour, 3 white engraved), or 4: a custom colour or
// image.
#pragma once

#include <wx/control.h>
#include <wx/image.h>

class Separator : public wxControl {
public:
    Separator(wxWindow* parent, wxWindowID id, int orientation, int scheme, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = "separator");
    Separator(wxWindow* parent, wxWindowID id, int reserved, int orientation, const wxPoint& pos,
              const wxSize& size, const wxColour& colour, const wxImage& image, const wxString& name = "separator");
    bool AcceptsFocus() const override { return false; }
    int GetScheme() const { return m_scheme; }
    static int Thickness(int scheme) { return scheme == 2 ? 1 : 2; }
    wxColour GetParentColour() const;

protected:
    wxSize DoGetBestSize() const override {
        return m_orientation == wxHORIZONTAL ? wxSize(1, m_thickness) : wxSize(m_thickness, 1);
    }

private:
    void Init(const wxSize& size, int thickness);
    int m_thickness = 2;
    void OnPaint(wxPaintEvent& event);
    int m_orientation;
    int m_scheme;
    wxImage m_image;
};
