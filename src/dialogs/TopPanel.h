// The strip behind the preview's tool bar: a fixed 24-pixel height and a dark vertical
// gradient under its children.
#pragma once

#include <wx/image.h>
#include <wx/panel.h>

class TopPanel : public wxPanel {
public:
    TopPanel(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxDefaultSize, const wxString& name = wxPanelNameStr);

    // The panel itself never takes the keyboard focus; its children may.
    bool AcceptsFocus() const override { return false; }

    int GradientHeight() const { return background_.GetHeight(); }

protected:
    // Any height asked for becomes the gradient's height; widths are free.
    void DoSetSize(int x, int y, int width, int height, int sizeFlags = wxSIZE_AUTO) override;

private:
    void OnPaint(wxPaintEvent& event);

    wxImage background_;
};
