/*
 * Draws and runs a collapsible section: a header button paints its title and arrow, and a panel
 * shows or hides the content below or above it. Create makes the sizer, then one of the two
 * builders fills it, so neither builder may run before Create has succeeded. A click reaches the
 * panel as a button event and ends in Toggle, which flips header and content, tells the owner
 * through a notebook page event and lays the panel out again. Header value and content visibility
 * are kept separately and must change together.
 */
#include "controls/Twirler.h"

#include <wx/bookctrl.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/notebook.h>

#include "controls/ControlLogic.h"
#include "controls/FontHelper.h"
#include "controls/MouseEvents.h"
#include "controls/Palette.h"
#include "controls/Separator.h"
#include "controls/SkinSource.h"

wxIMPLEMENT_DYNAMIC_CLASS(Twirler, wxPanel);

TwirlerButton::TwirlerButton(wxWindow* parent, wxWindowID id, const wxString& label, bool open, int headerStyle)
    : BaseButton(parent, id, label, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, "button"), m_text(label),
      m_style(headerStyle), m_font(controls::ControlFont()) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    for (int i = 0; i < 4; ++i)
        m_pictures[i] = controls::SkinBitmap(pictures::TwirlerButton::arrow(i));
    SetToggle(true);
    SetValue(open);
    LayoutParts();
}

bool TwirlerButton::SetFont(const wxFont& font) {
    const bool changed = BaseButton::SetFont(font);
    // Kept apart from the base's font because measuring and painting both use m_font; the parts
    // are placed anew as the text extent may differ.
    m_font = font;
    LayoutParts();
    return changed;
}

wxSize TwirlerButton::DoGetBestSize() const {
    int tw = 0, th = 0;
    GetTextExtent(m_text, &tw, &th, nullptr, nullptr, &m_font);
    // Room for the label plus an arrow scaled to the text height: a 60 x 13 label gives 60 + 12 +
    // 3 = 75 by 13.
    const wxSize best(tw + (th / 2) * 2 + 3, th);
    CacheBestSize(best);
    return best;
}

void TwirlerButton::DoSetSize(int x, int y, int width, int height, int sizeFlags) {
    const wxSize before = GetClientSize();
    wxControl::DoSetSize(x, y, width, height, sizeFlags);
    // The old size is read before the base call, so a pure move, or a -1 that leaves a dimension
    // alone, skips the relayout.
    if ((width > 0 && width != before.x) || (height > 0 && height != before.y)) {
        LayoutParts();
        Refresh(false);
    }
}

void TwirlerButton::LayoutParts() {
    int tw = 0, th = 0;
    GetTextExtent(m_text, &tw, &th, nullptr, nullptr, &m_font);
    const wxSize client = GetClientSize();
    const int w = client.x, h = client.y;
    if (m_style == 1) {
        // The closed picture sets the arrow's place for all four; 11 x 11 stands in if it did not
        // load.
        const wxSize picture = m_pictures[0].IsOk() ? m_pictures[0].GetSize() : wxSize(11, 11);
        m_labelRect = wxRect(0, (h - th) / 2, tw, th);
        m_arrowRect = wxRect(w - picture.x, 1, picture.x, picture.y);
        // The groove fills what lies between label and arrow: width 200, label 60 and picture 11
        // give 189 - 60 = 129. A header too narrow for both gets 0, not a negative width.
        m_stretch = wxRect(tw, m_labelRect.y, std::max(0, m_arrowRect.x - tw), th);
    } else {
        m_labelRect = wxRect(w - tw, (h - th) / 2, tw, th);
        // Odd, so the triangle has a middle pixel: text height 13 gives 3 * 2 + 1 = 7. In a 75 x
        // 13 header with a 60 pixel label the arrow starts at x = 15 - 7 - 4 = 4.
        const int a = (th / 4) * 2 + 1;
        m_arrowRect = wxRect(m_labelRect.x - a - 4, (h - a) / 2, a, a);
        m_stretch = wxRect();
    }
}

