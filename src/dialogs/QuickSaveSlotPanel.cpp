/*
 * Draws a strip of rows and turns mouse events on them into queued notifications for the parent.
 * OnMouse and FollowPointer share HitTest and record the hovered row, the pointer over a set
 * button and the left button's state; DrawRow reads these when the strip is repainted. The button
 * images are made in the first paint, and OnMouse ignores events until they exist. Slots count
 * from 1 while names_ counts from 0, and row 0 is the default row. A click never changes a name
 * here: the parent does so through SetSlotName.
 */
#include "dialogs/QuickSaveSlotPanel.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/utils.h>

#include <algorithm>

#include "controls/FontHelper.h"
#include "controls/MouseEvents.h"
#include "controls/SkinArt.h"
#include "controls/SkinSource.h"
#include "core/NotificationEvent.h"

namespace {
// Top line, fill and bottom line of each row state (hovered + 2 x left button down).
const int kGreys[4][3] = {{41, 41, 34}, {49, 49, 42}, {41, 41, 34}, {36, 34, 30}};

// One face (0 normal, 1 hover, 2 pressed): caps and a stretched middle column, transparency kept,
// `height` high (the pictures' own height at 96 dpi; larger text scales them smoothly).
wxBitmap Face(int state, int width, int height) {
    namespace names = pictures::QuickSaveSlotPanel;
    const wxImage left = SkinArt::Image(names::left.OfSkin(state)),
                  middle = SkinArt::Image(names::middle.OfSkin(state)),
                  right = SkinArt::Image(names::right.OfSkin(state));
    // The left cap sets the height for all three pictures: copy reads the middle and right ones
    // down to this row, so they must be at least as high.
    const int h = left.GetHeight();
    // The image starts uncleared, which works because the loop below writes a full column for each
    // x.
    wxImage face(width, h, false);
    face.SetMaskColour(255, 0, 255);
    const auto copy = [&](const wxImage& from, int fx, int tx) {
        for (int y = 0; y < h; ++y) {
            if (from.HasMask() && from.IsTransparent(fx, y))
                face.SetRGB(tx, y, 255, 0, 255);
            else
                face.SetRGB(tx, y, from.GetRed(fx, y), from.GetGreen(fx, y), from.GetBlue(fx, y));
        }
    };
    // With caps 4 wide and a width of 40, x 0 to 3 come from the left cap, 36 to 39 from columns 0
    // to 3 of the right one, and the rest repeat the middle's column 0.
    for (int x = 0; x < width; ++x) {
        if (x < left.GetWidth())
            copy(left, x, x);
        else if (x >= width - right.GetWidth())
            copy(right, x - (width - right.GetWidth()), x);
        else
            copy(middle, 0, x);
    }
    if (height != h && h > 0) {
        face.InitAlpha();  // the mask as alpha, so that the edges blend as they shrink or grow
        face.Rescale(width, height, wxIMAGE_QUALITY_HIGH);
    }
    return wxBitmap(face);
}

// Where `text` in `font` leaves ink, relative to where DrawText puts it: the letters are centred
// on the button by their ink, which a text extent's room for accents and descenders would shift.
wxRect InkOf(const wxString& text, const wxFont& font) {
    wxMemoryDC measure;
    measure.SetFont(font);
    const wxSize extent = measure.GetTextExtent(text);
    // Empty text has no width, and a bitmap cannot be made without one.
    if (extent.x <= 0 || extent.y <= 0) return wxRect();
    wxBitmap canvas(extent.x, extent.y, 24);
    measure.SelectObject(canvas);
    measure.SetBackground(*wxBLACK_BRUSH);
    measure.Clear();
    measure.SetTextForeground(*wxWHITE);
    measure.DrawText(text, 0, 0);
    // The bitmap must leave the DC before its pixels are read.
    measure.SelectObject(wxNullBitmap);
    const wxImage image = canvas.ConvertToImage();
    // The bounds start inside out, so the first ink pixel sets all four; a bottom still at -1
    // means that no ink was found.
    int top = extent.y, bottom = -1, left = extent.x, right = -1;
    for (int y = 0; y < extent.y; ++y)
        for (int x = 0; x < extent.x; ++x)
            if (image.GetGreen(x, y) > 64) {
                top = std::min(top, y), bottom = std::max(bottom, y);
                left = std::min(left, x), right = std::max(right, x);
            }
    // Both ends are inclusive, hence the + 1: ink from row 3 to row 10 is 8 high.
    return bottom < 0 ? wxRect() : wxRect(left, top, right - left + 1, bottom - top + 1);
}
}  // namespace

