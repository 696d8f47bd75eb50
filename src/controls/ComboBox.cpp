#include "controls/ComboBox.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

#include <algorithm>
#include <string>

#include "controls/BaseButton.h"
#include "controls/FontHelper.h"
#include "controls/KeyboardFocus.h"
#include "controls/Palette.h"
#include "controls/SkinSource.h"

wxIMPLEMENT_DYNAMIC_CLASS(ComboBox, wxOwnerDrawnComboBox);

namespace controls {

ComboKey ComboKeyOf(int keyCode) {
    switch (MainKeyCode(keyCode)) {
        case WXK_UP:
        case WXK_LEFT:
            return ComboKey::Up;
        case WXK_DOWN:
        case WXK_RIGHT:
            return ComboKey::Down;
        case WXK_PAGEUP:
            return ComboKey::PageUp;
        case WXK_PAGEDOWN:
            return ComboKey::PageDown;
        case WXK_HOME:
        case WXK_NUMPAD_HOME:
            return ComboKey::Home;
        case WXK_END:
        case WXK_NUMPAD_END:
            return ComboKey::End;
        default:
            return ComboKey::Other;
    }
}

ComboKeyResult ComboKeyTarget(const std::vector<bool>& skipped, int start, ComboKey key, bool saturate) {
    const int n = static_cast<int>(skipped.size());
    if (n == 0 || key == ComboKey::Other) return {};
    auto sep = [&](int i) { return skipped[static_cast<std::size_t>(i)]; };
    int v = start;
    switch (key) {
        case ComboKey::Up:
        case ComboKey::Down: {
            const int step = key == ComboKey::Up ? -1 : 1;
            for (int turn = 0; turn < n; ++turn) {
                v += step;
                if (v < 0 || v >= n) {
                    if (saturate) {
                        v = std::clamp(v, 0, n - 1);
                        break;
                    }
                    v = v < 0 ? n - 1 : 0;
                }
                if (!sep(v) || v == start) break;
            }
            break;
        }
        case ComboKey::PageUp:
            v = std::clamp(v - 1, 0, n - 1);
            while (v > 0 && sep(v)) --v;   // the nearest item above
            while (v > 0 && !sep(v)) --v;  // the top of its group
            while (v < n - 1 && sep(v)) ++v;
            break;
        case ComboKey::PageDown:
            v = std::clamp(v + 1, 0, n - 1);
            while (v < n - 1 && !sep(v)) ++v;  // the end of this group
            while (v < n - 1 && sep(v)) ++v;   // the first item of the next
            break;
        case ComboKey::Home:
            v = 0;
            while (v < n - 1 && sep(v)) ++v;
            break;
        case ComboKey::End:
            v = n - 1;
            while (v > 0 && sep(v)) --v;
            break;
        case ComboKey::Other:
            break;
    }
    v = std::clamp(v, 0, n - 1);
    if (sep(v)) return {true, -1};
    return {true, v};
}

int ComboRowHeight(int charHeight, int item, int count) {
    int h = charHeight + 5;
    if (item == 0)
        h += 10;
    else if (item == count - 1)
        h += 4;
    return h;
}

}  // namespace controls

namespace {

// Colours by role (rows) and skin (columns); a grey g is (g, g, g), -1 is no colour.
struct SkinColour {
    int r, g, b;
};
constexpr SkinColour G(int g) { return {g, g, g}; }
constexpr SkinColour kNone{-1, -1, -1};
// The light lists' entries are near black on their rows and white on the highlighted row,
// well past 4.5:1 as drawn: mid greys there read as disabled.
constexpr SkinColour kColours[ComboBox::kColourCount][4] = {
    {G(206), G(233), G(206), G(47)},                         // row background
    {G(84), G(84), G(84), {0, 0, 205}},                      // row background, highlighted
    {G(17), G(17), G(17), G(154)},                           // list text
    {G(255), G(255), G(255), G(30)},                         // list text, highlighted
    {G(169), G(169), G(169), G(169)},                        // list text, disabled item
    // The dark faces' text is the labels' grey, which reads at 4.5:1 on them as drawn.
    {G(skin::colour::kLabel.r), G(67), G(skin::colour::kLabel.r), G(154)},  // face text
    {G(skin::colour::kLabelActive.r), G(0), G(skin::colour::kLabelActive.r), G(223)},  // face text, open or hover
    {G(125), G(169), G(169), G(169)},                        // face text, disabled
    {G(137), G(204), G(137), {250, 0, 0}},                   // separator, upper line
    {G(233), G(255), G(233), {0, 250, 0}},                   // separator, lower line
    {G(255), G(255), G(255), G(47)},                         // list inner frame
    {kNone, kNone, kNone, G(23)},                            // face text shadow
    {kNone, kNone, kNone, G(187)},                           // not drawn
    {kNone, kNone, kNone, G(23)},                            // face text shadow, open or hover
};

void FillRect(wxDC& dc, const wxColour& colour, int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return;
    dc.SetBrush(wxBrush(colour));
    dc.DrawRectangle(x, y, w, h);
}

}  // namespace

