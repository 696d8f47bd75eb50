#include "controls/ScrollPanel.h"

#include <wx/bookctrl.h>
#include <wx/sizer.h>

#include <algorithm>

#include "controls/ScrollBar.h"

ScrollPanel::ScrollPanel(wxWindow* parent, int useSPSkin, bool fill) {
    Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxTAB_TRAVERSAL, "scrollPanel",
           useSPSkin, fill);
}

bool ScrollPanel::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                         const wxString& name, int useSPSkin, bool fill) {
    if (!wxPanel::Create(parent, id, pos, size, style, name)) return false;
    m_useSPSkin = useSPSkin;
    m_fill = fill;
    m_contentWindow = nullptr;
    if (useSPSkin)
        m_scrollBar = new ScrollBarSP(this, wxID_ANY, 100, 10);
    else
        m_scrollBar = new ScrollBarDark(this, wxID_ANY, 100, 10);
    m_scrollBar->SetName(name + "ScrollBar");  // the panel's own: "filterbrowserScrollBar"
    m_position = 0;
    m_virtualHeight = 100;

    Bind(wxEVT_SCROLLWIN_THUMBTRACK, &ScrollPanel::OnScroll, this);
    Bind(wxEVT_SCROLLWIN_THUMBRELEASE, &ScrollPanel::OnScroll, this);
    Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &ScrollPanel::OnPageChanged, this);
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    Bind(wxEVT_MOUSEWHEEL, [](wxMouseEvent&) {});  // this panel does not scroll by wheel
    return true;
}

void ScrollPanel::SetContentWindow(wxWindow* window) { m_contentWindow = window; }

void ScrollPanel::SetFooterWindow(wxWindow* window) {
    m_footerWindow = window;
    if (window && window->GetParent() != this) window->Reparent(this);
}

bool ScrollPanel::IsScrollBarShown() const { return m_scrollBar && m_scrollBar->IsShown(); }

int ScrollPanel::GetScrollBarWidth() const {
    return m_useSPSkin ? ScrollBarSP::GetBarWidth() : ScrollBarDark::GetBarWidth();
}

int ScrollPanel::GetScrollBarMinLength() const {
    return m_useSPSkin ? ScrollBarSP::GetMinLength() : ScrollBarDark::GetMinLength();
}

void ScrollPanel::OnContentResized(const wxSize&, const wxSize&) {}

namespace {
wxSize MinOf(const wxWindow* window) {
    if (!window) return wxSize(0, 0);
    if (wxSizer* sizer = window->GetSizer()) return sizer->GetMinSize();
    return window->GetMinSize();
}
}  // namespace

wxSize ScrollPanel::ContentMinSize() const {
    const wxSize s = MinOf(m_contentWindow);
    return wxSize(std::max(s.x, 0), std::max(s.y, 0));
}

int ScrollPanel::FooterHeight() const { return m_footerWindow ? std::max(MinOf(m_footerWindow).y, 0) : 0; }

int ScrollPanel::BarWidth() const { return IsScrollBarShown() ? m_scrollBar->GetMinSize().x : 0; }

void ScrollPanel::UpdateTargetRect() {
    const wxSize size = GetClientSize();
    const int room = size.y - FooterHeight();
    const int ch = ContentMinSize().y;
    m_targetRect = wxRect(0, 0, std::max(size.x - BarWidth(), 0), std::max(m_fill ? room : std::min(ch, room), 0));
}

// Our scrolling logic: the page is the target height, the range the virtual height; a
// position beyond the new limit moves the content back.
void ScrollPanel::AdjustScrollbars() {
    const int page = m_targetRect.height;
    const int range = m_virtualHeight;
    const int limit = std::max(range - page, 0);
    if (m_position > limit) ScrollTo(limit);
    SetScrollbar(wxVERTICAL, m_position, page, range, true);
}

