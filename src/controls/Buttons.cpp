/*
 * Skinned push buttons that differ in what they show (icon, bitmap set, colour swatch or text) but
 * share one scheme. Constructors fill arrays of ten pictures indexed by visual state, and
 * PaintButton picks the entry for GetVisualState(), so a state change needs no new artwork. Apart
 * from ColourButton, which draws straight to the DC, painting goes through Offscreen: background
 * first, then the face, then the content. Skins from SkinSets are copied during construction and
 * only if SkinArt is built by then; a button made earlier keeps empty pictures and falls back to
 * fixed sizes. DialogButton also keeps its label as a rendered bitmap, which has to be renewed
 * whenever text or colour changes, and handles Enter and Space itself.
 */
#include "controls/Buttons.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/toplevel.h>

#include "controls/BitmapHelper.h"
#include "controls/ControlLogic.h"
#include "controls/FontHelper.h"
#include "controls/SkinArt.h"
#include "controls/SkinSets.h"
#include "controls/SkinSource.h"
#include "controls/TextBitmap.h"

#include <algorithm>

namespace {

// Draws `paint` into an off-screen bitmap of the client size, then copies it in one step.
template <class Paint>
void Offscreen(wxWindow* window, wxDC& dc, Paint paint) {
    const wxSize size = window->GetClientSize();
    // A collapsed button has nothing to show, and a bitmap of zero width or height would not be
    // valid to draw into.
    if (size.x <= 0 || size.y <= 0) return;
    wxBitmap buffer(size.x, size.y);
    wxMemoryDC mem(buffer);
    paint(mem, size.x, size.y);
    // The bitmap has to be released from the memory DC before another DC may draw it.
    mem.SelectObject(wxNullBitmap);
    dc.DrawBitmap(buffer, 0, 0, false);
}

// With no pen, each 1 x 1 rectangle is a single pixel of the brush. The brush stays selected
// afterwards, which IconicButton::PaintButton relies on.
void FillCorners(wxDC& dc, const wxColour& colour, int w, int h) {
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(colour));
    dc.DrawRectangle(0, 0, 1, 1);
    dc.DrawRectangle(0, h - 1, 1, 1);
    dc.DrawRectangle(w - 1, 0, 1, 1);
    dc.DrawRectangle(w - 1, h - 1, 1, 1);
}

}  // namespace

// Caps keep their own width and the middle fills what is left between them: at width 100 with caps
// of 6 and 8 pixels, each row starts at x = 6 and is 86 long, ending where the right cap begins at
// 92. A missing cap counts as width 0, so the middle then reaches that edge.
void DrawThreePart(wxDC& dc, const ThreePartSkin& skin, int s, int width, int y, bool capsMasked,
                   const wxColour& skip) {
    const wxBitmap& left = skin.left[s];
    const wxBitmap& right = skin.right[s];
    const wxImage& middle = skin.middle[s];
    const int lw = left.IsOk() ? left.GetWidth() : 0;
    const int rw = right.IsOk() ? right.GetWidth() : 0;
    if (middle.IsOk()) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        for (int i = 0; i < middle.GetHeight(); ++i) {
            // Only column 0 of the middle is read, so one image pixel gives the colour of a whole
            // row and the image's width does not matter.
            const wxColour c(middle.GetRed(0, i), middle.GetGreen(0, i), middle.GetBlue(0, i));
            if (skip.IsOk() && c == skip) continue;
            dc.SetBrush(wxBrush(c));
            dc.DrawRectangle(lw, y + i, width - lw - rw, 1);
        }
    }
    if (left.IsOk()) dc.DrawBitmap(left, 0, y, capsMasked);
    if (right.IsOk()) dc.DrawBitmap(right, width - rw, y, capsMasked);
}

// --- BigIconicButton ---

const ThreePartSkin& BigIconicButton::Skin(bool small) {
    // One skin per size, filled on first use and shared by later buttons. The flag is set only
    // once SkinArt is built, so an early call returns an empty skin without blocking a later call
    // from filling it.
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
    Init(wxBitmap(icon).ConvertToImage(), disabledIcon ? wxBitmap(disabledIcon).ConvertToImage() : wxImage(), tooltip,
         small);
}

