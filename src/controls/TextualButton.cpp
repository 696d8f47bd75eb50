/*
 * Paints a text button from a three-part skin whose ends and middle are picked by the button's
 * visual state, with the label centred on top. The constructor copies the chosen skin's images and
 * colours into the button, and painting then works from those copies alone. Height belongs to the
 * skin and width to the label, so the size hints fix the one and leave the other to the layout. A
 * button made a keyboard stop also gets a dotted focus ring.
 */
#include "controls/TextualButton.h"

#include <algorithm>

#include "controls/ControlLogic.h"
#include "controls/SkinArt.h"
#include "controls/SkinSets.h"
#include "controls/SkinSource.h"

namespace {
// The height here serves when no skin images are available; a loaded middle image overrides it.
struct TextualColours {
    int height;
    wxColour normal, hover, disabled;
};
// The keyboard's ring sits this far inside the button, clear of the skin's ends.
constexpr int kFocusInset = 3;
// Indexed by skin number, so the order of the rows and the clamp to 0..4 in the constructor belong
// together.
const TextualColours kTextual[5] = {
    {18, skin::colour::kButtonLabel, skin::colour::kButtonLabelActive, skin::colour::kButtonLabelDisabled},
    {27, skin::colour::kButtonLabel, skin::colour::kButtonLabelActive, skin::colour::kButtonLabelDisabled},
    {18, skin::colour::kLightLabel, skin::colour::kBlack, skin::colour::kLightLabelDisabled},
    {27, skin::colour::kBlack, skin::colour::kBlack, skin::colour::kLightLabelDisabledLarge},
    {21, skin::colour::kBlack, skin::colour::kBlack, skin::colour::kLightLabelDisabledLarge},
};
}  // namespace

TextualButton::TextualButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxString& tooltip,
                             int skin, const wxString& name)
    : BaseButton(parent, id, label, wxDefaultPosition, wxDefaultSize, 0, name), m_skinNumber(std::clamp(skin, 0, 4)) {
    // The number was clamped in the initialiser list: 7 becomes 4 and -1 becomes 0, so both
    // lookups stay in range.
    const TextualColours& c = kTextual[m_skinNumber];
    m_normal = c.normal;
    m_hover = c.hover;
    m_disabled = c.disabled;
    m_height = c.height;
    if (SkinArt::IsBuilt()) {
        const TextualButtonSkin& set = SkinSets::Get().textualButton[m_skinNumber];
        // One set of images for each of the ten visual states; PaintButton uses the state directly
        // as the index.
        for (int s = 0; s < 10; ++s) {
            m_skin.left[s] = set.left[s];
            m_skin.middle[s] = set.middle[s];
            m_skin.right[s] = set.right[s];
        }
        if (m_skin.middle[0].IsOk()) m_height = m_skin.middle[0].GetHeight();
    }
    // Kept, not set on the toolkit's widget: the button draws its own text.
    m_font = controls::ControlFont();
    // -1 leaves the width open, while equal minimum and maximum heights keep a sizer from
    // stretching the skin.
    SetMinSize(wxSize(-1, m_height));
    SetMaxSize(wxSize(-1, m_height));
    if (!tooltip.empty()) SetToolTip(tooltip);
}

wxColour TextualButton::LabelColour(int state) const {
    // Disabled is tested first, so it wins should a state count as both.
    if (controls::IsDisabledState(state)) return m_disabled;
    if (controls::IsHoverState(state)) return m_hover;
    return m_normal;
}

bool TextualButton::SetForegroundColour(const wxColour& colour) {
    // If the base class reports no change, the colours of the states stay as they are. Otherwise
    // one colour replaces all three, and hover and disabled no longer show in the label.
    if (!wxControl::SetForegroundColour(colour)) return false;
    m_normal = m_hover = m_disabled = colour;
    Refresh(false);
    return true;
}

void TextualButton::SetMiddleColumns(const wxImage& middle) {
    for (auto& m : m_skin.middle) m = middle;
    Refresh(false);
}

void TextualButton::SetKeyboardStop(bool stop) {
    if (stop == m_keyboardStop) return;
    m_keyboardStop = stop;
    SetCanFocus(stop);
    Refresh(false);
}

wxSize TextualButton::DoGetBestSize() const {
    int tw = 0, th = 0;
    GetTextExtent(m_label, &tw, &th, nullptr, nullptr, &m_font);
    // Leaves 11 pixels on each side of the label: text 40 wide asks for 62.
    const wxSize best(tw + 22, m_height);
    CacheBestSize(best);
    return best;
}

void TextualButton::DoSetSize(int x, int y, int width, int height, int sizeFlags) {
    wxControl::DoSetSize(x, y, width, height, sizeFlags);
    // The stretched middle and the centred label depend on the whole width, so repainting a newly
    // exposed strip would not be enough.
    Refresh(false);
}

void TextualButton::PaintButton(wxDC& dc) {
    controls::PaintOffscreen(this, dc, [this](wxDC& mem, int w, int h) {
        const int s = GetVisualState();
        mem.SetPen(*wxTRANSPARENT_PEN);
        mem.SetBrush(wxBrush(GetEffectiveBackgroundColour()));
        mem.DrawRectangle(0, 0, w, h);
        // A missing image counts as full height, which makes the offset 0. A skin 18 high on a
        // button 27 high is drawn from y = 4.
        const int mh = m_skin.middle[s].IsOk() ? m_skin.middle[s].GetHeight() : h;
        DrawThreePart(mem, m_skin, s, w, (h - mh) / 2, true, skin::colour::kSkinKey);
        mem.SetFont(m_font);
        mem.SetTextForeground(LabelColour(s));
        mem.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        // Measured after SetFont, with the font that draws, so the centring matches what appears.
        wxCoord tw = 0, th = 0;
        mem.GetTextExtent(m_label, &tw, &th);
        const wxRect label((w - tw) / 2, (h - th) / 2, tw, th);
        mem.DrawText(m_label, label.GetPosition());
        if (m_keyboardStop && HasFocus()) {
            // A dotted ring inside the skin's rounded ends, in the label's colour, round the
            // label's line (a tall script's fills the button) rather than across it.
            mem.SetBrush(*wxTRANSPARENT_BRUSH);
            mem.SetPen(wxPen(LabelColour(s), 1, wxPENSTYLE_DOT));
            mem.DrawRectangle(controls::FocusRing(wxSize(w, h), kFocusInset, m_label.empty() ? wxRect() : label));
        }
    });
}