// ---- ComboBoxPopup ----

ComboBoxPopup::ComboBoxPopup() : m_openingPress(std::make_unique<wxEvtHandler>()) {
    Bind(wxEVT_MOTION, &ComboBoxPopup::OnMouseMove, this);
    Bind(wxEVT_LEAVE_WINDOW, &ComboBoxPopup::OnMouseLeave, this);
    Bind(wxEVT_LEFT_UP, &ComboBoxPopup::OnLeftClick, this);
    Bind(wxEVT_KEY_DOWN, &ComboBoxPopup::OnKey, this);
    Bind(wxEVT_CHAR_HOOK, &ComboBoxPopup::OnCharHook, this);
    // Typed characters select nothing (the toolkit's list would jump to a matching item).
    Bind(wxEVT_CHAR, [](wxKeyEvent&) {});
    // The opening press dragged over the rows highlights them as hovering does, and its
    // release on a row chooses that row, as in GTK's combo box. The events go on to the
    // toolkit's handler, which keeps its own account of the press.
    m_openingPress->Bind(wxEVT_MOTION, [this](wxMouseEvent& event) {
        if (m_openingPressHeld && event.LeftIsDown()) Track(event.GetPosition());
        event.Skip();
    });
    m_openingPress->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
        m_openingPressHeld = false;  // a new press in the open list: an ordinary click
        event.Skip();
    });
    m_openingPress->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& event) {
        const bool held = m_openingPressHeld;
        m_openingPressHeld = false;
        const int row = wxRect(GetClientSize()).Contains(event.GetPosition()) ? RowAt(event.GetY()) : -1;
        if (!held || !IsSelectable(row)) {
            event.Skip();  // released off the rows: the list stays open
            return;
        }
        Highlight(row);
        DismissWithEvent();
    });
}

ComboBoxPopup::~ComboBoxPopup() { ReleaseOpeningPress(); }

bool ComboBoxPopup::Create(wxWindow* parent) {
    // No border: the rows draw the list's frame themselves.
    if (!wxVListBox::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                            wxBORDER_NONE | wxLB_INT_HEIGHT | wxWANTS_CHARS))
        return false;
    m_useFont = m_combo->GetFont();
    wxVListBox::SetItemCount(m_strings.GetCount());
    m_itemHeight = m_combo->GetCharHeight();
    if (ComboBox* owner = Owner()) m_notebook = owner->m_notebook;
    return true;
}

ComboBox* ComboBoxPopup::Owner() const { return dynamic_cast<ComboBox*>(m_combo); }

bool ComboBoxPopup::IsItemEnabled(int index) const {
    const ComboBox* owner = Owner();
    return owner ? owner->IsItemEnabled(index) : true;
}

wxString ComboBoxPopup::GetItemToolTip(int index) const {
    const ComboBox* owner = Owner();
    if (owner) return owner->GetItemToolTip(index);
    return index >= 0 && index < static_cast<int>(m_strings.size()) ? m_strings[index] : wxString();
}

bool ComboBoxPopup::HasItemToolTips() const {
    const ComboBox* owner = Owner();
    return owner && owner->HasItemToolTips();
}

int ComboBoxPopup::GetHighlighted() const { return IsCreated() ? wxVListBox::GetSelection() : wxNOT_FOUND; }

bool ComboBoxPopup::IsSelectable(int index) const {
    return index >= 0 && index < static_cast<int>(m_strings.size()) && !m_strings[index].empty() &&
           IsItemEnabled(index);
}

bool ComboBoxPopup::IsSkippedByKeys(int index) const { return m_strings[index].empty(); }

void ComboBoxPopup::PostSelection(int index) {
    wxCommandEvent event(wxEVT_COMBOBOX, m_combo->GetId());
    event.SetEventObject(m_combo);
    event.SetInt(index);
    if (index >= 0 && index < static_cast<int>(m_clientDatas.size())) {
        if (m_clientDataItemsType == wxClientData_Object)
            event.SetClientObject(static_cast<wxClientData*>(m_clientDatas[index]));
        else if (m_clientDataItemsType == wxClientData_Void)
            event.SetClientData(m_clientDatas[index]);
    }
    m_combo->GetEventHandler()->AddPendingEvent(event);
}

void ComboBoxPopup::PreviewItem(int index) {
    if (IsSelectable(index)) PostSelection(index);
}

void ComboBoxPopup::Highlight(int index) {
    if (IsCreated()) wxVListBox::SetSelection(index);  // scrolls the row into view
}

void ComboBoxPopup::Commit(int index) {
    auto* combo = static_cast<wxOwnerDrawnComboBox*>(m_combo);
    // The toolkit's own select: it commits, moves the list and the face's text.
    combo->wxOwnerDrawnComboBox::Select(index);
    PostSelection(index);
    if (m_notebook) m_notebook->SetSelection(index);
}

