/*
 * Draws and drives three controls by hand: a check box, a bar of picture segments and a row of
 * radio options. Each measures its pictures or labels while it is built, changes its state on
 * mouse events, invalidates the area that shows it, and repaints from that state. A press captures
 * the mouse, and the release gives it back before the click is acted on, so a handler runs without
 * the capture. Values can also be pushed through an untyped pointer with a type number: 1 is an
 * int and, for the check box, 2 is a bool. SetValue(bool) and SetSelection send no event, while
 * clicks and pushed values do.
 */
#include "controls/CheckBox.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>

#include <algorithm>

#include "controls/BaseButton.h"
#include "controls/BitmapHelper.h"
#include "controls/FontHelper.h"
#include "controls/MouseEvents.h"
#include "controls/SkinArt.h"
#include "controls/SkinSets.h"
#include "controls/SkinSource.h"

CheckBox::CheckBox(wxWindow* parent, wxWindowID id, const wxString& label, bool labelLeft, const wxPoint& pos,
                   const wxSize& size, long style, const wxValidator& validator, const wxString& name)
    : m_label(label), m_labelLeft(labelLeft) {
    // The buffered paint DC in OnPaint requires this background style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    wxControl::Create(parent, id, pos, size, style | wxNO_BORDER, validator, name);
    m_font = controls::ControlFont();  // drawn by the box itself, not set on the widget
    // The pictures come before DoLayout, which takes the box and mark sizes from them.
    LoadImages();
    if (size != wxDefaultSize) SetInitialSize(size);
    DoLayout();
    controls::BindClickMouseEvents(this, &CheckBox::OnMouse, this);
    // The system can take the capture away without a button release. Dropping the press here keeps
    // a later release from counting as a click.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_pressed = false; });
    Bind(wxEVT_PAINT, &CheckBox::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
}

namespace {
// The mark of an enabled state: black ink whose cover is the inverse of the source's grey
// (white leaves nothing). Made once per picture; every check box shares it.
wxBitmap MarkImage(bool enabled) {
    struct Cached {
        const SkinPicture* source = nullptr;
        wxBitmap mark;
    };
    // One slot per enabled state. A slot is rebuilt when the picture found is a different object
    // from the one its bitmap was made from.
    static Cached cache[2];
    const PictureName name = enabled ? pictures::CheckBox::markEnabled : pictures::CheckBox::markDisabled;
    const SkinPicture* picture = SkinArt::IsBuilt() ? SkinArt::Find(name) : nullptr;
    // This empty result is not cached, so a later call can still pick up the picture once the art
    // is built.
    if (!picture) return wxBitmap();
    Cached& entry = cache[enabled ? 1 : 0];
    if (entry.source != picture) {
        const wxImage& source = picture->image;
        PremultipliedImage mark(source.GetWidth(), source.GetHeight());
        // Black stays 0 in premultiplied colour at any alpha, so just the alpha varies: grey 0
        // gives 255, grey 200 gives 55 and white gives 0.
        for (int y = 0; y < source.GetHeight(); ++y)
            for (int x = 0; x < source.GetWidth(); ++x)
                mark.At(x, y) = PremultipliedPixel{0, 0, 0, static_cast<std::uint8_t>(255 - source.GetRed(x, y))};
        entry.source = picture;
        entry.mark = BitmapHelper::ToBitmap(mark);
    }
    return entry.mark;
}
}  // namespace

void CheckBox::LoadImages() {
    const bool enabled = IsThisEnabled();
    m_boxImage = controls::SkinBitmap(enabled ? pictures::CheckBox::boxEnabled : pictures::CheckBox::boxDisabled);
    m_markImage = MarkImage(enabled);
}

// Places box, mark and label from the client height, the picture sizes and the text extent. With
// the fallback sizes and the label on the right, the box spans x 0 to 9, the mark 2 to 10, and the
// label starts at 17. The mark thus sticks out one pixel to the right of the box and one above it.
// With a label 40 wide on the left, the box starts at 47.
void CheckBox::DoLayout() {
    int tw = 0, th = 0;
    if (!m_label.empty()) GetTextExtent(m_label, &tw, &th, nullptr, nullptr, &m_font);
    const int boxX = m_labelLeft ? tw + 7 : 0;
    const wxSize client = GetClientSize();
    const wxSize b = m_boxImage.IsOk() ? m_boxImage.GetSize() : wxSize(10, 10);
    const wxSize m = m_markImage.IsOk() ? m_markImage.GetSize() : wxSize(9, 9);
    m_box = wxRect(boxX, (client.y - b.y) / 2, b.x, b.y);
    m_mark = wxRect(boxX + b.x + 1 - m.x, m_box.y - 1, m.x, m.y);
    m_area = wxRect(m_box).Union(m_mark);  // Union changes its object
    const int textX = m_labelLeft ? 0 : boxX + b.x + 7;
    m_text = wxRect(textX, m_box.y + (b.y - th) / 2, tw, th);
}

// Relies on the rectangles of an earlier DoLayout. With the fallback pictures m_area is 11 wide,
// so a label 40 wide gives 58. A text height of 16 and a descent of 4, capped at 3, make p = (16 -
// 10 - 2) / 2 + 3 = 5 and the height 20. Without a label p stays 1, which leaves room for the row
// of the mark above the box.
wxSize CheckBox::DoGetBestSize() const {
    int width = m_area.width, p = 1;
    if (!m_label.empty()) {
        int tw = 0, th = 0, descent = 0;
        GetTextExtent(m_label, &tw, &th, &descent, nullptr, &m_font);
        descent = std::min(descent, 3);
        width = tw + m_area.width + 7;
        p = std::max(1, (th - m_box.height - 2) / 2 + descent);
    }
    return wxSize(width, m_box.height + 2 * p);
}

void CheckBox::DoSetSize(int x, int y, int width, int height, int sizeFlags) {
    const wxSize before = GetClientSize();
    wxControl::DoSetSize(x, y, width, height, sizeFlags);
    // A width or height of -1 means unspecified and is passed over. The box is centred on the
    // client height, so the rectangles must be worked out again before the repaint.
    if ((width > 0 && width != before.x) || (height > 0 && height != before.y)) {
        DoLayout();
        Refresh(true);
    }
}

// The pictures and the label colour both depend on the enabled state, so the pictures are fetched
// again and the whole control is repainted.
void CheckBox::DoEnable(bool enable) {
    wxControl::DoEnable(enable);
    LoadImages();
    Refresh(true);
}

// Sends no event, so callers that need one send it themselves. Invalidating the mark's rectangle
// is enough, since ticking changes nothing else.
void CheckBox::SetValue(bool value) {
    if (value == m_ticked) return;
    m_ticked = value;
    RefreshRect(m_mark, false);
}

// Hands the event straight to the parent's handler, so handlers bound on the box itself do not see
// it, unlike the event from Click.
void CheckBox::SendToParent(int value) {
    if (!GetParent()) return;
    wxCommandEvent event(wxEVT_CHECKBOX, GetId());
    event.SetInt(value);
    GetParent()->GetEventHandler()->ProcessEvent(event);
}

// The pointer must lead to an int for type 1 and to a bool for type 2; null and other types are
// ignored. The parent is told even when the state was already the same.
void CheckBox::SetValue(const wxString&, int type, const void* value) {
    if (!value) return;
    if (type == 1) {
        SetValue(*static_cast<const int*>(value) != 0);
        SendToParent(m_ticked ? 1 : 0);  // the new state, not the pushed number
    } else if (type == 2) {
        SetValue(*static_cast<const bool*>(value));
        SendToParent(m_ticked ? 1 : 0);
    }
}

// For null or an unknown type this returns false and writes nothing.
bool CheckBox::GetValue(const wxString&, int type, void* out) {
    if (!out) return false;
    if (type == 1) {
        *static_cast<int*>(out) = m_ticked ? 1 : 0;
        return true;
    }
    if (type == 2) {
        *static_cast<bool*>(out) = m_ticked;
        return true;
    }
    return false;
}

void CheckBox::Click() {
    // Flipped before the event goes out, so a handler that calls GetValue reads the new state.
    m_ticked = !m_ticked;
    wxCommandEvent event(wxEVT_CHECKBOX, GetId());
    event.SetInt(m_ticked ? 1 : 0);
    GetEventHandler()->ProcessEvent(event);
    RefreshRect(m_mark, false);
}

void CheckBox::OnMouse(wxMouseEvent& event) {
    if (event.LeftDown() && !m_pressed) {
        if (!HasCapture()) CaptureMouse();
        m_pressed = true;
        event.Skip();
        return;
    }
    if (event.LeftUp() && m_pressed) {
        if (HasCapture()) ReleaseMouse();
        m_pressed = false;
        const wxSize client = GetClientSize();
        // The whole client area counts, label included. Releasing outside it cancels the click,
        // and so does the control having been disabled since the press.
        if (wxRect(0, 0, client.x, client.y).Contains(event.GetPosition()) && IsEnabled()) Click();
        return;
    }
    event.Skip();
}

void CheckBox::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxSize client = GetClientSize();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(EffectiveBackgroundColour(this)));
    // The erase handler does nothing, so painting has to cover the entire client area itself.
    dc.DrawRectangle(0, 0, client.x, client.y);
    if (m_boxImage.IsOk()) dc.DrawBitmap(m_boxImage, m_box.GetTopLeft(), false);
    if (m_ticked && m_markImage.IsOk()) dc.DrawBitmap(m_markImage, m_mark.GetTopLeft(), true);
    dc.SetTextForeground(IsEnabled() ? skin::colour::kText : skin::colour::kCheckLabelDisabled);
    dc.SetFont(m_font);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.DrawText(m_label, m_text.GetTopLeft());
}

