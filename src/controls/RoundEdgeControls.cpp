/*
 * Implements tab strips, vertical and horizontal, and the notebook frame and panel they work with.
 * Mouse and keyboard input both end in NotifySelection, which changes the strip's own selection
 * first and then passes the index to the notebook. The base strip handles input, hit testing and
 * selection, while each concrete strip renders the labels, lays out the tabs and paints them.
 * Labels must be rendered before layout, because tab sizes come from the label bitmaps, and
 * painting and hit testing rely on the rectangles layout stored. An entry may be a null separator,
 * which still takes up an index.
 */
#include "controls/RoundEdgeControls.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/sizer.h>

#include <algorithm>

#include "controls/BaseButton.h"
#include "controls/BitmapHelper.h"
#include "controls/KeyboardFocus.h"
#include "controls/MouseEvents.h"
#include "controls/Palette.h"
#include "controls/SkinSets.h"
#include "controls/SkinSource.h"
#include "controls/TextBitmap.h"

namespace {
int HeightOf(const wxBitmap& bitmap) { return bitmap.IsOk() ? bitmap.GetHeight() : 0; }
int WidthOf(const wxBitmap& bitmap) { return bitmap.IsOk() ? bitmap.GetWidth() : 0; }
}  // namespace

// ---- common to both strips ----

void RoundEdgeStrip::BindEvents() {
    // wxAutoBufferedPaintDC, used by both OnPaint methods, expects this background style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    controls::BindClickMouseEvents(this, &RoundEdgeStrip::OnMouse, this);
    // wxWidgets requires a window that captures the mouse to handle losing it. Clearing m_pressed
    // also matters for OnMouse, which would otherwise ignore the next left press.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_pressed = false; });
    Bind(wxEVT_PAINT, &RoundEdgeStrip::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    // The char hook comes before normal key handling, so the strip gets arrows and Tab before
    // dialog navigation can use them.
    Bind(wxEVT_CHAR_HOOK, &RoundEdgeStrip::OnKey, this);
    for (const auto type : {wxEVT_SET_FOCUS, wxEVT_KILL_FOCUS})
        Bind(type, [this](wxFocusEvent& event) {
            if (m_keyboardStop) RefreshRect(m_clientRect, false);  // the ring
            event.Skip();
        });
}

void RoundEdgeStrip::SetKeyboardStop(bool stop) {
    if (stop == m_keyboardStop) return;
    m_keyboardStop = stop;
    SetCanFocus(stop);
    RefreshRect(m_clientRect, false);
}

// A step of 1 or -1 moves to the neighbour and wraps round; 2 and -2 stand for the last and the
// first tab. Positions are counted in the filtered list, so separators and tabs that cannot be hit
// are passed over.
void RoundEdgeStrip::ChooseByKey(int step) {
    std::vector<int> tabs;  // the tabs one can choose, in order
    for (int i = 0; i < GetTabCount(); ++i)
        if (const NotebookTab* tab = GetTab(i); tab && (tab->IsShown() || HitsHiddenTabs())) tabs.push_back(i);
    if (tabs.empty()) return;
    const auto at = std::find(tabs.begin(), tabs.end(), m_selection);
    const int n = static_cast<int>(tabs.size());
    // A selection missing from the list counts as position 0, so a step of 1 then goes to the
    // second tab in the list.
    int k = at == tabs.end() ? 0 : static_cast<int>(at - tabs.begin());
    if (step == -2) k = 0;
    else if (step == 2) k = n - 1;
    else k = ((k + step) % n + n) % n;
    if (tabs[static_cast<size_t>(k)] != m_selection) NotifySelection(tabs[static_cast<size_t>(k)]);
}

// Works in two stages: the notebook's own keys are matched together with their modifiers, then the
// plain arrows, Home and End without any. A branch that returns without Skip consumes the key, so
// everything not handled here has to be skipped to reach other handlers.
void RoundEdgeStrip::OnKey(wxKeyEvent& event) {
    if (!m_keyboardStop || !HasFocus()) {
        event.Skip();
        return;
    }
    auto* notebook = dynamic_cast<Notebook*>(m_notebook);
    using controls::NotebookKey;
    switch (controls::NotebookKeyOf(event.GetKeyCode(), event.GetModifiers())) {
        case NotebookKey::NextPage: ChooseByKey(1); return;
        case NotebookKey::PreviousPage: ChooseByKey(-1); return;
        case NotebookKey::LeaveForward:
        case NotebookKey::LeaveBackward:
            // The direction comes from Shift, not from which of the two cases matched. The key is
            // consumed even if m_notebook is not a Notebook.
            if (notebook) notebook->LeaveByKeyboard(!event.ShiftDown());
            return;
        case NotebookKey::None: break;
    }
    if (event.HasAnyModifiers()) {
        event.Skip();
        return;
    }
    const int code = controls::MainKeyCode(event.GetKeyCode());
    // The arrows follow the strip's direction: in a row Left and Right change the tab and Down
    // enters the page, in a column Up and Down change it and Right enters the page.
    const int back = IsRow() ? WXK_LEFT : WXK_UP, on = IsRow() ? WXK_RIGHT : WXK_DOWN;
    const int into = IsRow() ? WXK_DOWN : WXK_RIGHT;
    if (code == back) ChooseByKey(-1);
    else if (code == on) ChooseByKey(1);
    else if (code == WXK_HOME || code == WXK_NUMPAD_HOME) ChooseByKey(-2);
    else if (code == WXK_END || code == WXK_NUMPAD_END) ChooseByKey(2);
    else if (code == into) controls::MoveKeyboardFocus(this, true);  // the page's first control follows the strip
    else event.Skip();
}

// Draws nothing unless the strip is a keyboard stop, has the focus and has a selected tab. The
// ring lies 4 pixels inside the left and right edges, 3 below the top and 2 above the bottom; the
// max calls stop a tiny tab from giving a negative size.
void RoundEdgeStrip::DrawFocusRing(wxDC& dc) const {
    const NotebookTab* tab = GetTab(m_selection);
    if (!m_keyboardStop || !HasFocus() || !tab) return;
    const wxRect r = tab->GetRect();
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(skin::colour::kLightTabLabel, 1, wxPENSTYLE_DOT));
    dc.DrawRectangle(wxRect(r.x + 4, r.y + 3, std::max(r.width - 8, 0), std::max(r.height - 5, 0)));
}

