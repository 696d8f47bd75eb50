// The rounded tab strips (a vertical column of tabs with labels on end, and a row of light
// tabs along the top of a page) and the ready-made tabbed panel built from one of them and
// a notebook that frames each page in a rounded-left area.
#pragma once

#include <wx/control.h>
#include <wx/image.h>
#include <wx/panel.h>

#include <memory>
#include <vector>

#include "controls/Notebook.h"

// Shared by both strips: the entries ("@" makes a separator, a null entry that is never
// laid out, drawn, hit or selected), the selection rule and the press-and-release click.
class RoundEdgeStrip : public wxControl, public NotebookControlInterface {
public:
    void AddTab(const wxString& label, bool select);
    void NotifySelection(int index);
    int GetSelection() const { return m_selection; }
    int GetHover() const { return m_hover; }
    bool IsTabPressed(int index) const { return m_pressed && index == m_pressedIndex && m_pressedIndex == m_hover; }
    int GetTabCount() const { return static_cast<int>(m_tabs.size()); }
    // The tab of an index, null for a separator or an index outside the entries.
    const NotebookTab* GetTab(int index) const;
    wxRect GetTabRect(int index) const;
    wxRect GetClientRect() const { return m_clientRect; }

    void SetSelection(int index) override;
    void AddPage(const wxString& label) override { AddTab(label, false); }
    void SetNotebook(NotebookInterface* notebook) override { m_notebook = notebook; }

    // A strip shows no sign of the keyboard and takes no keys: Tab passes it by, and a click
    // on a tab changes the page and leaves the keyboard (and its frame) where it was.
    // A strip of a dialog is a Tab stop instead (SetKeyboardStop), as GTK's notebook tabs are.
    bool AcceptsFocus() const override { return m_keyboardStop; }
    bool AcceptsFocusFromKeyboard() const override { return m_keyboardStop; }
    // With the keyboard, the chosen tab shows a dotted ring and, as in GTK's notebook, the
    // arrow keys along the strip show the previous and the next page (round from the last to
    // the first), Home and End the first and the last, the arrow key toward the page takes
    // the keyboard into it, and the notebook keys (Ctrl+Page Up/Down, Ctrl+Tab) work as inside
    // the notebook.
    void SetKeyboardStop(bool stop);

protected:
    RoundEdgeStrip() = default;
    void BindEvents();
    NotebookTab* Tab(int index);
    virtual void RenderTabLabel(NotebookTab& tab) = 0;
    virtual void LayoutTabs() = 0;
    // The selection change on screen: the old tab before it is let go, the new one after
    // it became the selection.
    virtual void Deselecting(int old) = 0;
    virtual void Selected(int index) = 0;
    virtual bool HitsHiddenTabs() const { return false; }
    virtual bool RefreshOnHover() const { return false; }
    // Whether the tabs stand in a row (the arrow keys along them are Left and Right) or a
    // column (Up and Down).
    virtual bool IsRow() const = 0;
    // The ring of the keyboard round the chosen tab, when the strip has it.
    void DrawFocusRing(wxDC& dc) const;
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;

    std::vector<std::unique_ptr<NotebookTab>> m_tabs;
    wxRect m_clientRect;
    int m_selection = -1;
    int m_hover = -1;

private:
    int HitTab(const wxPoint& p) const;
    void OnMouse(wxMouseEvent& event);
    void OnKey(wxKeyEvent& event);
    // The tab `step` tabs on from the chosen one (round at the ends), or the first (-2) or
    // the last (2) tab: chosen, its page shown.
    void ChooseByKey(int step);
    virtual void OnPaint(wxPaintEvent& event) = 0;

    int m_pressedIndex = -1;
    bool m_pressed = false;
    bool m_keyboardStop = false;
    NotebookInterface* m_notebook = nullptr;
};

// The vertical strip; tabs are laid out and drawn only when `flags` contains 8.
class RoundEdgeControl : public RoundEdgeStrip {
public:
    RoundEdgeControl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize, long flags = 8);

    void AddSeparator() { AddTab("@", true); }
    // Relabels or shows and hides a tab (a hidden tab keeps its place); separators and
    // indices outside the entries are ignored.
    void SetTab(int index, const wxString& label, bool shown);

protected:
    wxSize DoGetBestSize() const override;
    void RenderTabLabel(NotebookTab& tab) override;
    void LayoutTabs() override;
    void Deselecting(int old) override;
    void Selected(int index) override;
    bool IsRow() const override { return false; }

private:
    struct Pieces {
        wxBitmap upper;
        wxImage middle;
        wxBitmap lower;
    };
    void LoadSkin();
    void DrawTab(wxDC& dc, int index);
    void OnPaint(wxPaintEvent& event) override;

    int m_style = 4;
    int m_stripWidth = 25;
    wxImage m_background;
    Pieces m_pieces[4];  // tab, selected tab, last tab, last tab selected
};

class HorizontalRoundEdgeControl : public RoundEdgeStrip {
public:
    HorizontalRoundEdgeControl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                               const wxSize& size = wxDefaultSize, long style = 0);
    int GetStripHeight() const { return m_stripHeight; }

protected:
    wxSize DoGetBestSize() const override;
    void RenderTabLabel(NotebookTab& tab) override;
    void LayoutTabs() override;
    void Deselecting(int old) override;
    void Selected(int index) override;
    bool HitsHiddenTabs() const override { return true; }
    bool RefreshOnHover() const override { return true; }
    bool IsRow() const override { return true; }

private:
    void OnPaint(wxPaintEvent& event) override;

    int m_stripHeight = 21;
};

// A light panel that holds one page with margins, its rounded frame open to the right.
class NotebookArea : public wxPanel {
public:
    NotebookArea(wxWindow* notebook, wxWindow* page, int top, int left, int right, int bottom);

protected:
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;

private:
    void OnPaint(wxPaintEvent& event);
};

class RoundEdgeNotebook : public Notebook {
public:
    RoundEdgeNotebook(wxWindow* parent, NotebookControlInterface* selector, wxWindowID id)
        : Notebook(parent, selector, id) {}
    bool AcceptsFocusFromKeyboard() const override { return false; }

protected:
    wxWindow* CreatePageArea(wxWindow* page) override;
};

class RoundEdgeNotebookPanel : public wxPanel {
public:
    static constexpr long kVerticalTabs = 0x40;
    RoundEdgeNotebookPanel(wxWindow* parent, wxWindowID notebookId, long style);

    void AddPage(wxWindow* page, const wxString& label, bool select) { m_notebook->AddPage(page, label, select); }
    void SetSelection(int index) { m_notebook->SelectPage(index); }
    void LayoutNotebook() { m_notebook->Layout(); }
    RoundEdgeNotebook* GetNotebook() const { return m_notebook; }
    RoundEdgeStrip* GetStrip() const { return m_strip; }

private:
    RoundEdgeStrip* m_strip = nullptr;
    RoundEdgeNotebook* m_notebook = nullptr;
};
