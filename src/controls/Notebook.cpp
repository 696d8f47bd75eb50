#include "controls/Notebook.h"

#include <wx/bookctrl.h>
#include <wx/sizer.h>

Notebook::Notebook(wxWindow* parent, NotebookControlInterface* selector, wxWindowID id) : m_selector(selector) {
    wxPanel::Create(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "notebook");
    m_sizer = new wxBoxSizer(wxVERTICAL);
    if (m_selector) m_selector->SetNotebook(this);
    SetSizer(m_sizer);
}

wxWindow* Notebook::CreatePageArea(wxWindow* page) {
    if (page->GetParent() != this) page->Reparent(this);
    return page;
}

wxWindow* Notebook::GetPageWindow(int index) const {
    return index >= 0 && index < GetPageCount() ? m_pages[static_cast<size_t>(index)] : nullptr;
}

void Notebook::AddPage(wxWindow* page, const wxString& label, bool select) {
    if (!page) return;
    const int index = GetPageCount();
    wxWindow* window = CreatePageArea(page);
    m_pages.push_back(window);
    if (m_selector) m_selector->AddPage(label);
    if (!select) window->Hide();
    m_sizer->Add(window, 0, wxEXPAND);
    if (select) SelectPage(index);
}

void Notebook::SelectPage(int index) {
    SetSelection(index);
    // The selector is put on the index even when the page was refused: it ignores
    // indices it has no choice for, and a veto already put it back.
    if (m_selector) m_selector->SetSelection(index);
}

void Notebook::SetSelection(int index) {
    const int old = m_selection;
    if (index == old || index < 0 || index >= GetPageCount()) return;
    const bool hadPage = old >= 0 && old < GetPageCount();
    if (hadPage) {
        wxBookCtrlEvent changing(wxEVT_NOTEBOOK_PAGE_CHANGING, GetId(), index, old);
        changing.SetEventObject(this);
        GetEventHandler()->ProcessEvent(changing);
        if (!changing.IsAllowed()) {
            if (m_selector) m_selector->SetSelection(old);
            return;
        }
        m_pages[static_cast<size_t>(old)]->Hide();
    }
    m_selection = index;
    m_pages[static_cast<size_t>(index)]->Show();
    Layout();
    if (hadPage) {
        wxBookCtrlEvent changed(wxEVT_NOTEBOOK_PAGE_CHANGED, GetId(), index, old);
        changed.SetEventObject(this);
        GetEventHandler()->ProcessEvent(changed);
    }
}
