/*
 * Draws a vertical scroll bar from skin pictures and turns mouse presses, drags and held buttons
 * into scroll events for the parent window. Two scales run side by side: the position in the
 * caller's units and the thumb's place in pixels, with the geometry converting between them. A
 * skin's constructor fills in the pictures and insets and then calls Create, which measures them.
 * After that a press picks an action by zone and button, the action moves the thumb or the
 * position, and one shared timer repeats it until the button is let go or the end is reached.
 */
#include "controls/ScrollBar.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>

#include <algorithm>

#include "controls/DesktopSettings.h"
#include "controls/MouseEvents.h"
#include "controls/SkinSets.h"

// On the track, Shift swaps what the primary button does: with primaryWarps set a plain press
// warps and a shifted one pages, and with it clear the two change places. The middle button does
// the opposite of an unshifted primary press and ignores Shift. ZoneBar and ZoneNone give None,
// which lets OnMouse pass the press on.
ScrollBarAction ScrollBarPressAction(ScrollBarZone zone, int button, bool shift, bool primaryWarps) {
    const bool primary = button == wxMOUSE_BTN_LEFT, middle = button == wxMOUSE_BTN_MIDDLE;
    switch (zone) {
    case ZoneThumb: return primary || middle ? ScrollBarAction::Drag : ScrollBarAction::None;
    case ZoneTrack:
        if (primary) return primaryWarps != shift ? ScrollBarAction::Warp : ScrollBarAction::Page;
        if (middle) return primaryWarps ? ScrollBarAction::Page : ScrollBarAction::Warp;
        return ScrollBarAction::None;
    case ZoneTopArrow:
    case ZoneBottomArrow:
        if (primary) return ScrollBarAction::Step;
        if (middle) return ScrollBarAction::ToEnd;
        return button == wxMOUSE_BTN_RIGHT ? ScrollBarAction::Page : ScrollBarAction::None;
    default: return ScrollBarAction::None;
    }
}

// Fits the span of positions, range - thumbSize, into the pixels left once insets, arrows and the
// shortest thumb are taken off. For example, height 200, insets 4 and 5, no arrows and a minimum
// of 41 leave free = 150. With range 1000 and thumbSize 400 the span is 600, so one pixel stands
// for 4 units: position 200 puts the thumb at 50 + 4 = 54, and position 600 at 154, which is
// thumbEnd.
ScrollBarGeometry ScrollBarGeometry::Compute(const Metrics& m, int height, int range, int thumbSize, int position) {
    ScrollBarGeometry g;
    const int free = height - m.topInset - m.thumbMinimum - m.bottomInset - 2 * m.arrowLength;
    const int span = range - thumbSize;
    if (free < span) {
        // A bar squeezed below its minimum has no track to spare: the thumb keeps its
        // minimum and one pixel stands for the whole span rather than dividing by zero.
        g.scale = static_cast<double>(span) / std::max(free, 1);
        g.thumbLength = m.thumbMinimum;
    } else {
        // With room to spare a pixel is one unit, and the thumb grows by the unused pixels so that
        // its travel equals the span: free 150 and span 100 lengthen a minimum of 41 to 91. A zero
        // or negative span, where the content fits, makes the thumb fill the track.
        g.scale = 1.0;
        g.thumbLength = m.thumbMinimum + free - std::max(span, 0);
    }
    g.trackStart = m.topInset + m.arrowLength;
    g.thumbTop = static_cast<int>(position / g.scale) + g.trackStart;
    // Never below trackStart, because MoveThumbTo passes the pair to std::clamp, which needs its
    // bounds in order.
    g.thumbEnd = std::max(g.trackStart, height - m.bottomInset - g.thumbLength - m.arrowLength);
    return g;
}

// The inverse of the thumbTop formula in Compute. Both truncate, so with a scale of 4 position 203
// is drawn at the same pixel as 200, and reading that pixel back gives 200.
int ScrollBarGeometry::PositionFor(const Metrics& m, int thumbTop, double scale) {
    return static_cast<int>((thumbTop - m.topInset - m.arrowLength) * scale);
}

ScrollBar::~ScrollBar() {
    // Create makes the timer late, so a bar whose window could not be created has none.
    if (m_repeatTimer) {
        m_repeatTimer->Stop();
        delete m_repeatTimer;
        m_repeatTimer = nullptr;
    }
}