void TwirlerButton::PaintButton(wxDC& dc) {
    const wxSize client = GetClientSize();
    const int w = client.x, h = client.y;
    if (w <= 0 || h <= 0) return;
    // Everything is drawn off screen and copied once, which avoids flicker; the fill must cover
    // the whole area because the paint background style leaves erasing to this method.
    wxBitmap buffer(w, h);
    wxMemoryDC mem(buffer);
    mem.SetPen(*wxTRANSPARENT_PEN);
    mem.SetBrush(wxBrush(GetEffectiveBackgroundColour()));
    mem.DrawRectangle(0, 0, w, h);
    wxColour label = skin::colour::kText;
    const bool open = GetValue();
    if (m_style == 1) {
        const bool hovered = controls::IsHoverState(GetVisualState());
        const wxBitmap& picture = m_pictures[(open ? 2 : 0) + (hovered ? 1 : 0)];
        if (picture.IsOk()) mem.DrawBitmap(picture, m_arrowRect.GetTopLeft(), true);
        label = hovered ? skin::colour::kTwirlerLabelActive : skin::colour::kTwirlerLabel;
        mem.SetBrush(*wxTRANSPARENT_BRUSH);
        mem.SetPen(wxPen(skin::colour::kLineLight));
        mem.DrawRectangle(m_stretch.x + 1, h / 2, m_stretch.width, 1);
        mem.SetPen(wxPen(skin::colour::kLineDark));
        mem.DrawRectangle(m_stretch.x + 1, h / 2 - 1, m_stretch.width, 1);
    } else {
        const int x = m_arrowRect.x, y = m_arrowRect.y, a = m_arrowRect.width;
        const int right = x + a - 1, bottom = y + a - 1, half = a / 2;
        wxPoint points[3];
        if (open) {
            // Points down when open, right when closed. For a 7 pixel arrow at (4, 3): open is (4,
            // 6), (10, 6), (7, 9); closed is (7, 3), (10, 6), (7, 9).
            points[0] = wxPoint(x, bottom - half);
            points[1] = wxPoint(right, bottom - half);
            points[2] = wxPoint(x + half, bottom);
        } else {
            points[0] = wxPoint(right - half, y);
            points[1] = wxPoint(right, y + half);
            points[2] = wxPoint(right - half, bottom);
        }
        mem.SetPen(wxPen(label));
        mem.SetBrush(wxBrush(label));
        mem.DrawPolygon(3, points);
    }
    mem.SetFont(m_font);
    mem.SetTextForeground(label);
    mem.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    mem.DrawText(m_text, m_labelRect.GetTopLeft());
    // The bitmap must leave the memory DC before another DC may draw it.
    mem.SelectObject(wxNullBitmap);
    dc.DrawBitmap(buffer, 0, 0, false);
}

// --- Twirler ---

Twirler::Twirler(wxWindow* parent, wxWindowID id, int separatorWidth) {
    Create(parent, id, separatorWidth, separatorWidth);
}

Twirler::Twirler(wxWindow* parent, wxWindowID id, int leftSeparatorWidth, int rightSeparatorWidth) {
    Create(parent, id, leftSeparatorWidth, rightSeparatorWidth);
}

bool Twirler::Create(wxWindow* parent, wxWindowID id, int leftSeparatorWidth, int rightSeparatorWidth) {
    if (!wxPanel::Create(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxTAB_TRAVERSAL, "twirler"))
        return false;
    m_leftWidth = leftSeparatorWidth;
    m_rightWidth = rightSeparatorWidth;
    m_sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(m_sizer);
    // Command events climb from child windows, so a button within the content that reuses
    // kHeaderId would toggle the section too.
    Bind(wxEVT_BUTTON, &Twirler::OnButton, this, kHeaderId);
    for (const auto& type : controls::AllMouseEvents()) Bind(type, [](wxMouseEvent& e) { e.Skip(); });
    return true;
}

