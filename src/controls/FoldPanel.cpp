/*
 * Stacks titled sections in a scrolling column and lets each one fold open and shut, drawn in one
 * of three styles numbered 0, 1 and 2. A section is a header and a content area, both children of
 * one inner container whose sizer keeps its full height and is shifted by the scroll position. A
 * click on a header shows or hides its area and then sends a command event, which the panel
 * catches by the header's id; the panel lays everything out again and sends an event of its own to
 * its owner. `Create` must have run before sections or a footer are added, since both use the
 * sizer it makes. What the sections do not cover, the panel paints itself, so code that moves an
 * edge also has to repaint the rows or columns that edge was drawn on.
 */
#include "controls/FoldPanel.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/region.h>
#include <wx/sizer.h>

#include <algorithm>
#include <string>

#include "controls/BaseButton.h"
#include "controls/BitmapHelper.h"
#include "controls/MouseEvents.h"
#include "controls/Palette.h"
#include "controls/ScrollBar.h"
#include "controls/Separator.h"
#include "controls/SkinSets.h"
#include "controls/SkinSource.h"
#include "controls/TextBitmap.h"

wxIMPLEMENT_DYNAMIC_CLASS(FoldPanelButton, wxControl);
wxIMPLEMENT_DYNAMIC_CLASS(FoldPanelArea, wxPanel);
wxIMPLEMENT_DYNAMIC_CLASS(FoldPanel, wxPanel);

namespace {
// Draws with the DC's current pen, so callers set a transparent pen first; any other pen would put
// an outline round each band.
void Fill(wxDC& dc, const wxColour& colour, int x, int y, int w, int h) {
    dc.SetBrush(wxBrush(colour));
    dc.DrawRectangle(x, y, w, h);
}
}  // namespace

// ---- header ----

FoldPanelButton::FoldPanelButton(wxWindow* parent, wxWindowID id, const wxString& label, wxWindow* content,
                                 bool hasArrow, int style, wxImage* headerImage, bool hasCheckBox, bool hasReset,
                                 const wxString& checkBoxTooltip, const wxString& resetTooltip,
                                 const wxString& name)
    : m_label(label), m_headerImage(headerImage), m_content(content), m_hasArrow(hasArrow),
      m_hasCheckBox(hasCheckBox), m_hasReset(hasReset), m_style(style), m_checkBoxTooltip(checkBoxTooltip),
      m_resetTooltip(resetTooltip), m_name(name) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    wxControl::Create(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, wxDefaultValidator, "FPBtn");
    // The font has to be set before the title is rendered below, because the renderer is given
    // `GetFont()`.
    SetFont(controls::ControlFont());
    if (hasCheckBox)
        for (int i = 0; i < 4; ++i)
            m_checkBoxImages[i] = controls::SkinBitmap(pictures::FoldPanel::checkBox(i));
    if (hasReset)
        for (int i = 0; i < 2; ++i)
            m_resetImages[i] = controls::SkinBitmap(pictures::FoldPanel::reset(i));
    // Styles 0 and 2 render the title to a bitmap once and keep the renderer for `SetLabel`. Style
    // 1 has no renderer, and the other methods take a null `m_renderer` as the sign to measure and
    // draw the text directly.
    if (style == 0 || style == 2) {
        const wxColour ink = style == 0 ? skin::colour::kFoldLabel : skin::colour::kFoldInkPale;
        m_renderer = std::make_unique<TextBitmap>(m_label, ink, GetFont(), false, 10.5, 4, 5, 6, false);
        m_labelBitmap = m_renderer->GetBitmap();
    }
    // Comes after the images are loaded: the check box and reset rectangles take their side from
    // the first image of each set.
    UpdateRects();
    controls::BindClickMouseEvents(this, &FoldPanelButton::OnMouse, this);
    // wxWidgets can take the capture away, for example when a dialog opens. Without clearing the
    // flag, the next release would count as a click and the next press would not capture.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_captured = false; });
    Bind(wxEVT_PAINT, &FoldPanelButton::OnPaint, this);
    // `OnPaint` covers the whole header, so erasing first would only make it flicker.
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
}

// Defined here because destroying `m_renderer` needs `TextBitmap` to be a complete type.
FoldPanelButton::~FoldPanelButton() = default;