bool ScrollPanel::ArrangeChildren() {
    const wxSize size = GetClientSize();
    const int footer = FooterHeight();
    const int room = size.y - footer;
    // A panel lower than its footer (before a sizer first sizes it) leaves its content and
    // bar no height: GTK refuses a negative one.
    const int space = std::max(room, 0);
    const int ch = ContentMinSize().y;
    if (IsScrollBarShown()) {
        const int bar = BarWidth();
        const int h = m_fill ? space : std::min(ch, space);
        // A panel laid out before it has a width keeps its content at zero, not below.
        if (m_contentWindow) m_contentWindow->SetSize(0, 0, std::max(size.x - bar, 0), h);
        if (m_footerWindow) m_footerWindow->SetSize(0, h, size.x, footer);
        m_scrollBar->SetSize(size.x - bar, 0, bar, space);
        return ch <= room;
    }
    const int h = m_fill ? space : ch;
    if (m_contentWindow) m_contentWindow->SetSize(0, 0, size.x, h);
    if (m_footerWindow) m_footerWindow->SetSize(0, h, size.x, footer);
    return ch > room;
}

bool ScrollPanel::Layout() {
    UpdateTargetRect();
    AdjustScrollbars();
    ArrangeChildren();
    return true;
}

void ScrollPanel::DoSetSize(int x, int y, int width, int height, int sizeFlags) {
    wxPanel::DoSetSize(x, y, width, height, sizeFlags);
    if (m_scrollBar) Layout();
}

void ScrollPanel::UpdateLayout() {
    const wxSize old = m_contentWindow ? m_contentWindow->GetSize() : wxSize();
    const int room = GetClientSize().y - FooterHeight();
    const wxSize content = ContentMinSize();
    m_virtualHeight = m_fill ? std::max(content.y, room) : content.y;
    ArrangeChildren();
    Layout();
    OnContentResized(old, m_contentWindow ? m_contentWindow->GetSize() : wxSize());
}

void ScrollPanel::SetScrollbar(int orient, int pos, int thumbVisible, int range, bool refresh) {
    if (orient != wxVERTICAL || !m_scrollBar) return;
    const bool wasShown = m_scrollBar->IsShown();
    if (thumbVisible < range && range != 0) {
        if (!wasShown) m_scrollBar->Show();
        m_scrollBar->SetScrollbar(pos, thumbVisible, range, refresh);
    } else if (wasShown) {
        m_scrollBar->Hide();
    }
    if (m_scrollBar->IsShown() != wasShown) UpdateTargetRect();
}

void ScrollPanel::SetScrollPos(int orient, int pos, bool refresh) {
    if (orient == wxVERTICAL && m_scrollBar) m_scrollBar->SetThumbPosition(pos, refresh);
}

int ScrollPanel::GetScrollPos(int) const { return m_scrollBar ? m_scrollBar->GetThumbPosition() : 0; }
int ScrollPanel::GetScrollThumb(int) const { return m_scrollBar ? m_scrollBar->GetThumbSize() : 0; }
int ScrollPanel::GetScrollRange(int) const { return m_scrollBar ? m_scrollBar->GetRange() : 0; }

void ScrollPanel::ScrollTo(int position) {
    const int limit = std::max(m_virtualHeight - m_targetRect.height, 0);
    position = std::clamp(position, 0, limit);
    const int diff = position - m_position;
    if (diff == 0) return;
    m_position = position;
    // A content window with a sizer lays it out shifted by the view start: laid out anew, it
    // moves. The toolkit's own scrolling of a window would move every child's allocation,
    // a hidden child's too (a folded section), which GTK refuses with a critical warning on
    // the terminal. A content window without a sizer places its children itself when asked
    // to scroll.
    if (m_contentWindow && m_contentWindow->GetSizer()) {
        m_contentWindow->Layout();
        m_contentWindow->Refresh(false);
    } else if (m_contentWindow) {
        m_contentWindow->ScrollWindow(0, -diff);
    }
    SetScrollPos(wxVERTICAL, m_position, true);
}

void ScrollPanel::OnScroll(wxScrollWinEvent& event) {
    if (event.GetOrientation() != wxVERTICAL) return;
    ScrollTo(event.GetPosition());
    // The bar may stand beyond the limit the panel kept to: set it back either way.
    SetScrollPos(wxVERTICAL, m_position, true);
}

void ScrollPanel::OnPageChanged(wxCommandEvent& event) {
    UpdateLayout();
    Refresh(true);
    event.Skip();
}

void ScrollPanel::ScrollToStart() {
    if (IsScrollBarShown()) m_scrollBar->ScrollToStart();
}

void ScrollPanel::ScrollToEnd() {
    if (IsScrollBarShown()) m_scrollBar->ScrollToEnd();
}
