// An icon on a three-part skin, 27 (normal) or 19 (small) pixels high.
#pragma once

#include <wx/image.h>

#include "controls/BaseButton.h"
#include "controls/ButtonFace.h"

class BigIconicButton : public BaseButton {
public:
    // `disabledIcon` may be null: the disabled states then show `icon`.
    BigIconicButton(wxWindow* parent, wxWindowID id, const char* const* icon, const char* const* disabledIcon,
                    const wxString& tooltip, bool small);
    BigIconicButton(wxWindow* parent, wxWindowID id, const wxImage& icon, const wxImage& disabledIcon,
                    const wxString& tooltip, bool small);
    // Indexed by GetVisualState(), 0 to 9.
    const StateBitmaps& Icons() const { return m_icons; }
    // The shared skins (normal and small).
    static const ThreePartSkin& Skin(bool small);

protected:
    wxSize DoGetBestSize() const override;
    void PaintButton(wxDC& dc) override;

private:
    void Init(const wxImage& icon, const wxImage& disabledIcon, const wxString& tooltip, bool small);
    // Taken once in Init; a button created before the skin art was built is not refreshed from the
    // cache.
    ThreePartSkin m_skin;
    StateBitmaps m_icons;
    // Minimum, maximum and best size at once, so the layout has no freedom.
    wxSize m_size;
};
