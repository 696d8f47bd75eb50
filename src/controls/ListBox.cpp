/*
 * Implements a hand-drawn list with multiple selection, and the scrolling panel around it. The
 * items hold the texts and selection flags, and a parallel list of row rectangles serves both
 * painting and hit testing, so it has to be rebuilt whenever the items or the width change. A
 * click is worked out on a copy of the flags, written back and then announced by a queued event.
 * The panel puts the list in a container that scrolls by laying out its sizer at a negative
 * offset.
 */
#include "controls/ListBox.h"

#include <wx/dcbuffer.h>
#include <wx/sizer.h>

#include <algorithm>

#include "controls/FontHelper.h"
#include "controls/MouseEvents.h"
#include "controls/Palette.h"

namespace controls {

// Goes through the rows once, updating the marks in place. The answer says whether there were rows
// to go through, not whether a mark differs: a click below the last row still answers true, an
// empty list false.
bool ApplyListClick(const std::vector<wxRect>& rows, const wxPoint& p, bool ctrl, bool shift,
                    std::vector<bool>& marks, int& anchor) {
    bool changed = false;
    const int n = static_cast<int>(std::min(rows.size(), marks.size()));
    for (int i = 0; i < n; ++i) {
        changed = true;
        if (rows[static_cast<std::size_t>(i)].Contains(p)) {
            if (ctrl) {
                marks[static_cast<std::size_t>(i)] = !marks[static_cast<std::size_t>(i)];
                anchor = i;
            }
            if (shift) {
                const int lo = std::min(anchor, i), hi = std::max(anchor, i);
                // With the anchor at 1, a Shift+click on row 3 marks 1 to 3 and clears the rest.
                // The anchor stays, so a further Shift+click on row 0 marks 0 to 1. An anchor of
                // -1 (no click yet) makes the range start at the first row.
                for (int j = 0; j < static_cast<int>(marks.size()); ++j) marks[static_cast<std::size_t>(j)] = j >= lo && j <= hi;
                // All marks are final here; going on would clear those after this row, which
                // belong to the range when the anchor lies below.
                break;
            }
            anchor = i;
            // Ctrl has already toggled the row, and marking it here would undo switching it off.
            if (!ctrl) marks[static_cast<std::size_t>(i)] = true;
        } else if (!ctrl) {
            // A plain click in the blank space below the rows reaches this for each row and so
            // clears the selection.
            marks[static_cast<std::size_t>(i)] = false;
        }
    }
    return changed;
}

}  // namespace controls

// ---- ListBox ----

ListBox::ListBox(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, int n,
                 const wxString choices[], long style, const wxValidator& validator, const wxString& name) {
    wxArrayString list;
    for (int i = 0; i < n; ++i) list.Add(choices[i]);
    Init(parent, id, pos, size, list, style, validator, name);
}

ListBox::ListBox(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                 const wxArrayString& choices, long style, const wxValidator& validator, const wxString& name) {
    Init(parent, id, pos, size, choices, style, validator, name);
}

void ListBox::Init(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                   const wxArrayString& choices, long style, const wxValidator& validator, const wxString& name) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    wxControl::Create(parent, id, pos, size, style | wxBORDER_NONE, validator, name);
    SetInitialSize(size);  // the minimum is the given size, the best size where none is given
    for (const wxString& c : choices) m_items.push_back({c, false});
    UpdateRows();
    InitLook();
    m_anchor = -1;
    // Two quick clicks are two clicks (two Ctrl+clicks toggle a row twice), as in GTK's lists.
    controls::BindClickMouseEvents(this, &ListBox::OnMouse, this);
    Bind(wxEVT_PAINT, &ListBox::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
}

// Measured on a fixed text, so the rows are equally high whatever the items say.
int ListBox::RowHeight() const {
    int w = 0, h = 0;
    GetTextExtent("Text!", &w, &h);
    return h;
}

// Rows lie one pixel inside the window, clear of the border lines OnPaint draws. At a row height
// of 14 they start at y = 1, 15, 29.
void ListBox::UpdateRows() {
    m_rows.clear();
    const int h = RowHeight(), width = GetSize().x;
    for (std::size_t i = 0; i < m_items.size(); ++i)
        m_rows.emplace_back(1, static_cast<int>(i) * h + 1, width - 2, h);
    Refresh();
}