void Twirler::BuildSimple(const wxString& label, wxWindow* content, bool fit, bool open) {
    m_form = 1;
    m_fit = fit;
    m_content = content;
    m_header = new TwirlerButton(this, kHeaderId, label, open, 0);
    // Must precede the minimum size below: a sizer leaves hidden windows out, so a section built
    // closed measures only its header and spacing.
    if (m_content) m_content->Show(open);
    m_sizer->AddSpacer(0);
    m_sizer->Add(m_header, 0, wxALIGN_RIGHT | wxRIGHT, 0);
    m_sizer->AddSpacer(5);
    if (m_content) m_sizer->Add(m_content, 0, wxEXPAND);
    if (fit) SetMinSize(m_sizer->GetMinSize());
}

void Twirler::Build(const wxString& label, wxWindow* content, wxWindow* alternative, bool fit, bool open,
                    bool contentAfter) {
    m_form = 2;
    m_fit = fit;
    m_content = content;
    m_alternative = alternative;
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_header = new TwirlerButton(this, kHeaderId, label, open, 1);
    m_header->SetToggle(true);
    m_header->SetValue(open);
    const int centre = wxALIGN_CENTER_VERTICAL;
    row->Add(new Separator(this, wxID_ANY, wxHORIZONTAL, 0, wxDefaultPosition, wxSize(m_leftWidth, 2), 0,
                           "separator"),
             0, centre);
    // The separators keep their fixed widths and the header takes the rest of the row, its groove
    // growing with it.
    row->Add(m_header, 1, centre);
    row->Add(new Separator(this, wxID_ANY, wxHORIZONTAL, 0, wxDefaultPosition, wxSize(m_rightWidth, 2), 0,
                           "separator"),
             0, centre);
    // Both windows go side by side in the sizer order; since only one is shown at a time and a
    // hidden one takes no space, they swap in place.
    auto addContent = [this] {
        if (m_content) m_sizer->Add(m_content, 0, wxEXPAND);
        if (m_alternative) m_sizer->Add(m_alternative, 0, wxEXPAND);
    };
    if (!contentAfter) addContent();
    m_sizer->AddSpacer(0);
    m_sizer->Add(row, 0, wxEXPAND);
    m_sizer->AddSpacer(5);
    if (contentAfter) addContent();
    if (m_content) m_content->Show(open);
    if (m_alternative) m_alternative->Show(!open);
    if (fit) SetMinSize(m_sizer->GetMinSize());
}

// Unlike Toggle, sends no event and does no layout; the caller has to lay out the section
// afterwards.
void Twirler::SetOpen(bool open) {
    if (m_header) m_header->SetValue(open);
    if (m_content) m_content->Show(open);
    if (m_alternative) m_alternative->Show(!open);
    InvalidateBestSize();
}

// Judged by the content's own show flag, not the header's value, so a section without content
// reports closed.
bool Twirler::IsOpen() const { return m_content && m_content->IsShown(); }

void Twirler::OnButton(wxCommandEvent&) { Toggle(); }

void Twirler::Toggle() {
    if (m_header) m_header->SetValue(!m_header->GetValue());
    if (m_content) {
        const bool shown = m_content->IsShown();
        m_content->Show(!shown);
        // The alternative takes over the content's former state: content that was shown is now
        // hidden, and the alternative appears.
        if (m_alternative) m_alternative->Show(shown);
    }
    // The page numbers are 0 and 1 in both directions, so a listener has to ask IsOpen which way
    // it went.
    wxBookCtrlEvent event(wxEVT_NOTEBOOK_PAGE_CHANGED, GetId(), 0, 1);
    event.SetEventObject(this);
    // The section's size changed: whoever lays it out asks its sizer again.
    InvalidateBestSize();
    // Handled before this returns and after the windows were switched: the owner sees the new
    // state and can resize the section before Layout places its children.
    GetEventHandler()->ProcessEvent(event);
    Layout();
    Refresh(true);
}
