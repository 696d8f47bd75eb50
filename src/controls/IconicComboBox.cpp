/*
 * Runs a drop-down list whose items may carry icons, held as client data, and may be split into
 * groups by header items, known by an '@' in their text. The first valid icon sets the icon size,
 * which the face height, the row measuring and the drawing then share. OnMeasureItem adds margins
 * to the first and last rows that OnDrawBackground and OnDrawItem take off again, so their numbers
 * must change together. In a grouped list a header row shrinks to a thin strip, and its name is
 * painted by the row after it.
 */
#include "controls/IconicComboBox.h"

#include <wx/dcclient.h>

#include <algorithm>

#include "controls/SkinSource.h"

namespace controls {

// "a;b" gives "a" and "b", and "a;" gives just "a". For "a;;b" the second round starts with ";b",
// finds an empty part and stores ";b" whole as the last item.
std::vector<wxString> SplitComboItems(const wxString& text) {
    std::vector<wxString> parts;
    wxString rest = text;
    while (!rest.empty()) {
        const int pos = rest.Find(';');
        const wxString part = pos == wxNOT_FOUND ? rest : rest.Left(static_cast<size_t>(pos));
        if (part.empty()) {
            parts.push_back(rest);
            break;
        }
        parts.push_back(part);
        if (pos == wxNOT_FOUND) break;
        rest = rest.Mid(static_cast<size_t>(pos) + 1);
    }
    return parts;
}

// Stretching 20 rows to 28 gives q = 7: rows 0 to 6 are copied, row 7 fills rows 7 to 15, and rows
// 8 to 19 land on 16 to 27. An invalid image or a height of zero or less returns the image
// unchanged.
wxImage StretchImageToHeight(const wxImage& image, int height) {
    if (!image.IsOk() || height <= 0) return image;
    const int w = image.GetWidth(), h0 = image.GetHeight(), q = height / 4;
    wxImage out(w, height);
    auto copyRow = [&](int from, int to) {
        if (from < 0 || from >= h0 || to < 0 || to >= height) return;
        for (int x = 0; x < w; ++x)
            out.SetRGB(x, to, image.GetRed(x, from), image.GetGreen(x, from), image.GetBlue(x, from));
    };
    for (int y = 0; y < q; ++y) copyRow(y, y);
    for (int i = 0; i < height - h0 + 1; ++i) copyRow(q, q + i);
    // Copies from the bottom up and stops above row q, so the last source row always meets the
    // last output row.
    for (int from = h0 - 1, to = height - 1; from > q && to >= 0; --from, --to) copyRow(from, to);
    return out;
}

// An invalid bitmap comes back as it is, so SetItemBitmap can pass each skin piece without testing
// it.
wxBitmap StretchBitmapToHeight(const wxBitmap& bitmap, int height) {
    if (!bitmap.IsOk()) return bitmap;
    return wxBitmap(StretchImageToHeight(bitmap.ConvertToImage(), height));
}

}  // namespace controls

namespace {
bool HasAt(const wxString& text) { return text.Find('@') != wxNOT_FOUND; }
}  // namespace

// ---- IconicComboBoxPopup ----

bool IconicComboBoxPopup::IsSelectable(int index) const {
    // The base class is asked first; m_strings is read only for an index it accepts.
    return ComboBoxPopup::IsSelectable(index) && !HasAt(m_strings[index]);
}

// Separators, which are empty items, and headers are passed over. The index is not checked here,
// so it must be an existing row.
bool IconicComboBoxPopup::IsSkippedByKeys(int index) const {
    return m_strings[index].empty() || HasAt(m_strings[index]);
}

// ---- IconicComboBox ----

IconicComboBox::IconicComboBox(wxWindow* parent, wxWindowID id, const wxString& value, const wxArrayString& choices,
                               const wxArrayString& tooltips, int skin, bool fitItems, const wxString& name)
    : ComboBox(parent, id, value, choices, tooltips, skin, fitItems, wxDefaultPosition, wxDefaultSize, name) {
    Init();
}

