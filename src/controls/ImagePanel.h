// A picture that shows one of two bitmaps and reports a left press to its parent as a
// button click (the panels' "imagelabel" element).
#pragma once

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/panel.h>

class ImagePanel : public wxPanel {
public:
    ImagePanel(wxWindow* parent, wxWindowID id, const wxBitmap& first, const wxBitmap& second,
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0);
    ImagePanel(wxWindow* parent, wxWindowID id, const wxImage& first, const wxImage& second,
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0);
    void SetAlternate(bool second);
    bool IsAlternate() const { return m_second; }
    int GetRepaintCount() const { return m_repaints; }

protected:
    wxSize DoGetBestSize() const override;

private:
    void Init(const wxSize& size);
    void OnPaint(wxPaintEvent& event);
    wxBitmap m_first, m_bitmapSecond;
    bool m_second = false;
    int m_repaints = 0;
};
