#include "controls/Buttons.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>

#include "controls/BitmapHelper.h"
#include "controls/ControlLogic.h"
#include "controls/SkinArt.h"
#include "controls/SkinSets.h"
#include "controls/SkinSource.h"

namespace {

// Draws `paint` into an off-screen bitmap of the client size, then copies it in one step.
template <class Paint>
void Offscreen(wxWindow* window, wxDC& dc, Paint paint) {
    const wxSize size = window->GetClientSize();
    if (size.x <= 0 || size.y <= 0) return;
    wxBitmap buffer(size.x, size.y);
    wxMemoryDC mem(buffer);
    paint(mem, size.x, size.y);
    mem.SelectObject(wxNullBitmap);
    dc.DrawBitmap(buffer, 0, 0, false);
}

void FillCorners(wxDC& dc, const wxColour& colour, int w, int h) {
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(colour));
    dc.DrawRectangle(0, 0, 1, 1);
    dc.DrawRectangle(0, h - 1, 1, 1);
    dc.DrawRectangle(w - 1, 0, 1, 1);
    dc.DrawRectangle(w - 1, h - 1, 1, 1);
}

}  // namespace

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
    BitmapHelper::MakeAlphaBitmap(m_icons[0], icon, 1.0);
    m_icons[1] = m_icons[2] = m_icons[0];
    m_icons[3] = m_icons[1];
    if (disabledIcon.IsOk())
        BitmapHelper::MakeAlphaBitmap(m_icons[4], disabledIcon, 1.0);
    else
        m_icons[4] = m_icons[0];
    for (int s = 0; s < 5; ++s) m_icons[s + 5] = m_icons[s];
    m_skin = Skin(small);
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
    const wxBitmap h = hover.IsOk() ? hover : normal;
    const wxBitmap o = on.IsOk() ? on : normal;
    const wxBitmap p = pressed.IsOk() ? pressed : (on.IsOk() ? on : h);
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
        if (!image.IsOk()) return;
        mem.DrawBitmap(image, 0, 0, true);
        const int bw = image.GetWidth(), bh = image.GetHeight();
        FillCorners(mem, background, bw, bh);
        if (w > bw) mem.DrawRectangle(bw, 0, w - bw, h);
        if (h > bh) mem.DrawRectangle(0, bh, w, h - bh);
    });
}

// --- ColourButton ---

namespace {
ColorExt FromColour(const wxColour& c) {
    ColorExt e;
    e.red = e.c[0] = static_cast<std::int16_t>(c.Red());
    e.green = e.c[1] = static_cast<std::int16_t>(c.Green());
    e.blue = e.c[2] = static_cast<std::int16_t>(c.Blue());
    e.model = kColorModelRgb;
    return e;
}
}  // namespace

ColourButton::ColourButton(wxWindow* parent, wxWindowID id, const wxColour& colour, const wxPoint& pos,
                           const wxSize& size)
    : BaseButton(parent, id, wxString(), pos, size, wxNO_BORDER, "button"), m_colour(colour),
      m_ext(FromColour(colour)) {
    UpdateTooltip();
}

void ColourButton::SetValue(const wxString&, int type, const void* value) {
    if (value && type == 7) {
        m_colour = *static_cast<const wxColour*>(value);
        m_ext = FromColour(m_colour);
        Refresh(false);
    } else if (value && type == 20) {
        m_ext = *static_cast<const ColorExt*>(value);
        m_colour = wxColour(m_ext.red & 0xFF, m_ext.green & 0xFF, m_ext.blue & 0xFF);
        Refresh(false);
    }
    UpdateTooltip();
}

void ColourButton::UpdateTooltip() {
    const wxString text = controls::ColourTooltip(m_ext);
    if (text.empty())
        UnsetToolTip();
    else
        SetToolTip(text);
}

wxSize ColourButton::DoGetBestSize() const {
    CacheBestSize(wxSize(10, 10));
    return wxSize(10, 10);
}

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
