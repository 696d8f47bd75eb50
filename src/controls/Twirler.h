// A collapsible section: a header button with a disclosure arrow and a title, and a
// content window the header shows or hides.
#pragma once

#include <wx/panel.h>
#include <wx/sizer.h>

#include "controls/BaseButton.h"

// The header of a Twirler: style 0 a drawn arrow left of a right-aligned label; style 1
// the label, a groove and a picture arrow at the right end. Its value is the open state.
class TwirlerButton : public BaseButton {
public:
    TwirlerButton(wxWindow* parent, wxWindowID id, const wxString& label, bool open, int headerStyle);
    bool AcceptsFocusFromKeyboard() const override { return false; }
    bool SetFont(const wxFont& font) override;

    wxRect GetLabelRect() const { return m_labelRect; }
    wxRect GetArrowRect() const { return m_arrowRect; }
    int GetHeaderStyle() const { return m_style; }

protected:
    wxSize DoGetBestSize() const override;
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;
    void PaintButton(wxDC& dc) override;

private:
    void LayoutParts();

    wxRect m_labelRect, m_arrowRect, m_stretch;
    wxString m_text;
    int m_style;
    wxBitmap m_pictures[4];  // closed, closed hovered, open, open hovered
    wxFont m_font;
};

class Twirler : public wxPanel {
public:
    static constexpr int kHeaderId = 1000;

    Twirler() = default;
    Twirler(wxWindow* parent, wxWindowID id, int separatorWidth);
    Twirler(wxWindow* parent, wxWindowID id, int leftSeparatorWidth, int rightSeparatorWidth);
    bool Create(wxWindow* parent, wxWindowID id, int leftSeparatorWidth, int rightSeparatorWidth);

    void BuildSimple(const wxString& label, wxWindow* content, bool fit, bool open);
    void Build(const wxString& label, wxWindow* content, wxWindow* alternative, bool fit, bool open,
               bool contentAfter);
    void SetOpen(bool open);
    // Opens or closes as a click on the header does: the owner hears the page change.
    void Toggle();
    bool IsOpen() const;
    bool AcceptsFocusFromKeyboard() const override { return false; }

    TwirlerButton* GetHeader() const { return m_header; }
    int GetForm() const { return m_form; }

private:
    void OnButton(wxCommandEvent& event);

    int m_leftWidth = 22, m_rightWidth = 22;
    bool m_fit = false;
    int m_form = 0;
    TwirlerButton* m_header = nullptr;
    wxBoxSizer* m_sizer = nullptr;
    wxWindow* m_content = nullptr;
    wxWindow* m_alternative = nullptr;

    wxDECLARE_DYNAMIC_CLASS(Twirler);
};