BigIconicButton::BigIconicButton(wxWindow* parent, wxWindowID id, const wxImage& icon, const wxImage& disabledIcon,
                                 const wxString& tooltip, bool small)
    : BaseButton(parent, id, wxString(), wxDefaultPosition, wxDefaultSize, wxNO_BORDER, "button") {
    Init(icon, disabledIcon, tooltip, small);
}

void BigIconicButton::Init(const wxImage& icon, const wxImage& disabledIcon, const wxString& tooltip, bool small) {
    // States 0 to 3 share the normal icon and state 4 takes the disabled one, or the normal one
    // when none was given. States 5 to 9 repeat the first five, so 9 shows the disabled icon too.
    BitmapHelper::MakeAlphaBitmap(m_icons[0], icon, 1.0);
    m_icons[1] = m_icons[2] = m_icons[0];
    m_icons[3] = m_icons[1];
    if (disabledIcon.IsOk())
        BitmapHelper::MakeAlphaBitmap(m_icons[4], disabledIcon, 1.0);
    else
        m_icons[4] = m_icons[0];
    for (int s = 0; s < 5; ++s) m_icons[s + 5] = m_icons[s];
    m_skin = Skin(small);
    // The skin sets the height, with 19 or 27 as the fallback, and the icon's width plus 2 sets
    // the width: a 20-pixel icon gives a button 22 wide. Equal minimum and maximum hints then keep
    // sizers from stretching it.
    const int height = m_skin.middle[0].IsOk() ? m_skin.middle[0].GetHeight() : (small ? 19 : 27);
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
    Offscreen(this, dc, [this](wxDC& mem, int w, int h) {
        const int s = GetVisualState();
        const wxColour background = GetEffectiveBackgroundColour();
        mem.SetPen(*wxTRANSPARENT_PEN);
        mem.SetBrush(wxBrush(background));
        mem.DrawRectangle(0, 0, w, h);
        DrawThreePart(mem, m_skin, s, w, 0);
        const wxBitmap& icon = m_icons[s];
        if (icon.IsOk()) mem.DrawBitmap(icon, (w - icon.GetWidth()) / 2, (h - icon.GetHeight()) / 2, true);
        // Has to come last: the face has covered the corners by now, and putting the background
        // back there makes them look rounded.
        FillCorners(mem, background, w, h);
    });
}

// --- IconicButton ---

IconicButton::IconicButton(wxWindow* parent, wxWindowID id, const char* const* normal, const char* const* hover,
                           const char* const* on, const char* const* pressed, const wxString& tooltip,
                           const wxPoint& pos)
    : BaseButton(parent, id, wxString(), pos, wxDefaultSize, wxNO_BORDER, "button") {
    Init(wxBitmap(normal), hover ? wxBitmap(hover) : wxBitmap(), on ? wxBitmap(on) : wxBitmap(),
         pressed ? wxBitmap(pressed) : wxBitmap(), tooltip);
}

IconicButton::IconicButton(wxWindow* parent, wxWindowID id, const wxBitmap& normal, const wxBitmap& hover,
                           const wxBitmap& on, const wxBitmap& pressed, const wxString& tooltip, const wxPoint& pos)
    : BaseButton(parent, id, wxString(), pos, wxDefaultSize, wxNO_BORDER, "button") {
    Init(normal, hover, on, pressed, tooltip);
}

void IconicButton::Init(const wxBitmap& normal, const wxBitmap& hover, const wxBitmap& on, const wxBitmap& pressed,
                        const wxString& tooltip) {
    // Missing pictures fall back in steps: hover and on to normal, pressed to on, then to hover,
    // then to normal. Given only normal and hover, the pressed state shows hover while the on
    // state shows normal.
    const wxBitmap h = hover.IsOk() ? hover : normal;
    const wxBitmap o = on.IsOk() ? on : normal;
    const wxBitmap p = pressed.IsOk() ? pressed : (on.IsOk() ? on : h);
    // Index 0 is normal, 1 hover, 2 on, 3 pressed and 4 normal again; 5 to 9 repeat that order.
    // There is no separate disabled picture.
    m_images = {normal, h, o, p, normal, normal, h, o, p, normal};
    const wxSize size = normal.IsOk() ? normal.GetSize() : wxSize(10, 10);
    SetSizeHints(size, size);
    SetSize(size);
    SetToolTip(tooltip);
}