// Shows or hides the content but does not move the other sections. The caller lays the panel out
// afterwards, as `OpenSection` and `AddSection` do.
void FoldPanelButton::SetOpen(bool open) {
    if (open == m_open) return;
    m_open = open;
    if (m_content) m_content->Show(open);
    RefreshRect(m_arrowRect, true);
}

// `IsShown` reads the window's own flag, so an open section still counts as shown while the panel
// around it is hidden.
bool FoldPanelButton::IsContentShown() const { return m_content && m_content->IsShown(); }

// Sets the check box from code and sends no event; only a click in `OnMouse` reports a change to
// the owner.
void FoldPanelButton::SetEffect(bool on) {
    if (on == m_checkBoxOn) return;
    m_checkBoxOn = on;
    RefreshRect(m_checkBoxRect, true);
}

void FoldPanelButton::SetLabel(const wxString& label) {
    m_label = label;
    if (m_renderer) {
        m_renderer->SetText(label);
        m_labelBitmap = m_renderer->GetBitmap();
    }
    // Drops the cached best size so that the next layout asks `DoGetBestSize` about the new title.
    // No layout is started here.
    InvalidateBestSize();
    Refresh(true);
}

// Computes the rectangles that painting and hit testing share, so it has to run again whenever the
// header's size changes.
void FoldPanelButton::UpdateRects() {
    const wxSize size = GetClientSize();
    const int W = size.x, H = size.y;
    if (m_style == 1) {
        const wxBitmap& open = SkinSets::Get().foldPanelButton.open;
        m_arrowRect = open.IsOk() ? wxRect(0, 0, open.GetWidth(), open.GetHeight()) : wxRect(0, 0, 11, 13);
    } else {
        // Without an arrow the rectangle shrinks to one pixel instead of vanishing, because the
        // title is placed from its right edge: `GetRight()` is 12 with an arrow and 4 without. In
        // a header 21 high the arrow's top is (21 - 8) / 2 = 6.
        m_arrowRect = wxRect(4, (H - 8) / 2, m_hasArrow ? 9 : 1, 9);
    }
    if (m_hasCheckBox) {
        const int b = m_checkBoxImages[0].IsOk() ? m_checkBoxImages[0].GetWidth() : 14;
        m_checkBoxRect = wxRect(20, (H - b) / 2 + 1, b, b);
    }
    if (m_hasReset) {
        const int b = m_resetImages[0].IsOk() ? m_resetImages[0].GetWidth() : 14;
        // Placed from the right edge, so it follows the width: with a 14-pixel image in a header
        // 240 wide, x is 240 - 28 + 6 = 218, which leaves 8 pixels free on the right.
        m_resetRect = wxRect(W - 2 * b + 6, (H - b) / 2 + 1, b, b);
    }
}

// Room for the title where it is drawn (right of the arrow and the check box, clear of the
// reset button) and a margin after it: a header as wide as its title alone cut the title's end.
wxSize FoldPanelButton::DoGetBestSize() const {
    if (m_renderer) {
        if (!m_labelBitmap.IsOk()) return wxSize(10, 10);
        const int bw = m_labelBitmap.GetWidth(), bh = m_labelBitmap.GetHeight();
        // The same x as in `GetTitleRect`; the two must change together or the title is cut. With
        // an arrow, a check box and a title 16 high it is 12 + 23 + 8 = 43.
        const int left = m_arrowRect.GetRight() + (m_hasCheckBox ? 23 : 0) + bh / 2;
        // The reset button's left edge lies 2 * width - 6 from the right edge, and 4 more keep the
        // title off it: 28 - 6 + 4 = 26 for a 14-pixel image.
        const int right = m_hasReset && m_resetRect.width > 0 ? 2 * m_resetRect.width - 6 + 4 : 4;
        return wxSize(left + bw + right, 21);
    }
    int tw = 0, th = 0;
    GetTextExtent(m_label, &tw, &th);
    return wxSize(tw + 4, 17);
}

void FoldPanelButton::DoSetSize(int x, int y, int width, int height, int sizeFlags) {
    const wxSize before = GetSize();
    wxControl::DoSetSize(x, y, width, height, sizeFlags);
    // A plain move keeps the rectangles, which are relative to the header, so only a new size
    // costs a repaint.
    if (GetSize() != before) {
        UpdateRects();
        Refresh(true);
    }
}

