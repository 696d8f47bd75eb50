/*
 * Runs a strip of equally wide tabs that selects pages in an attached notebook. LayoutTabs
 * computes the tab rectangles whenever a tab is added or the size changes, and hit testing and
 * painting both read them. OnMouse keeps the hovered and pressed indices, and a completed click
 * goes through NotifySelection, which updates the strip first and the notebook second. Skipped
 * entries stay in the list as null pointers, so loops over the tabs must test for them.
 */
#include "controls/TabControl.h"

#include <wx/dcclient.h>
#include <wx/sizer.h>

#include <algorithm>

#include "controls/BaseButton.h"
#include "controls/MouseEvents.h"
#include "controls/Palette.h"
#include "controls/SkinSets.h"
#include "controls/SkinSource.h"

namespace {
const CenteredTabControlSkin& Skin() { return SkinSets::Get().centeredTabControl; }
}  // namespace

CenteredTabControl::CenteredTabControl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                       long style) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    wxControl::Create(parent, id, pos, size, style | wxBORDER_NONE, wxDefaultValidator, "control");
    SetFont(controls::ControlFont());
    if (Skin().middle[0].IsOk()) m_tabHeight = Skin().middle[0].GetHeight();
    controls::BindMouseEvents(this, &CenteredTabControl::OnMouse, this);
    // Clearing the flag is enough to cancel a press, since IsTabPressed ignores m_pressed without
    // it.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_captured = false; });
    Bind(wxEVT_PAINT, &CenteredTabControl::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
}

wxRect CenteredTabControl::GetTabRect(int index) const {
    // Index -1 yields an empty rectangle that contains no point, so callers can pass m_hovered
    // unchecked.
    if (index < 0 || index >= GetTabCount() || !m_tabs[static_cast<size_t>(index)]) return wxRect();
    return m_tabs[static_cast<size_t>(index)]->GetRect();
}

void CenteredTabControl::AddTab(const wxString& label, bool select) {
    const bool skipped = label == "@";
    const int index = GetTabCount();
    m_tabs.push_back(skipped ? nullptr : std::make_unique<NotebookTab>(label));
    LayoutTabs();
    RefreshRect(m_area, true);
    if (select && !skipped) NotifySelection(index);
}

void CenteredTabControl::LayoutTabs() {
    // Leaves 24 pixels on the left and 22 on the right for the engraved lines.
    m_area = wxRect(24, 0, GetClientSize().x - 46, m_tabHeight);
    const int n = static_cast<int>(std::count_if(m_tabs.begin(), m_tabs.end(), [](const auto& t) { return !!t; }));
    int left = 24, k = 0;
    for (auto& tab : m_tabs) {
        if (!tab) continue;
        // Each edge is computed from the whole width, so rounding never accumulates: 100 pixels
        // over 3 tabs end at 57, 90 and 124, giving widths 33, 33 and 34. With only skipped
        // entries n is 0, but the division is never reached.
        const int right = (k + 1) * m_area.width / n + 24;
        tab->SetRect(wxRect(left, 0, right - left, m_tabHeight));
        left = right;
        ++k;
    }
    InvalidateBestSize();
}

// The area's width goes negative when the client is narrower than 46 pixels, hence the clamp.
wxSize CenteredTabControl::DoGetBestSize() const { return wxSize(std::max(m_area.width, 0), m_area.height); }

void CenteredTabControl::DoSetSize(int x, int y, int width, int height, int sizeFlags) {
    const wxSize before = GetClientSize();
    wxControl::DoSetSize(x, y, width, height, sizeFlags);
    // A negative width or height means "keep the current one" and is no change. The base call
    // comes first because LayoutTabs reads the new client size.
    if ((width >= 0 && width != before.x) || (height >= 0 && height != before.y)) {
        LayoutTabs();
        Refresh(true);
    }
}

void CenteredTabControl::SetSelection(int index) {
    if (index == m_selection || index < 0 || index >= GetTabCount()) return;
    if (!m_tabs[static_cast<size_t>(index)]) return;  // a skipped entry is never chosen
    const int old = m_selection;
    const bool hadTab = old >= 0 && old < GetTabCount();
    if (hadTab) RefreshRect(GetTabRect(old), false);
    m_selection = index;
    Layout();
    RefreshRect(GetTabRect(index), false);
    // The first selection sends no event. Later ones send it after m_selection is set, so a
    // handler choosing the same tab again returns early; under NotifySelection it runs before the
    // notebook is told.
    if (hadTab) {
        wxCommandEvent event(wxEVT_CHOICE, GetId());
        event.SetInt(index);
        GetEventHandler()->ProcessEvent(event);
    }
}

void CenteredTabControl::NotifySelection(int index) {
    SetSelection(index);
    if (m_notebook) m_notebook->SetSelection(index);
}

int CenteredTabControl::HitTab(const wxPoint& p) const {
    if (!m_area.Contains(p)) return -1;
    // Tries the hovered tab first, as successive mouse moves mostly stay within one tab.
    if (GetTabRect(m_hovered).Contains(p)) return m_hovered;
    for (int i = 0; i < GetTabCount(); ++i)
        if (GetTabRect(i).Contains(p)) return i;
    return -1;
}