wxSize IconicButton::DoGetBestSize() const {
    const wxSize size = m_images[0].IsOk() ? m_images[0].GetSize() : wxSize(10, 10);
    CacheBestSize(size);
    return size;
}

void IconicButton::PaintButton(wxDC& dc) {
    Offscreen(this, dc, [this](wxDC& mem, int w, int h) {
        const wxColour background = GetEffectiveBackgroundColour();
        mem.SetPen(*wxTRANSPARENT_PEN);
        mem.SetBrush(wxBrush(background));
        mem.DrawRectangle(0, 0, w, h);
        const wxBitmap& image = m_images[GetVisualState()];
        // This leaves only the lambda, so Offscreen still copies the plain background to the
        // screen.
        if (!image.IsOk()) return;
        mem.DrawBitmap(image, 0, 0, true);
        const int bw = image.GetWidth(), bh = image.GetHeight();
        // The corners are those of the picture, not of the window, as the picture sits at the top
        // left and the window may be larger. The two strips below reuse the background brush that
        // FillCorners leaves selected.
        FillCorners(mem, background, bw, bh);
        if (w > bw) mem.DrawRectangle(bw, 0, w - bw, h);
        if (h > bh) mem.DrawRectangle(0, bh, w, h - bh);
    });
}

// --- ColourButton ---

namespace {
// Each component is stored twice, under its name and in c[], and both must agree. The alpha of the
// wxColour is not carried over.
ColorExt FromColour(const wxColour& c) {
    ColorExt e;
    e.red = e.c[0] = static_cast<std::int16_t>(c.Red());
    e.green = e.c[1] = static_cast<std::int16_t>(c.Green());
    e.blue = e.c[2] = static_cast<std::int16_t>(c.Blue());
    e.model = kColorModelRgb;
    return e;
}

// A colour button's value: a wxColour (type 7) or a ColorExt (type 20), kept in both forms.
// False when the value is of neither kind.
bool TakeColourValue(int type, const void* value, wxColour& colour, ColorExt& ext) {
    // The cast trusts `type`, so the pointer must really point to the matching kind of object. On
    // false neither output has been touched, and the button keeps its former colour.
    if (!value) return false;
    if (type == 7) {
        colour = *static_cast<const wxColour*>(value);
        ext = FromColour(colour);
        return true;
    }
    if (type == 20) {
        ext = *static_cast<const ColorExt*>(value);
        // Only the low byte of each component reaches the wxColour, whereas `ext` keeps the whole
        // value and its colour model for the tooltip.
        colour = wxColour(ext.red & 0xFF, ext.green & 0xFF, ext.blue & 0xFF);
        return true;
    }
    return false;
}

// An empty text removes the tooltip, so that none is left over from the previous colour.
void ShowColourTooltip(wxWindow* button, const ColorExt& ext) {
    const wxString text = controls::ColourTooltip(ext);
    if (text.empty())
        button->UnsetToolTip();
    else
        button->SetToolTip(text);
}
}  // namespace

ColourButton::ColourButton(wxWindow* parent, wxWindowID id, const wxColour& colour, const wxPoint& pos,
                           const wxSize& size)
    : BaseButton(parent, id, wxString(), pos, size, wxNO_BORDER, "button"), m_colour(colour),
      m_ext(FromColour(colour)) {
    UpdateTooltip();
}

// The string is ignored. A value of an unknown type causes no repaint, and the tooltip is simply
// set again from the unchanged colour.
void ColourButton::SetValue(const wxString&, int type, const void* value) {
    if (TakeColourValue(type, value, m_colour, m_ext)) Refresh(false);
    UpdateTooltip();
}

void ColourButton::UpdateTooltip() { ShowColourTooltip(this, m_ext); }

wxSize ColourButton::DoGetBestSize() const {
    CacheBestSize(wxSize(10, 10));
    return wxSize(10, 10);
}