// Gives null both for an index out of range and for a separator, so callers need just one test for
// "no tab here".
NotebookTab* RoundEdgeStrip::Tab(int index) {
    return index >= 0 && index < GetTabCount() ? m_tabs[static_cast<size_t>(index)].get() : nullptr;
}

const NotebookTab* RoundEdgeStrip::GetTab(int index) const {
    return index >= 0 && index < GetTabCount() ? m_tabs[static_cast<size_t>(index)].get() : nullptr;
}

wxRect RoundEdgeStrip::GetTabRect(int index) const {
    const NotebookTab* tab = GetTab(index);
    return tab ? tab->GetRect() : wxRect();
}

// The label "@" adds a separator, stored as a null entry. It counts in GetTabCount, so the tabs
// after it have higher indexes than their position among the real tabs.
void RoundEdgeStrip::AddTab(const wxString& label, bool select) {
    const bool separator = label == "@";
    const int index = GetTabCount();
    m_tabs.push_back(separator ? nullptr : std::make_unique<NotebookTab>(label));
    if (!separator) RenderTabLabel(*m_tabs.back());
    LayoutTabs();
    RefreshRect(m_clientRect, true);
    if (select && !separator) NotifySelection(index);
}

// The strip changes first, so a wxEVT_CHOICE handler called from SetSelection runs before the
// notebook has been given the new index.
void RoundEdgeStrip::NotifySelection(int index) {
    SetSelection(index);
    if (m_notebook) m_notebook->SetSelection(index);
}

// A separator index is ignored like one outside the entries: only tabs are chosen, so
// drawing never meets a selection that names no tab.
void RoundEdgeStrip::SetSelection(int index) {
    if (index == m_selection || !GetTab(index)) return;
    const int old = m_selection;
    // Remembered before m_selection changes, because it decides two things: whether there is an
    // old tab to redraw, and whether an event is sent. The first selection of a strip is therefore
    // silent.
    const bool hadTab = GetTab(old) != nullptr;
    if (hadTab) Deselecting(old);
    m_selection = index;
    Layout();
    Selected(index);
    if (hadTab) {
        wxCommandEvent event(wxEVT_CHOICE, GetId());
        event.SetInt(index);
        GetEventHandler()->ProcessEvent(event);
    }
}

