/*
 * Draws a centred icon over a stretched skin, both chosen by the visual state. The constructors
 * hand their icons to Init, which fills the ten state bitmaps, takes the shared skin and fixes the
 * size. PaintButton later only reads what Init stored.
 */
#include "controls/BigIconicButton.h"

#include "controls/BitmapHelper.h"
#include "controls/SkinArt.h"
#include "controls/SkinSets.h"

// A call before the skin art is built returns an empty skin and leaves `made` false, so a later
// call can still fill the cache.
const ThreePartSkin& BigIconicButton::Skin(bool small) {
    static ThreePartSkin skins[2];
    static bool made[2] = {false, false};
    const int k = small ? 1 : 0;
    if (!made[k] && SkinArt::IsBuilt()) {
        made[k] = true;
        const BigIconicButtonSkin& set = SkinSets::Get().bigIconicButton;
        for (int s = 0; s < 10; ++s) {
            skins[k].left[s] = small ? set.smallLeft[s] : set.largeLeft[s];
            skins[k].middle[s] = small ? set.smallMiddle[s] : set.largeMiddle[s];
            skins[k].right[s] = small ? set.smallRight[s] : set.largeRight[s];
        }
    }
    return skins[k];
}

BigIconicButton::BigIconicButton(wxWindow* parent, wxWindowID id, const char* const* icon,
                                 const char* const* disabledIcon, const wxString& tooltip, bool small)
    : BaseButton(parent, id, wxString(), wxDefaultPosition, wxDefaultSize, wxNO_BORDER, "button") {
    // A null `disabledIcon` becomes an invalid image, which Init answers with the plain icon.
    Init(wxBitmap(icon).ConvertToImage(), disabledIcon ? wxBitmap(disabledIcon).ConvertToImage() : wxImage(), tooltip,
         small);
}

BigIconicButton::BigIconicButton(wxWindow* parent, wxWindowID id, const wxImage& icon, const wxImage& disabledIcon,
                                 const wxString& tooltip, bool small)
    : BaseButton(parent, id, wxString(), wxDefaultPosition, wxDefaultSize, wxNO_BORDER, "button") {
    Init(icon, disabledIcon, tooltip, small);
}

void BigIconicButton::Init(const wxImage& icon, const wxImage& disabledIcon, const wxString& tooltip, bool small) {
    BitmapHelper::MakeAlphaBitmap(m_icons[0], icon, 1.0);
    m_icons[1] = m_icons[2] = m_icons[0];
    m_icons[3] = m_icons[1];
    if (disabledIcon.IsOk())
        BitmapHelper::MakeAlphaBitmap(m_icons[4], disabledIcon, 1.0);
    else
        m_icons[4] = m_icons[0];
    // States 5 to 9 are the highlighted twins of 0 to 4, so 9 shows the disabled icon just as 4
    // does.
    for (int s = 0; s < 5; ++s) m_icons[s + 5] = m_icons[s];
    m_skin = Skin(small);
    const int height = m_skin.middle[0].IsOk() ? m_skin.middle[0].GetHeight() : (small ? 19 : 27);
    // A 24-pixel icon gives a width of 26, one pixel free on each side. Equal minimum and maximum
    // hints then keep sizers from stretching the button.
    m_size = wxSize((m_icons[0].IsOk() ? m_icons[0].GetWidth() : 0) + 2, height);
    SetSizeHints(m_size, m_size);
    SetSize(m_size);
    SetToolTip(tooltip);
}

wxSize BigIconicButton::DoGetBestSize() const {
    CacheBestSize(m_size);
    return m_size;
}

void BigIconicButton::PaintButton(wxDC& dc) {
    controls::PaintOffscreen(this, dc, [this](wxDC& mem, int w, int h) {
        const int s = GetVisualState();
        const wxColour background = GetEffectiveBackgroundColour();
        // The background goes down first because the icon's uncovered pixels let it show through.
        mem.SetPen(*wxTRANSPARENT_PEN);
        mem.SetBrush(wxBrush(background));
        mem.DrawRectangle(0, 0, w, h);
        DrawThreePart(mem, m_skin, s, w, 0);
        const wxBitmap& icon = m_icons[s];
        if (icon.IsOk()) mem.DrawBitmap(icon, (w - icon.GetWidth()) / 2, (h - icon.GetHeight()) / 2, true);
        controls::FillCorners(mem, background, w, h);
    });
}
