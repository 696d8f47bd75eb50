// A page container and the control that offers its pages (a tab strip or a combo box)
// know each other only through two small interfaces: the container tells the selector
// about new pages and the shown page, the selector asks the container to switch.
#pragma once

#include <wx/bitmap.h>
#include <wx/gdicmn.h>
#include <wx/panel.h>
#include <wx/string.h>

#include <vector>

class wxBoxSizer;

// Implemented by the page container.
class NotebookInterface {
public:
    virtual ~NotebookInterface() = default;
    // Switches to page `index` (vetoable by a page-changing handler); the current index
    // and indices outside the pages are ignored.
    virtual void SetSelection(int index) = 0;
};

// Implemented by the control that shows the page choices.
class NotebookControlInterface {
public:
    virtual ~NotebookControlInterface() = default;
    // Shows choice `index` as the chosen one; the chosen index or one outside the choices
    // is ignored. Never calls back into the page container.
    virtual void SetSelection(int index) = 0;
    // Appends a choice (not chosen): choice i is page i.
    virtual void AddPage(const wxString& label) = 0;
    // The page container this control drives (not owned).
    virtual void SetNotebook(NotebookInterface* notebook) = 0;
    // Whether the choices show as tabs. A page container chosen from a list has no tabs:
    // like GTK's notebook without tabs (a stack), it takes no notebook keys.
    virtual bool ShowsTabs() const { return true; }
};

namespace controls {

// The keys of GTK's notebook: Ctrl+Page Down and Ctrl+Page Up (also with Alt, and the
// keypad's page keys) show the next and the previous page, and Ctrl+Tab and Ctrl+Shift+Tab
// take the keyboard out of the notebook, to the control after or before it.
enum class NotebookKey { None, NextPage, PreviousPage, LeaveForward, LeaveBackward };
NotebookKey NotebookKeyOf(int keyCode, int modifiers);

// Of a window's Tab stops, `inside` marking a notebook's: the first stop after the last one
// inside (`forward`) or the last before the first one inside, wrapping round; -1 when no
// stop is inside or none outside.
int StopOutside(const std::vector<bool>& inside, bool forward);

}  // namespace controls

// One tab of a tab strip. A strip neither draws nor hit-tests a hidden tab.
class NotebookTab {
public:
    explicit NotebookTab(const wxString& label) : m_label(label) {}

    const wxString& GetLabel() const { return m_label; }
    void SetLabel(const wxString& label) { m_label = label; }
    const wxBitmap& GetBitmap() const { return m_bitmap; }
    void SetBitmap(const wxBitmap& bitmap) { m_bitmap = bitmap; }
    const wxRect& GetRect() const { return m_rect; }
    void SetRect(const wxRect& rect) { m_rect = rect; }
    bool IsShown() const { return m_shown; }
    void Show() { m_shown = true; }
    void Hide() { m_shown = false; }

private:
    wxString m_label;
    wxBitmap m_bitmap;
    bool m_shown = true;
    wxRect m_rect;
};

// A stack of pages of which one is shown; the choosing is left to a selector control (and,
// when it shows tabs, to the notebook keys).
// Switching sends the toolkit's page-changing event (a handler may veto it) and then the
// page-changed event, both processed at once by the notebook's own handler so they rise
// to its parents (a scroll panel above re-lays itself out on the second).
class Notebook : public wxPanel, public NotebookInterface {
public:
    Notebook(wxWindow* parent, NotebookControlInterface* selector, wxWindowID id);

    void AddPage(wxWindow* page, const wxString& label, bool select);
    // Selects the page here, then tells the selector (also when the page was refused).
    void SelectPage(int index);
    int GetSelection() const { return m_selection; }
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    // The window held for page `index` (the page itself, or the frame a subclass made).
    wxWindow* GetPageWindow(int index) const;
    // Selects the page `step` pages on (back when negative), wrapping round at either end.
    void StepPage(int step);
    // Takes the keyboard to the Tab stop after (or before) the notebook; false when every
    // stop of the window is inside it.
    bool LeaveByKeyboard(bool forward);
    // Whether it answers the notebook keys: only when its selector shows tabs.
    bool HasTabs() const { return m_selector && m_selector->ShowsTabs(); }

    void SetSelection(int index) override;

protected:
    // The window the notebook holds for a new page: by default the page itself, made a
    // child of the notebook.
    virtual wxWindow* CreatePageArea(wxWindow* page);

private:
    // The notebook keys, while the keyboard is in one of its pages.
    void OnCharHook(wxKeyEvent& event);

    std::vector<wxWindow*> m_pages;
    wxBoxSizer* m_sizer = nullptr;
    NotebookControlInterface* m_selector = nullptr;
    int m_selection = -1;
};
