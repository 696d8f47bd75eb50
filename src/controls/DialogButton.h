// The text button of dialogs and the main window's button row: a three-part skin with its
// label rendered as a text bitmap.
#pragma once

#include <memory>

#include "controls/BaseButton.h"
#include "controls/ButtonFace.h"

class TextBitmap;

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
    // The buttons of a dialog are Tab stops that show a focus ring (and answer Return and
    // Space, see BaseButton). The main window's button row is not: Return and Escape are OK
    // and Cancel there.
    bool AcceptsFocusFromKeyboard() const override;

protected:
    wxSize DoGetBestSize() const override;
    void PaintButton(wxDC& dc) override;
    void OnStateChanged() override;
    void OnEnableChanged() override;

private:
    void RenderLabel();

    ThreePartSkin m_skin;
    std::unique_ptr<TextBitmap> m_renderer;
    int m_kind;
    bool m_colourSetByCaller = false;
    bool m_bold = false;
    double m_pointSize;
    wxColour m_labelColour;
};