// --- RadioButtonBar ---

RadioButtonBar::RadioButtonBar(wxWindow* parent, wxWindowID id, int count, const wxBitmap* normal,
                               const wxBitmap* selected, const wxArrayString& tooltips)
    : m_tooltips(tooltips) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    wxControl::Create(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, wxDefaultValidator, "control");
    // At least one segment, so the initial selection of 0 is valid. The bitmap arrays, when not
    // null, must hold this many entries; a null array leaves the segments without icons.
    count = std::max(count, 1);
    for (int i = 0; i < count; ++i) {
        m_normal.push_back(normal ? normal[i] : wxBitmap());
        m_selected.push_back(selected ? selected[i] : wxBitmap());
    }
    if (SkinArt::IsBuilt()) {
        const RadioButtonBarSkin& skin = SkinSets::Get().radioButtonBar;
        for (int s = 0; s < 4; ++s) {
            m_pieces[0][s] = skin.left[s];
            m_pieces[1][s] = skin.middle[s];
            m_pieces[2][s] = skin.right[s];
        }
    }
    // The first look sets the size for all four. A missing picture counts as 27 wide and 18 high.
    auto width = [this](int p) { return m_pieces[p][0].IsOk() ? m_pieces[p][0].GetWidth() : 27; };
    m_geometry = controls::SegmentGeometry{count, width(0), width(1), width(2),
                                           m_pieces[0][0].IsOk() ? m_pieces[0][0].GetHeight() : 18};
    const wxSize size(m_geometry.TotalWidth(), m_geometry.height);
    // Equal minimum and maximum hints pin the bar to the size its geometry was computed for.
    SetSizeHints(size, size);
    SetSize(size);
    controls::BindClickMouseEvents(this, &RadioButtonBar::OnMouse, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_captured = false; });
    Bind(wxEVT_PAINT, &RadioButtonBar::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
}