QuickSaveSlotPanel::QuickSaveSlotPanel(wxWindow* parent, wxWindowID id, int slotCount, bool showNumbers,
                                       const wxPoint& pos, const wxSize& size, long style, const wxString& name,
                                       bool showDefaultRow, const wxString& defaultLabel,
                                       const wxString& placeholder, const wxString& buttonLabel)
    : rowHeight_(FontHelper::Scaled(kRowHeight)),
      textX_(FontHelper::Scaled(23)),
      showNumbers_(showNumbers),
      showDefaultRow_(showDefaultRow),
      defaultLabel_(defaultLabel),
      placeholder_(placeholder),
      buttonLabel_(buttonLabel),
      nameFont_(FontHelper::MakeFont(9, false, "Arial")),
      // The size of every other button's label, bold: at 8 pixels the letters were too small to
      // read, and the regular face's strokes at this size stay short of the label's colour.
      buttonFont_(controls::ControlFont().Bold()) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, id, pos, size, style, name);
    // wxFont copies share their data until one is changed, so the italic style does not reach
    // nameFont_.
    placeholderFont_ = nameFont_;
    placeholderFont_.SetStyle(wxFONTSTYLE_ITALIC);
    // This also sets the strip's size from its rows, in place of the `size` passed to Create.
    SetSlotCount(slotCount);
    Bind(wxEVT_PAINT, &QuickSaveSlotPanel::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    controls::BindMouseEvents(this, &QuickSaveSlotPanel::OnMouse, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
        hovered_ = -1;
        Refresh(false);
    });
}

wxSize QuickSaveSlotPanel::DoGetBestSize() const {
    return wxSize(kWidth, rowHeight_ * GetSlotCount() + (showDefaultRow_ ? rowHeight_ : 0));
}

void QuickSaveSlotPanel::UpdateSize() {
    // Taken from DoGetBestSize directly, since GetBestSize may return a cached size from before
    // the rows changed.
    const wxSize size = DoGetBestSize();
    SetMinSize(size);
    // With larger desktop text the strip takes the width of its column, which the panels'
    // larger texts widened, rather than widen the window past a small screen itself.
    SetMaxSize(FontHelper::TextScale() > 1.0 ? wxSize(-1, size.y) : size);
    SetSize(size);
    Refresh(false);
}

// A negative count becomes 0. Shrinking drops the names of the last slots, and growing adds slots
// without a name, which show the placeholder.
void QuickSaveSlotPanel::SetSlotCount(int n) {
    names_.resize(static_cast<std::size_t>(std::max(n, 0)));
    UpdateSize();
}

// The name is stored unchecked, so a caller that takes it from the user asks CheckSlotName first.
void QuickSaveSlotPanel::SetSlotName(int n, const wxString& name) {
    if (n < 1 || n > GetSlotCount() || names_[std::size_t(n - 1)] == name) return;
    names_[std::size_t(n - 1)] = name;
    Refresh(false);
}

wxString QuickSaveSlotPanel::GetSlotName(int n) const {
    return n >= 1 && n <= GetSlotCount() ? names_[std::size_t(n - 1)] : wxString();
}

void QuickSaveSlotPanel::SelectSlot(int n) {
    if (n == selected_) return;
    selected_ = n;
    Refresh(false);
}

SlotNameRefusal QuickSaveSlotPanel::CheckSlotName(const wxString& name, int n) const {
    // A name of blanks shows as nothing in the strip, like a slot without one.
    if (wxString(name).Trim().Trim(false).empty()) return {SlotNameRefusal::kEmpty};
    if (name == defaultLabel_) return {SlotNameRefusal::kDefaultName};
    if (name == placeholder_) return {SlotNameRefusal::kPlaceholder};
    // Slot n itself is passed over, so it may keep its name: with "A" in slot 1, "A" is refused
    // for slot 2 but not for slot 1. The comparison is exact, so case and outer blanks make names
    // differ.
    for (int i = 1; i <= GetSlotCount(); ++i)
        if (i != n && names_[std::size_t(i - 1)] == name) return {SlotNameRefusal::kUsedBySlot, i};
    return {};
}

void QuickSaveSlotPanel::SetShowNumbers(bool show) {
    if (show == showNumbers_) return;
    showNumbers_ = show;
    Refresh(false);
}

void QuickSaveSlotPanel::SetShowDefaultRow(bool show) {
    if (show == showDefaultRow_) return;
    showDefaultRow_ = show;
    UpdateSize();
}

