/*
 * Draws a button from a left, middle and right picture chosen by visual state, with a label bitmap
 * centred on top. The constructor loads the pictures for all ten states and creates the label
 * renderer. Later changes of text, colour or state go through that renderer and replace m_bitmap,
 * so painting only draws ready pictures. A colour set through SetForegroundColour stops
 * OnStateChanged from recolouring the label.
 */
#include "controls/DialogButton.h"

#include <wx/dialog.h>
#include <wx/toplevel.h>

#include <algorithm>

#include "controls/ControlLogic.h"
#include "controls/FontHelper.h"
#include "controls/Palette.h"
#include "controls/SkinSource.h"
#include "controls/TextBitmap.h"

namespace {
// The focus ring sits this far inside the button, clear of the skin's bevel.
constexpr int kFocusInset = 4;
// The picture entry of each visual state, by kind.
int DialogEntry(int kind, int state) {
    // `state` indexes these tables unchecked and must be 0 to 9. This kind has three pictures: the
    // highlighted states reuse the plain ones and disabled reuses idle, so state 8 gives entry 2
    // and state 9 entry 0.
    if (kind == 2) {
        static const int entries[10] = {0, 1, 2, 2, 0, 0, 1, 2, 2, 0};
        return entries[state];
    }
    // A disabled default button shows the flat disabled face, as the others do.
    static const int kind0[10] = {0, 1, 2, 2, 4, 5, 6, 7, 7, 4};
    // On and pressed share a picture, so states 2 and 3 both give entry 2, and states 7 and 8 both
    // give 7.
    static const int kind1[10] = {0, 1, 2, 2, 4, 5, 6, 7, 7, 9};
    return kind == 0 ? kind0[state] : kind1[state];
}
}  // namespace

wxColour DialogButton::StateLabelColour(int kind, int state) {
    // The hover and disabled states do not overlap, so the order in which the two flags are tested
    // below does not affect the colour.
    const bool active = controls::IsHoverState(state);
    const bool disabled = controls::IsDisabledState(state);
    if (kind == 1) return active ? *wxBLACK : disabled ? skin::colour::kTextBright : skin::colour::kDialogLabelDark;
    if (disabled) return kind == 0 ? skin::colour::kButtonLabelDisabled : skin::colour::kDialogLabelWarmDisabled;
    if (active) return skin::colour::kButtonLabelActive;
    return kind == 0 ? skin::colour::kButtonLabel : skin::colour::kDialogLabelWarm;
}

// `kind` is clamped because it indexes the arrays of three here and in DoGetBestSize: a kind of 7
// becomes 2.
DialogButton::DialogButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxString& tooltip, int kind,
                           const wxPoint& pos, const wxSize& size, long style, const wxString& name)
    : BaseButton(parent, id, label, pos, size, style, name), m_kind(std::clamp(kind, 0, 2)) {
    namespace names = pictures::DialogButton;
    for (int s = 0; s < 10; ++s) {
        const int e = DialogEntry(m_kind, s);
        m_skin.left[s] = controls::SkinBitmap(names::left(m_kind, e));
        m_skin.middle[s] = controls::SkinImage(names::middle(m_kind, e));
        m_skin.right[s] = controls::SkinBitmap(names::right(m_kind, e));
    }
    static const wxColour text[3] = {skin::colour::kButtonLabel, skin::colour::kDialogLabelDark, skin::colour::kDialogLabelWarm};
    // Calls the base version directly, so that this default does not count as a colour set by the
    // caller.
    wxControl::SetForegroundColour(text[m_kind]);
    m_labelColour = text[m_kind];
    m_pointSize = m_kind == 0 ? 10.5 : 9.5;
    if (id == wxID_OK) SetHighlighted(true);
    m_colourSetByCaller = false;
    // Read after the OK button has been highlighted, and before the renderer is built, which takes
    // the weight as an argument.
    m_bold = HasHighlightedLook();
    // m_renderer is null up to this point, so the methods that react to changes test it before
    // use.
    m_renderer = std::make_unique<TextBitmap>(m_label, m_labelColour, GetFont(), m_bold, m_pointSize, 4, 5, 6, false);
    m_bitmap = m_renderer->GetBitmap();
    if (!tooltip.empty()) SetToolTip(tooltip);
    // The toolkit asked while the window was made, when only the base class answered.
    SetCanFocus(AcceptsFocusFromKeyboard());
}