void ComboBoxPopup::DismissWithEvent() {
    const int s = GetHighlighted();
    Dismiss();  // announces the committed item again
    if (IsSelectable(s)) Commit(s);
}

void ComboBoxPopup::StepCommitted(bool down) {
    const int n = static_cast<int>(m_strings.size());
    if (m_value < 0 || m_value >= n) return;
    // Separators, disabled items and headers are passed over, as GTK passes over the rows
    // it cannot make active.
    std::vector<bool> skipped(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) skipped[static_cast<std::size_t>(i)] = !IsSelectable(i);
    const controls::ComboKeyResult r =
        controls::ComboKeyTarget(skipped, m_value, down ? controls::ComboKey::Down : controls::ComboKey::Up, true);
    if (r.index >= 0 && r.index != m_value) Commit(r.index);
}

void ComboBoxPopup::HoldOpeningPress() {
    if (!IsCreated()) return;
    // On top of the toolkit's handlers, which would hold back the drag and the release.
    if (m_openingPress->IsUnlinked()) PushEventHandler(m_openingPress.get());
    m_openingPressHeld = true;
}

void ComboBoxPopup::ReleaseOpeningPress() {
    m_openingPressHeld = false;
    if (!m_openingPress->IsUnlinked()) RemoveEventHandler(m_openingPress.get());
}

bool ComboBoxPopup::HandleKey(int keyCode, bool saturate) {
    const int n = static_cast<int>(m_strings.size());
    if (n == 0) return false;
    std::vector<bool> skipped(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) skipped[static_cast<std::size_t>(i)] = IsSkippedByKeys(i);
    // While the list is open, keys move on from the highlighted item: starting again from
    // the committed one would leave every further key press on the same row.
    const int highlighted = GetHighlighted();
    const int start = m_combo->IsPopupShown() && highlighted >= 0 && highlighted < n ? highlighted : m_value;
    const controls::ComboKeyResult r = controls::ComboKeyTarget(skipped, start, controls::ComboKeyOf(keyCode), saturate);
    if (!r.handled) return false;
    if (r.index < 0) return true;
    Highlight(r.index);
    PreviewItem(r.index);
    return true;
}

void ComboBoxPopup::OnDismiss() {
    ReleaseOpeningPress();
    PreviewItem(m_value);
    wxVListBoxComboPopup::OnDismiss();
}

void ComboBoxPopup::PaintComboControl(wxDC& dc, const wxRect& rect) {
    ComboBox* owner = Owner();
    if (!owner || m_combo->HasFlag(wxODCB_STD_CONTROL_PAINT)) {
        wxVListBoxComboPopup::PaintComboControl(dc, rect);
        return;
    }
    const int flags = wxODCB_PAINTING_CONTROL | (m_combo->ShouldDrawFocus() ? wxODCB_PAINTING_SELECTED : 0);
    owner->OnDrawBackground(dc, rect, m_value, flags);
    owner->OnDrawItem(dc, rect, m_value, flags);
}

void ComboBoxPopup::OnComboKeyEvent(wxKeyEvent& event) {
    // The closed list's own keys first: the arrows, which open it here, never come (see
    // ComboBox::IsKeyPopupToggle); Left and Right move nothing while it is closed.
    if (!m_combo->IsPopupShown()) {
        const controls::ComboKey key = controls::ComboKeyOf(event.GetKeyCode());
        if (ClosedListKey(event)) return;
        if (key == controls::ComboKey::Up || key == controls::ComboKey::Down) {
            event.Skip();
            return;
        }
    }
    if (!HandleKey(event.GetKeyCode(), true)) event.Skip();
}

void ComboBoxPopup::OnComboCharEvent(wxKeyEvent& event) { event.Skip(); }

void ComboBoxPopup::OnComboDoubleClick() { HandleKey(wxGetKeyState(WXK_SHIFT) ? WXK_UP : WXK_DOWN, false); }

wxSize ComboBoxPopup::GetAdjustedSize(int minWidth, int /*prefHeight*/, int maxHeight) {
    int widest = 0, height = 0;
    const int n = static_cast<int>(m_strings.size());
    for (int i = 0; i < n; ++i) {
        widest = std::max(widest, OnMeasureItemWidth(static_cast<std::size_t>(i)));
        height += OnMeasureItem(static_cast<std::size_t>(i));
    }
    int width = std::max(minWidth, widest) + 2;
    // The list shows every item; only a list taller than the room on the screen is cut
    // to that room and scrolls, or its lower rows would lie off the screen.
    if (maxHeight > 0 && height > maxHeight) {
        height = maxHeight;
        width += wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, m_combo);
    }
    return wxSize(width, height);
}