wxRect FoldPanelButton::GetTitleRect() const {
    // Style 1 never has a title bitmap and gets an empty rectangle here; `OnPaint` places its text
    // itself.
    if (!m_labelBitmap.IsOk()) return wxRect();
    const int bw = m_labelBitmap.GetWidth(), bh = m_labelBitmap.GetHeight();
    const int x = m_arrowRect.GetRight() + (m_hasCheckBox ? 23 : 0) + bh / 2;
    const int y = (m_hasCheckBox ? 1 : 0) + (GetClientSize().y - bh) / 2;
    return wxRect(x, y, bw, bh);
}

void FoldPanelButton::Send(wxEventType type, int value, const wxString& text) {
    wxCommandEvent event(type, GetId());
    event.SetEventObject(this);
    event.SetInt(value);
    event.SetString(text);
    // Handled before this returns. A command event climbs through the parents, which is how it
    // gets past the container to the handlers `FoldPanel` binds in `AddSection`.
    GetEventHandler()->ProcessEvent(event);
}

void FoldPanelButton::OnMouse(wxMouseEvent& event) {
    const wxEventType type = event.GetEventType();
    const wxPoint p = event.GetPosition();
    if (type == wxEVT_LEFT_DOWN && !m_captured) {
        CaptureMouse();
        m_captured = true;
        // Skipped so that the default handling of a press still takes place.
        event.Skip();
    } else if (type == wxEVT_LEFT_UP && m_captured) {
        // The capture may already be gone, and wxWidgets asserts when a window releases a mouse it
        // does not hold.
        if (HasCapture()) ReleaseMouse();
        m_captured = false;
        // Where the press began does not matter: the release decides.
        if (!wxRect(GetClientSize()).Contains(p)) return;
        // The check box and the reset button are tested first, since the rest of the header, title
        // included, is one large fold button. A header without an arrow ignores clicks there.
        if (m_hasCheckBox && m_checkBoxRect.Contains(p)) {
            m_checkBoxOn = !m_checkBoxOn;
            RefreshRect(m_checkBoxRect, true);
            Send(wxEVT_CHECKBOX, m_checkBoxOn ? 1 : 0, "effect." + m_name);
        } else if (m_hasReset && m_resetRect.Contains(p)) {
            Send(wxEVT_BUTTON, 0, "reset." + m_name);
        } else if (m_hasArrow) {
            // The fold comes before the event: the panel's handler measures the sections at once
            // and must find the content already shown or hidden. The empty string tells this event
            // from a "reset." one.
            Toggle();
            Send(wxEVT_BUTTON, 0, wxString());
        }
    } else if (type == wxEVT_MOTION) {
        const bool onCheckBox = m_hasCheckBox && m_checkBoxRect.Contains(p);
        // Acts only when the pointer crosses the edge, so moving about inside the check box
        // neither repaints it nor sets the tooltip again.
        if (onCheckBox != m_hoverCheckBox) {
            m_hoverCheckBox = onCheckBox;
            SetToolTip(onCheckBox ? m_checkBoxTooltip : wxString());
            RefreshRect(m_checkBoxRect, true);
        }
        const bool onReset = m_hasReset && m_resetRect.Contains(p);
        if (onReset != m_hoverReset) {
            m_hoverReset = onReset;
            SetToolTip(onReset ? m_resetTooltip : wxString());
            RefreshRect(m_resetRect, true);
        }
    } else if (type == wxEVT_LEAVE_WINDOW) {
        // The flags can be cleared after these calls because `RefreshRect` only queues the
        // repaint, which then finds them false.
        if (m_hoverCheckBox) RefreshRect(m_checkBoxRect, true);
        if (m_hoverReset) RefreshRect(m_resetRect, true);
        m_hoverCheckBox = m_hoverReset = false;
    } else if (type == wxEVT_MOUSEWHEEL) {
        event.Skip();
    }
}

