// A caption whose text is rendered once into a text bitmap and drawn from it.
#pragma once

#include <wx/bitmap.h>
#include <wx/control.h>

#include <memory>

class TextBitmap;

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