void RoundEdgeStrip::DoSetSize(int x, int y, int width, int height, int sizeFlags) {
    const wxSize before = GetSize();
    wxControl::DoSetSize(x, y, width, height, sizeFlags);
    // A negative size means "unchanged" or "default" in wxWidgets and is not compared. LayoutTabs
    // must follow the base call, since it reads the new size from GetSize.
    if ((width >= 0 && width != before.x) || (height >= 0 && height != before.y)) {
        LayoutTabs();
        Refresh(true);
    }
}

int RoundEdgeStrip::HitTab(const wxPoint& p) const {
    if (!m_clientRect.Contains(p)) return -1;
    const auto hits = [&](int i) {
        const NotebookTab* tab = GetTab(i);
        return tab && (tab->IsShown() || HitsHiddenTabs()) && tab->GetRect().Contains(p);
    };
    // The hovered tab is tried first, which saves the search while the pointer stays on it. With
    // m_hover at -1, GetTab returns null and the loop decides.
    if (hits(m_hover)) return m_hover;
    for (int i = 0; i < GetTabCount(); ++i)
        if (hits(i)) return i;
    return -1;
}

// A click counts only if the button goes down and up on the same tab. The capture keeps motion
// events coming while the pointer is outside, where HitTab returns -1, so dragging off the tab and
// letting go cancels the choice.
void RoundEdgeStrip::OnMouse(wxMouseEvent& event) {
    const wxEventType type = event.GetEventType();
    const int before = m_hover;
    const bool down = type == wxEVT_LEFT_DOWN && !m_pressed;
    const bool up = type == wxEVT_LEFT_UP && m_pressed;
    if (down || up || type == wxEVT_MOTION) m_hover = HitTab(event.GetPosition());
    if (down) {
        if (m_hover >= 0) {
            CaptureMouse();
            m_pressed = true;
            m_pressedIndex = m_hover;
            RefreshRect(m_clientRect, false);
        }
        event.Skip();
    } else if (up) {
        // The capture and m_pressed are released before NotifySelection, so handlers that run
        // during the change do not find the strip still holding the mouse.
        if (HasCapture()) ReleaseMouse();
        m_pressed = false;
        if (m_hover >= 0 && m_hover == m_pressedIndex) NotifySelection(m_hover);
        RefreshRect(m_clientRect, false);
    } else if (type == wxEVT_MOTION) {
        if (RefreshOnHover() && m_hover != before) RefreshRect(m_clientRect, false);
    } else if (type == wxEVT_LEAVE_WINDOW) {
        m_hover = -1;
        if (RefreshOnHover()) RefreshRect(m_clientRect, false);
    } else {
        event.Skip();
    }
}

// ---- the vertical strip ----

RoundEdgeControl::RoundEdgeControl(wxWindow* parent, wxWindowID id, const wxPoint&, const wxSize& size,
                                   long flags) {
    // Sets m_stripWidth, which layout uses, before Create can cause any sizing.
    LoadSkin();
    BindEvents();
    wxControl::Create(parent, id, wxDefaultPosition, size, wxBORDER_NONE, wxDefaultValidator, "control");
    SetFont(controls::ControlFont());
    // Just this bit is looked at. With any other m_style, LayoutTabs returns at once and OnPaint
    // stops after the background.
    if (flags & 8) m_style = 8;
}

void RoundEdgeControl::LoadSkin() {
    m_background = controls::SkinImage(pictures::RoundEdgeControl::background);
    m_stripWidth = m_background.IsOk() ? m_background.GetWidth() : 25;
    namespace names = pictures::RoundEdgeControl;
    // The four sets are in the order DrawTab computes: 0 plain, 1 selected, 2 last tab, 3 last tab
    // selected. The middle stays a wxImage because DrawTab reads its pixels one by one.
    for (int i = 0; i < 4; ++i) {
        m_pieces[i].upper = controls::SkinBitmap(names::upper.OfSkin(i));
        m_pieces[i].middle = controls::SkinImage(names::middle.OfSkin(i));
        if (!names::lowerMask.Has(i, 0)) {
            m_pieces[i].lower = controls::SkinBitmap(names::lower.OfSkin(i));
        } else {
            const wxImage colour = controls::SkinImage(names::lower.OfSkin(i));
            const wxImage mask = controls::SkinImage(names::lowerMask.OfSkin(i));
            // Where a mask exists, colour and mask are both needed; if one fails to load, the
            // lower piece stays empty and DrawTab leaves it out.
            if (colour.IsOk() && mask.IsOk()) BitmapHelper::ApplyAlphaMask(m_pieces[i].lower, colour, mask);
        }
    }
}

