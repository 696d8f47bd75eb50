// The two halves of a page container and the control that chooses its pages (a tab strip
// or a combo box). Each side knows the other only through its interface: the container
// tells the selector about new pages and the shown page, the selector asks the container
// to switch pages when the user chooses.
#pragma once

#include <wx/string.h>

// The page container's side.
class NotebookInterface {
public:
    virtual ~NotebookInterface() = default;
    // Shows page `index` (the container may veto, refuse or ignore it).
    virtual void SetSelection(int index) = 0;
};

// The selector's side.
class NotebookControlInterface {
public:
    virtual ~NotebookControlInterface() = default;
    // Shows choice `index` as the chosen one; an index already chosen or outside the
    // choices is ignored. Sends nothing and does not call back the container.
    virtual void SetSelection(int index) = 0;
    // Appends a choice, not chosen; choice i is page i.
    virtual void AddPage(const wxString& label) = 0;
    // The container this control drives (not owned).
    virtual void SetNotebook(NotebookInterface* notebook) = 0;
};
