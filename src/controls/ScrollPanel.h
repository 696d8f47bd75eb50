// The base of every vertically scrolling panel: a content window whose children scroll,
// an optional footer under it and a skinned ScrollBar at the right edge, shown only when
// the content is taller than its room. The panel scrolls by itself (1 pixel per unit):
// the toolkit's own scrolled window drives native bars and would bypass the skinned one.
#pragma once

#include <wx/panel.h>

class ScrollBar;

class ScrollPanel : public wxPanel {
public:
    ScrollPanel() = default;
    ScrollPanel(wxWindow* parent, int useSPSkin, bool fill);
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                const wxString& name, int useSPSkin, bool fill);

    void SetContentWindow(wxWindow* window);
    void SetFooterWindow(wxWindow* window);
    wxWindow* GetContentWindow() const { return m_contentWindow; }
    wxWindow* GetFooterWindow() const { return m_footerWindow; }
    ScrollBar* GetScrollBarControl() const { return m_scrollBar; }

    void UpdateLayout();
    void ScrollToStart();
    void ScrollToEnd();
    bool IsScrollBarShown() const;
    int GetScrollBarWidth() const;
    int GetScrollBarMinLength() const;

    // The scroll state the content lays out by: view start in pixels, the page (target
    // height) and the scrolled height.
    wxPoint GetViewStart() const { return wxPoint(0, m_position); }
    int GetPageHeight() const { return m_targetRect.height; }
    int GetVirtualHeight() const { return m_virtualHeight; }
    wxRect GetTargetRect() const { return m_targetRect; }
    // Content coordinates to window coordinates and back.
    wxPoint CalcScrolledPosition(const wxPoint& p) const { return wxPoint(p.x, p.y - m_position); }
    wxPoint CalcUnscrolledPosition(const wxPoint& p) const { return wxPoint(p.x, p.y + m_position); }
    // Scrolls the content to `position` (limited to 0 .. range - page).
    void ScrollTo(int position);

    bool Layout() override;
    void SetScrollbar(int orient, int pos, int thumbVisible, int range, bool refresh = true) override;
    void SetScrollPos(int orient, int pos, bool refresh = true) override;
    int GetScrollPos(int orient) const override;
    int GetScrollThumb(int orient) const override;
    int GetScrollRange(int orient) const override;

protected:
    virtual void OnContentResized(const wxSize& oldSize, const wxSize& newSize);
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;

private:
    void UpdateTargetRect();
    void AdjustScrollbars();
    bool ArrangeChildren();
    wxSize ContentMinSize() const;
    int FooterHeight() const;
    int BarWidth() const;
    void OnScroll(wxScrollWinEvent& event);
    void OnPageChanged(wxCommandEvent& event);

    ScrollBar* m_scrollBar = nullptr;
    wxWindow* m_contentWindow = nullptr;
    wxWindow* m_footerWindow = nullptr;
    int m_useSPSkin = 0;
    bool m_fill = false;
    int m_position = 0;
    int m_virtualHeight = 100;
    wxRect m_targetRect;
};