void RoundEdgeControl::RenderTabLabel(NotebookTab& tab) {
    TextBitmap text(tab.GetLabel(), skin::colour::kRoundTabLabel, GetFont(), true, 9, 0, 5, 5, true);
    wxBitmap bitmap = text.GetBitmap();
    // The text is turned on its side, so the bitmap's height, from which LayoutTabs takes the tab
    // height, grows with the length of the label.
    if (bitmap.IsOk()) TextBitmap::RotateLeft(bitmap);
    tab.SetBitmap(bitmap);
}

// A hidden tab keeps its place: LayoutTabs does not look at IsShown, so the tabs below do not move
// up. Separators and unknown indexes are ignored.
void RoundEdgeControl::SetTab(int index, const wxString& label, bool shown) {
    NotebookTab* tab = Tab(index);
    if (!tab) return;
    tab->SetLabel(label);
    RenderTabLabel(*tab);
    if (shown)
        tab->Show();
    else
        tab->Hide();
    LayoutTabs();
}

void RoundEdgeControl::LayoutTabs() {
    if (m_style != 8) return;
    const wxSize size = GetSize();
    m_clientRect = wxRect(0, 0, size.x, size.y);
    const auto tabHeight = [](const NotebookTab& tab) { return HeightOf(tab.GetBitmap()) + 2 * 6 + 20; };
    int total = 0, y = 10;
    for (int i = 0; i < GetTabCount(); ++i) {
        if (NotebookTab* tab = Tab(i)) {
            const int h = tabHeight(*tab);
            // GetRight is the last pixel inside, so adding 1 gives the width and the tabs end
            // flush with the right edge. At width 30 and strip width 25 they start at x 5.
            tab->SetRect(wxRect(m_clientRect.GetRight() + 1 - m_stripWidth, y, m_stripWidth, h));
            total += h;
            y += h;
            continue;
        }
        // A separator shares the spare height with the later ones, so that the last tab
        // ends 20 pixels above the bottom; without spare height it adds nothing.
        int rest = 0, n = 1;
        for (int j = i + 1; j < GetTabCount(); ++j) {
            if (const NotebookTab* later = GetTab(j))
                rest += tabHeight(*later);
            else
                ++n;
        }
        // For example, at height 400 with one 72-pixel tab before the only separator and one after
        // it, y is 82 and the gap is 400 - 82 - 72 - 20 = 226. The last tab then runs from 308 to
        // 380.
        const int gap = (m_clientRect.height - y - rest - 20) / n;
        if (gap >= 0) y += gap;
    }
    SetMinSize(wxSize(m_stripWidth + 5, total));
    // DoGetBestSize depends on m_clientRect, so the best size wxWidgets has cached must be dropped
    // after each layout.
    InvalidateBestSize();
}

wxSize RoundEdgeControl::DoGetBestSize() const { return wxSize(m_stripWidth + 5, m_clientRect.height); }

void RoundEdgeControl::Deselecting(int old) { RefreshRect(GetTabRect(old), false); }
void RoundEdgeControl::Selected(int index) { RefreshRect(GetTabRect(index), false); }

void RoundEdgeControl::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetSize();
    dc.SetPen(*wxTRANSPARENT_PEN);
    if (m_background.IsOk())
        for (int x = 0; x < m_background.GetWidth(); ++x) {
            // The picture's first row gives one colour per column, which is stretched over the
            // full height, so the strip can be of any height.
            dc.SetBrush(wxBrush(PixelColour(m_background, x, 0)));
            dc.DrawRectangle(x, 0, 1, size.y);
        }
    dc.SetBrush(wxBrush(skin::colour::kRoundAreaFill));
    dc.DrawRectangle(m_stripWidth, 0, 5, size.y);
    dc.SetPen(wxPen(skin::colour::kRoundAreaLine, 1));
    dc.DrawLine(size.x - 1, 0, size.x - 1, size.y);
    if (m_style != 8) return;
    for (int i = 0; i < GetTabCount(); ++i)
        if (const NotebookTab* tab = GetTab(i); tab && tab->IsShown()) DrawTab(dc, i);
    // Once more on top of its neighbours; no selection draws nothing more.
    if (const NotebookTab* tab = GetTab(m_selection); tab && tab->IsShown()) DrawTab(dc, m_selection);
    DrawFocusRing(dc);
}