// Two nested frames around the colour: at 10 x 10 the black outline takes the outermost pixels,
// the grey one the 8 x 8 rectangle inside it, and the colour the remaining 6 x 6.
void ColourButton::PaintButton(wxDC& dc) {
    const wxSize size = GetClientSize();
    wxRect r(0, 0, size.x, size.y);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(*wxBLACK_PEN);
    dc.DrawRectangle(r);
    r.Deflate(1);
    dc.SetBrush(wxBrush(m_colour));
    dc.SetPen(wxPen(wxColour(159, 159, 159)));
    dc.DrawRectangle(r);
}

// --- DialogButton ---

namespace {
// The focus ring sits this far inside the button, clear of the skin's bevel.
constexpr int kFocusInset = 4;
// The picture entry of each visual state, by kind.
int DialogEntry(int kind, int state) {
    if (kind == 2) {
        static const int entries[10] = {0, 1, 2, 2, 0, 0, 1, 2, 2, 0};
        return entries[state];
    }
    static const int kind0[10] = {0, 1, 2, 2, 4, 5, 6, 7, 7, 5};
    static const int kind1[10] = {0, 1, 2, 2, 4, 5, 6, 7, 7, 9};
    return kind == 0 ? kind0[state] : kind1[state];
}
}  // namespace

// Kind 0 has no hover colour. For kind 1 hover is tested before disabled and would win if both
// held; kind 2 uses the same light grey for either.
wxColour DialogButton::StateLabelColour(int kind, int state) {
    const bool active = controls::IsHoverState(state);
    const bool disabled = controls::IsDisabledState(state);
    switch (kind) {
    case 0: return disabled ? wxColour(100, 100, 100) : wxColour(163, 163, 163);
    case 1: return active ? *wxBLACK : disabled ? wxColour(223, 223, 223) : wxColour(49, 49, 49);
    default: return (active || disabled) ? wxColour(223, 223, 223) : wxColour(178, 172, 172);
    }
}

DialogButton::DialogButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxString& tooltip, int kind,
                           const wxPoint& pos, const wxSize& size, long style, const wxString& name)
    : BaseButton(parent, id, label, pos, size, style, name), m_kind(std::clamp(kind, 0, 2)) {
    const std::string prefix = "DialogButton." + std::to_string(m_kind) + ".";
    for (int s = 0; s < 10; ++s) {
        const std::string e = std::to_string(DialogEntry(m_kind, s));
        m_skin.left[s] = controls::SkinBitmap(prefix + "left." + e);
        m_skin.middle[s] = controls::SkinImage(prefix + "middle." + e);
        m_skin.right[s] = controls::SkinBitmap(prefix + "right." + e);
    }
    // These repeat what StateLabelColour returns for a state that is neither hovered nor disabled,
    // so a change to one has to be made in the other.
    static const wxColour text[3] = {wxColour(163, 163, 163), wxColour(49, 49, 49), wxColour(178, 172, 172)};
    // The qualified call skips this class's override, which would record the colour as the
    // caller's choice and stop the label from following the state.
    wxControl::SetForegroundColour(text[m_kind]);
    m_labelColour = text[m_kind];
    m_pointSize = m_kind == 0 ? 10.5 : 9.5;
    if (id == wxID_OK) SetHighlighted(true);
    m_colourSetByCaller = false;
    // Read after SetHighlighted, so the highlight of an OK button can count towards the bold look.
    // The renderer is created only after this, and until then the state and enable hooks return
    // early.
    m_bold = HasHighlightedLook();
    m_renderer = std::make_unique<TextBitmap>(m_label, m_labelColour, GetFont(), m_bold, m_pointSize, 4, 5, 6, false);
    m_bitmap = m_renderer->GetBitmap();
    if (!tooltip.empty()) SetToolTip(tooltip);
    Bind(wxEVT_KEY_DOWN, &DialogButton::OnKeyDown, this);
    // The toolkit asked while the window was made, when only the base class answered.
    SetCanFocus(AcceptsFocusFromKeyboard());
    Bind(wxEVT_KEY_UP, [this](wxKeyEvent& event) {
        // Only a release whose press was recorded by OnKeyDown counts; other keys pass on
        // untouched.
        if (event.GetKeyCode() != WXK_SPACE || !m_spaceDown) {
            event.Skip();
            return;
        }
        // Cleared before the click, so that whatever the click sets off finds no press still
        // pending.
        m_spaceDown = false;
        Click();
    });
    // Moving the focus cancels a pending press: hold Space, move to another control and back, let
    // go, and nothing is clicked. Skip() lets the toolkit's own focus handling run as well.
    for (const auto type : {wxEVT_SET_FOCUS, wxEVT_KILL_FOCUS})
        Bind(type, [this](wxFocusEvent& event) {
            m_spaceDown = false;
            Refresh(false);  // the focus ring
            event.Skip();
        });
}

