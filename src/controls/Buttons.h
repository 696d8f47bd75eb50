// The concrete skinned buttons. Each takes its behaviour from BaseButton and adds its
// pictures, its size rule and its painter.
#pragma once

#include <wx/image.h>

#include <array>
#include <memory>

#include "controls/BaseButton.h"
#include "core/ColorExt.h"

// Ten pictures, one per visual state.
using StateBitmaps = std::array<wxBitmap, 10>;
using StateImages = std::array<wxImage, 10>;

// Caps and a stretched middle whose first column is a vertical colour ramp.
struct ThreePartSkin {
    StateBitmaps left, right;
    StateImages middle;
};

// Draws one three-part skin of state `s` across `width`; rows of the middle whose colour is
// `skip` (when valid) are left alone.
void DrawThreePart(wxDC& dc, const ThreePartSkin& skin, int s, int width, int y, bool capsMasked = true,
                   const wxColour& skip = wxNullColour);

// An icon on a three-part skin, 27 (normal) or 19 (small) pixels high.
class BigIconicButton : public BaseButton {
public:
    BigIconicButton(wxWindow* parent, wxWindowID id, const char* const* icon, const char* const* disabledIcon,
                    const wxString& tooltip, bool small);
    BigIconicButton(wxWindow* parent, wxWindowID id, const wxImage& icon, const wxImage& disabledIcon,
                    const wxString& tooltip, bool small);
    const StateBitmaps& Icons() const { return m_icons; }
    // The shared skins (normal and small).
    static const ThreePartSkin& Skin(bool small);

protected:
    wxSize DoGetBestSize() const override;
    void PaintButton(wxDC& dc) override;

private:
    void Init(const wxImage& icon, const wxImage& disabledIcon, const wxString& tooltip, bool small);
    ThreePartSkin m_skin;
    StateBitmaps m_icons;
    wxSize m_size;
};

// A button made only of up to four pictures, one per look.
class IconicButton : public BaseButton {
public:
    IconicButton(wxWindow* parent, wxWindowID id, const char* const* normal, const char* const* hover,
                 const char* const* on, const char* const* pressed, const wxString& tooltip,
                 const wxPoint& pos = wxDefaultPosition);
    IconicButton(wxWindow* parent, wxWindowID id, const wxBitmap& normal, const wxBitmap& hover,
                 const wxBitmap& on, const wxBitmap& pressed, const wxString& tooltip,
                 const wxPoint& pos = wxDefaultPosition);
    const wxBitmap& ImageForState(int state) const { return m_images[state]; }

protected:
    wxSize DoGetBestSize() const override;
    void PaintButton(wxDC& dc) override;

private:
    void Init(const wxBitmap& normal, const wxBitmap& hover, const wxBitmap& on, const wxBitmap& pressed,
              const wxString& tooltip);
    StateBitmaps m_images;
};

// A colour swatch whose tooltip reads the colour out in its colour model.
class ColourButton : public BaseButton {
public:
    ColourButton(wxWindow* parent, wxWindowID id, const wxColour& colour, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize);
    using BaseButton::SetValue;
    void SetValue(const wxString& name, int type, const void* value) override;
    const wxColour& GetColour() const { return m_colour; }
    const ColorExt& GetColorExt() const { return m_ext; }

protected:
    wxSize DoGetBestSize() const override;
    void PaintButton(wxDC& dc) override;

private:
    void UpdateTooltip();
    wxColour m_colour;
    ColorExt m_ext;
};

class TextBitmap;

// A text button on a three-part skin; its label is a rendered text bitmap.
class DialogButton : public BaseButton {
public:
    DialogButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxString& tooltip = wxString(),
                 int kind = 0, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                 long style = 0, const wxString& name = "DlgBtn");
    ~DialogButton() override;

    void SetLabel(const wxString& label) override;
    bool SetForegroundColour(const wxColour& colour) override;
    int GetKind() const { return m_kind; }
    // The label colour the button shows now.
    wxColour GetLabelColour() const { return m_labelColour; }
    bool IsLabelBold() const { return m_bold; }
    static wxColour StateLabelColour(int kind, int state);
    // The buttons of a dialog are Tab stops that show a focus ring; Space clicks the focused
    // one. The main window's button row is not: Return and Escape are OK and Cancel there.
    bool AcceptsFocusFromKeyboard() const override;

protected:
    wxSize DoGetBestSize() const override;
    void PaintButton(wxDC& dc) override;
    void OnStateChanged() override;
    void OnEnableChanged() override;

private:
    void RenderLabel();
    void OnKeyDown(wxKeyEvent& event);

    ThreePartSkin m_skin;
    std::unique_ptr<TextBitmap> m_renderer;
    int m_kind;
    bool m_colourSetByCaller = false;
    bool m_bold = false;
    bool m_spaceDown = false;  // Space was pressed with the focus here
    double m_pointSize;
    wxColour m_labelColour;
};

// A colour swatch on a three-part skin, with the colour readout of ColourButton.
class IconicColourButton : public BaseButton {
public:
    IconicColourButton(wxWindow* parent, wxWindowID id, const wxColour& colour,
                       const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
    IconicColourButton(wxWindow* parent, wxWindowID id, const ColorExt& colour,
                       const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
    using BaseButton::SetValue;
    void SetValue(const wxString& name, int type, const void* value) override;
    const wxColour& GetColour() const { return m_colour; }

protected:
    wxSize DoGetBestSize() const override;
    void PaintButton(wxDC& dc) override;

private:
    void Init();
    ThreePartSkin m_skin;
    wxColour m_colour;
    ColorExt m_ext;
};

// A text button on one of five three-part skins (0 to 4), as high as its skin.
class TextualButton : public BaseButton {
public:
    TextualButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxString& tooltip = wxString(),
                  int skin = 0, const wxString& name = "TxtBtn");
    bool SetForegroundColour(const wxColour& colour) override;
    int GetSkin() const { return m_skinNumber; }
    int SkinHeight() const { return m_height; }
    // The label colour of a visual state.
    wxColour LabelColour(int state) const;
    // For checking the transparent-middle rule: replaces the middle columns.
    void SetMiddleColumns(const wxImage& middle);

protected:
    wxSize DoGetBestSize() const override;
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;
    void PaintButton(wxDC& dc) override;

private:
    ThreePartSkin m_skin;
    wxColour m_normal, m_hover, m_disabled;
    int m_skinNumber;
    int m_height;
    wxFont m_font;
};

// A small picture button for a drawn title row.
class TitleBarButton : public BaseButton {
public:
    TitleBarButton(wxWindow* parent, wxWindowID id, const char* const* normal, const char* const* hover,
                   const char* const* pressed, const wxString& tooltip);

protected:
    wxSize DoGetBestSize() const override;
    void PaintButton(wxDC& dc) override;

private:
    StateBitmaps m_images;
    wxBitmap m_background;
};

// A view or tool button of the preview's tool bar: an icon on a 24 x 18 face.
class ToolBarButton : public BaseButton {
public:
    ToolBarButton(wxWindow* parent, wxWindowID id, const wxBitmap& normal, const wxBitmap& highlighted,
                  const wxString& tooltip, const wxPoint& pos = wxDefaultPosition);
    // The icon a visual state shows.
    const wxBitmap& IconForState(int state) const { return state >= 5 && state <= 8 ? m_highlightedIcon : m_icon; }

protected:
    wxSize DoGetBestSize() const override { return wxSize(24, 18); }
    void PaintButton(wxDC& dc) override;

private:
    wxBitmap m_icon, m_highlightedIcon;
    StateBitmaps m_faces;
};