// The index must name a tab, since the pointer is used unchecked; OnPaint tests this before both
// calls. The upper and lower pieces stick out of the tab's rectangle by o pixels, so neighbouring
// tabs can overlap.
void RoundEdgeControl::DrawTab(wxDC& dc, int index) {
    const bool last = index == GetTabCount() - 1, selected = index == m_selection;
    const Pieces& p = m_pieces[(last ? 2 : 0) + (selected ? 1 : 0)];
    const NotebookTab* tab = GetTab(index);
    wxRect r = tab->GetRect();
    if (selected) {
        r.x += 1;
        r.width -= 1;
    }
    const int upper = HeightOf(p.upper), lower = HeightOf(p.lower);
    const int o = lower / 2 - 2;
    // With both pieces 20 high and a tab of 72, o is 8 and d is 20: the upper piece covers -8 to
    // 12 from r.y, the middle 12 to 60, the lower 60 to 80. For the last tab d is 10, so the
    // middle starts at 2 and still ends at 60.
    const int d = lower - (last ? 10 : 0);
    if (p.upper.IsOk()) dc.DrawBitmap(p.upper, r.x, r.y - o, true);
    if (p.lower.IsOk()) dc.DrawBitmap(p.lower, r.x, r.y + r.height - upper + o, true);
    dc.SetPen(*wxTRANSPARENT_PEN);
    if (p.middle.IsOk())
        for (int c = 0; c < p.middle.GetWidth(); ++c) {
            dc.SetBrush(wxBrush(PixelColour(p.middle, c, 0)));
            dc.DrawRectangle(r.x + c, r.y + d - o, 1, r.height - d - upper + 2 * o);
        }
    // The tab is 32 pixels taller than its label, so starting at 16 leaves 16 below it as well.
    if (tab->GetBitmap().IsOk()) dc.DrawBitmap(tab->GetBitmap(), r.x + 5, r.y + 16, true);
}

// ---- the horizontal strip ----

HorizontalRoundEdgeControl::HorizontalRoundEdgeControl(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                                       const wxSize& size, long style) {
    BindEvents();
    wxControl::Create(parent, id, pos, size, style | wxBORDER_NONE, wxDefaultValidator, "control");
    SetFont(controls::ControlFont());
    const wxBitmap cap = controls::SkinBitmap(pictures::HorizontalRoundEdgeControl::leftCap);
    const wxBitmap joint = controls::SkinBitmap(pictures::HorizontalRoundEdgeControl::leftJoint);
    // The 2 extra pixels hold the bevel and shade lines that OnPaint draws at the foot of the
    // strip. If either picture is missing, the height keeps its default.
    if (cap.IsOk() && joint.IsOk()) m_stripHeight = cap.GetHeight() + joint.GetHeight() + 2;
}

void HorizontalRoundEdgeControl::RenderTabLabel(NotebookTab& tab) {
    TextBitmap text(tab.GetLabel(), skin::colour::kLightTabLabel, GetFont(), false, 10.5, 4, 5, 6, false);
    tab.SetBitmap(text.GetBitmap());
}

// Tabs start 10 pixels in and stand 5 apart: a 40-pixel label gives a width of 54, so the next tab
// starts at 69. Separators take no room here. Selected or not, a tab ends at m_stripHeight - 2,
// just above the bevel line; only its top differs.
void HorizontalRoundEdgeControl::LayoutTabs() {
    m_clientRect = wxRect(10, 0, GetSize().x - 20, m_stripHeight);
    int x = 10;
    for (int i = 0; i < GetTabCount(); ++i) {
        NotebookTab* tab = Tab(i);
        if (!tab) continue;
        const int width = WidthOf(tab->GetBitmap()) + 2 * 4 + 6;
        const int y = i == m_selection ? 0 : 2;
        tab->SetRect(wxRect(x, y, width, m_stripHeight - y - 2));
        x += width + 5;
    }
    InvalidateBestSize();
}