// True only inside a dialog. The same test decides on keyboard focus, the focus ring and the Space
// key, so elsewhere the button behaves as a mouse-only control.
bool DialogButton::AcceptsFocusFromKeyboard() const {
    // C++'s cast, not the toolkit's: that one casts statically before it checks.
    return dynamic_cast<const wxDialog*>(wxGetTopLevelParent(const_cast<DialogButton*>(this))) != nullptr;
}

DialogButton::~DialogButton() = default;

// The best size is computed from the label bitmap's width, so the bitmap has to be renewed before
// the cached size is dropped and layout asks again.
void DialogButton::SetLabel(const wxString& label) {
    m_label = label;
    if (m_renderer) {
        m_renderer->SetText(label);
        m_bitmap = m_renderer->GetBitmap();
    }
    InvalidateBestSize();
    Refresh(true);
}

bool DialogButton::SetForegroundColour(const wxColour& colour) {
    // If the base reports no change, the label is not rendered again and the colour is not marked
    // as the caller's.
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

// Only kind 1 recolours its label here, to black or a mid grey. Like OnStateChanged, this renews
// the bitmap but does not request a repaint itself.
void DialogButton::OnEnableChanged() {
    if (m_kind != 1 || !m_renderer) return;
    m_labelColour = IsThisEnabled() ? *wxBLACK : wxColour(153, 147, 147);
    m_renderer->SetColour(m_labelColour);
    m_bitmap = m_renderer->GetBitmap();
}

void DialogButton::OnStateChanged() {
    // A colour set through SetForegroundColour outranks the state colours from then on.
    if (!m_renderer || m_colourSetByCaller) return;
    m_labelColour = StateLabelColour(m_kind, GetVisualState());
    m_renderer->SetColour(m_labelColour);
    m_bitmap = m_renderer->GetBitmap();
}

// The label bitmap plus 34 pixels for both sides together: a 60-pixel label on kind 1 without skin
// pictures asks for 94 x 23.
wxSize DialogButton::DoGetBestSize() const {
    const wxImage& middle = m_skin.middle[GetVisualState()];
    static const int heights[3] = {28, 23, 18};
    const wxSize best((m_bitmap.IsOk() ? m_bitmap.GetWidth() : 0) + 34,
                      middle.IsOk() ? middle.GetHeight() : heights[m_kind]);
    CacheBestSize(best);
    return best;
}

void DialogButton::PaintButton(wxDC& dc) {
    Offscreen(this, dc, [this](wxDC& mem, int w, int h) {
        const int s = GetVisualState();
        mem.SetPen(*wxTRANSPARENT_PEN);
        mem.SetBrush(wxBrush(GetEffectiveBackgroundColour()));
        mem.DrawRectangle(0, 0, w, h);
        DrawThreePart(mem, m_skin, s, w, 0, true);
        if (m_bitmap.IsOk())
            mem.DrawBitmap(m_bitmap, (w - m_bitmap.GetWidth()) / 2, (h - m_bitmap.GetHeight()) / 2, true);
        if (HasFocus() && AcceptsFocusFromKeyboard()) {
            // A dotted ring inside the skin's bevel, in the label's colour.
            mem.SetBrush(*wxTRANSPARENT_BRUSH);
            mem.SetPen(wxPen(m_labelColour, 1, wxPENSTYLE_DOT));
            mem.DrawRectangle(kFocusInset, kFocusInset, w - 2 * kFocusInset, h - 2 * kFocusInset);
        }
    });
}

void DialogButton::OnKeyDown(wxKeyEvent& event) {
    const int code = event.GetKeyCode();
    // Enter on the OK button sends the click event directly and works in any kind of window,
    // unlike Space. The key is not skipped, so nothing further acts on the same press.
    if (GetId() == wxID_OK && (code == WXK_RETURN || code == WXK_NUMPAD_ENTER)) {
        wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
        GetEventHandler()->ProcessEvent(click);
        return;
    }
    // Space clicks when it is let go, as a mouse button does: a held key repeats its
    // presses, and a release whose press went elsewhere clicks nothing.
    if (code == WXK_SPACE && AcceptsFocusFromKeyboard() && !event.HasAnyModifiers()) {
        // Key repeats only set the flag again. The press is kept from further handling, and the
        // click follows in the key-up handler.
        m_spaceDown = true;
        return;
    }
    event.Skip();
}

// --- IconicColourButton ---

IconicColourButton::IconicColourButton(wxWindow* parent, wxWindowID id, const wxColour& colour, const wxPoint& pos,
                                       const wxSize& size)
    : BaseButton(parent, id, wxString(), pos, size, wxNO_BORDER, "button"), m_colour(colour),
      m_ext(FromColour(colour)) {
    Init();
}

// m_ext keeps the colour as given, for the tooltip, while the swatch is painted from the low byte
// of each component.
IconicColourButton::IconicColourButton(wxWindow* parent, wxWindowID id, const ColorExt& colour, const wxPoint& pos,
                                       const wxSize& size)
    : BaseButton(parent, id, wxString(), pos, size, wxNO_BORDER, "button"),
      m_colour(colour.red & 0xFF, colour.green & 0xFF, colour.blue & 0xFF), m_ext(colour) {
    Init();
}

void IconicColourButton::Init() {
    // Without built skin art the pictures stay empty: the best height is then 17 and only the
    // swatch appears on the background.
    if (SkinArt::IsBuilt()) {
        const IconicColourButtonSkin& set = SkinSets::Get().iconicColourButton;
        for (int s = 0; s < 10; ++s) {
            m_skin.left[s] = set.left[s];
            m_skin.middle[s] = set.middle[s];
            m_skin.right[s] = set.right[s];
        }
    }
    ShowColourTooltip(this, m_ext);
}

void IconicColourButton::SetValue(const wxString&, int type, const void* value) {
    if (TakeColourValue(type, value, m_colour, m_ext)) Refresh(false);
    ShowColourTooltip(this, m_ext);
}

wxSize IconicColourButton::DoGetBestSize() const {
    const wxSize best(36, m_skin.middle[0].IsOk() ? m_skin.middle[0].GetHeight() : 17);
    CacheBestSize(best);
    return best;
}

void IconicColourButton::PaintButton(wxDC& dc) {
    Offscreen(this, dc, [this](wxDC& mem, int w, int h) {
        mem.SetPen(*wxTRANSPARENT_PEN);
        mem.SetBrush(wxBrush(GetEffectiveBackgroundColour()));
        mem.DrawRectangle(0, 0, w, h);
        const int s = GetVisualState();
        // The face is centred vertically when the button is taller than its skin: height 25 with a
        // 17-pixel skin starts at y = 4. Middle rows of pure magenta are skipped, so the
        // background shows through them.
        const int mh = m_skin.middle[s].IsOk() ? m_skin.middle[s].GetHeight() : h;
        DrawThreePart(mem, m_skin, s, w, (h - mh) / 2, true, wxColour(255, 0, 255));
        // The swatch: the colour in a dark frame, one pixel right of centre.
        const wxSize swatch(w - 16 > 8 ? w - 16 : 8, mh - 8 > 5 ? mh - 8 : 5);
        // At 36 x 17 with a skin of the same height, the swatch is 20 x 9 at (9, 4). The minimum
        // of 8 x 5 keeps it visible on very small buttons.
        const wxRect r((w - swatch.x) / 2 + 1, (h - swatch.y) / 2, swatch.x, swatch.y);
        mem.SetPen(wxPen(wxColour(20, 20, 20)));
        mem.SetBrush(m_colour.IsOk() ? wxBrush(m_colour) : *wxTRANSPARENT_BRUSH);
        mem.DrawRectangle(r);
        // An invalid colour has no fill; a diagonal through the empty frame marks it.
        if (!m_colour.IsOk()) mem.DrawLine(r.GetBottomLeft(), r.GetTopRight());
    });
}

// --- TextualButton ---

namespace {
struct TextualColours {
    int height;
    wxColour normal, hover, disabled;
};
// Indexed by skin number, which the constructor clamps to 0 to 4. The height applies only while no
// skin picture supplies one.
const TextualColours kTextual[5] = {
    {18, wxColour(152, 152, 152), wxColour(223, 223, 223), wxColour(84, 84, 84)},
    {27, wxColour(152, 152, 152), wxColour(223, 223, 223), wxColour(84, 84, 84)},
    {18, wxColour(67, 67, 67), wxColour(0, 0, 0), wxColour(160, 160, 160)},
    {27, wxColour(0, 0, 0), wxColour(0, 0, 0), wxColour(165, 165, 165)},
    {21, wxColour(0, 0, 0), wxColour(0, 0, 0), wxColour(165, 165, 165)},
};
}  // namespace

TextualButton::TextualButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxString& tooltip,
                             int skin, const wxString& name)
    : BaseButton(parent, id, label, wxDefaultPosition, wxDefaultSize, 0, name), m_skinNumber(std::clamp(skin, 0, 4)) {
    const TextualColours& c = kTextual[m_skinNumber];
    m_normal = c.normal;
    m_hover = c.hover;
    m_disabled = c.disabled;
    m_height = c.height;
    if (SkinArt::IsBuilt()) {
        const TextualButtonSkin& set = SkinSets::Get().textualButton[m_skinNumber];
        for (int s = 0; s < 10; ++s) {
            m_skin.left[s] = set.left[s];
            m_skin.middle[s] = set.middle[s];
            m_skin.right[s] = set.right[s];
        }
        if (m_skin.middle[0].IsOk()) m_height = m_skin.middle[0].GetHeight();
    }
    // Kept, not set on the toolkit's widget: the button draws its own text.
    m_font = controls::ControlFont();
    // Height is fixed and width left free (-1), so a sizer can stretch the button sideways but not
    // upwards.
    SetMinSize(wxSize(-1, m_height));
    SetMaxSize(wxSize(-1, m_height));
    if (!tooltip.empty()) SetToolTip(tooltip);
}

