// A round indicator light tinted in the window's foreground colour; ColorButton builds on it.
#pragma once

#include <wx/bitmap.h>
#include <wx/control.h>

class LED : public wxControl {
public:
    LED(wxWindow* parent, wxWindowID id, bool on, const wxPoint& pos = wxDefaultPosition,
        const wxSize& size = wxDefaultSize);
    void SetOn(bool on);
    bool IsOn() const { return m_on; }
    bool SetForegroundColour(const wxColour& colour) override;
    bool SetBackgroundColour(const wxColour& colour) override;
    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }
    const wxBitmap& GetImage(bool on) const { return on ? m_onImage : m_offImage; }
    // The light's pixel from body level b and shine level s in colour (r, g, b): alpha,
    // red, green, blue (straight).
    static void LightPixel(int body, int shine, const wxColour& colour, unsigned char out[4]);

protected:
    wxSize DoGetBestSize() const override;

private:
    void BuildImage(wxBitmap& target, const wxColour& colour);
    void OnPaint(wxPaintEvent& event);
    bool m_on;
    wxBitmap m_onImage, m_offImage;
};