int ComboBoxPopup::RowAt(int y, int* bottom) const {
    const std::size_t n = GetItemCount();
    int rowBottom = 0;
    for (std::size_t line = GetVisibleRowsBegin(); line < n; ++line) {
        rowBottom += OnGetRowHeight(line);
        if (y < rowBottom) {
            if (bottom) *bottom = rowBottom;
            return static_cast<int>(line);
        }
    }
    return -1;
}

void ComboBoxPopup::Track(const wxPoint& point) {
    int bottom = 0;
    const int item = RowAt(point.y, &bottom);
    if (item < 0) return;
    const ComboBox* owner = Owner();
    if (owner && owner->IsFitToItems() && item != m_hovered) {
        m_hovered = item;
        SetToolTip(GetItemToolTip(item));
    }
    // Only a whole row is highlighted; a row already highlighted is not announced again.
    if (bottom <= GetClientSize().y && item != GetHighlighted()) {
        Highlight(item);
        PreviewItem(item);
    }
}

void ComboBoxPopup::OnMouseMove(wxMouseEvent& event) { Track(event.GetPosition()); }

void ComboBoxPopup::OnMouseLeave(wxMouseEvent&) {
    m_hovered = -1;
    SetToolTip(wxString());
}

void ComboBoxPopup::OnLeftClick(wxMouseEvent& event) {
    // A separator, a header or a disabled item is inert, as in GTK's list: it neither
    // chooses nor closes.
    const int row = wxRect(GetClientSize()).Contains(event.GetPosition()) ? RowAt(event.GetY()) : -1;
    if (!IsSelectable(row)) return;
    Highlight(row);
    DismissWithEvent();
}

void ComboBoxPopup::OnCharHook(wxKeyEvent& event) {
    if (!m_combo->IsPopupShown()) {
        event.Skip();
        return;
    }
    // GTK's open list has the keyboard to itself. Taken here, in the hook, the key goes no
    // further: not to the hooks of the windows around the list (a dialog's page keys, the
    // main window's keys) and not to their shortcuts (the tool letters, Ctrl+A, Ctrl+D),
    // which the toolkit looks up only for a key no hook took.
    OpenListKey(event);
}

void ComboBoxPopup::OpenListKey(const wxKeyEvent& event) {
    const int code = event.GetKeyCode();
    if (code == WXK_ESCAPE) {
        Dismiss();  // keeps the committed item; a second Escape is the window's
        return;
    }
    if (m_combo->IsKeyPopupToggle(event)) {
        Dismiss();
        return;
    }
    if (event.AltDown() || event.ControlDown()) return;
    if (code == WXK_RETURN || code == WXK_NUMPAD_ENTER || code == WXK_SPACE || code == WXK_NUMPAD_SPACE) {
        DismissWithEvent();
        return;
    }
    HandleKey(code, true);
}

bool ComboBoxPopup::ClosedListKey(const wxKeyEvent& event) {
    if (event.HasAnyModifiers()) return false;
    const int code = event.GetKeyCode();
    if (code == WXK_RETURN || code == WXK_NUMPAD_ENTER || code == WXK_SPACE || code == WXK_NUMPAD_SPACE) {
        m_combo->Popup();
        return true;
    }
    const controls::ComboKey key = controls::ComboKeyOf(code);
    const bool first = key == controls::ComboKey::Home || key == controls::ComboKey::PageUp;
    const bool last = key == controls::ComboKey::End || key == controls::ComboKey::PageDown;
    if (!first && !last) return false;
    const int n = static_cast<int>(m_strings.size());
    std::vector<bool> skipped(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) skipped[static_cast<std::size_t>(i)] = !IsSelectable(i);
    const controls::ComboKeyResult r =
        controls::ComboKeyTarget(skipped, m_value, first ? controls::ComboKey::Home : controls::ComboKey::End, true);
    if (r.index >= 0 && r.index != m_value) Commit(r.index);
    return true;
}

void ComboBoxPopup::OnKey(wxKeyEvent& event) {
    if (m_combo->IsKeyPopupToggle(event)) {
        Dismiss();
        return;
    }
    if (event.AltDown()) return;
    const int code = event.GetKeyCode();
    if (code == WXK_RETURN || code == WXK_NUMPAD_ENTER) {
        DismissWithEvent();
        return;
    }
    OnComboKeyEvent(event);
}

// ---- ComboBox ----

ComboBox::ComboBox() { Init(0, true); }

ComboBox::ComboBox(wxWindow* parent, wxWindowID id, const wxString& value, const wxArrayString& choices, int skin,
                   bool fitItems, const wxPoint& pos, const wxSize& size, const wxString& name) {
    Init(skin, fitItems);
    CreateControl(parent, id, value, choices, pos, size, name);
}

ComboBox::ComboBox(wxWindow* parent, wxWindowID id, const wxString& value, const wxArrayString& choices,
                   const wxArrayString& tooltips, int skin, bool fitItems, const wxPoint& pos, const wxSize& size,
                   const wxString& name) {
    Init(skin, fitItems);
    m_tooltipsOn = true;
    m_tooltips = tooltips;
    CreateControl(parent, id, value, choices, pos, size, name);
}