bool DialogButton::AcceptsFocusFromKeyboard() const {
    // C++'s cast, not the toolkit's: that one casts statically before it checks.
    return dynamic_cast<const wxDialog*>(wxGetTopLevelParent(const_cast<DialogButton*>(this))) != nullptr;
}

// Defined here because the header only declares TextBitmap, and unique_ptr needs the complete type
// to delete it.
DialogButton::~DialogButton() = default;

void DialogButton::SetLabel(const wxString& label) {
    m_label = label;
    if (m_renderer) {
        m_renderer->SetText(label);
        m_bitmap = m_renderer->GetBitmap();
    }
    // DoGetBestSize caches a width based on the old label; without this the button would keep
    // asking for that width.
    InvalidateBestSize();
    Refresh(true);
}

bool DialogButton::SetForegroundColour(const wxColour& colour) {
    // When the base class returns false, the label and m_colourSetByCaller stay as they were.
    if (!wxControl::SetForegroundColour(colour)) return false;
    m_labelColour = colour;
    if (m_renderer) {
        m_renderer->SetColour(colour);
        m_bitmap = m_renderer->GetBitmap();
    }
    m_colourSetByCaller = true;  // state changes no longer recolour the label
    Refresh(false);
    return true;
}

void DialogButton::OnEnableChanged() {
    // Only kind 1 is recoloured here, to black when enabled and to the muted colour when disabled.
    if (m_kind != 1 || !m_renderer) return;
    m_labelColour = IsThisEnabled() ? *wxBLACK : skin::colour::kDialogLabelMuted;
    m_renderer->SetColour(m_labelColour);
    m_bitmap = m_renderer->GetBitmap();
}

// Rebuilds the label bitmap in the new state's colour but requests no repaint itself.
void DialogButton::OnStateChanged() {
    if (!m_renderer || m_colourSetByCaller) return;
    m_labelColour = StateLabelColour(m_kind, GetVisualState());
    m_renderer->SetColour(m_labelColour);
    m_bitmap = m_renderer->GetBitmap();
}

wxSize DialogButton::DoGetBestSize() const {
    const wxImage& middle = m_skin.middle[GetVisualState()];
    static const int heights[3] = {28, 23, 18};
    // The 34 pixels are shared by both sides of the label: a 60-pixel label asks for 94. If the
    // middle picture failed to load, the height falls back to the fixed one for the kind.
    const wxSize best((m_bitmap.IsOk() ? m_bitmap.GetWidth() : 0) + 34,
                      middle.IsOk() ? middle.GetHeight() : heights[m_kind]);
    CacheBestSize(best);
    return best;
}

void DialogButton::PaintButton(wxDC& dc) {
    controls::PaintOffscreen(this, dc, [this](wxDC& mem, int w, int h) {
        const int s = GetVisualState();
        mem.SetPen(*wxTRANSPARENT_PEN);
        mem.SetBrush(wxBrush(GetEffectiveBackgroundColour()));
        // Fills the whole area first, so whatever the skin leaves uncovered shows the background
        // colour.
        mem.DrawRectangle(0, 0, w, h);
        DrawThreePart(mem, m_skin, s, w, 0, true);
        wxRect label;
        if (m_bitmap.IsOk() && !m_label.empty()) {
            // A label wider than the button gets a negative x and is cut equally on both sides:
            // 120 in a width of 100 starts at -10. With no label the rectangle stays empty, and
            // FocusRing receives it that way.
            label = wxRect((w - m_bitmap.GetWidth()) / 2, (h - m_bitmap.GetHeight()) / 2, m_bitmap.GetWidth(),
                           m_bitmap.GetHeight());
            mem.DrawBitmap(m_bitmap, label.GetPosition(), true);
        }
        // Focus alone is not enough: outside a dialog the button can hold it without showing a
        // ring.
        if (HasFocus() && AcceptsFocusFromKeyboard()) {
            // A dotted ring inside the skin's bevel, in the label's colour, round the label's
            // ink where a narrow button leaves the label less room.
            mem.SetBrush(*wxTRANSPARENT_BRUSH);
            mem.SetPen(wxPen(m_labelColour, 1, wxPENSTYLE_DOT));
            mem.DrawRectangle(controls::FocusRing(wxSize(w, h), kFocusInset, label));
        }
    });
}