IconicComboBox::IconicComboBox(wxWindow* parent, wxWindowID id, const wxString& value, const wxArrayString& choices,
                               int skin, bool fitItems, const wxString& name)
    : ComboBox(parent, id, value, choices, skin, fitItems, wxDefaultPosition, wxDefaultSize, name) {
    Init();
}

IconicComboBox::IconicComboBox(wxWindow* parent, wxWindowID id, const wxString& value, const wxArrayString& choices,
                               int skin, bool fitItems, const wxArrayString& headers, bool grouped,
                               const wxString& name)
    : ComboBox(parent, id, value, choices, skin, fitItems, wxDefaultPosition, wxDefaultSize, name) {
    // The groups are set after Init, which starts every list ungrouped.
    Init();
    if (grouped) {
        SetGroups(headers);
        // Grouped items lose their first two characters when added without an icon; the
        // tooltip keeps the whole text.
        KeepItemToolTips(choices);
    }
}

// The icons must go while the items still hold their pointers. Once the base destructor runs,
// virtual calls no longer reach this class's DoClear.
IconicComboBox::~IconicComboBox() { DeleteOwnedIcons(); }

void IconicComboBox::Init() {
    m_ownsIcons = m_grouped = m_hasIcons = false;
    m_iconWidth = m_iconHeight = 0;
    m_widestGroupName = 0;
    m_look.highlightLeft = controls::SkinBitmap(pictures::IconicComboBox::highlightLeft);
    m_look.highlightGradient = controls::SkinImage(pictures::IconicComboBox::highlightGradient);
    m_look.highlightRight = controls::SkinBitmap(pictures::IconicComboBox::highlightRight);
    m_look.marker = controls::SkinBitmap(pictures::IconicComboBox::marker);
    m_look.hoverMarker = controls::SkinBitmap(pictures::IconicComboBox::hoverMarker);
    // The guide's choice for the filter's settings: the wheel does nothing over them, so it
    // changes no list there either (as it moves no slider).
    SetWheelStepsItem(false);
}

// The choices must already be in the list, since the header rows are looked up among them. The
// name column is measured with the whole header text, '@' included, so it is slightly wider than
// the name drawn in it.
void IconicComboBox::SetGroups(const wxArrayString& headers) {
    m_grouped = true;
    m_headerTexts = headers;
    m_headerIndices.clear();
    for (unsigned i = 0; i < GetCount(); ++i)
        if (HasAt(GetString(i))) m_headerIndices.push_back(static_cast<int>(i));
    m_widestGroupName = 0;
    for (const wxString& h : m_headerTexts) m_widestGroupName = std::max(m_widestGroupName, TextWidth(h));
    InvalidateBestSize();
}

bool IconicComboBox::IsHeader(int index) const {
    return index >= 0 && index < static_cast<int>(GetCount()) && HasAt(Text(index));
}

// Each item needs a bitmap of its own when icons are owned, because a pointer shared by two items
// would be deleted twice. Clearing the slot makes a second call harmless: it finds null, as when
// the destructor runs after DoClear.
void IconicComboBox::DeleteOwnedIcons() {
    if (!m_ownsIcons || !m_hasIcons) return;
    for (unsigned i = 0; i < GetCount(); ++i) {
        if (m_grouped && IsHeader(static_cast<int>(i))) continue;
        delete static_cast<wxBitmap*>(GetClientData(i));
        SetClientData(i, nullptr);
    }
}

void IconicComboBox::SetItemBitmap(int index, wxBitmap* bitmap) {
    if (index < 0 || index >= static_cast<int>(GetCount())) return;
    SetClientData(static_cast<unsigned>(index), bitmap);
    // A null or invalid bitmap is stored but does not count as the first icon, so a later valid
    // one can still set the size.
    if (!bitmap || !bitmap->IsOk() || m_hasIcons) return;
    m_hasIcons = true;
    m_iconWidth = bitmap->GetWidth();
    m_iconHeight = bitmap->GetHeight();
    // The face grows to hold the icon; a smaller icon leaves the skin's height.
    const int height = m_iconHeight + 6;
    // A 24-pixel icon needs 30 rows, so a 22-row skin is stretched; a 12-pixel icon needs 18 and
    // leaves it alone. All five states are stretched alike, or the face would change height with
    // its look.
    if (height > SkinHeight()) {
        for (int state = 0; state < 5; ++state) {
            SkinGroup& g = MutableSkinGroup(state);
            g.left = controls::StretchBitmapToHeight(g.left, height);
            g.arrow = controls::StretchBitmapToHeight(g.arrow, height);
            g.middle = controls::StretchImageToHeight(g.middle, height);
        }
    }
    FixHeight();
    InvalidateBestSize();
}

