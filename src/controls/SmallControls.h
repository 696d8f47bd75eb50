// Small owner-drawn display and layout controls: separators, layout markers, the size
// grip, the image panel, the progress bar, the LED and the shadowed caption.
#pragma once

#include <wx/control.h>
#include <wx/image.h>
#include <wx/panel.h>

#include <memory>

class TextBitmap;

// A thin line in one of four colour schemes (0 dark engraved, 1 light engraved, 2 dotted
// on the parent's colour, 3 white engraved), or 4: a custom colour or image.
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

// An invisible place holder of fixed size in a sizer.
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

// A grip that resizes its target while dragged.
class SizeButton : public wxControl {
public:
    SizeButton(wxWindow* parent, wxWindowID id, wxWindow* target, int skin, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, const wxString& name = "sizeButton");
    bool AcceptsFocus() const override { return false; }
    bool IsPressed() const { return m_pressed; }

protected:
    wxSize DoGetBestSize() const override;

private:
    void OnMouse(wxMouseEvent& event);
    bool m_pressed = false;
    wxPoint m_pressPoint;
    wxWindow* m_target;
    wxBitmap m_grip;
};

// Shows one of two bitmaps; a left press is a button click for the parent.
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

// The skinned progress bar with an optional label.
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

// A round indicator light tinted in the window's foreground colour.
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

// A colour button on the LED.
class ColorButton : public LED {
public:
    ColorButton(wxWindow* parent, wxWindowID id, const wxColour& colour, bool flag,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
};

// A caption panel: a large text and a small second line with a drop shadow over a
// stretched background picture or colour, with an optional clickable icon.
class ShadowLabel : public wxPanel {
public:
    ShadowLabel(wxWindow* parent, wxWindowID id, const wxString& label, const wxString& secondText,
                const wxColour& background, const wxColour& text, const wxColour& shadow, const wxPoint& offset,
                int flag = 0);
    ShadowLabel(wxWindow* parent, wxWindowID id, const wxString& label, const wxString& secondText,
                const wxImage& background, const wxColour& text, const wxColour& shadow, const wxPoint& offset,
                const wxSize& size, int flag = 0);
    ShadowLabel(wxWindow* parent, wxWindowID id, const wxString& label, const wxString& secondText,
                const wxImage& background, const wxBitmap& icon, const wxColour& text, const wxColour& shadow,
                const wxPoint& offset, const wxSize& size, int flag = 0);
    void SetLabel(const wxString& text) override;
    wxString GetLabel() const override { return m_label; }
    void SetSecondText(const wxString& text) { m_secondText = text; }
    void SetBorders(int sides, const wxColour& top, const wxColour& bottom, const wxColour& left,
                    const wxColour& right);
    void SetIconMargin(int pixels) { m_iconMargin = pixels; }
    // The label's pixel height after the last render (15, or 12 when it did not fit).
    int GetLabelPixelHeight() const { return m_labelHeight; }

private:
    void Init();
    void Render();
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    wxRect IconRect() const;

    wxPoint m_shadowOffset;
    wxString m_label, m_secondText;
    wxColour m_text, m_shadow, m_background;
    int m_borders = 0;
    wxColour m_top, m_bottom, m_left, m_right;
    wxBitmap m_labelBitmap;
    wxImage m_backgroundImage;
    wxBitmap m_icon;
    int m_iconMargin = 9;
    bool m_iconPressed = false;
    wxPoint m_pressPoint;
    int m_labelHeight = 15;
};

// A caption rendered once through a text bitmap.
class StaticLayoutText : public wxControl {
public:
    StaticLayoutText(wxWindow* parent, wxWindowID id, const wxString& label, const wxColour& colour,
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                     bool extraDescent = false);
    ~StaticLayoutText() override;
    bool AcceptsFocus() const override { return false; }
    wxBitmap GetTextBitmap() const;

protected:
    wxSize DoGetBestSize() const override;

private:
    std::unique_ptr<TextBitmap> m_text;
};