ScrollBarGeometry::Metrics ScrollBar::GetMetrics() const {
    // The shortest thumb is its two caps and the grip with no body between them. State 0 is
    // measured for the other states too, so a skin's pictures should have the same heights in each
    // state.
    const int minimum = m_thumbUpper[0].GetHeight() + m_thumbGrip[0].GetHeight() + m_thumbLower[0].GetHeight();
    return {m_topInset, m_bottomInset, m_arrowLength, minimum};
}

bool ScrollBar::Create(wxWindow* parent, wxWindowID id, int range, int thumbSize, const wxPoint& pos,
                       const wxSize& size) {
    if (!wxControl::Create(parent, id, pos, size, wxBORDER_NONE, wxDefaultValidator, "control")) return false;
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    const int width = m_trackMiddle[0].GetWidth();
    const ScrollBarGeometry::Metrics m = GetMetrics();
    // Room for the two ends of the track or for the shortest thumb with its insets, whichever
    // needs more, plus both arrows. At this height or above, free in Compute is not negative.
    const int minHeight = std::max(m_trackUpper[0].GetHeight() + m_trackLower[0].GetHeight(),
                                   m_topInset + m.thumbMinimum + m_bottomInset) +
                          2 * m_arrowLength;
    SetMinSize(wxSize(width, minHeight));
    SetMaxSize(wxSize(width, -1));
    if (GetSize().x != width || GetSize().y < minHeight)
        SetSize(wxSize(width, std::max(GetSize().y, minHeight)));
    const wxImage& middle = m_trackMiddle[0];
    // The colour at the centre of the track picture becomes the background, which OnPaint lays
    // under the pieces.
    if (middle.IsOk())
        SetBackgroundColour(wxColour(middle.GetRed(width / 2, 0), middle.GetGreen(width / 2, 0),
                                     middle.GetBlue(width / 2, 0)));
    m_range = range;
    m_thumbSize = thumbSize;
    UpdateGeometry();
    // Made before the handlers are bound, because OnMouse starts the timer without checking for
    // null.
    m_repeatTimer = new wxTimer(this, kRepeatTimerId);

    Bind(wxEVT_PAINT, &ScrollBar::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    controls::BindClickMouseEvents(this, &ScrollBar::OnMouse, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &ScrollBar::OnCaptureLost, this);
    Bind(wxEVT_TIMER, &ScrollBar::OnRepeatTimer, this, kRepeatTimerId);
    return true;
}

void ScrollBar::UpdateGeometry() {
    m_geometry = ScrollBarGeometry::Compute(GetMetrics(), GetClientSize().y, m_range, m_thumbSize, m_position);
}

void ScrollBar::DoSetSize(int x, int y, int width, int height, int sizeFlags) {
    const int before = GetSize().y;
    wxControl::DoSetSize(x, y, width, height, sizeFlags);
    // Only the height enters the geometry, so a move or a change of width leaves the thumb alone.
    if (GetSize().y != before) {
        UpdateGeometry();
        Refresh();
    }
}

// Sends no event, so the parent can call it while handling a scroll event without starting a loop.
// The position is stored as given, not clamped: keep it between 0 and range - thumbSize.
void ScrollBar::SetScrollbar(int position, int thumbSize, int range, bool refresh) {
    if (position == m_position && thumbSize == m_thumbSize && range == m_range) return;
    m_position = position;
    m_thumbSize = thumbSize;
    m_range = range;
    UpdateGeometry();
    if (refresh) Refresh();
}

void ScrollBar::SetThumbPosition(int position, bool refresh) {
    if (position == m_position) return;
    m_position = position;
    UpdateGeometry();
    if (refresh) Refresh();
}

void ScrollBar::Send(wxEventType type) {
    wxScrollWinEvent event(type, m_position, wxVERTICAL);
    event.SetEventObject(this);
    event.SetId(GetId());
    SendScrollEvent(event);
}

void ScrollBar::SendScrollEvent(wxScrollWinEvent& event) {
    // The event lives on the caller's stack and wxQueueEvent takes ownership of what it is given,
    // hence the clone. The parent handles it later from the event loop, after the bar has finished
    // its own update.
    if (wxWindow* parent = GetParent()) wxQueueEvent(parent->GetEventHandler(), event.Clone());
}

// Moves by pixels and derives the position from them; returns false, with no event, when the
// clamped thumb stays put. Repainting is left to the caller.
bool ScrollBar::MoveThumbTo(int top, wxEventType type) {
    top = std::clamp(top, m_geometry.trackStart, m_geometry.thumbEnd);
    if (top == m_geometry.thumbTop) return false;
    // Set directly rather than through UpdateGeometry, as the round trip can lose a pixel: with a
    // span of 500 over 150 pixels, offset 1 gives position 3, which converts back to offset 0. The
    // position must be stored before Send, which reports it.
    m_geometry.thumbTop = top;
    m_position = ScrollBarGeometry::PositionFor(GetMetrics(), top, m_geometry.scale);
    Send(type);
    return true;
}

void ScrollBar::ScrollToStart() {
    if (m_geometry.thumbTop != m_geometry.trackStart) MoveThumbTo(m_geometry.trackStart, wxEVT_SCROLLWIN_THUMBTRACK);
    Refresh();
}

void ScrollBar::ScrollToEnd() {
    if (m_geometry.thumbTop != m_geometry.thumbEnd) MoveThumbTo(m_geometry.thumbEnd, wxEVT_SCROLLWIN_THUMBTRACK);
    Refresh();
}

ScrollBarZone ScrollBar::HitTest(const wxPoint& p) const {
    const wxSize size = GetClientSize();
    const int thumbWidth = m_thumbMiddle[0].GetWidth();
    // The thumb's column is tested first, so the thumb wins over the track, and points in an inset
    // fall through to the tests below. Beside the column, between the arrows, lies ZoneBar, where
    // presses do nothing. With an arrow length of 0 neither arrow zone can be hit.
    if (p.x >= m_thumbX && p.x < m_thumbX + thumbWidth) {
        if (p.y >= m_geometry.thumbTop && p.y < m_geometry.thumbTop + m_geometry.thumbLength) return ZoneThumb;
        if (p.y >= m_topInset + m_arrowLength && p.y < size.y - m_bottomInset - m_arrowLength) return ZoneTrack;
    }
    if (!wxRect(size).Contains(p)) return ZoneNone;
    if (p.y < m_arrowLength) return ZoneTopArrow;
    if (p.y < size.y - m_arrowLength) return ZoneBar;
    return ZoneBottomArrow;
}

namespace {
// A one-row picture stretched down: one rectangle per column in that column's colour.
void Stretch(wxDC& dc, const wxImage& row, int x, int y, int height) {
    if (!row.IsOk() || height <= 0) return;
    dc.SetPen(*wxTRANSPARENT_PEN);
    for (int c = 0; c < row.GetWidth(); ++c) {
        dc.SetBrush(wxBrush(wxColour(row.GetRed(c, 0), row.GetGreen(c, 0), row.GetBlue(c, 0))));
        dc.DrawRectangle(x + c, y, 1, height);
    }
}
void Put(wxDC& dc, const wxBitmap& bitmap, int x, int y, bool transparent) {
    if (bitmap.IsOk()) dc.DrawBitmap(bitmap, x, y, transparent);
}
}  // namespace

void ScrollBar::OnPaint(wxPaintEvent&) {
    wxPaintDC window(this);
    const wxSize size = GetClientSize();
    if (size.x <= 0 || size.y <= 0) return;
    // The bar is composed off screen and copied in one go, so no half-drawn state shows. The inner
    // block ends the memory DC's hold on the bitmap before it is drawn to the window.
    wxBitmap buffer(size.x, size.y);
    {
        wxMemoryDC dc(buffer);
        dc.SetBackground(wxBrush(GetBackgroundColour()));
        dc.Clear();
        // The thumb's state picks the track pictures as well: 0 at rest, 1 under the pointer, 2
        // while dragged.
        const int t = m_thumbState;
        if (m_arrowLength > 0) Put(dc, m_topArrow[m_topArrowState], 0, 0, false);
        Put(dc, m_trackUpper[t], 0, m_arrowLength, false);
        const int y1 = m_arrowLength + m_trackUpper[t].GetHeight();
        const int middle = size.y - y1 - m_trackLower[t].GetHeight() - m_arrowLength;
        Stretch(dc, m_trackMiddle[t], 0, y1, middle);
        Put(dc, m_trackLower[t], 0, y1 + std::max(middle, 0), false);
        if (m_arrowLength > 0)
            Put(dc, m_bottomArrow[m_bottomArrowState], 0, y1 + std::max(middle, 0) + m_trackLower[t].GetHeight(), false);

        const int caps = m_thumbUpper[t].GetHeight() + m_thumbGrip[t].GetHeight() + m_thumbLower[t].GetHeight();
        // What the caps and grip leave over is split around the grip, the odd pixel going below
        // it: 15 becomes 7 above and 8 below.
        const int body = std::max(m_geometry.thumbLength - caps, 0);
        int y = m_geometry.thumbTop;
        Put(dc, m_thumbUpper[t], m_thumbX, y, true);
        y += m_thumbUpper[t].GetHeight();
        Stretch(dc, m_thumbMiddle[t], m_thumbX, y, body / 2);
        y += body / 2;
        Put(dc, m_thumbGrip[t], m_thumbX, y, false);
        y += m_thumbGrip[t].GetHeight();
        Stretch(dc, m_thumbMiddle[t], m_thumbX, y, (body + 1) / 2);
        y += (body + 1) / 2;
        Put(dc, m_thumbLower[t], m_thumbX, y, true);
    }
    window.DrawBitmap(buffer, 0, 0, false);
}

void ScrollBar::StopRepeat() {
    if (m_repeatTimer && m_repeatTimer->IsRunning()) m_repeatTimer->Stop();
}

// Pages by nine tenths of the visible part, so some of the old view stays in sight: thumbSize 400
// moves 360 units. Works in positions and derives the thumb from them, the reverse of MoveThumbTo.
// False means the end was already reached, which tells the callers not to go on repeating.
bool ScrollBar::PageOnce() {
    const int page = std::max(m_thumbSize * 9 / 10, 1);
    const int position = std::clamp(m_position + m_pageStep * page, 0, std::max(m_range - m_thumbSize, 0));
    if (position == m_position) return false;
    m_position = position;
    UpdateGeometry();
    Send(wxEVT_SCROLLWIN_THUMBTRACK);
    Refresh();
    return true;
}

void ScrollBar::OnMouse(wxMouseEvent& event) {
    const wxEventType type = event.GetEventType();
    const wxPoint point = event.GetPosition();
    const int button = type == wxEVT_LEFT_DOWN     ? wxMOUSE_BTN_LEFT
                       : type == wxEVT_MIDDLE_DOWN ? wxMOUSE_BTN_MIDDLE
                       : type == wxEVT_RIGHT_DOWN  ? wxMOUSE_BTN_RIGHT
                                                   : wxMOUSE_BTN_NONE;
    // While one button is held, a press of another starts no second action.
    if (button != wxMOUSE_BTN_NONE && !m_pressed) {
        m_pressZone = HitTest(point);
        // Read at each press: the desktop may change the setting while the program runs.
        const ScrollBarAction action = ScrollBarPressAction(static_cast<ScrollBarZone>(m_pressZone), button,
                                                            event.ShiftDown(), DesktopSettings::PrimaryButtonWarpsSlider());
        if (action == ScrollBarAction::None) {
            event.Skip();
            return;
        }
        // With the capture, motion and the release still arrive when the pointer leaves this
        // narrow window.
        if (!HasCapture()) CaptureMouse();
        m_pressed = true;
        m_pressButton = button;
        m_pressPoint = point;
        // Worked out before the switch, since a warp moves the thumb that the track test compares
        // with.
        const bool up = m_pressZone == ZoneTopArrow || (m_pressZone == ZoneTrack && point.y < m_geometry.thumbTop);
        switch (action) {
        case ScrollBarAction::Warp:
            // The handle jumps to centre on the pointer, and the held button drags it on.
            MoveThumbTo(point.y - m_geometry.thumbLength / 2, wxEVT_SCROLLWIN_THUMBTRACK);
            // From here on the press counts as a drag, so motion moves the thumb and the release
            // sends THUMBRELEASE.
            m_pressZone = ZoneThumb;
            [[fallthrough]];
        case ScrollBarAction::Drag:
            // Read after any warp, so the drag starts from the clamped place where the thumb
            // really stands.
            m_dragStartTop = m_geometry.thumbTop;
            m_thumbState = 2;
            m_topArrowState = m_bottomArrowState = 3;
            Refresh();
            break;
        case ScrollBarAction::Page:
            // A page toward the pointer (or the arrow's way) now, and on while the button is held.
            m_pageStep = up ? -1 : 1;
            m_pagePaced = false;
            if (m_pressZone != ZoneTrack) (up ? m_topArrowState : m_bottomArrowState) = 2;
            // A single shot for the longer first wait; OnRepeatTimer then switches to the steady
            // pace. No timer runs if the first page could not move.
            if (PageOnce()) m_repeatTimer->StartOnce(kPageDelayMs);
            Refresh();
            break;
        case ScrollBarAction::ToEnd:
            (up ? m_topArrowState : m_bottomArrowState) = 2;
            if (up) ScrollToStart();
            else ScrollToEnd();
            break;
        case ScrollBarAction::Step: {
            // Zero tells OnRepeatTimer that this is an arrow's repeat and not paging.
            m_pageStep = 0;
            m_repeatStep = up ? -5 : 5;
            (up ? m_topArrowState : m_bottomArrowState) = 2;
            // The press moves 10 pixels at once and each later repeat 5. These are pixels of thumb
            // travel: at a scale of 4 the press scrolls about 40 units.
            MoveThumbTo(m_geometry.thumbTop + 2 * m_repeatStep, wxEVT_SCROLLWIN_THUMBTRACK);
            Refresh();
            const bool canMove = up ? m_geometry.trackStart < m_geometry.thumbTop
                                    : m_geometry.thumbTop < m_geometry.thumbEnd;
            if (canMove) {
                m_repeatTicks = 0;
                m_repeatTimer->Start(kRepeatMs);
            }
            break;
        }
        case ScrollBarAction::None: break;
        }
        event.Skip();
        return;
    }
    // Only the button that began the action can end it.
    const bool released = (m_pressButton == wxMOUSE_BTN_MIDDLE  ? type == wxEVT_MIDDLE_UP
                           : m_pressButton == wxMOUSE_BTN_RIGHT ? type == wxEVT_RIGHT_UP
                                                                : type == wxEVT_LEFT_UP);
    if (released && m_pressed) {
        if (HasCapture()) ReleaseMouse();
        if (m_pressZone == ZoneThumb) Send(wxEVT_SCROLLWIN_THUMBRELEASE);
        StopRepeat();
        m_pageStep = 0;
        m_pressed = false;
        // Must follow the clearing of m_pressed state above and replaces the pressed look with the
        // one for whatever now lies under the pointer.
        UpdateHover(point);
        return;
    }
    if (type == wxEVT_MOTION) {
        if (!m_pressed) {
            UpdateHover(point);
        } else if (m_pressZone == ZoneThumb) {
            // Measured from the press point rather than from the last motion, so a pointer that
            // overshoots the end and comes back meets the thumb at the same spot it grabbed.
            if (MoveThumbTo(m_dragStartTop + (point.y - m_pressPoint.y), wxEVT_SCROLLWIN_THUMBTRACK)) Refresh();
        }
        return;
    }
    // During a press the leave is ignored, so the pressed look stays while the pointer is outside.
    if (type == wxEVT_LEAVE_WINDOW && !m_pressed) {
        m_thumbState = m_topArrowState = m_bottomArrowState = 0;
        Refresh();
        return;
    }
    event.Skip();
}

// Repaints only if a state changed, as this runs on each motion without a button held.
void ScrollBar::UpdateHover(const wxPoint& point) {
    const int thumb = m_thumbState, top = m_topArrowState, bottom = m_bottomArrowState;
    m_thumbState = m_topArrowState = m_bottomArrowState = 0;
    switch (HitTest(point)) {
    case ZoneThumb: m_thumbState = 1; break;
    case ZoneTopArrow: m_topArrowState = 1; break;
    case ZoneBottomArrow: m_bottomArrowState = 1; break;
    default: break;
    }
    if (thumb != m_thumbState || top != m_topArrowState || bottom != m_bottomArrowState) Refresh();
}

void ScrollBar::OnCaptureLost(wxMouseCaptureLostEvent&) {
    // Without the capture the release never arrives: stop repeating here, or the thumb
    // would run on to the end by itself.
    StopRepeat();
    m_pageStep = 0;
    // Cleared so that the next press is accepted.
    m_pressed = false;
    m_thumbState = m_topArrowState = m_bottomArrowState = 0;
    Refresh();
}

void ScrollBar::OnRepeatTimer(wxTimerEvent&) {
    if (m_pageStep != 0) {
        // The first page came with the press; the next after GTK's delay, then at its pace.
        if (!PageOnce()) {
            StopRepeat();
        } else if (!m_pagePaced) {
            m_pagePaced = true;
            // Restarts the single-shot timer as a periodic one, once per hold.
            m_repeatTimer->Start(kPageRepeatMs);
        }
        return;
    }
    // The first ticks are counted and dropped, which makes the pause between the press and the
    // steady run.
    if (m_repeatTicks < kRepeatDelayTicks) {
        ++m_repeatTicks;
        return;
    }
    int top = m_geometry.thumbTop + m_repeatStep;
    // Stops on reaching the start. A step landing exactly on thumbEnd gets one more tick, which is
    // cut back to the end and stops the timer.
    if (top <= m_geometry.trackStart) {
        top = m_geometry.trackStart;
        StopRepeat();
    } else if (top > m_geometry.thumbEnd) {
        top = m_geometry.thumbEnd;
        StopRepeat();
    }
    if (MoveThumbTo(top, wxEVT_SCROLLWIN_THUMBTRACK)) Refresh();
}

// --- skins ---

ScrollBarDark::ScrollBarDark(wxWindow* parent, wxWindowID id, int range, int thumbSize, const wxPoint& pos,
                             const wxSize& size) {
    const ScrollBarDarkSkin& s = SkinSets::Get().scrollBarDark;
    // One set of pictures serves the three states, so this skin looks the same at rest, hovered
    // and dragged.
    for (int i = 0; i < 3; ++i) {
        m_trackUpper[i] = s.trackTop;
        m_trackMiddle[i] = s.trackMiddle;
        m_trackLower[i] = s.trackBottom;
        m_thumbUpper[i] = s.thumbTop;
        m_thumbMiddle[i] = s.thumbMiddle;
        m_thumbGrip[i] = s.thumbGrip;
        m_thumbLower[i] = s.thumbBottom;
    }
    m_topInset = 4;
    m_bottomInset = 5;
    m_arrowLength = 0;
    m_thumbX = (s.trackMiddle.GetWidth() - s.thumbMiddle.GetWidth()) / 2;
    // Last, because Create takes the width, the minimum height and the background from the fields
    // set above.
    Create(parent, id, range, thumbSize, pos, size);
}

int ScrollBarDark::GetBarWidth() { return SkinSets::Get().scrollBarDark.trackMiddle.GetWidth(); }

int ScrollBarDark::GetMinLength() {
    const ScrollBarDarkSkin& s = SkinSets::Get().scrollBarDark;
    // The 10 is the insets of 4 and 5 plus one pixel, so at this length Compute still finds one
    // free pixel for the thumb to travel.
    return s.thumbTop.GetHeight() + s.thumbGrip.GetHeight() + s.thumbBottom.GetHeight() + 10;
}

ScrollBarSP::ScrollBarSP(wxWindow* parent, wxWindowID id, int range, int thumbSize, const wxPoint& pos,
                         const wxSize& size) {
    const ScrollBarSPSkin& s = SkinSets::Get().scrollBarSP;
    for (int i = 0; i < 4; ++i) {
        m_topArrow[i] = s.topArrow[i];
        m_bottomArrow[i] = s.bottomArrow[i];
    }
    for (int i = 0; i < 3; ++i) {
        m_trackUpper[i] = s.trackTop[i];
        m_trackMiddle[i] = s.trackMiddle[i];
        m_trackLower[i] = s.trackBottom[i];
        m_thumbUpper[i] = s.thumbTop[i];
        m_thumbMiddle[i] = s.thumbMiddle[i];
        m_thumbGrip[i] = s.thumbGrip[i];
        m_thumbLower[i] = s.thumbBottom[i];
    }
    m_topInset = 1;
    m_bottomInset = 1;
    // The top arrow's height stands for both ends, so the two arrow pictures should be equally
    // tall.
    m_arrowLength = s.topArrow[0].GetHeight();
    m_thumbX = (s.trackMiddle[0].GetWidth() - s.thumbMiddle[0].GetWidth()) / 2 + 1;
    Create(parent, id, range, thumbSize, pos, size);
}

// Handled at once instead of queued: the parent's handler runs inside Send, before MoveThumbTo or
// PageOnce returns, and may call back into the bar.
void ScrollBarSP::SendScrollEvent(wxScrollWinEvent& event) {
    if (wxWindow* parent = GetParent()) parent->GetEventHandler()->ProcessEvent(event);
}

int ScrollBarSP::GetBarWidth() { return SkinSets::Get().scrollBarSP.trackMiddle[0].GetWidth(); }

int ScrollBarSP::GetMinLength() {
    const ScrollBarSPSkin& s = SkinSets::Get().scrollBarSP;
    // The 3 is the two insets of 1 plus one pixel of travel, as for the dark bar.
    return s.topArrow[0].GetHeight() + s.thumbTop[0].GetHeight() + s.thumbBottom[0].GetHeight() +
           s.thumbGrip[0].GetHeight() + s.bottomArrow[0].GetHeight() + 3;
}