// Disabled is tested first, so a disabled button under the mouse keeps its disabled colour.
wxColour TextualButton::LabelColour(int state) const {
    if (controls::IsDisabledState(state)) return m_disabled;
    if (controls::IsHoverState(state)) return m_hover;
    return m_normal;
}

bool TextualButton::SetForegroundColour(const wxColour& colour) {
    if (!wxControl::SetForegroundColour(colour)) return false;
    // One colour replaces all three, so afterwards the label looks the same when hovered or
    // disabled.
    m_normal = m_hover = m_disabled = colour;
    Refresh(false);
    return true;
}

// Gives every state the same middle and leaves the caps and m_height alone. PaintButton centres an
// image of another height.
void TextualButton::SetMiddleColumns(const wxImage& middle) {
    for (auto& m : m_skin.middle) m = middle;
    Refresh(false);
}

wxSize TextualButton::DoGetBestSize() const {
    int tw = 0, th = 0;
    // The font is passed explicitly because it was never set on the widget, whose own font would
    // give a different width from the one PaintButton draws.
    GetTextExtent(m_label, &tw, &th, nullptr, nullptr, &m_font);
    const wxSize best(tw + 22, m_height);
    CacheBestSize(best);
    return best;
}

void TextualButton::DoSetSize(int x, int y, int width, int height, int sizeFlags) {
    wxControl::DoSetSize(x, y, width, height, sizeFlags);
    // The right cap and the centred text move with the width, so the whole face has to be redrawn,
    // not just a newly exposed strip.
    Refresh(false);
}