wxSize RadioButtonBar::DoGetBestSize() const { return wxSize(m_geometry.TotalWidth(), m_geometry.height); }

// Ignores -1 and other numbers out of range, which lets callers pass "no segment" unchecked. Such
// calls are not counted as repaints.
void RadioButtonBar::RefreshSegment(int i) {
    if (i < 0 || i >= m_geometry.count) return;
    ++m_repaints;
    RefreshRect(wxRect(m_geometry.SegmentX(i), 0, m_geometry.SegmentWidth(i), m_geometry.height), false);
}

// A bad or unchanged index is dropped without a repaint. Otherwise both the segment losing the
// selection and the one gaining it are invalidated.
void RadioButtonBar::SetSelection(int index) {
    if (index < 0 || index >= m_geometry.count || index == m_selection) return;
    RefreshSegment(m_selection);
    m_selection = index;
    RefreshSegment(index);
}

// The event goes out even when SetSelection refuses the index, and it reports what is really
// selected: with three segments and segment 1 selected, Select(7) sends 1.
void RadioButtonBar::Select(int index) {
    SetSelection(index);
    wxCommandEvent event(wxEVT_RADIOBOX, GetId());
    event.SetInt(m_selection);
    GetEventHandler()->ProcessEvent(event);
}

void RadioButtonBar::SetValue(const wxString&, int type, const void* value) {
    if (type == 1 && value) Select(*static_cast<const int*>(value));
}

bool RadioButtonBar::GetValue(const wxString&, int type, void* out) {
    if (type != 1 || !out) return false;
    *static_cast<int*>(out) = m_selection;
    return true;
}