void CenteredTabControl::OnMouse(wxMouseEvent& event) {
    const wxEventType type = event.GetEventType();
    const int before = m_hovered;
    const bool down = type == wxEVT_LEFT_DOWN && !m_captured;
    const bool up = type == wxEVT_LEFT_UP && m_captured;
    // A release also updates the hover, so the click test below uses the point where the button
    // came up.
    if (down || up || type == wxEVT_MOTION) m_hovered = HitTab(event.GetPosition());
    if (down) {
        if (m_hovered >= 0) {
            CaptureMouse();
            m_captured = true;
            m_pressed = m_hovered;
            RefreshRect(m_area, false);
        }
        event.Skip();
    } else if (up) {
        // ReleaseMouse asserts without capture. The flag is cleared before NotifySelection so that
        // handlers it triggers see no pressed tab.
        if (HasCapture()) ReleaseMouse();
        m_captured = false;
        // Pressing tab 2 and releasing over tab 3 selects nothing, which lets the user drag away
        // to cancel.
        if (m_hovered >= 0 && m_hovered == m_pressed) NotifySelection(m_hovered);
        RefreshRect(m_area, false);
    } else if (type == wxEVT_MOTION) {
        if (m_hovered != before) RefreshRect(m_area, false);
    } else if (type == wxEVT_LEAVE_WINDOW) {
        m_hovered = -1;
        RefreshRect(m_area, false);
    } else {
        event.Skip();
    }
}

void CenteredTabControl::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const wxSize client = GetClientSize();
    const wxColour background = EffectiveBackgroundColour(this);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(background));
    // Only the side margins are filled here; the tabs paint over their own rectangles.
    dc.DrawRectangle(0, 0, m_area.x, client.y);
    dc.DrawRectangle(m_area.GetRight() + 1, 0, client.x - m_area.x - m_area.width, client.y);
    // A 19 pixel high strip puts the dark row at 9 and the light row at 10, which together look
    // engraved.
    const int lineY = m_area.y + m_area.height / 2;
    for (int row = 0; row < 2; ++row) {
        dc.SetBrush(wxBrush(row ? skin::colour::kLineLight : skin::colour::kLineDark));
        dc.DrawRectangle(0, lineY + row, 19, 1);
        dc.DrawRectangle(client.x - 19, lineY + row, 19, 1);
    }
    dc.SetFont(GetFont());
    const int charHeight = dc.GetCharHeight();

    // The outermost visible tabs use their own end images, so skipped entries must not count as
    // first or last.
    int first = -1, last = -1;
    for (int i = 0; i < GetTabCount(); ++i)
        if (m_tabs[static_cast<size_t>(i)]) {
            if (first < 0) first = i;
            last = i;
        }
    const CenteredTabControlSkin& skin = Skin();
    for (int i = 0; i < GetTabCount(); ++i) {
        const NotebookTab* tab = m_tabs[static_cast<size_t>(i)].get();
        if (!tab) continue;
        const wxRect r = tab->GetRect();
        // Index into the skin images: 0 plain, 1 hovered, 2 selected, 3 selected and hovered. A
        // pressed tab is by definition hovered, so it shows 3.
        const int s = (i == m_hovered ? 1 : 0) + (i == m_selection || IsTabPressed(i) ? 2 : 0);
        // Reset for each tab, because the middle rows of the previous one leave their colour in
        // the brush and the corner pixels below need the background.
        dc.SetBrush(wxBrush(background));
        const wxBitmap& leftImage = i == first ? skin.firstLeft[s] : skin.edgeLeft[s];
        const wxBitmap& rightImage = i == last ? skin.lastRight[s] : skin.edgeRight[s];
        const int lw = leftImage.IsOk() ? leftImage.GetWidth() : 0;
        const int rw = rightImage.IsOk() ? rightImage.GetWidth() : 0;
        if (leftImage.IsOk()) dc.DrawBitmap(leftImage, r.x, r.y, false);
        if (i == first) {
            dc.DrawRectangle(r.x, r.y, 1, 1);
            dc.DrawRectangle(r.x, r.y + r.height - 1, 1, 1);
        }
        if (rightImage.IsOk()) dc.DrawBitmap(rightImage, r.x + r.width - rw, r.y, false);
        if (i == last) {
            dc.DrawRectangle(r.x + r.width - 1, r.y, 1, 1);
            dc.DrawRectangle(r.x + r.width - 1, r.y + r.height - 1, 1, 1);
        }
        // Only the image's first column is used: each of its pixels becomes a one pixel high run
        // between the two edge images.
        const wxImage& middle = skin.middle[s];
        if (middle.IsOk())
            for (int j = 0; j < middle.GetHeight(); ++j) {
                dc.SetBrush(wxBrush(wxColour(middle.GetRed(0, j), middle.GetGreen(0, j), middle.GetBlue(0, j))));
                dc.DrawRectangle(r.x + lw, r.y + j, r.width - lw - rw, 1);
            }
        dc.SetTextForeground(i == m_hovered ? skin::colour::kLabelActive : skin::colour::kLabel);
        dc.DrawText(tab->GetLabel(), r.x + (i == first ? 8 : 7), r.y + (r.height - charHeight) / 2);
    }
}

CenteredNotebookPanel::CenteredNotebookPanel(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel") {
    // The strip is created first because the notebook's constructor takes it. In the sizer the
    // strip keeps its own height and the notebook takes the rest.
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_tabs = new CenteredTabControl(this, id);
    m_notebook = new Notebook(this, m_tabs, id);
    sizer->Add(m_tabs, 0, wxEXPAND);
    sizer->Add(m_notebook, 1, wxEXPAND);
    SetSizer(sizer);
}
