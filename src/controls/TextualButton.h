// A text button on one of five three-part skins (0 to 4), as high as its skin.
#pragma once

#include "controls/BaseButton.h"
#include "controls/ButtonFace.h"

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
    // A button of a message's answers: Tab reaches it, a dotted ring shows when it has the
    // keyboard, and it answers Return and Space (other text buttons are clicked only).
    void SetKeyboardStop(bool stop);
    bool AcceptsFocusFromKeyboard() const override { return m_keyboardStop; }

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
    bool m_keyboardStop = false;
};