void FoldPanelButton::OnPaint(wxPaintEvent&) {
    wxBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    const int W = size.x, H = size.y;
    dc.SetPen(*wxTRANSPARENT_PEN);
    if (m_style == 0) {
        // The image serves as a vertical gradient: the first pixel of each row is stretched across
        // the header. The last column, and any rows below the image's height, keep the area colour
        // filled in before.
        if (m_headerImage && m_headerImage->IsOk()) {
            Fill(dc, skin::colour::kArea, 0, 0, W, H);
            for (int i = 0; i < m_headerImage->GetHeight(); ++i)
                Fill(dc, PixelColour(*m_headerImage, 0, i), 0, i, W - 1, 1);
        } else {
            Fill(dc, skin::colour::kBevelTop, 0, 0, W - 1, 1);
            Fill(dc, skin::colour::kPanel, 0, 1, W - 1, H - 1);
            Fill(dc, skin::colour::kBevelRight, W - 1, 0, 1, H);
        }
        if (m_hasCheckBox) {
            // The four images are ordered off, off hovered, on, on hovered; a ticked box under the
            // pointer takes index 2 + 1 = 3.
            const wxBitmap& box = m_checkBoxImages[(m_checkBoxOn ? 2 : 0) + (m_hoverCheckBox ? 1 : 0)];
            if (box.IsOk()) dc.DrawBitmap(box, m_checkBoxRect.GetTopLeft(), false);
        }
        if (m_hasReset) {
            const wxBitmap& reset = m_resetImages[m_hoverReset ? 1 : 0];
            if (reset.IsOk()) dc.DrawBitmap(reset, m_resetRect.GetTopLeft(), false);
        }
    } else if (m_style == 1) {
        Fill(dc, skin::colour::kFoldPale, 0, 0, W, H);
    } else {
        // The pale style has no background of its own: the container's shows through.
        Fill(dc, EffectiveBackgroundColour(GetParent()), 0, 0, W, H);
    }
    const wxRect title = GetTitleRect();
    // The background is painted whole, but the arrow and the title are drawn only where an invalid
    // rectangle touches them, so a check box repaint leaves them out.
    for (wxRegionIterator it(GetUpdateRegion()); it; ++it) {
        const wxRect r = it.GetRect();
        if (m_hasArrow && r.Intersects(m_arrowRect)) {
            if (m_style == 1) {
                const FoldPanelButtonSkin& skin = SkinSets::Get().foldPanelButton;
                const wxBitmap& arrow = m_open ? skin.open : skin.closed;
                if (arrow.IsOk()) dc.DrawBitmap(arrow, 0, 0, false);
            } else {
                const wxRect& a = m_arrowRect;
                const int right = a.x + a.width - 1, bottom = a.y + a.height - 1;
                dc.SetBrush(wxBrush(skin::colour::kMark));
                if (m_open) {
                    // For the arrow rectangle (4, 6, 9, 9), right is 12 and bottom is 14: open
                    // gives (4, 10), (12, 10), (8, 14), pointing down, and closed gives (8, 6),
                    // (12, 10), (8, 14), pointing right.
                    const wxPoint down[3] = {{a.x, bottom - a.width / 2}, {right, bottom - a.width / 2},
                                             {a.x + a.width / 2, bottom}};
                    dc.DrawPolygon(3, down);
                } else {
                    const wxPoint side[3] = {{right - a.height / 2, a.y}, {right, a.y + a.height / 2},
                                             {right - a.height / 2, bottom}};
                    dc.DrawPolygon(3, side);
                }
            }
        }
        if (m_renderer) {
            if (m_labelBitmap.IsOk() && r.Intersects(title)) dc.DrawBitmap(m_labelBitmap, title.GetTopLeft(), true);
        } else if (m_style == 1) {
            // The bold copy must be selected into the DC before measuring, or the text would be
            // centred by the normal font's height.
            wxFont bold = GetFont();
            bold.MakeBold();
            dc.SetFont(bold);
            const wxSize t = dc.GetTextExtent(m_label);
            dc.SetTextForeground(*wxBLACK);
            dc.DrawText(m_label, m_arrowRect.GetRight() + t.y / 2, (H - t.y) / 2);
        }
    }
}

// ---- area ----

