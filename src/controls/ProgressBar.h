// The skinned progress bar with an optional label, as the batch dialog shows it while it
// renders the images.
#pragma once

#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/image.h>

class ProgressBar : public wxControl {
public:
    ProgressBar(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize);
    void SetValue(double fraction);
    void SetValue(int done, int total);
    double GetValue() const { return m_value; }
    void SetLabel(const wxString& label) override;
    void SetLabel(const wxString& text, const wxColour& colour);
    void SetLabelColour(const wxColour& colour);
    wxString GetLabel() const override { return m_label; }
    bool AcceptsFocus() const override { return false; }
    int GetRepaintCount() const { return m_repaints; }
    // Draws the bar at `w` x `h` (the paint handler's off-screen picture).
    wxBitmap Render(int w, int h) const;

protected:
    wxSize DoGetBestSize() const override { return wxSize(50, 19); }

private:
    void Repaint();
    void OnPaint(wxPaintEvent& event);
    double m_value = 0;
    wxString m_label;
    wxColour m_labelColour;
    wxFont m_font;
    wxImage m_gradient;
    wxBitmap m_end;
    int m_repaints = 0;
};