ComboBox::ComboBox(wxWindow* parent, wxWindowID id, const wxString& value, int n, const wxString choices[],
                   int skin, bool fitItems, const wxPoint& pos, const wxSize& size) {
    Init(skin, fitItems);
    wxArrayString list;
    for (int i = 0; i < n; ++i) list.Add(choices[i]);
    CreateControl(parent, id, value, list, pos, size, "comboBox");
}

ComboBox::~ComboBox() {
    // A window closed with its list open (a dialog ended meanwhile): the list is closed
    // while this control is whole, for closing it measures and draws its items.
    if (m_popupInterface && IsPopupShown()) HidePopup(true);
}

void ComboBox::Init(int skin, bool fitItems) {
    m_fit = fitItems;
    LoadSkin(skin);
}

void ComboBox::CreateControl(wxWindow* parent, wxWindowID id, const wxString& value, const wxArrayString& choices,
                             const wxPoint& pos, const wxSize& size, const wxString& name) {
    m_enabled.assign(choices.size(), 1);
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    wxOwnerDrawnComboBox::Create(parent, id, value, pos, size, choices, wxCB_READONLY | wxBORDER_NONE,
                                 wxDefaultValidator, name);
    SetFont(controls::ControlFont());
    SetInitialSize(size);
    FixHeight();  // the toolkit's creation sets the minimum size from `size`
    Bind(wxEVT_PAINT, [this](wxPaintEvent& event) { OnPaint(event); });
    Bind(wxEVT_CHAR, &ComboBox::OnChar, this);
    // The toolkit's combo control on this platform counts only its drop-down button as the
    // button; the whole face is ours, so the pointer over any of it is the hover state.
    Bind(wxEVT_MOTION, &ComboBox::OnHover, this);
    Bind(wxEVT_ENTER_WINDOW, &ComboBox::OnHover, this);
    Bind(wxEVT_LEAVE_WINDOW, &ComboBox::OnHover, this);
    Bind(wxEVT_LEFT_DOWN, &ComboBox::OnPress, this);
    Bind(wxEVT_LEFT_DCLICK, &ComboBox::OnPress, this);
    // Before the toolkit's handler, which turns the wheel into Up and Down keys that open
    // the list.
    Bind(wxEVT_MOUSEWHEEL, &ComboBox::OnWheel, this);
    Bind(wxEVT_COMBOBOX_CLOSEUP, &ComboBox::OnCloseUp, this);
    // With the keyboard on the closed list (a dialog's Tab stop) the list opens on the
    // keyboard; the keys of the open list are the list's alone (ComboBoxPopup::OpenListKey),
    // whichever of the two windows the toolkit hands them to.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (IsPopupWindowState(Hidden)) {
            event.Skip();
            return;
        }
        GetComboPopup()->OpenListKey(event);
    });
    for (const auto type : {wxEVT_SET_FOCUS, wxEVT_KILL_FOCUS})
        Bind(type, [this](wxFocusEvent& event) {
            if (m_keyboardStop) Refresh(false);  // the ring
            event.Skip();
        });
}

void ComboBox::SetKeyboardStop(bool stop) {
    if (stop == m_keyboardStop) return;
    m_keyboardStop = stop;
    SetCanFocus(stop);
    Refresh(false);
}

void ComboBox::ShowPopup() {
    wxWindow* focus = FindFocus();
    m_keyboardHome = focus && focus != this && !IsDescendant(focus) ? focus : nullptr;
    const bool byPress = m_pressing;
    m_pressing = false;
    wxOwnerDrawnComboBox::ShowPopup();
    if (byPress && IsPopupShown()) GetComboPopup()->HoldOpeningPress();
}

void ComboBox::OnPress(wxMouseEvent& event) {
    // The toolkit's handler, next, opens the list on this press.
    m_pressing = true;
    event.Skip();
    CallAfter([this] { m_pressing = false; });
}

void ComboBox::OnWheel(wxMouseEvent& event) {
    if (!IsPopupWindowState(Hidden)) {
        event.Skip();  // the open list scrolls
        return;
    }
    if (m_wheelSteps && event.GetWheelAxis() == wxMOUSE_WHEEL_VERTICAL && event.GetWheelRotation() != 0)
        GetComboPopup()->StepCommitted(event.GetWheelRotation() < 0);
}

void ComboBox::OnCloseUp(wxCommandEvent& event) {
    // The toolkit leaves the keyboard with the closed list, which shows no sign of it and
    // keeps Return for itself: a choice made with the mouse would take the next Return from
    // the window (OK) and the keys from the field they were typed into. The keyboard goes
    // back where it was, as after a slider moved with the mouse.
    wxWindow* home = m_keyboardHome.get();
    m_keyboardHome = nullptr;
    if (home && home->IsShownOnScreen() && home->IsEnabled() && wxGetTopLevelParent(home) == wxGetTopLevelParent(this))
        home->SetFocus();
    event.Skip();
}