FoldPanelArea::FoldPanelArea(wxWindow* parent, wxWindow* window, int top, int left, int right, int bottom,
                             int style)
    : m_window(window), m_style(style) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    wxPanel::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel");
    if (style == 0 || style == 2) {
        SetBackgroundColour(style == 0 ? skin::colour::kArea : skin::colour::kFoldPaleArea);
        namespace names = pictures::FoldPanelArea;
        m_topLeft = controls::SkinBitmap(names::topLeft.OfSkin(style));
        m_topRight = controls::SkinBitmap(names::topRight.OfSkin(style));
        m_bottomLeft = controls::SkinBitmap(names::bottomLeft.OfSkin(style));
        m_bottomRight = controls::SkinBitmap(names::bottomRight.OfSkin(style));
        // The edges are kept as images, not bitmaps, because `OnPaint` reads their pixels and
        // stretches them; the corners are drawn as they are.
        m_top = controls::SkinImage(names::top.OfSkin(style));
        m_left = controls::SkinImage(names::left.OfSkin(style));
        m_right = controls::SkinImage(names::right.OfSkin(style));
        m_bottom = controls::SkinImage(names::bottom.OfSkin(style));
    } else {
        SetBackgroundColour(skin::colour::kFoldPale);
    }
    // Fixed spacers form the margins, and the content takes all the room between them. With a null
    // `window` the area consists of its margins alone.
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(0, top);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(left, 0);
    if (window) {
        // A sizer may only manage children of the window it belongs to, and the content can arrive
        // with another parent.
        if (window->GetParent() != this) window->Reparent(this);
        row->Add(window, 1, wxEXPAND);
    }
    row->Add(right, 0);
    column->Add(row, 1, wxEXPAND);
    column->Add(0, bottom);
    SetSizer(column);
    Bind(wxEVT_PAINT, &FoldPanelArea::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    Bind(wxEVT_MOUSEWHEEL, [](wxMouseEvent& e) { e.Skip(); });
}

void FoldPanelArea::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    const int W = size.x, H = size.y;
    dc.SetPen(*wxTRANSPARENT_PEN);
    if (m_style == 1) {
        Fill(dc, skin::colour::kFoldPale, 0, 0, W, H);
        return;
    }
    // A missing edge image counts as thickness 0: its loop does not run and the plain interior
    // reaches that side.
    const int t = m_top.IsOk() ? m_top.GetHeight() : 0, l = m_left.IsOk() ? m_left.GetWidth() : 0;
    const int r = m_right.IsOk() ? m_right.GetWidth() : 0, b = m_bottom.IsOk() ? m_bottom.GetHeight() : 0;
    if (m_topLeft.IsOk()) dc.DrawBitmap(m_topLeft, 0, 0, false);
    // Each row of the top edge takes its colour from column 0 and is drawn between the corners;
    // the side edges do the same with row 0. With sides 4 wide in an area of 240, a row starts at
    // x 4 and is 232 wide.
    for (int i = 0; i < t; ++i) Fill(dc, PixelColour(m_top, 0, i), l, i, W - l - r, 1);
    if (m_topRight.IsOk()) dc.DrawBitmap(m_topRight, W - r, 0, false);
    for (int j = 0; j < l; ++j) Fill(dc, PixelColour(m_left, j, 0), j, t, 1, H - t - b);
    for (int k = 0; k < r; ++k) Fill(dc, PixelColour(m_right, k, 0), W - r + k, t, 1, H - t - b);
    if (m_bottomLeft.IsOk()) dc.DrawBitmap(m_bottomLeft, 0, H - b, false);
    for (int i = 0; i < b; ++i) Fill(dc, PixelColour(m_bottom, 0, i), l, H - b + i, W - l - r, 1);
    if (m_bottomRight.IsOk()) dc.DrawBitmap(m_bottomRight, W - r, H - b, false);
    Fill(dc, m_style == 0 ? skin::colour::kArea : skin::colour::kFoldPaleArea, l, t, W - l - r, H - t - b);
}

// The right and bottom edges move with the size: repaint their bands old and new.
void FoldPanelArea::DoSetSize(int x, int y, int width, int height, int sizeFlags) {
    const wxSize old = GetSize();
    wxPanel::DoSetSize(x, y, width, height, sizeFlags);
    const wxSize now = GetSize();
    if (const int r = m_right.IsOk() ? m_right.GetWidth() : 0; r > 0 && width >= 0) {
        // Growing from 200 to 240 with an edge 4 wide leaves the old edge at x 196 to 199, now
        // interior. Shrinking back puts the new edge on those same columns, which showed interior
        // before. The system invalidates only newly exposed parts, so both cases are repainted
        // here.
        if (now.x > old.x)
            RefreshRect(wxRect(old.x - r, 0, r, old.y), false);
        else if (now.x > 0 && now.x < old.x)
            RefreshRect(wxRect(now.x - r, 0, r, std::min(old.y, now.y)), false);
    }
    if (const int b = m_bottom.IsOk() ? m_bottom.GetHeight() : 0; b > 0 && height >= 0) {
        if (now.y > old.y)
            RefreshRect(wxRect(0, old.y - b, old.x, b), false);
        else if (now.y > 0 && now.y < old.y)
            RefreshRect(wxRect(0, now.y - b, std::min(old.x, now.x), b), false);
    }
}