int QuickSaveSlotPanel::ButtonX() const { return GetClientSize().x - buttons_[0].GetWidth() - 12; }

// The point moves up by a row at a time, so one `line` and one `button` rectangle serve all the
// slots. With rows 15 high and the default row shown, y = 32 becomes 17, then 2, which lies in
// slot 2. `*row` is written only on a hit, so callers set it beforehand.
int QuickSaveSlotPanel::HitTest(const wxPoint& point, int* row) const {
    const int w = GetClientSize().x;
    wxPoint p = point;
    const wxRect line(0, 0, w, rowHeight_);
    if (showDefaultRow_) {
        if (line.Contains(p)) {
            *row = 0;
            return kDefaultRow;
        }
        p.y -= rowHeight_;
    }
    const wxRect button(ButtonX(), 1, buttons_[0].GetWidth(), buttons_[0].GetHeight());
    for (int n = 1; n <= GetSlotCount(); ++n) {
        if (line.Contains(p)) {
            *row = n;
            return button.Contains(p) ? kSetButton : kSlotRow;
        }
        p.y -= rowHeight_;
    }
    return kNothing;
}

// Cuts one character at a time and measures the text together with its dots. It stops at one
// character, so in a very narrow space "ab" becomes "a..." even if that is still too wide;
// DrawRow's clipping then cuts it off.
wxString QuickSaveSlotPanel::Ellipsize(const wxString& text, int maxWidth,
                                       const std::function<int(const wxString&)>& width) {
    if (width(text) <= maxWidth || text.length() <= 1) return text;
    wxString shorter = text;
    while (shorter.length() > 1 && width(shorter + "...") > maxWidth) shorter.RemoveLast();
    return shorter + "...";
}

void QuickSaveSlotPanel::SendCommand(const wxString& text, int slot) {
    if (!GetParent()) return;
    auto* event = new NotificationEvent(EVT_NOTIFICATION, GetId());
    event->SetEventObject(this);
    event->SetString(text);
    event->SetInt(slot);
    // The queue takes ownership of the event and delivers it after the mouse handler has returned,
    // so the parent already finds the selection that OnMouse makes after sending.
    wxQueueEvent(GetParent()->GetEventHandler(), event);
}

void QuickSaveSlotPanel::OnMouse(wxMouseEvent& event) {
    if (!HasButtonImages()) return;
    bool changed = event.LeftIsDown() != leftDown_;
    leftDown_ = event.LeftIsDown();
    int row = -1;
    const int kind = HitTest(event.GetPosition(), &row);
    if (kind != kNothing) {
        changed |= row != hovered_ || (kind == kSetButton) != overButton_;
        hovered_ = row;
        overButton_ = kind == kSetButton;
        // A click counts on release, in the row under the pointer at that moment. The set button
        // only reports its slot and leaves the selection alone.
        if (event.LeftUp()) {
            if (kind == kDefaultRow) {
                SendCommand("QSS_UseDefaultSlot", 0);
                SelectSlot(0);
            } else if (kind == kSlotRow) {
                SendCommand("QSS_UseCustomSlot", row);
                SelectSlot(row);
            } else {
                SendCommand("QSS_SetCustomSlot", row);
            }
        }
    }
    // Handled after the hit test, because a leave event's position may still fall in a row and
    // would set the hover again. overButton_ may stay set: DrawRow heeds it only in the hovered
    // row.
    if (event.Leaving()) {
        changed |= hovered_ != -1;
        hovered_ = -1;
    }
    if (changed) Refresh(false);
}

void QuickSaveSlotPanel::FollowPointer() {
    const wxPoint at = ScreenToClient(wxGetMousePosition());
    int row = -1;
    const int kind = IsShownOnScreen() && GetClientRect().Contains(at) ? HitTest(at, &row) : kNothing;
    const int hovered = kind == kNothing ? -1 : row;
    // A left button still noted as down counts as a change, as its release may have gone to
    // another window.
    if (hovered == hovered_ && (kind == kSetButton) == overButton_ && !leftDown_) return;
    hovered_ = hovered;
    overButton_ = kind == kSetButton;
    leftDown_ = false;
    Refresh(false);
}

void QuickSaveSlotPanel::MakeButtonBitmaps() {
    labelInk_ = InkOf(buttonLabel_, buttonFont_);
    // The ink gets 6 pixels on either side, with a least width for short labels: where Scaled
    // leaves 32 as it is, ink 18 wide gives 32 and ink 30 wide gives 42.
    const int width = std::max(labelInk_.width + 12, FontHelper::Scaled(32));
    const int height = FontHelper::Scaled(SkinArt::Image(pictures::QuickSaveSlotPanel::left.OfSkin(0)).GetHeight());
    for (int i = 0; i < 3; ++i) buttons_[i] = Face(i, width, height);
}

