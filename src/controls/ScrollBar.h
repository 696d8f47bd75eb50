// The program's own vertical scroll bar, owner-drawn in one of two skins, replacing the
// native bar of every scrolled panel. It keeps range, page and position in scroll units,
// maps them to thumb pixels and reports every movement to its parent as a vertical
// scroll-window event; the parent answers with SetThumbPosition or SetScrollbar.
#pragma once

#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/image.h>
#include <wx/timer.h>

enum ScrollBarZone { ZoneNone = 0, ZoneBar, ZoneTrack, ZoneThumb, ZoneTopArrow, ZoneBottomArrow };

// What a press does, by where it lands and which button, as GTK's scroll bar does it:
// the handle is dragged by the primary or the middle button; in the trough one button puts
// the handle under the pointer and drags it on, the other pages toward the pointer while
// held (which is which follows the desktop's gtk-primary-button-warps-slider, Shift
// swapping the primary button's part); on an arrow the primary button steps, the secondary
// pages and the middle one goes to that end.
enum class ScrollBarAction { None, Drag, Warp, Page, Step, ToEnd };
ScrollBarAction ScrollBarPressAction(ScrollBarZone zone, int button, bool shift, bool primaryWarps);

// The thumb's place for a bar of a given height; pure arithmetic, so it is testable alone.
struct ScrollBarGeometry {
    double scale = 1.0;  // scroll units per thumb pixel, 1 or more
    int thumbTop = 0;
    int thumbLength = 0;
    int trackStart = 0;  // smallest thumb top
    int thumbEnd = 0;    // largest thumb top

    struct Metrics {
        int topInset, bottomInset, arrowLength, thumbMinimum;
    };
    static ScrollBarGeometry Compute(const Metrics& m, int height, int range, int thumbSize, int position);
    // The scroll position a thumb top stands for (truncated toward zero).
    static int PositionFor(const Metrics& m, int thumbTop, double scale);
};

class ScrollBar : public wxControl {
public:
    static constexpr int kRepeatTimerId = 1234;
    static constexpr int kRepeatMs = 60;
    static constexpr int kRepeatDelayTicks = 5;
    // Paging while the button is held: GTK's delay before the second page and between pages.
    static constexpr int kPageDelayMs = 500;
    static constexpr int kPageRepeatMs = 250;

    ~ScrollBar() override;

    bool Create(wxWindow* parent, wxWindowID id, int range, int thumbSize, const wxPoint& pos, const wxSize& size);

    void SetScrollbar(int position, int thumbSize, int range, bool refresh);
    void SetThumbPosition(int position, bool refresh);
    int GetThumbPosition() const { return m_position; }
    int GetThumbSize() const { return m_thumbSize; }
    int GetRange() const { return m_range; }
    void ScrollToStart();
    void ScrollToEnd();

    ScrollBarZone HitTest(const wxPoint& point) const;
    virtual void SendScrollEvent(wxScrollWinEvent& event);

    // A bar shows no sign of the keyboard and takes no keys: a click or a drag on it scrolls
    // and leaves the keyboard (and its frame) where it was. Taken by the click, the focus
    // would sit in a window nobody sees, and GTK would drop it with the panel that hides.
    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

    // Read by tests and the panel.
    const ScrollBarGeometry& GetGeometry() const { return m_geometry; }
    ScrollBarGeometry::Metrics GetMetrics() const;
    int GetThumbState() const { return m_thumbState; }
    int GetTopArrowState() const { return m_topArrowState; }
    int GetBottomArrowState() const { return m_bottomArrowState; }
    wxTimer* GetRepeatTimer() const { return m_repeatTimer; }
    bool IsPressed() const { return m_pressed; }

protected:
    ScrollBar() = default;
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;

    // Filled by the skin constructors before Create.
    int m_topInset = 0, m_bottomInset = 0, m_arrowLength = 0, m_thumbX = 0;
    wxBitmap m_topArrow[4], m_bottomArrow[4];
    wxBitmap m_trackUpper[3];
    wxImage m_trackMiddle[3];
    wxBitmap m_trackLower[3];
    wxBitmap m_thumbUpper[3];
    wxImage m_thumbMiddle[3];
    wxBitmap m_thumbGrip[3];
    wxBitmap m_thumbLower[3];

private:
    void UpdateGeometry();
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnRepeatTimer(wxTimerEvent& event);
    void UpdateHover(const wxPoint& point);
    // Clamps, stores and reports a thumb move; answers whether the thumb moved.
    bool MoveThumbTo(int top, wxEventType type);
    // One page (nine tenths of the view, as GTK pages a scrolled view) toward `m_pageStep`'s
    // sign; answers whether the position moved.
    bool PageOnce();
    void Send(wxEventType type);
    void StopRepeat();

    int m_pressZone = ZoneNone;
    bool m_pressed = false;
    int m_pressButton = wxMOUSE_BTN_NONE;  // the left or the middle one
    wxPoint m_pressPoint;
    int m_dragStartTop = 0;
    int m_range = 0, m_thumbSize = 0, m_position = 0;
    ScrollBarGeometry m_geometry;
    int m_thumbState = 0, m_topArrowState = 0, m_bottomArrowState = 0;
    wxTimer* m_repeatTimer = nullptr;
    int m_repeatTicks = 0, m_repeatStep = 0;
    // Paging while held: -1 up, 1 down, 0 not paging (the timer then repeats an arrow's step).
    int m_pageStep = 0;
    bool m_pagePaced = false;  // the timer runs at the pace of the later pages
};

// The dark skin: no arrows, an 18-px track; events reach the parent through its queue.
class ScrollBarDark : public ScrollBar {
public:
    ScrollBarDark(wxWindow* parent, wxWindowID id, int range, int thumbSize,
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
    ~ScrollBarDark() override = default;
    static int GetBarWidth();
    static int GetMinLength();
};

// The light skin with arrow buttons, a 14-px track; events reach the parent at once.
class ScrollBarSP : public ScrollBar {
public:
    ScrollBarSP(wxWindow* parent, wxWindowID id, int range, int thumbSize,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
    void SendScrollEvent(wxScrollWinEvent& event) override;
    static int GetBarWidth();
    static int GetMinLength();
};