void TextualButton::PaintButton(wxDC& dc) {
    Offscreen(this, dc, [this](wxDC& mem, int w, int h) {
        const int s = GetVisualState();
        mem.SetPen(*wxTRANSPARENT_PEN);
        mem.SetBrush(wxBrush(GetEffectiveBackgroundColour()));
        mem.DrawRectangle(0, 0, w, h);
        const int mh = m_skin.middle[s].IsOk() ? m_skin.middle[s].GetHeight() : h;
        DrawThreePart(mem, m_skin, s, w, (h - mh) / 2, true, wxColour(255, 0, 255));
        mem.SetFont(m_font);
        mem.SetTextForeground(LabelColour(s));
        mem.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        wxCoord tw = 0, th = 0;
        mem.GetTextExtent(m_label, &tw, &th);
        // A label wider than the button gets a negative x and is cut evenly on both sides: 80
        // pixels of text in a width of 60 start at -10.
        mem.DrawText(m_label, (w - tw) / 2, (h - th) / 2);
    });
}

// --- TitleBarButton ---

TitleBarButton::TitleBarButton(wxWindow* parent, wxWindowID id, const char* const* normal, const char* const* hover,
                               const char* const* pressed, const wxString& tooltip)
    : BaseButton(parent, id, tooltip, wxDefaultPosition, wxDefaultSize, 0, "button") {
    wxBitmap n, hv, p;
    BitmapHelper::MakeAlphaBitmap(n, wxImage(normal), 1.0);
    BitmapHelper::MakeAlphaBitmap(hv, wxImage(hover), 1.0);
    BitmapHelper::MakeAlphaBitmap(p, wxImage(pressed), 1.0);
    // States 2 and 3 both show the pressed picture, and the disabled states 4 and 9 look like the
    // normal one.
    m_images = {n, hv, p, p, n, n, hv, p, p, n};
    if (SkinArt::IsBuilt()) m_background = SkinSets::Get().titleBarButton;
    const wxSize size = n.IsOk() ? n.GetSize() : wxSize(15, 15);
    SetSizeHints(size, size);
    SetSize(size);
    SetToolTip(tooltip);
}

