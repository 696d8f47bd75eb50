/*
 * Paints a colour swatch over a three-part skin and keeps the colour in two forms: m_colour fills
 * the swatch and m_ext feeds the tooltip. The constructors and SetValue set both forms together.
 * Init copies the skin pieces once, and both the best size and the painting read that copy.
 */
#include "controls/IconicColourButton.h"

#include "controls/ColourButton.h"
#include "controls/SkinArt.h"
#include "controls/SkinSets.h"

IconicColourButton::IconicColourButton(wxWindow* parent, wxWindowID id, const wxColour& colour, const wxPoint& pos,
                                       const wxSize& size)
    : BaseButton(parent, id, wxString(), pos, size, wxNO_BORDER, "button"), m_colour(colour),
      m_ext(controls::FromColour(colour)) {
    Init();
}

// m_ext keeps the channels as given, while m_colour takes the low eight bits of each: a red of 300
// is painted as 44.
IconicColourButton::IconicColourButton(wxWindow* parent, wxWindowID id, const ColorExt& colour, const wxPoint& pos,
                                       const wxSize& size)
    : BaseButton(parent, id, wxString(), pos, size, wxNO_BORDER, "button"),
      m_colour(colour.red & 0xFF, colour.green & 0xFF, colour.blue & 0xFF), m_ext(colour) {
    Init();
}

void IconicColourButton::Init() {
    // Until the skin art is built the pieces stay invalid. DoGetBestSize then falls back to a
    // height of 17 and PaintButton to the full client height.
    if (SkinArt::IsBuilt()) {
        const IconicColourButtonSkin& set = SkinSets::Get().iconicColourButton;
        for (int s = 0; s < 10; ++s) {
            m_skin.left[s] = set.left[s];
            m_skin.middle[s] = set.middle[s];
            m_skin.right[s] = set.right[s];
        }
    }
    controls::ShowColourTooltip(this, m_ext);
}

void IconicColourButton::SetValue(const wxString&, int type, const void* value) {
    // A repaint is asked for only when the value was taken; the tooltip is set again either way.
    if (controls::TakeColourValue(type, value, m_colour, m_ext)) Refresh(false);
    controls::ShowColourTooltip(this, m_ext);
}

wxSize IconicColourButton::DoGetBestSize() const {
    const wxSize best(36, m_skin.middle[0].IsOk() ? m_skin.middle[0].GetHeight() : 17);
    CacheBestSize(best);
    return best;
}

void IconicColourButton::PaintButton(wxDC& dc) {
    controls::PaintOffscreen(this, dc, [this](wxDC& mem, int w, int h) {
        mem.SetPen(*wxTRANSPARENT_PEN);
        mem.SetBrush(wxBrush(GetEffectiveBackgroundColour()));
        mem.DrawRectangle(0, 0, w, h);
        const int s = GetVisualState();
        const int mh = m_skin.middle[s].IsOk() ? m_skin.middle[s].GetHeight() : h;
        DrawThreePart(mem, m_skin, s, w, (h - mh) / 2, true, skin::colour::kSkinKey);
        // The swatch: the colour in a dark frame, one pixel right of centre.
        const wxSize swatch(w - 16 > 8 ? w - 16 : 8, mh - 8 > 5 ? mh - 8 : 5);
        // In a 36 by 17 button with a 17-pixel skin the swatch is 20 by 9, at x = (36 - 20) / 2 +
        // 1 = 9 and y = (17 - 9) / 2 = 4.
        const wxRect r((w - swatch.x) / 2 + 1, (h - swatch.y) / 2, swatch.x, swatch.y);
        mem.SetPen(wxPen(skin::colour::kSwatchOutline));
        mem.SetBrush(m_colour.IsOk() ? wxBrush(m_colour) : *wxTRANSPARENT_BRUSH);
        mem.DrawRectangle(r);
        // With no valid colour the frame stays unfilled and gets a diagonal stroke.
        if (!m_colour.IsOk()) mem.DrawLine(r.GetBottomLeft(), r.GetTopRight());
    });
}
