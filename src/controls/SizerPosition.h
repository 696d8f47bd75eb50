// An invisible place holder of fixed size in a sizer.
#pragma once

#include <wx/control.h>

class SizerPosition : public wxControl {
public:
    SizerPosition(wxWindow* parent, const wxSize& size, bool vertical);
    wxSize GetMarkerSize() const { return m_markerSize; }
    bool AcceptsFocus() const override { return false; }

protected:
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;
    wxSize DoGetBestSize() const override { return GetSize(); }

private:
    wxSize m_markerSize;
    bool m_vertical;
};