wxBitmap* IconicComboBox::GetItemBitmap(int index) const {
    if (index < 0 || index >= static_cast<int>(GetCount())) return nullptr;
    if (m_grouped && IsHeader(index)) return nullptr;
    // The toolkit objects when client data is read from a list that has none, so that is checked
    // first.
    return HasClientUntypedData() ? static_cast<wxBitmap*>(GetClientData(static_cast<unsigned>(index))) : nullptr;
}

int IconicComboBox::AppendItem(const wxString& text, const wxString& tooltip, wxBitmap* bitmap) {
    // In a grouped list without an icon, "1 Low" is added as "Low". A text of two characters or
    // fewer becomes empty and so acts as a separator.
    if (m_grouped && !bitmap) {
        const int index = Append(text.Mid(2));
        SetItemToolTip(index, tooltip);
        return index;
    }
    const int index = Append(text);
    SetItemToolTip(index, tooltip);
    SetItemBitmap(index, bitmap);
    return index;
}

void IconicComboBox::SetSelection(int index) {
    const int count = static_cast<int>(GetCount());
    // A negative index is turned away too, so passing -1 does not clear the choice.
    if (index < 0 || index >= count || Text(index).empty()) return;
    if (m_grouped && IsHeader(index)) {
        ++index;  // a header stands for its group's first item; one in the last row has none
        // With a header in row 3, row 4 is chosen. If row 4 is empty or another header, the old
        // choice stays.
        if (index >= count || Text(index).empty() || IsHeader(index)) return;
    }
    // The face shows the committed item; the value text is left as it is.
    GetComboPopup()->SetSelection(index);
    Refresh();
}

// Type 1 reads an int index and type 8 a zero-terminated text; other types and a null value change
// nothing. An empty text empties the list.
void IconicComboBox::SetValue(const wxString&, int type, const void* value) {
    if (!value) return;
    if (type == 1) {
        const int index = *static_cast<const int*>(value);
        if (index != GetSelection()) Select(index);  // Select ignores indices outside the list
    } else if (type == 8) {
        const char* utf8 = static_cast<const char*>(value);
        wxString text = wxString::FromUTF8(utf8);
        // FromUTF8 returns an empty string for bytes it cannot decode, so an empty result means
        // failure only if the source has a first byte.
        if (text.empty() && *utf8) text = wxString::From8BitData(utf8);  // not UTF-8: keep the bytes
        ReplaceItems(text);
    }
}

bool IconicComboBox::GetValue(const wxString&, int type, void* out) {
    // Only the index can be read back; for other types the output is left untouched.
    if (type != 1 || !out) return false;
    *static_cast<int*>(out) = GetSelection();
    return true;
}

void IconicComboBox::ReplaceItems(const wxString& text) {
    // The index must be read before Clear drops it. It is the position that is kept, not the text:
    // with row 2 chosen, a new list "a;b" has no such row and nothing is selected again.
    const int selection = GetSelection();
    Clear();
    for (const wxString& part : controls::SplitComboItems(text)) AppendItem(part, part, nullptr);
    if (selection != -1 && selection < static_cast<int>(GetCount())) Select(selection);
    InvalidateBestSize();
    Refresh();
}

void IconicComboBox::DoClear() {
    // The client data holds the owned pointers, so the icons are deleted before the base class
    // drops the items.
    DeleteOwnedIcons();
    ComboBox::DoClear();
}

void IconicComboBox::DoSetPopupControl(wxComboPopup* popup) {
    // Without a popup from the caller, the one that refuses headers is used; a caller's own popup
    // must do that itself.
    ComboBox::DoSetPopupControl(popup ? popup : new IconicComboBoxPopup());
}