// ---- container ----

FoldPanelContWin::FoldPanelContWin(FoldPanel* owner) : m_owner(owner) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    wxPanel::Create(owner, wxID_ANY, wxPoint(0, 0), wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel");
    Bind(wxEVT_MOUSEWHEEL, [](wxMouseEvent& e) { e.Skip(); });
}

bool FoldPanelContWin::Layout() {
    wxSizer* sizer = GetSizer();
    // Sizing the window while it is being created comes here before `FoldPanel::Create` has set
    // the sizer.
    if (!sizer) return false;
    const wxSize client = GetClientSize();
    // Hidden windows do not count in a sizer's minimum, so a folded section takes no height.
    const wxSize m = sizer->GetMinSize();
    const int offset = client.y >= m.y ? 0 : m_owner->GetViewStart().y;
    // The sizer gets its full height even when the window is shorter, and starts above the top by
    // the scroll position: with 900 of content in 400 and a view start of 120, it runs from -120
    // to 780. When everything fits, a leftover scroll position is ignored.
    sizer->SetDimension(0, -offset, client.x, m.y);
    return true;
}

// The whole window moves as one (its children with it); no rectangle is honoured.
void FoldPanelContWin::ScrollWindow(int dx, int dy, const wxRect*) { wxPanel::ScrollWindow(dx, dy, nullptr); }

void FoldPanelContWin::DoSetSize(int x, int y, int width, int height, int sizeFlags) {
    wxPanel::DoSetSize(x, y, width, height, sizeFlags);
    // Lays out even when the size is unchanged, since sections may have folded in the meantime.
    Layout();
}

// ---- panel ----

FoldPanel::FoldPanel(wxWindow* parent, int style, bool fitHeight) {
    Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel", style,
           fitHeight);
}

bool FoldPanel::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long windowStyle,
                       const wxString& name, int style, bool fitHeight) {
    // Stored before anything else because the bar measures and the painting depend on it.
    m_style = style;
    m_fitHeight = fitHeight;
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!ScrollPanel::Create(parent, id, pos, size, windowStyle, name, style != 0, false)) return false;
    m_container = new FoldPanelContWin(this);
    m_sizer = new wxBoxSizer(wxVERTICAL);
    m_container->SetSizer(m_sizer);
    SetContentWindow(m_container);
    if (style == 0) SetBackgroundColour(skin::colour::kPanel);
    if (style == 1) SetBackgroundColour(skin::colour::kFoldPale);
    if (style != 2) SetSizeHints(240, SkinBarMinLength());
    Bind(wxEVT_PAINT, &FoldPanel::OnPaint, this);
    return true;
}

// Style 2 reserves no room for a scroll bar in the size hints.
int FoldPanel::SkinBarWidth() const { return m_style == 2 ? 0 : GetScrollBarWidth(); }
int FoldPanel::SkinBarMinLength() const { return m_style == 2 ? 0 : GetScrollBarMinLength(); }

void FoldPanel::AddSection(const wxString& label, wxWindow* content, bool hasArrow, int top, int left, int right,
                           int bottom, wxWindow* extra, wxImage* headerImage, bool hideHeader, bool hasCheckBox,
                           bool hasReset, const wxString& checkBoxTooltip, const wxString& resetTooltip,
                           const wxString& name) {
    auto* area = new FoldPanelArea(m_container, content, top, left, right, bottom, m_style);
    // The header controls the area, not the bare content; `FindHeader` looks through the area to
    // match the window the caller passed.
    auto* header = new FoldPanelButton(m_container, wxWindow::NewControlId(), label, area, hasArrow, m_style,
                                       headerImage, hasCheckBox, hasReset, checkBoxTooltip, resetTooltip, name);
    m_lastHeader = header;
    header->SetOpen(true);
    // Bound to the header's own id, so buttons inside the content do not fold anything, and the
    // events the panel sends under its own id do not come back to this handler.
    Bind(wxEVT_BUTTON, &FoldPanel::OnSectionButton, this, header->GetId());
    Bind(wxEVT_CHECKBOX, &FoldPanel::OnSectionCheckBox, this, header->GetId());
    if (hideHeader) header->Hide();
    // Style 1 puts a separator between sections; the empty check keeps one from appearing above
    // the first.
    if (m_style == 1 && !m_sizer->IsEmpty())
        m_sizer->Add(new Separator(m_container, wxID_ANY, wxHORIZONTAL, 3, wxDefaultPosition, wxDefaultSize, 0,
                                   "separator"),
                     0, wxEXPAND);
    m_sizer->Add(header, 0, wxEXPAND);
    // `extra` gets an area of its own that the header does not know, so it stays visible when the
    // section is folded.
    if (extra) m_sizer->Add(new FoldPanelArea(m_container, extra, top, left, right, bottom, m_style), 0, wxEXPAND);
    m_sizer->Add(area, 0, wxEXPAND);
    const wxSize m = m_sizer->GetMinSize();
    // With `m_fitHeight` the panel asks for the height of all its sections; otherwise it asks only
    // for the shortest usable scroll bar and scrolls the rest.
    SetSizeHints(m.x + SkinBarWidth(), m_fitHeight ? m.y : SkinBarMinLength());
    m_container->SetVirtualSize(m);
    UpdateLayout();
}