// An index of -1 means the pointer is over no segment: the old segment is repainted and the
// tooltip removed.
void RadioButtonBar::SetHover(int index) {
    if (index >= m_geometry.count || index == m_hover) return;
    RefreshSegment(m_hover);
    m_hover = index;
    if (index < 0) {
        UnsetToolTip();
    } else {
        RefreshSegment(index);
        if (index < static_cast<int>(m_tooltips.size())) SetToolTip(m_tooltips[index]);
    }
}

// With repaint false just the number changes. OnMouse uses that for a completed click, where
// Select repaints if the selection moves.
void RadioButtonBar::SetPressed(int index, bool repaint) {
    if (index >= m_geometry.count || index == m_pressed) return;
    if (repaint) {
        RefreshSegment(m_pressed);
        RefreshSegment(index);
    }
    m_pressed = index;
}

void RadioButtonBar::OnMouse(wxMouseEvent& event) {
    const wxPoint pos = event.GetPosition();
    const int hit = HitTest(pos.x, pos.y);
    if (event.LeftDown() && !m_captured) {
        if (!HasCapture()) CaptureMouse();
        m_captured = true;
        SetPressed(hit, true);
        event.Skip();
    } else if (event.LeftUp() && m_captured) {
        if (HasCapture()) ReleaseMouse();
        m_captured = false;
        // Releasing on another segment cancels the click: after a press on 0 and a release on 2
        // the selection stays as it was.
        if (hit != m_pressed) {
            SetPressed(-1, true);
            return;
        }
        SetPressed(-1, false);
        // A press and a release that both miss the segments also match, as -1 and -1, hence this
        // test.
        if (hit >= 0) Select(hit);
    } else if (event.Leaving()) {
        SetHover(-1);
    } else if (event.Moving() || event.Dragging()) {
        // Moving is motion with no button down and Dragging is motion with one down, so the hover
        // follows the pointer during a press too.
        SetHover(hit);
    } else {
        event.Skip();
    }
}

void RadioButtonBar::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxColour background = EffectiveBackgroundColour(this);
    const int n = m_geometry.count, H = m_geometry.height;
    for (int i = 0; i < n; ++i) {
        dc.SetBrush(wxBrush(background));
        dc.SetPen(*wxTRANSPARENT_PEN);
        const int x = m_geometry.SegmentX(i), w = m_geometry.SegmentWidth(i);
        // The result indexes the four looks in m_pieces, so it has to stay within 0 to 3.
        const int s = controls::SegmentState(i, m_selection, m_pressed, m_hover);
        // The first segment takes the left piece even when it is also the last, so a bar of one
        // segment has no right piece.
        const int piece = i == 0 ? 0 : (i == n - 1 ? 2 : 1);
        const wxBitmap& bitmap = m_pieces[piece][s];
        if (bitmap.IsOk())
            dc.DrawBitmap(bitmap, x, 0, piece != 1);
        else
            dc.DrawRectangle(x, 0, w, H);
        // The outer corner pixels go back to the background colour, using the brush and pen set
        // above.
        if (piece == 0) {
            dc.DrawRectangle(0, 0, 1, 1);
            dc.DrawRectangle(0, H - 1, 1, 1);
        } else if (piece == 2) {
            dc.DrawRectangle(x + w - 1, 0, 1, 1);
            dc.DrawRectangle(x + w - 1, H - 1, 1, 1);
        }
        // Icons are centred: one of 16 by 16 on a segment of 27 by 18 lands 5 from the left and 1
        // from the top.
        const wxBitmap& image = i == m_selection ? m_selected[i] : m_normal[i];
        if (image.IsOk())
            dc.DrawBitmap(image, x + (w - image.GetWidth()) / 2, (H - image.GetHeight()) / 2, true);
    }
}

// --- RadioButtonGroup ---