wxSize TitleBarButton::DoGetBestSize() const {
    return m_images[0].IsOk() ? m_images[0].GetSize() : wxSize(15, 15);
}

void TitleBarButton::PaintButton(wxDC& dc) {
    Offscreen(this, dc, [this](wxDC& mem, int w, int h) {
        mem.SetPen(*wxTRANSPARENT_PEN);
        mem.SetBrush(wxBrush(GetEffectiveBackgroundColour()));
        mem.DrawRectangle(0, 0, w, h);
        // The skin background is one opaque picture for all states, so it has to go under the
        // state's image, which is drawn with its transparency.
        if (m_background.IsOk()) mem.DrawBitmap(m_background, 0, 0, false);
        const wxBitmap& image = m_images[GetVisualState()];
        if (image.IsOk()) mem.DrawBitmap(image, 0, 0, true);
    });
}

// --- ToolBarButton ---

ToolBarButton::ToolBarButton(wxWindow* parent, wxWindowID id, const wxBitmap& normal, const wxBitmap& highlighted,
                             const wxString& tooltip, const wxPoint& pos)
    : BaseButton(parent, id, wxString(), pos, wxDefaultSize, wxBORDER_NONE, "button"), m_icon(normal),
      m_highlightedIcon(highlighted) {
    if (SkinArt::IsBuilt())
        for (int s = 0; s < 10; ++s) m_faces[s] = SkinSets::Get().toolBarButton[s];
    // The size is fixed at 24 x 18 whatever the icon measures; PaintButton centres the icon over
    // the face.
    SetSizeHints(wxSize(24, 18), wxSize(24, 18));
    SetSize(wxSize(24, 18));
    SetToolTip(tooltip);
}

void ToolBarButton::PaintButton(wxDC& dc) {
    Offscreen(this, dc, [this](wxDC& mem, int w, int h) {
        const int s = GetVisualState();
        const wxColour background = GetEffectiveBackgroundColour();
        mem.SetPen(*wxTRANSPARENT_PEN);
        mem.SetBrush(wxBrush(background));
        mem.DrawRectangle(0, 0, w, h);
        if (m_faces[s].IsOk()) mem.DrawBitmap(m_faces[s], 0, 0, true);
        const wxBitmap& icon = IconForState(s);
        if (icon.IsOk()) mem.DrawBitmap(icon, (w - icon.GetWidth()) / 2, (h - icon.GetHeight()) / 2, true);
        // Last, as in BigIconicButton, because the face picture would otherwise cover the corner
        // pixels again.
        FillCorners(mem, background, w, h);
    });
}
