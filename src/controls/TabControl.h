// The centred tab strip: a row of equally wide owner-drawn tabs, 19 pixels high, between
// two short engraved lines, driving a Notebook through NotebookControlInterface.
#pragma once

#include <wx/control.h>
#include <wx/panel.h>

#include <memory>
#include <vector>

#include "controls/Notebook.h"

class CenteredTabControl : public wxControl, public NotebookControlInterface {
public:
    CenteredTabControl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                       const wxSize& size = wxDefaultSize, long style = 0);

    // A label of exactly "@" appends a skipped entry: it keeps its index (so tab i stays
    // page i) but is never laid out, drawn, hit or selected.
    void AddTab(const wxString& label, bool select);
    // Selects the tab here and then the page in the container.
    void NotifySelection(int index);
    int GetSelection() const { return m_selection; }
    int GetHovered() const { return m_hovered; }
    bool IsTabPressed(int index) const { return m_captured && index == m_pressed && m_pressed == m_hovered; }
    int GetTabCount() const { return static_cast<int>(m_tabs.size()); }
    // The tab's rectangle; empty for a skipped entry or an index outside the tabs.
    wxRect GetTabRect(int index) const;
    wxRect GetTabArea() const { return m_area; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

    void SetSelection(int index) override;
    void AddPage(const wxString& label) override { AddTab(label, false); }
    void SetNotebook(NotebookInterface* notebook) override { m_notebook = notebook; }

protected:
    wxSize DoGetBestSize() const override;
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;

private:
    void LayoutTabs();
    int HitTab(const wxPoint& p) const;
    void OnMouse(wxMouseEvent& event);
    void OnPaint(wxPaintEvent& event);

    std::vector<std::unique_ptr<NotebookTab>> m_tabs;  // null: a skipped "@" entry
    wxRect m_area;
    int m_selection = -1;
    int m_hovered = -1;
    int m_tabHeight = 19;
    int m_pressed = -1;
    bool m_captured = false;
    NotebookInterface* m_notebook = nullptr;
};

// A centred tab strip above the notebook it drives.
class CenteredNotebookPanel : public wxPanel {
public:
    CenteredNotebookPanel(wxWindow* parent, wxWindowID id);
    void AddPage(wxWindow* page, const wxString& label, bool select) { m_notebook->AddPage(page, label, select); }
    void SelectPage(int index) { m_notebook->SelectPage(index); }
    CenteredTabControl* GetTabControl() const { return m_tabs; }
    Notebook* GetNotebook() const { return m_notebook; }

private:
    CenteredTabControl* m_tabs;
    Notebook* m_notebook;
};