void ListBox::InitLook() {
    m_listBackground = skin::colour::kPanel;
    m_listFont = FontHelper::MakeFont(-11);
    // RowHeight measures with the window's font while OnPaint draws with m_listFont, so both must
    // be the same.
    SetFont(m_listFont);
}

int ListBox::Append(const wxString& text) {
    m_items.push_back({text, false});
    // wxWidgets caches the best size, which here depends on the number of items.
    InvalidateBestSize();
    UpdateRows();
    return static_cast<int>(m_items.size()) - 1;
}

void ListBox::Clear() {
    m_items.clear();
    m_rows.clear();
    InvalidateBestSize();
}

wxString ListBox::GetString(int index) const {
    return index >= 0 && index < static_cast<int>(m_items.size()) ? m_items[static_cast<std::size_t>(index)].text
                                                                  : wxString();
}

void ListBox::Deselect(int index) {
    if (index >= 0 && index < static_cast<int>(m_items.size())) m_items[static_cast<std::size_t>(index)].selected = false;
}

// The array should come in empty: indices are added to what it holds, and the answer is its whole
// length.
int ListBox::GetSelections(wxArrayInt& out) const {
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].selected) out.Add(static_cast<int>(i));
    return static_cast<int>(out.size());
}

// Adds the item to the selection and leaves the others selected; only -1 clears them.
void ListBox::SetSelection(int index) {
    if (index == -1) {
        for (Item& item : m_items) item.selected = false;
    } else if (index >= 0 && index < static_cast<int>(m_items.size())) {
        m_items[static_cast<std::size_t>(index)].selected = true;
    }
    // Any other index comes from outside (a stored parameter) and names no item.
}

bool ListBox::IsSelected(int index) const {
    return index >= 0 && index < static_cast<int>(m_items.size()) && m_items[static_cast<std::size_t>(index)].selected;
}

void ListBox::SetValue(const wxString& name, int type, const void* value) {
    // For type 1 the pointer is read as an int, so it must point to one.
    if (type == 1 && value && name == "selectedIndex") SetSelection(*static_cast<const int*>(value));
}

bool ListBox::GetValue(const wxString&, int, void*) { return false; }

wxSize ListBox::DoGetBestSize() const {
    const int count = static_cast<int>(m_items.size());
    // At least 55 pixels of rows plus 2 for the border lines: 3 rows of 14 give 57, 5 rows give
    // 72.
    return wxSize(22, std::max(55, count * RowHeight()) + 2);
}

void ListBox::DoSetSize(int x, int y, int width, int height, int sizeFlags) {
    const int before = GetSize().x;
    wxControl::DoSetSize(x, y, width, height, sizeFlags);
    // Rows span the window: rows left at an older width would miss clicks on their items.
    if (GetSize().x != before) UpdateRows();
}

void ListBox::OnMouse(wxMouseEvent& event) {
    if (event.GetEventType() == wxEVT_MOUSEWHEEL) {
        // The list does not scroll itself, so the wheel is left to further handling.
        event.Skip();
        return;
    }
    if (event.GetEventType() != wxEVT_LEFT_DOWN) return;
    std::vector<bool> marks(m_items.size());
    for (std::size_t i = 0; i < m_items.size(); ++i) marks[i] = m_items[i].selected;
    if (!controls::ApplyListClick(m_rows, event.GetPosition(), event.ControlDown(), event.ShiftDown(), marks,
                                  m_anchor))
        return;
    // The flags are stored before the event is queued, so its handlers see the new selection. The
    // event carries no index; they have to ask the list for it.
    for (std::size_t i = 0; i < m_items.size(); ++i) m_items[i].selected = marks[i];
    wxCommandEvent selected(wxEVT_LISTBOX, GetId());
    selected.SetEventObject(this);
    GetEventHandler()->AddPendingEvent(selected);
    Refresh();
}