void QuickSaveSlotPanel::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetPen(wxPen(GetBackgroundColour()));
    dc.SetBrush(wxBrush(GetBackgroundColour()));
    // Erasing is switched off, so the whole area is filled here, including what the rows do not
    // cover.
    dc.DrawRectangle(GetClientRect());
    if (!HasButtonImages()) MakeButtonBitmaps();
    int y = 0;
    // The rows must run in the same order and at the same height as in HitTest, or clicks would
    // land on the wrong slot.
    for (int r = showDefaultRow_ ? 0 : 1; r <= GetSlotCount(); ++r, y += rowHeight_) DrawRow(dc, r, y);
}

void QuickSaveSlotPanel::DrawRow(wxDC& dc, int r, int y) {
    const int w = GetClientSize().x;
    // leftDown_ adds 2 in all rows, but entries 0 and 2 of kGreys are equal, so a press changes
    // only the hovered row's look.
    const int s = (r == hovered_ ? 1 : 0) + (leftDown_ ? 2 : 0);
    const auto grey = [](int level) { return wxColour(level, level, level); };
    dc.SetPen(wxPen(grey(kGreys[s][0])));
    dc.DrawLine(0, y, w, y);
    dc.SetPen(wxPen(grey(kGreys[s][1])));
    dc.SetBrush(wxBrush(grey(kGreys[s][1])));
    dc.DrawRectangle(0, y + 1, w, rowHeight_ - 2);
    dc.SetPen(wxPen(grey(kGreys[s][2])));
    dc.DrawLine(0, y + rowHeight_ - 1, w, y + rowHeight_ - 1);

    const int bx = ButtonX();
    if (r > 0) {
        const bool active = r == hovered_ && overButton_;
        const wxBitmap& image = active ? buttons_[leftDown_ ? 2 : 1] : buttons_[0];
        dc.DrawBitmap(image, bx, y, true);
        dc.SetFont(buttonFont_);
        dc.SetTextForeground(active ? skin::colour::kSlotButtonLabelActive : skin::colour::kSlotButtonLabel);
        // Subtracting the ink's own offset puts the ink, not the text's origin, in the middle: in
        // an image 40 wide, ink 28 wide that starts at 1 is drawn from bx + 5 and so begins at bx
        // + 6.
        dc.DrawText(buttonLabel_, bx + (image.GetWidth() - labelInk_.width) / 2 - labelInk_.x,
                    y + (image.GetHeight() - labelInk_.height + 1) / 2 - labelInk_.y);
    }

    dc.SetClippingRegion(0, y, bx, rowHeight_);
    wxString text = r == 0 ? defaultLabel_ : names_[std::size_t(r - 1)];
    if (text.empty()) {
        text = placeholder_;
        dc.SetFont(placeholderFont_);
    } else {
        dc.SetFont(nameFont_);
    }
    // The font must be set before this, since the width is measured with the DC's current one.
    // With bx = 148 and textX_ = 23, the text has 122 pixels, which leaves 3 before the button.
    text = Ellipsize(text, bx - textX_ - 3, [&](const wxString& t) { return dc.GetTextExtent(t).x; });
    const int textY = y + FontHelper::Scaled(1);  // under the row's top line
    dc.SetTextForeground(skin::colour::kSlotTextShadow);
    dc.DrawText(text, textX_, textY);
    dc.SetTextForeground(skin::colour::kSlotText);
    dc.DrawText(text, textX_, textY + 1);
    // Clipping regions intersect, so one left in place would hide the rows drawn after this one.
    dc.DestroyClippingRegion();

    if (r > 0 && showNumbers_) {
        dc.SetFont(nameFont_);
        const wxString number = wxString::Format("%d", r);
        // Numbers are aligned at their right, 8 pixels before the name: with textX_ = 23, one 6
        // wide starts at 9 and one 12 wide at 3, and both end at 15.
        const int x = textX_ - 8 - dc.GetTextExtent(number).x;
        const int textY = y + FontHelper::Scaled(1);
        dc.SetTextForeground(skin::colour::kSlotTextShadow);
        dc.DrawText(number, x, textY);
        dc.SetTextForeground(skin::colour::kSlotText);
        dc.DrawText(number, x, textY + 1);
    }
}