void ComboBox::OnHover(wxMouseEvent& event) {
    const int old = m_btnState;
    if (event.Leaving()) {
        m_btnState &= ~wxCONTROL_CURRENT;
        if (IsPopupWindowState(Hidden)) m_btnState &= ~wxCONTROL_PRESSED;
        event.Skip();
    } else if (IsPopupWindowState(Hidden)) {
        m_btnState |= wxCONTROL_CURRENT;
        if (event.Entering()) event.Skip();
    }
    if (m_btnState != old) Refresh();
}

void ComboBox::LoadSkin(int skin) {
    const int k = skin == 1 || skin == 2 || skin == 3 ? skin : 0;
    const bool distinct = k == 2;  // the other skins reuse groups 2 and 0 for 3 and 4
    for (int g = 0; g < 5; ++g) {
        const int source = distinct ? g : g == 3 ? 2 : g == 4 ? 0 : g;
        m_skin[g].left = controls::SkinBitmap(pictures::ComboBox::left(k, source));
        m_skin[g].arrow = controls::SkinBitmap(pictures::ComboBox::arrow(k, source));
        m_skin[g].middle = controls::SkinImage(pictures::ComboBox::middle(k, source));
    }
    for (int c = 0; c < kColourCount; ++c) {
        const SkinColour& s = kColours[c][k];
        m_colours[c] = s.r < 0 ? wxColour() : wxColour(s.r, s.g, s.b);
    }
    FixHeight();
    m_nameFace = skin == 2;
    m_bestWidth = 0;
    m_notebook = nullptr;
}

int ComboBox::SkinHeight() const { return m_skin[0].middle.IsOk() ? m_skin[0].middle.GetHeight() : 18; }

void ComboBox::FixHeight() {
    SetMinSize(wxSize(GetMinWidth(), SkinHeight()));
    SetMaxSize(wxSize(GetMaxWidth(), SkinHeight()));
}

void ComboBox::EnableItem(int index, bool enable) {
    if (index >= 0 && index < static_cast<int>(m_enabled.size())) m_enabled[index] = enable ? 1 : 0;
}

bool ComboBox::IsItemEnabled(int index) const {
    if (index >= 0 && index < static_cast<int>(m_enabled.size())) return m_enabled[index] != 0;
    return true;
}

void ComboBox::SetItemToolTip(int index, const wxString& text) {
    if (!m_tooltipsOn || index < 0) return;
    if (index < static_cast<int>(m_tooltips.size())) {
        m_tooltips[index] = text;
    } else {
        m_tooltips.Add(text);
        m_enabled.push_back(1);
    }
}

wxString ComboBox::GetItemToolTip(int index) const {
    if (m_tooltipsOn && index >= 0 && index < static_cast<int>(m_tooltips.size())) return m_tooltips[index];
    return wxString();
}

void ComboBox::SetBestWidth(int width) {
    m_bestWidth = width;
    InvalidateBestSize();
}

int ComboBox::TextWidth(const wxString& text) const {
    if (text.empty()) return 0;
    int w = 0, h = 0;
    const wxFont font = GetFont();
    GetTextExtent(text, &w, &h, nullptr, nullptr, &font);
    return w;
}

int ComboBox::ComputeBestWidth() const {
    int widest = 0;
    for (unsigned i = 0; i < GetCount(); ++i) widest = std::max(widest, TextWidth(GetString(i)));
    const int arrow = m_skin[0].arrow.IsOk() ? m_skin[0].arrow.GetWidth() : 0;
    return widest + arrow + 18;
}

wxSize ComboBox::DoGetBestSize() const {
    const int height = SkinHeight();
    if (m_bestWidth > 0) return wxSize(m_bestWidth, height);
    int text = 0;
    if (m_nameFace) {
        text = TextWidth(GetName());
    } else if (m_fit) {
        for (unsigned i = 0; i < GetCount(); ++i) text = std::max(text, TextWidth(GetString(i)));
    } else {
        const int sel = GetSelection();
        if (sel >= 0) text = TextWidth(GetString(static_cast<unsigned>(sel)));
    }
    const int arrow = m_skin[0].arrow.IsOk() ? m_skin[0].arrow.GetWidth() : 0;
    return wxSize(text + arrow + 18, height);
}

ComboBoxPopup* ComboBox::GetComboPopup() { return static_cast<ComboBoxPopup*>(GetPopupControl()); }

void ComboBox::DoSetPopupControl(wxComboPopup* popup) {
    wxOwnerDrawnComboBox::DoSetPopupControl(popup ? popup : new ComboBoxPopup());
}

void ComboBox::SetSelection(int index) {
    if (index < 0 || index >= static_cast<int>(GetCount()) || GetString(static_cast<unsigned>(index)).empty())
        return;
    wxOwnerDrawnComboBox::Select(index);
}