void FoldPanel::AddSection(const wxString& label, wxWindow* content, bool hasArrow, wxWindow* extra,
                           const char* const* headerXpm, bool hideHeader) {
    wxImage* image = headerXpm ? new wxImage(headerXpm) : nullptr;
    AddSection(label, content, hasArrow, 0, 0, 0, 0, extra, image, hideHeader, false, false, wxString(),
               wxString(), wxString());
}

void FoldPanel::AddSection(const wxString& label, wxWindow* content, bool hasArrow, int margin, wxWindow* extra,
                           wxImage* headerImage, bool hideHeader) {
    AddSection(label, content, hasArrow, margin, margin, margin, margin, extra, headerImage, hideHeader, false,
               false, wxString(), wxString(), wxString());
}

// Null `content` matches the first header that has any content. Separators and `extra` areas are
// passed over, as they are not headers.
FoldPanelButton* FoldPanel::FindHeader(wxWindow* content) const {
    if (!m_container) return nullptr;
    for (wxWindow* child : m_container->GetChildren()) {
        auto* header = dynamic_cast<FoldPanelButton*>(child);
        if (!header || !header->GetContent()) continue;
        wxWindow* window = header->GetContent();
        if (auto* area = dynamic_cast<FoldPanelArea*>(window)) window = area->GetContent();
        if (!content || window == content) return header;
    }
    return nullptr;
}

void FoldPanel::OpenSection(wxWindow* content, bool open) {
    FoldPanelButton* header = FindHeader(content);
    if (!header) return;
    header->SetOpen(open);
    // Runs even when the section already was in that state, so the owner hears a button event from
    // every call that finds a header.
    Relayout();
}

bool FoldPanel::IsSectionShown(wxWindow* content) const {
    const FoldPanelButton* header = FindHeader(content);
    return header && header->IsContentShown();
}

void FoldPanel::SetSectionLabel(wxWindow* content, const wxString& label) {
    if (FoldPanelButton* header = FindHeader(content)) header->SetLabel(label);
}

void FoldPanel::SetLabel(const wxString& label) {
    // Acts on the section added last; `SetSectionLabel` reaches the others.
    if (m_lastHeader) m_lastHeader->SetLabel(label);
}

void FoldPanel::SetFooter(wxWindow* window) {
    // A child of the panel rather than of the container, so the footer does not scroll with the
    // sections.
    m_footerArea = new FoldPanelArea(this, window, 0, 0, 0, 0, m_style);
    SetFooterWindow(m_footerArea);
    m_footerArea->Layout();
    // Measured once, here. `Relayout` and `OnPaint` go on using this height, so a footer that
    // changes size later has to be set again.
    m_footerHeight = m_footerArea->GetSizer()->GetMinSize().y;
    const wxSize m = m_sizer->GetMinSize();
    SetSizeHints(m.x + SkinBarWidth(), (m_fitHeight ? m.y : SkinBarMinLength()) + m_footerHeight);
}

// The order matters: the new height hint must be in place before the parent lays out, and the
// owner is told last, when the sections already have their final positions.
void FoldPanel::Relayout() {
    if (m_fitHeight) SetSizeHints(-1, m_sizer->GetMinSize().y + m_footerHeight, -1, -1);
    UpdateLayout();
    if (m_fitHeight && GetParent()) GetParent()->Layout();
    wxCommandEvent event(wxEVT_BUTTON, GetId());
    event.SetEventObject(this);
    GetEventHandler()->ProcessEvent(event);
}