wxSize HorizontalRoundEdgeControl::DoGetBestSize() const {
    // On a strip narrower than 20 pixels the client rectangle's width is negative, which must not
    // be passed on as a size.
    return wxSize(std::max(m_clientRect.width, 0), m_clientRect.height);
}

// The selected tab stands 2 pixels taller: the old one sinks, the new one rises, each
// repainted with 2 pixels to spare on both sides.
void HorizontalRoundEdgeControl::Deselecting(int old) {
    NotebookTab* tab = Tab(old);
    wxRect r = tab->GetRect();
    // Refreshed before the rectangle shrinks, so that the 2 rows given up at the top are repainted
    // too. Inflate works on a copy and leaves r as it was.
    RefreshRect(wxRect(r).Inflate(2, 0), false);
    r.y += 2;
    r.height -= 2;
    tab->SetRect(r);
}

void HorizontalRoundEdgeControl::Selected(int index) {
    NotebookTab* tab = Tab(index);
    wxRect r = tab->GetRect();
    r.y -= 2;
    r.height += 2;
    tab->SetRect(r);
    // Here the refresh comes after the growth, so that it covers the 2 new rows.
    RefreshRect(wxRect(r).Inflate(2, 0), false);
}

void HorizontalRoundEdgeControl::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetSize();
    const auto fill = [&](const wxColour& colour, int x, int y, int w, int h) {
        dc.SetBrush(wxBrush(colour));
        dc.DrawRectangle(x, y, w, h);
    };
    dc.SetPen(*wxTRANSPARENT_PEN);
    fill(EffectiveBackgroundColour(this), 0, 0, size.x, m_stripHeight - 2);
    fill(skin::colour::kLightStripBevel, 0, m_stripHeight - 2, size.x, 1);
    fill(skin::colour::kLightStripShade, 0, m_stripHeight - 1, size.x, 1);
    fill(skin::colour::kLightPage, 0, m_stripHeight, size.x, size.y - m_stripHeight);
    const wxBitmap leftCap = controls::SkinBitmap(pictures::HorizontalRoundEdgeControl::leftCap);
    const wxBitmap rightCap = controls::SkinBitmap(pictures::HorizontalRoundEdgeControl::rightCap);
    const wxBitmap leftJoint = controls::SkinBitmap(pictures::HorizontalRoundEdgeControl::leftJoint);
    const wxBitmap rightJoint = controls::SkinBitmap(pictures::HorizontalRoundEdgeControl::rightJoint);
    for (int i = 0; i < GetTabCount(); ++i) {
        const NotebookTab* tab = GetTab(i);
        if (!tab) continue;
        const wxRect r = tab->GetRect();
        // The fills leave out 5 pixels at each side, where the cap pictures draw the corners.
        fill(skin::colour::kLightTabHighlight, r.x + 5, r.y, r.width - 10, 1);
        fill(skin::colour::kLightPage, r.x + 5, r.y + 1, r.width - 10, r.height - 1);
        if (leftCap.IsOk()) dc.DrawBitmap(leftCap, r.x, r.y, true);
        if (rightCap.IsOk()) dc.DrawBitmap(rightCap, r.x + r.width - 5, r.y, true);
        if (i == m_selection) {
            // The left joint starts 2 pixels outside the tab, which is why Deselecting and
            // Selected widen the area they refresh by 2.
            if (leftJoint.IsOk()) dc.DrawBitmap(leftJoint, r.x + 5 - 7, r.y + 17, true);
            if (rightJoint.IsOk()) dc.DrawBitmap(rightJoint, r.x + r.width - 5, r.y + 17, true);
        }
        // Centred: a label that started 4 pixels in stood against the tab's rounded side.
        if (const wxBitmap& label = tab->GetBitmap(); label.IsOk())
            dc.DrawBitmap(label, r.x + (r.width - label.GetWidth()) / 2, r.y + 6, true);
    }
    DrawFocusRing(dc);
}

// ---- the page frame, the notebook and the panel ----