void ComboBox::Select(int n) {
    // Indices pushed from outside may lie beyond the list: they change nothing.
    if (n < 0 || n >= static_cast<int>(GetCount())) return;
    if (m_notebook) m_notebook->SetSelection(n);
    SetSelection(n);
}

void ComboBox::AddPage(const wxString& label) { wxOwnerDrawnComboBox::Append(label); }

void ComboBox::SetNotebook(NotebookInterface* notebook) {
    m_notebook = notebook;
    if (m_popupInterface) GetComboPopup()->SetNotebook(notebook);
}

void ComboBox::DoDeleteOneItem(unsigned int n) {
    wxOwnerDrawnComboBox::DoDeleteOneItem(n);
    // The enabled flag goes with its item whether or not tooltips are kept: a flag left
    // behind would disable the item that moves up into its place.
    if (n < m_enabled.size()) m_enabled.erase(m_enabled.begin() + n);
    if (m_tooltipsOn && n < m_tooltips.size()) m_tooltips.RemoveAt(n);
}

void ComboBox::DoSetItemClientData(unsigned int n, void* clientData) {
    GetComboPopup()->ReserveClientData();
    wxOwnerDrawnComboBox::DoSetItemClientData(n, clientData);
}

void ComboBox::DoClear() {
    wxOwnerDrawnComboBox::DoClear();
    m_enabled.clear();
    m_tooltips.clear();
}

bool ComboBox::IsKeyPopupToggle(const wxKeyEvent& event) const {
    if (IsPopupWindowState(Hidden)) {
        const int code = event.GetKeyCode();
        if (code == WXK_UP || code == WXK_DOWN || code == WXK_NUMPAD_UP || code == WXK_NUMPAD_DOWN) return true;
    }
    return wxOwnerDrawnComboBox::IsKeyPopupToggle(event);
}

void ComboBox::OnChar(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE && !IsPopupWindowState(Hidden)) {
        Dismiss();
        return;
    }
    event.Skip();
}

void ComboBox::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    GetComboPopup()->PaintComboControl(dc, GetClientRect());
    if (m_keyboardStop && HasFocus() && !IsPopupShown()) {
        // A dotted ring in the face text's colour, inside the caps, as the dialog buttons show.
        const int arrow = m_skin[0].arrow.IsOk() ? m_skin[0].arrow.GetWidth() : 0;
        const wxRect face = GetClientRect();
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.SetPen(wxPen(m_colours[kFaceText], 1, wxPENSTYLE_DOT));
        dc.DrawRectangle(wxRect(face.x + 3, face.y + 3, std::max(face.width - arrow - 4, 0), std::max(face.height - 6, 0)));
    }
}

int ComboBox::GetFaceState() const {
    if (!IsEnabled()) return 4;
    const bool open = IsPopupShown() || (m_btnState & wxCONTROL_PRESSED);
    const bool over = (m_btnState & wxCONTROL_CURRENT) != 0;
    return (open ? 2 : 0) + (over ? 1 : 0);
}

bool ComboBox::IsActiveFace() const {
    return (m_btnState & (wxCONTROL_PRESSED | wxCONTROL_CURRENT)) || IsPopupShown();
}

wxColour ComboBox::FindBackgroundColour() const { return EffectiveBackgroundColour(this); }

wxCoord ComboBox::OnMeasureItem(size_t item) const {
    return controls::ComboRowHeight(GetCharHeight(), static_cast<int>(item), static_cast<int>(GetCount()));
}

wxCoord ComboBox::OnMeasureItemWidth(size_t item) const {
    return TextWidth(GetString(static_cast<unsigned>(item))) + 26;
}

void ComboBox::DrawFace(wxDC& dc, const wxRect& rect) const {
    const SkinGroup& group = m_skin[GetFaceState()];
    const int x = rect.x, y = rect.y, w = rect.width, right = rect.GetRight(), bottom = rect.GetBottom();
    const int leftW = group.left.IsOk() ? group.left.GetWidth() : 0;
    const int arrowW = group.arrow.IsOk() ? group.arrow.GetWidth() : 0;
    if (group.left.IsOk()) dc.DrawBitmap(group.left, x, y, false);
    if (group.arrow.IsOk()) dc.DrawBitmap(group.arrow, x + w - arrowW, y, false);
    dc.SetPen(*wxTRANSPARENT_PEN);
    const wxColour background = FindBackgroundColour();
    for (const wxPoint& p : {wxPoint(x, y), wxPoint(x, bottom), wxPoint(right, y), wxPoint(right, bottom)})
        FillRect(dc, background, p.x, p.y, 1, 1);
    if (!group.middle.IsOk()) return;
    for (int i = 0; i < group.middle.GetHeight(); ++i)
        FillRect(dc, wxColour(group.middle.GetRed(0, i), group.middle.GetGreen(0, i), group.middle.GetBlue(0, i)),
                 x + leftW, y + i, w - leftW - arrowW, 1);
}