// Header events end here: the owner hears the panel's own events instead.
void FoldPanel::OnSectionButton(wxCommandEvent& event) {
    // A reset moves nothing, so it is only passed on, with its string, for instance "reset.blur"
    // for a section named "blur". Any other button event from a header means a fold.
    if (event.GetString().Contains("reset")) {
        wxCommandEvent reset(wxEVT_BUTTON, GetId());
        reset.SetEventObject(this);
        reset.SetString(event.GetString());
        GetEventHandler()->ProcessEvent(reset);
    } else {
        Relayout();
    }
}

void FoldPanel::OnSectionCheckBox(wxCommandEvent& event) {
    wxCommandEvent check(wxEVT_CHECKBOX, GetId());
    check.SetEventObject(this);
    check.SetInt(event.GetInt());
    // Carries 1 for on and 0 for off; the string, "effect." and the section's name, tells the
    // owner which section it was.
    check.SetString(event.GetString());
    GetEventHandler()->ProcessEvent(check);
}

void FoldPanel::SetValue(const wxString& name, int type, const void* value) {
    // `value` is read as an int, which only type 1 stands for here: 1 ticks the last added
    // section's check box, any other number clears it, and no event is sent.
    if (type != 1 || !value) return;
    if (m_lastHeader) m_lastHeader->SetEffect(*static_cast<const int*>(value) == 1);
    if (name == "UpdateVirtualSize") UpdateLayout();
}

bool FoldPanel::GetValue(const wxString&, int, void*) { return false; }

void FoldPanel::OnContentResized(const wxSize& oldSize, const wxSize& newSize) {
    // The closing rows below the sections move with the content's height: everything from
    // the higher of the two positions down is repainted, or the old closing line stays
    // painted where the sections ended before (a shorter filter panel after a taller one).
    const int top = std::min(oldSize.y, newSize.y);
    // When content shrinks from 500 to 300 in a panel 600 high, rows 300 to 599 are repainted. The
    // minimum of 2 keeps the height positive when the content reaches the panel's bottom or goes
    // past it.
    RefreshRect(wxRect(0, top, std::max(oldSize.x, newSize.x), std::max(GetClientSize().y - top, 2)), false);
}

void FoldPanel::DoSetSize(int x, int y, int width, int height, int sizeFlags) {
    const wxSize old = GetSize();
    ScrollPanel::DoSetSize(x, y, width, height, sizeFlags);
    const wxSize now = GetSize();
    // Creating the window can size it before there is a container.
    const int cw = m_container ? m_container->GetSize().x : 0;
    // The closing rows end with a line on the panel's last row. Growing from 400 to 500 leaves the
    // old one on row 399, and shrinking to 400 needs a new one there.
    if (now.y > old.y)
        RefreshRect(wxRect(0, old.y - 1, cw, 1), false);
    else if (now.y > 0 && now.y < old.y)
        RefreshRect(wxRect(0, now.y - 1, cw, 1), false);
}

// Below the sections: the style's closing rows.
void FoldPanel::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const int H = GetClientSize().y;
    const wxSize c = m_container ? m_container->GetClientSize() : wxSize();
    // Painting starts below the sections and the footer; when these fill the panel there is
    // nothing left to draw.
    const int y0 = c.y + m_footerHeight;
    if (y0 >= H) return;
    const int h = H - y0, cw = c.x;
    dc.SetPen(*wxTRANSPARENT_PEN);
    if (m_style == 0) {
        Fill(dc, skin::colour::kBevelTop, 0, y0, cw - 1, 1);
        // The height checks give the top line priority in a narrow gap, then the bottom line, then
        // the fill. With y0 = 340 and H = 600 the top line is row 340, the fill covers 341 to 598
        // and the bottom line is row 599.
        if (h > 2) Fill(dc, skin::colour::kPanel, 0, y0 + 1, cw - 1, h - 2);
        if (h > 1) Fill(dc, skin::colour::kArea, 0, H - 1, cw - 1, 1);
        Fill(dc, skin::colour::kBevelRight, cw - 1, y0, 1, h);
    } else if (m_style == 1) {
        Fill(dc, skin::colour::kPaleSeparator, 0, y0, cw, 1);
        if (h > 1) Fill(dc, *wxWHITE, 0, y0 + 1, cw, 1);
        if (h > 2) Fill(dc, skin::colour::kFoldPale, 0, y0 + 2, cw, h - 2);
    }
}