int IconicComboBox::WidestItemText() const {
    int widest = 0;
    // Headers are left out because their names stand in the group column, which is measured
    // separately.
    for (unsigned i = 0; i < GetCount(); ++i)
        if (!IsHeader(static_cast<int>(i))) widest = std::max(widest, TextWidth(GetString(i)));
    return widest;
}

wxSize IconicComboBox::DoGetBestSize() const {
    if (!m_hasIcons) return ComboBox::DoGetBestSize();
    const wxBitmap& arrow = GetSkinGroup(0).arrow;
    // With a widest text of 60, an arrow of 20 and an icon of 16 this gives 60 + 20 + 14 + 16 + 12
    // = 122.
    const int width = WidestItemText() + (arrow.IsOk() ? arrow.GetWidth() : 0) + 14 + m_iconWidth + 12;
    return wxSize(width, std::max(SkinHeight(), m_iconHeight + 6));
}

wxCoord IconicComboBox::OnMeasureItem(size_t item) const {
    const int index = static_cast<int>(item), count = static_cast<int>(GetCount());
    // With a character height of 13 and no icons or groups, the first row is 28 high, a middle row
    // 18 and the last 22. With 24-pixel icons they become 40, 30 and 30.
    int base = std::max(18, GetCharHeight() + 5);
    if (index == 0)
        base += 10;
    else if (index == count - 1)
        base += 4;
    int iconRow = m_hasIcons ? m_iconHeight + 6 : 0;
    if (index == 0) iconRow += 10;
    const int h = std::max(base, iconRow);
    if (!m_grouped) return h;
    // In a grouped list row 0 is taken as a header whatever its text, and header rows are 10 high.
    // The last row gets 4 more on top of the 4 already in its base height.
    int r = index == 0 || IsHeader(index) ? 10 : h;
    if (index == count - 1) r += 4;
    return r;
}

wxCoord IconicComboBox::OnMeasureItemWidth(size_t item) const {
    if (m_hasIcons)
        return ComboBox::OnMeasureItemWidth(item) + WidestItemText() + m_iconWidth + 17 + (m_grouped ? 0 : 7);
    if (!m_grouped) return ComboBox::OnMeasureItemWidth(item);
    int widestHeader = 0;
    for (const wxString& h : m_headerTexts) widestHeader = std::max(widestHeader, TextWidth(h));
    const int marker = m_look.marker.IsOk() ? m_look.marker.GetWidth() : 5;
    // Texts of 60, headers of 40 and a marker of 5 give 60 + 40 + 5 + 24 = 129.
    return WidestItemText() + widestHeader + marker + 24;
}

namespace {
// Sizes found by taking off margins can reach zero or less in a small row, and those parts are
// skipped. The caller must have set a transparent pen, or each fill would get an outline.
void FillNonEmpty(wxDC& dc, const wxColour& colour, int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return;
    dc.SetBrush(wxBrush(colour));
    dc.DrawRectangle(x, y, w, h);
}
}  // namespace