void ComboBox::DrawRowBackground(wxDC& dc, const wxRect& rect, int item, bool highlighted) const {
    const int count = static_cast<int>(GetCount());
    const bool first = item == 0, last = item == count - 1;
    dc.SetPen(*wxTRANSPARENT_PEN);
    wxRect f(rect.x + 1, rect.y, rect.width - 2, rect.height);
    if (first) {
        f.y += 1;
        f.height -= 1;
    }
    if (last) f.height -= 1;
    wxRect in(f.x + 1, f.y, f.width - 2, f.height);
    if (first) {
        in.y += 10;
        in.height -= 10;
    }
    if (last) in.height -= 4;
    FillRect(dc, m_colours[highlighted ? kRowHighlight : kRowBackground], in.x, in.y, in.width, in.height);
    const wxColour black = *wxBLACK, frame = m_colours[kListFrame], back = m_colours[kRowBackground];
    const int fRight = f.x + f.width - 1, fBottom = f.y + f.height - 1;
    FillRect(dc, black, f.x - 1, f.y, 1, f.height);
    FillRect(dc, black, fRight + 1, f.y, 1, f.height);
    FillRect(dc, frame, f.x, f.y, 1, f.height);
    FillRect(dc, frame, fRight, f.y, 1, f.height);
    if (first) {
        FillRect(dc, frame, f.x, f.y, f.width, 1);
        FillRect(dc, black, f.x - 1, f.y - 1, f.width + 2, 1);
        FillRect(dc, back, f.x + 1, f.y + 1, f.width - 2, 9);
    }
    if (last) {
        FillRect(dc, frame, f.x, fBottom, f.width, 1);
        FillRect(dc, black, f.x - 1, fBottom + 1, f.width + 2, 1);
        FillRect(dc, back, f.x + 1, f.y + f.height - 4, f.width - 2, 3);
    }
}

void ComboBox::OnDrawBackground(wxDC& dc, const wxRect& rect, int item, int flags) const {
    if (flags & wxODCB_PAINTING_CONTROL) {
        DrawFace(dc, rect);
        return;
    }
    if (item < 0 || item >= static_cast<int>(GetCount())) return;
    const bool highlighted = (flags & wxODCB_PAINTING_SELECTED) && !GetString(static_cast<unsigned>(item)).empty();
    DrawRowBackground(dc, rect, item, highlighted);
}

void ComboBox::OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const {
    const wxFont font = GetFont();
    dc.SetFont(font);
    if (flags & wxODCB_PAINTING_CONTROL) {
        wxString text;
        if (m_nameFace)
            text = GetName();
        else if (item >= 0 && item < static_cast<int>(GetCount()))
            text = GetString(static_cast<unsigned>(item));
        if (text.empty()) return;
        int tw = 0, th = 0;
        dc.GetTextExtent(text, &tw, &th);
        const int ty = rect.y + (rect.height - th) / 2, tx = rect.x + 8;
        const bool active = IsActiveFace();
        const wxColour& shadow =
            m_colours[kFaceShadowActive].IsOk() && active ? m_colours[kFaceShadowActive] : m_colours[kFaceShadow];
        if (shadow.IsOk()) {
            dc.SetTextForeground(shadow);
            dc.DrawText(text, tx, ty - 1);
        }
        dc.SetTextForeground(m_colours[!IsEnabled() ? kFaceTextDisabled : active ? kFaceTextActive : kFaceText]);
        dc.DrawText(text, tx, ty);
        return;
    }
    const int count = static_cast<int>(GetCount());
    if (item < 0 || item >= count) return;
    const wxString text = GetString(static_cast<unsigned>(item));
    if (text.empty()) {
        const int my = rect.y + rect.height / 2;
        dc.SetPen(wxPen(m_colours[kSeparatorUpper], 1));
        dc.DrawLine(rect.x + 15, my, rect.x + rect.width - 11, my);
        dc.SetPen(wxPen(m_colours[kSeparatorLower], 1));
        dc.DrawLine(rect.x + 15, my + 1, rect.x + rect.width - 11, my + 1);
        return;
    }
    const wxColour& colour = m_colours[!IsItemEnabled(item)                    ? kListTextDisabled
                                       : (flags & wxODCB_PAINTING_SELECTED) ? kListTextHighlight
                                                                            : kListText];
    int y = rect.y, h = rect.height;
    if (item == 0) {
        y += 10;
        h -= 10;
    }
    if (item == count - 1) h -= 4;
    if (item == GetSelection() && !m_nameFace) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(colour));
        dc.DrawCircle(rect.x + 9, y + h / 2, 2);
    }
    int tw = 0, th = 0;
    dc.GetTextExtent(text, &tw, &th);
    dc.SetTextForeground(colour);
    dc.DrawText(text, rect.x + 15, y + (h - th) / 2);
}