void ListBox::OnPaint(wxPaintEvent&) {
    wxBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    const int w = size.x, h = size.y;
    dc.SetFont(m_listFont);
    dc.SetPen(*wxTRANSPARENT_PEN);
    auto fill = [&](const wxColour& c, int x, int y, int rw, int rh) {
        // In a window no more than 2 pixels wide or high, nothing is left inside the border.
        if (rw <= 0 || rh <= 0) return;
        dc.SetBrush(wxBrush(c));
        dc.DrawRectangle(x, y, rw, rh);
    };
    fill(m_listBackground, 1, 1, w - 2, h - 2);
    const wxColour dark = skin::colour::kLineDark, light = skin::colour::kListBevel;
    fill(dark, 0, 0, w, 1);
    fill(dark, 0, 1, 1, h - 1);
    fill(light, w - 1, 1, 1, h - 1);
    fill(light, 1, h - 1, w - 2, 1);
    int tw = 0, th = 0;
    dc.GetTextExtent("Text!", &tw, &th);
    for (std::size_t i = 0; i < m_items.size() && i < m_rows.size(); ++i) {
        const wxRect& row = m_rows[i];
        if (m_items[i].selected) {
            fill(skin::colour::kSelection, row.x, row.y, row.width, row.height);
            dc.SetTextForeground(*wxWHITE);
        } else {
            dc.SetTextForeground(skin::colour::kText);
        }
        dc.DrawText(m_items[i].text, 6, row.y + (row.height - th) / 2);
    }
}

// ---- ListBoxContWin ----

ListBoxContWin::ListBoxContWin(ListBoxPanel* owner) : m_owner(owner) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    wxPanel::Create(owner, wxID_ANY, wxPoint(0, 0), wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel");
    SetSizer(new wxBoxSizer(wxVERTICAL));
}

// Places the sizer by the owner's scroll position. With 100 pixels of room, a content height of
// 300 and a view start of 40, the content lies at y = -40, 300 high. Where it all fits, the offset
// is 0 and the content is stretched to the room.
bool ListBoxContWin::Layout() {
    wxSizer* sizer = GetSizer();
    // The window is created before its sizer is set, so a resize in between finds none.
    if (!sizer) return false;
    const wxSize client = GetClientSize();
    const wxSize m = sizer->GetMinSize();
    const int offset = client.y >= m.y ? 0 : m_owner->GetViewStart().y;
    // The whole list is laid out (not just the room), so the rows below can scroll in.
    sizer->SetDimension(0, -offset, client.x, std::max(client.y, m.y));
    return true;
}

// Scrolling moves all of the window.
void ListBoxContWin::ScrollWindow(int dx, int dy, const wxRect*) { wxPanel::ScrollWindow(dx, dy, nullptr); }

void ListBoxContWin::DoSetSize(int x, int y, int width, int height, int sizeFlags) {
    wxPanel::DoSetSize(x, y, width, height, sizeFlags);
    Layout();
}

// ---- ListBoxPanel ----

ListBoxPanel::ListBoxPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, int n,
                           const wxString choices[], long style, const wxValidator& validator, const wxString& name) {
    // The caller's id, position, size, style and validator go to the inner list, not to this
    // panel, so wxEVT_LISTBOX arrives with the id the caller gave.
    ScrollPanel::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "listbox",
                        0, false);
    wxArrayString list;
    for (int i = 0; i < n; ++i) list.Add(choices[i]);
    Build(id, pos, size, list, style, validator, name);
}

ListBoxPanel::ListBoxPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                           const wxArrayString& choices, long style, const wxValidator& validator,
                           const wxString& name) {
    ScrollPanel::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "listbox",
                        0, false);
    Build(id, pos, size, choices, style, validator, name);
}

// Needs the panel created already, since the container becomes its child.
void ListBoxPanel::Build(wxWindowID id, const wxPoint& pos, const wxSize& size, const wxArrayString& choices,
                         long style, const wxValidator& validator, const wxString& name) {
    m_container = new ListBoxContWin(this);
    SetContentWindow(m_container);
    // The list is a child of the window whose sizer holds it, so it scrolls with it.
    m_list = new ListBox(m_container, id, pos, size, choices, style, validator, name);
    wxSizer* sizer = m_container->GetSizer();
    sizer->Add(m_list, 1, wxEXPAND);
    // The width must hold the list beside the scroll bar, but the height only the shortest scroll
    // bar, since the rows can scroll.
    SetMinSize(wxSize(GetScrollBarWidth() + sizer->GetMinSize().x, GetScrollBarMinLength()));
    m_container->SetVirtualSize(sizer->GetMinSize());
    // Comes last, once the content window, the list and the virtual size are in place.
    UpdateLayout();
}