void IconicComboBox::OnDrawBackground(wxDC& dc, const wxRect& rect, int item, int flags) const {
    if (flags & wxODCB_PAINTING_CONTROL) {
        ComboBox::OnDrawBackground(dc, wxRect(0, 0, rect.width, rect.height), item, flags);
        return;
    }
    const int count = static_cast<int>(GetCount());
    if (item < 0 || item >= count) return;
    // A single row counts as the first and not as the last, so it gets the top edge and margin.
    const bool first = item == 0, last = !first && item == count - 1;
    const wxColour back = GetSkinColour(kRowBackground), frame = GetSkinColour(kListFrame), black = *wxBLACK;
    // For a row at x 0 and 100 wide, p runs from 1 to 98: the black lines fall on 0 and 99, the
    // frame lines on 1 and 98. The first and last rows also give up one pixel of height to the
    // outer black line.
    wxRect p(rect.x + 1, rect.y, rect.width - 2, rect.height);
    if (first) {
        p.y += 1;
        p.height -= 1;
    } else if (last) {
        p.height -= 1;
    }
    dc.SetPen(*wxTRANSPARENT_PEN);
    wxRect q(p.x + 1, p.y, p.width - 2, p.height);
    // q leaves out the margins that OnMeasureItem added, so the highlight below starts level with
    // the item's own text area.
    if (first) {
        q.height -= 10;
        q.y += 10;
    } else if (last && !m_hasIcons) {
        q.height -= 4;
    }
    FillNonEmpty(dc, back, q.x, q.y, q.width, q.height);
    const wxString text = Text(item);
    const int right = p.x + p.width - 1, bottom = p.y + p.height - 1;
    if ((flags & wxODCB_PAINTING_SELECTED) && !text.empty() && !HasAt(text) && m_look.highlightLeft.IsOk()) {
        const int lw = m_look.highlightLeft.GetWidth();
        const int lx = q.x + m_widestGroupName + 2;
        dc.DrawBitmap(m_look.highlightLeft, lx, q.y, true);
        if (m_look.highlightRight.IsOk())
            dc.DrawBitmap(m_look.highlightRight, right - m_look.highlightRight.GetWidth(), q.y, true);
        const wxImage& g = m_look.highlightGradient;
        // Each gradient row takes the colour of its first pixel and is drawn as a line between the
        // two end pieces. With lx 42, lw 4 and right 98 it covers 46 to 93, and a right piece of
        // the same width starts at 94.
        if (g.IsOk())
            for (int i = 0; i < g.GetHeight(); ++i)
                FillNonEmpty(dc, wxColour(g.GetRed(0, i), g.GetGreen(0, i), g.GetBlue(0, i)), lx + lw, q.y + i,
                             right - lx - 2 * lw, 1);
    }
    // The side lines come after the highlight so that it cannot cover them.
    FillNonEmpty(dc, black, p.x - 1, p.y, 1, p.height);
    FillNonEmpty(dc, black, right + 1, p.y, 1, p.height);
    FillNonEmpty(dc, frame, p.x, p.y, 1, p.height);
    FillNonEmpty(dc, frame, right, p.y, 1, p.height);
    if (first) {
        FillNonEmpty(dc, frame, p.x, p.y, p.width, 1);
        FillNonEmpty(dc, black, p.x - 1, p.y - 1, p.width + 2, 1);
        // The 10-pixel top margin is one frame line and these 9 rows, ending where q begins.
        FillNonEmpty(dc, back, p.x + 1, p.y + 1, p.width - 2, 9);
    } else if (last) {
        if (!m_hasIcons) {
            FillNonEmpty(dc, frame, p.x, bottom, p.width, 1);
            // Of the 4 rows kept out of q, 3 are background and the lowest is the frame line drawn
            // above.
            FillNonEmpty(dc, back, p.x + 1, p.y + p.height - 4, p.width - 2, 3);
        }
        FillNonEmpty(dc, black, p.x - 1, bottom + 1, p.width + 2, 1);
    }
}

