#include "controls/Notebook.h"

#include <wx/bookctrl.h>
#include <wx/sizer.h>

#include "controls/KeyboardFocus.h"

namespace controls {

NotebookKey NotebookKeyOf(int keyCode, int modifiers) {
    const int held = modifiers & (wxMOD_CONTROL | wxMOD_ALT | wxMOD_SHIFT);
    const int code = MainKeyCode(keyCode);
    if ((code == WXK_PAGEDOWN || code == WXK_PAGEUP) && (held == wxMOD_CONTROL || held == (wxMOD_CONTROL | wxMOD_ALT)))
        return code == WXK_PAGEDOWN ? NotebookKey::NextPage : NotebookKey::PreviousPage;
    if (code == WXK_TAB && (held == wxMOD_CONTROL || held == (wxMOD_CONTROL | wxMOD_SHIFT)))
        return held == wxMOD_CONTROL ? NotebookKey::LeaveForward : NotebookKey::LeaveBackward;
    return NotebookKey::None;
}

int StopOutside(const std::vector<bool>& inside, bool forward) {
    const int n = static_cast<int>(inside.size());
    int edge = -1;  // the last stop inside going forward, the first going backward
    for (int i = 0; i < n; ++i)
        if (inside[static_cast<std::size_t>(i)] && (forward || edge < 0)) edge = i;
    if (edge < 0) return -1;
    for (int k = 1; k < n; ++k) {
        const int i = forward ? (edge + k) % n : (edge - k + n) % n;
        if (!inside[static_cast<std::size_t>(i)]) return i;
    }
    return -1;
}

}  // namespace controls

Notebook::Notebook(wxWindow* parent, NotebookControlInterface* selector, wxWindowID id) : m_selector(selector) {
    wxPanel::Create(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "notebook");
    m_sizer = new wxBoxSizer(wxVERTICAL);
    if (m_selector) m_selector->SetNotebook(this);
    SetSizer(m_sizer);
    Bind(wxEVT_CHAR_HOOK, &Notebook::OnCharHook, this);
}

void Notebook::OnCharHook(wxKeyEvent& event) {
    using controls::NotebookKey;
    const NotebookKey key = HasTabs() ? controls::NotebookKeyOf(event.GetKeyCode(), event.GetModifiers()) : NotebookKey::None;
    switch (key) {
        case NotebookKey::NextPage: StepPage(1); return;
        case NotebookKey::PreviousPage: StepPage(-1); return;
        case NotebookKey::LeaveForward:
        case NotebookKey::LeaveBackward: LeaveByKeyboard(key == NotebookKey::LeaveForward); return;
        case NotebookKey::None: event.Skip(); return;
    }
}

void Notebook::StepPage(int step) {
    const int n = GetPageCount();
    if (n == 0 || step == 0) return;
    // From no page, forward starts at the first and back at the last, as GTK's notebook does.
    int index = m_selection >= 0 ? m_selection : step > 0 ? -1 : n;
    index = ((index + step) % n + n) % n;
    SelectPage(index);
}

bool Notebook::LeaveByKeyboard(bool forward) {
    const std::vector<wxWindow*> stops = controls::TabOrder(wxGetTopLevelParent(this));
    // The tabs belong to the notebook, as GTK's do: leaving goes past them too.
    const auto* tabs = dynamic_cast<const wxWindow*>(m_selector);
    std::vector<bool> inside;
    for (wxWindow* stop : stops) inside.push_back(IsDescendant(stop) || stop == tabs);
    const int target = controls::StopOutside(inside, forward);
    if (target < 0) return false;
    stops[static_cast<std::size_t>(target)]->SetFocusFromKbd();
    return true;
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
    // The keyboard in the page that hides goes to the new page's first control (else to the
    // tabs), as in GTK's notebook: the toolkit drops the focus of a hidden window, and every
    // key after it would reach nothing.
    wxWindow* focus = FindFocus();
    const bool focusLeaves = hadPage && focus && m_pages[static_cast<size_t>(old)]->IsDescendant(focus);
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
    if (focusLeaves) {
        const std::vector<wxWindow*> stops = controls::TabOrder(m_pages[static_cast<size_t>(index)]);
        auto* tabs = dynamic_cast<wxWindow*>(m_selector);
        if (!stops.empty()) stops.front()->SetFocusFromKbd();
        else if (tabs && tabs->AcceptsFocusFromKeyboard()) tabs->SetFocus();
    }
    if (hadPage) {
        wxBookCtrlEvent changed(wxEVT_NOTEBOOK_PAGE_CHANGED, GetId(), index, old);
        changed.SetEventObject(this);
        GetEventHandler()->ProcessEvent(changed);
    }
}