RadioButtonGroup::RadioButtonGroup(wxWindow* parent, wxWindowID id, int count, const wxArrayString& labels,
                                   const wxArrayString& reserved)
    : m_font(controls::ControlFont()), m_count(std::max(count, 0)), m_labels(labels), m_reserved(reserved) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    wxControl::Create(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, wxDefaultValidator, "control");
    m_off = controls::SkinBitmap(pictures::RadioButtonGroup::off, 1.0);
    m_on = controls::SkinBitmap(pictures::RadioButtonGroup::on, 1.0);
    m_offDisabled = controls::SkinBitmap(pictures::RadioButtonGroup::off, 0.6);
    m_onDisabled = controls::SkinBitmap(pictures::RadioButtonGroup::on, 0.6);
    const wxSize radio = m_off.IsOk() ? m_off.GetSize() : wxSize(11, 12);
    int width = 0, height = radio.y;
    for (int i = 0; i < m_count; ++i) {
        int tw = 0, th = 0;
        // There may be fewer labels than options; an option without one keeps a text width of 0.
        if (i < static_cast<int>(m_labels.size())) GetTextExtent(m_labels[i], &tw, &th, nullptr, nullptr, &m_font);
        // The 15 is 5 before the picture, 5 between picture and label, and 5 after the label. A
        // picture 11 wide and a label 40 wide make 66. OnPaint uses the same offsets.
        m_widths.push_back(radio.x + tw + 15);
        width += m_widths.back();
        height = std::max(height, th);
    }
    // Without options the sum is 0, so the width is held at 1.
    m_size = wxSize(std::max(width, 1), height);
    SetSizeHints(m_size, m_size);
    SetSize(m_size);
    controls::BindClickMouseEvents(this, &RadioButtonGroup::OnMouse, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_captured = false; });
    Bind(wxEVT_PAINT, &RadioButtonGroup::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
}

// Adds up the widths before option i. An i at or past the count gives the total width.
int RadioButtonGroup::OptionX(int i) const {
    int x = 0;
    for (int k = 0; k < i && k < m_count; ++k) x += m_widths[k];
    return x;
}

// Each option owns its start but not its end. With widths 66 and 50, x = 65 is option 0, x = 66 is
// option 1 and x = 116 is -1.
int RadioButtonGroup::HitTest(int x, int y) const {
    if (x < 0 || y < 0 || y >= GetClientSize().y) return -1;
    int start = 0;
    for (int i = 0; i < m_count; ++i) {
        if (x < start + m_widths[i]) return i;
        start += m_widths[i];
    }
    return -1;
}

void RadioButtonGroup::SetSelection(int index) {
    if (index < 0 || index >= m_count || index == m_selection) return;
    m_selection = index;
    Refresh(false);
}

// An index out of range leaves the selection alone, yet the event still goes out with the current
// one.
void RadioButtonGroup::Select(int index) {
    SetSelection(index);
    wxCommandEvent event(wxEVT_RADIOBOX, GetId());
    event.SetInt(m_selection);
    GetEventHandler()->ProcessEvent(event);
}

void RadioButtonGroup::SetValue(const wxString&, int type, const void* value) {
    if (type != 1 || !value) return;
    const int v = *static_cast<const int*>(value);
    Select(v);
    if (GetParent()) {
        wxCommandEvent event(wxEVT_RADIOBOX, GetId());
        event.SetInt(v);
        GetParent()->GetEventHandler()->ProcessEvent(event);
    }
}

bool RadioButtonGroup::GetValue(const wxString&, int type, void* out) {
    if (type != 1 || !out) return false;
    *static_cast<int*>(out) = m_selection;
    return true;
}

void RadioButtonGroup::OnMouse(wxMouseEvent& event) {
    const int hit = HitTest(event.GetX(), event.GetY());
    if (event.LeftDown() && !m_captured) {
        if (!HasCapture()) CaptureMouse();
        m_captured = true;
        m_pressed = hit;
    } else if (event.LeftUp() && m_captured) {
        if (HasCapture()) ReleaseMouse();
        m_captured = false;
        // Copied and cleared first, so the press is already over when Select runs a handler.
        const int pressed = m_pressed;
        m_pressed = -1;
        if (hit >= 0 && hit == pressed) Select(hit);
    } else {
        event.Skip();
    }
}

void RadioButtonGroup::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxSize client = GetClientSize();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(EffectiveBackgroundColour(this)));
    dc.DrawRectangle(0, 0, client.x, client.y);
    const bool enabled = IsEnabled();
    dc.SetFont(m_font);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetTextForeground(enabled ? skin::colour::kText : skin::colour::kRadioLabelDisabled);
    for (int i = 0; i < m_count; ++i) {
        const int x = OptionX(i);
        const bool on = i == m_selection;
        const wxBitmap& radio = enabled ? (on ? m_on : m_off) : (on ? m_onDisabled : m_offDisabled);
        if (radio.IsOk()) dc.DrawBitmap(radio, x + 5, 0, true);
        // The same fallback width as in the constructor keeps the labels inside the widths
        // measured there.
        const int rw = radio.IsOk() ? radio.GetWidth() : 11;
        if (i < static_cast<int>(m_labels.size())) dc.DrawText(m_labels[i], x + rw + 10, 0);
    }
}