NotebookArea::NotebookArea(wxWindow* notebook, wxWindow* page, int top, int left, int right, int bottom)
    : wxPanel(notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxTAB_TRAVERSAL, "panel") {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(skin::colour::kLightPanel);
    if (page->GetParent() != this) page->Reparent(this);
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // In the fixed items the first two numbers are a spacer's width and height. Only the row and
    // the page have proportion 1, so the page takes what the margins leave: with margins of 8, an
    // area of 300 x 200 gives it 284 x 184.
    column->Add(0, top, 0, wxEXPAND);
    column->Add(row, 1, wxEXPAND);
    column->Add(0, bottom, 0, wxEXPAND);
    row->Add(left, 0, 0, wxEXPAND);
    row->Add(page, 1, wxEXPAND);
    row->Add(right, 0, 0, wxEXPAND);
    SetSizer(column);
    Bind(wxEVT_PAINT, &NotebookArea::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
}

void NotebookArea::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const NotebookAreaSkin& skin = SkinSets::Get().notebookArea;
    const wxSize size = GetSize();
    const int W = size.x, H = size.y;
    dc.SetPen(*wxTRANSPARENT_PEN);
    const auto fill = [&](const wxColour& colour, int x, int y, int w, int h) {
        dc.SetBrush(wxBrush(colour));
        dc.DrawRectangle(x, y, w, h);
    };
    if (skin.topLeft.IsOk()) dc.DrawBitmap(skin.topLeft, 0, 0, false);
    if (skin.top.IsOk())
        for (int i = 0; i < skin.top.GetHeight(); ++i) fill(PixelColour(skin.top, 0, i), 7, i, W - 7, 1);
    // The edges are stretched from single rows and columns of pixels. The left edge runs between
    // the 8-pixel top and the 4-pixel bottom band: at height 100 it covers rows 8 to 95 and the
    // bottom band starts at 96.
    if (skin.left.IsOk())
        for (int j = 0; j < skin.left.GetWidth(); ++j) fill(PixelColour(skin.left, j, 0), j, 8, 1, H - 8 - 4);
    if (skin.bottomLeft.IsOk()) dc.DrawBitmap(skin.bottomLeft, 0, H - 4, false);
    if (skin.bottom.IsOk())
        for (int k = 0; k < skin.bottom.GetHeight(); ++k)
            fill(PixelColour(skin.bottom, 0, k), 7, H - 4 + k, W - 7, 1);
    fill(skin::colour::kLightPanel, 7, 8, W - 7, H - 8 - 4);
}

// The bottom edge moves with the height: repaint its band where it was and where it is.
void NotebookArea::DoSetSize(int x, int y, int width, int height, int sizeFlags) {
    const wxSize old = GetSize();
    wxPanel::DoSetSize(x, y, width, height, sizeFlags);
    const wxSize now = GetSize();
    // After growing from 100 to 120, rows 96 to 99 still show the old bottom edge and must become
    // plain panel. After shrinking from 120 to 100, the same rows must now show the edge.
    if (now.y > old.y)
        RefreshRect(wxRect(0, old.y - 4, old.x, 4), false);
    else if (now.y > 0 && now.y < old.y)
        RefreshRect(wxRect(0, now.y - 4, std::min(now.x, old.x), 4), false);
}

wxWindow* RoundEdgeNotebook::CreatePageArea(wxWindow* page) { return new NotebookArea(this, page, 8, 8, 8, 8); }

RoundEdgeNotebookPanel::RoundEdgeNotebookPanel(wxWindow* parent, wxWindowID notebookId, long style)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxTAB_TRAVERSAL, "panel") {
    const bool vertical = (style & kVerticalTabs) != 0;
    auto* sizer = new wxBoxSizer(vertical ? wxHORIZONTAL : wxVERTICAL);
    // The strip is created first because the notebook's constructor takes it. Creation order is
    // also wxWidgets' default tab order, so the page comes after the strip, as the strip's key for
    // entering the page expects.
    if (vertical)
        m_strip = new RoundEdgeControl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 8);
    else
        m_strip = new HorizontalRoundEdgeControl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0);
    m_notebook = new RoundEdgeNotebook(this, m_strip, notebookId);
    // The strip keeps its own thickness with proportion 0, and the notebook takes the remaining
    // space.
    sizer->Add(m_strip, 0, wxEXPAND);
    sizer->Add(m_notebook, 1, wxEXPAND);
    SetSizer(sizer);
}