void IconicComboBox::OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const {
    if (flags & wxODCB_PAINTING_CONTROL) {
        wxRect r(0, 0, rect.width, rect.height);
        const wxBitmap* icon = m_hasIcons ? GetItemBitmap(item) : nullptr;
        if (icon && icon->IsOk()) {
            // The icon stands 12 pixels in, and the rectangle for the base class then starts at
            // the icon's right edge.
            dc.DrawBitmap(*icon, r.x + 12, r.y + (r.height - m_iconHeight) / 2, true);
            r.x += m_iconWidth + 12;
            r.width += m_iconWidth + 12;
        }
        ComboBox::OnDrawItem(dc, r, item, flags);
        return;
    }
    const int count = static_cast<int>(GetCount());
    if (item < 0 || item >= count) return;
    const wxFont font = GetFont();
    dc.SetFont(font);
    const wxString text = Text(item);
    // Any text with an '@' counts as a header here, so it is not drawn as an item even in an
    // ungrouped list.
    const bool header = HasAt(text), hovered = (flags & wxODCB_PAINTING_SELECTED) != 0;
    const bool first = item == 0, last = !first && item == count - 1;
    const int ch = GetCharHeight();

    // With 16-pixel icons an ungrouped row has its icon at 15 and its text at 16 + 27 = 43. With a
    // name column of 40 the icon moves to 45 and the text to 45 + 16 + 12 = 73.
    const int iconX = rect.x + m_widestGroupName + (m_grouped ? 5 : m_hasIcons ? 15 : 0);
    const int iconY = rect.y + (first ? 10 : 0);
    const int groupX = rect.x + 5;
    int textX = rect.x + 15;
    if (m_grouped)
        textX = iconX + m_iconWidth + (m_hasIcons ? 12 : 0);
    else if (!header)
        textX = rect.x + m_iconWidth + (m_hasIcons ? 27 : 15);
    wxRect textRect = rect;
    if (!header && !m_hasIcons) {
        // Taking off the margins centres the text in the normal part of the row: in a 28-pixel
        // first row, 13-pixel text starts at 10 + (18 - 13) / 2 = 12.
        if (first) {
            textRect.y += 10;
            textRect.height -= 10;
        } else if (last) {
            textRect.height -= 4;
        }
    }
    if (m_hasIcons) {
        const wxBitmap* icon = GetItemBitmap(item);
        if (icon && icon->IsOk()) dc.DrawBitmap(*icon, iconX, iconY + (18 - m_iconHeight) / 2, true);
    }
    const int textY = m_hasIcons ? iconY + m_iconHeight / 2 - ch / 2 : textRect.y + (textRect.height - ch) / 2;

    const wxColour shadow = GetSkinColour(kFaceShadow), hoverShadow = GetSkinColour(kFaceShadowActive);
    // The shadow is drawn before the text so that the text covers it: one pixel above normally,
    // one below when hovered. Disabled items get none.
    if (!header && !text.empty()) {
        wxColour colour = GetSkinColour(kListText);
        if (!IsItemEnabled(item)) {
            colour = GetSkinColour(kListTextDisabled);
        } else if (hovered) {
            if (hoverShadow.IsOk()) {
                dc.SetTextForeground(hoverShadow);
                dc.DrawText(text, textX, textY + 1);
            }
            colour = GetSkinColour(kListTextHighlight);
        } else if (shadow.IsOk()) {
            dc.SetTextForeground(shadow);
            dc.DrawText(text, textX, textY - 1);
        }
        dc.SetTextForeground(colour);
        dc.DrawText(text, textX, textY);
    }
    // The header's own row is too thin for text, so the item after it paints the name in the left
    // column: "@Drums" shows as "Drums".
    if (m_grouped && item > 0 && IsHeader(item - 1)) {
        const wxString headerText = Text(item - 1);
        const wxString name = headerText.AfterFirst('@');
        if (shadow.IsOk()) {
            dc.SetTextForeground(shadow);
            dc.DrawText(name, groupX, textY - 1);
        }
        dc.SetTextForeground(GetSkinColour(kListText));
        dc.DrawText(name, groupX, textY);
    }
    if (item == GetSelection() && !header && !text.empty()) {
        const wxBitmap& marker = hovered ? m_look.hoverMarker : m_look.marker;
        if (!marker.IsOk()) return;
        // mx is the marker's centre: 7 in a plain list, left of the text, and 12 past the text
        // with icons or groups. A text of one space in an ungrouped icon list puts it beside the
        // icon, at 16 + 7 + 12 + 12 = 47 for a 16-pixel icon. Grouped lists without icons use the
        // right edge instead.
        int mx = m_iconWidth + 7 + (m_hasIcons ? 12 : 0);
        if (m_grouped || (m_hasIcons && text != " ")) mx = textX + TextWidth(text) + 12;
        if (!m_grouped && text == " ") mx += 12;
        if (m_grouped && !m_hasIcons) mx = rect.GetRight() - 12;
        dc.DrawBitmap(marker, mx - marker.GetWidth() / 2, textY + ch / 2 - marker.GetHeight() / 2, true);
    }
}

void IconicComboBox::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    dc.SetFont(GetFont());
    const wxSize size = GetClientSize();
    // The popup paints the face because it holds the choice that SetSelection stores.
    GetComboPopup()->PaintComboControl(dc, wxRect(0, 0, size.x, size.y));
}
