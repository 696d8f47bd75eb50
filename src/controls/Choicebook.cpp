/*
 * Builds a panel with an optional caption and a combo box above a notebook that is given that
 * combo box. Pages go into the notebook, and the panel's value is the selected page number, read
 * and written through the notebook. A second, empty control reports the width of the combo box as
 * its own best width, so that a layout elsewhere can line up with it.
 */
#include "controls/Choicebook.h"

#include <wx/arrstr.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

#include "controls/ComboBox.h"
#include "controls/Notebook.h"
#include "controls/Palette.h"
#include "controls/SkinSource.h"

ChoicebookPanel::ChoicebookPanel(wxWindow* parent, wxWindowID id, const wxString& label)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel") {
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    if (!label.empty()) {
        auto* text = new wxStaticText(this, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0, "staticText");
        text->SetFont(controls::ControlFont());
        text->SetForegroundColour(skin::colour::kLabelDim);
        row->Add(text, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    }
    // The caller's id goes to the combo box, while the panel itself gets wxID_ANY. The combo box
    // must exist before the notebook, which takes it as an argument.
    m_combo = new ComboBox(this, id, wxString(), wxArrayString(), 0, true);
    row->Add(m_combo, 0, wxALIGN_CENTER_VERTICAL);
    m_notebook = new Notebook(this, m_combo, wxID_ANY);
    column->Add(row, 0, wxBOTTOM, 4);
    column->Add(m_notebook, 1, wxEXPAND);
    SetSizer(column);
}

void ChoicebookPanel::AddPage(wxWindow* page, const wxString& label, bool select) {
    m_notebook->AddPage(page, label, select);
    // wxWidgets caches the best size, so it is dropped before measuring. The minimum width then
    // just grows: best widths of 80, 120 and 90 leave it at 120.
    m_combo->InvalidateBestSize();
    const int width = m_combo->GetBestSize().x;
    if (width > m_comboWidth) {
        m_comboWidth = width;
        m_combo->SetMinSize(wxSize(width, -1));
    }
}

int ChoicebookPanel::GetSelection() const { return m_notebook->GetSelection(); }

void ChoicebookPanel::SetValue(const wxString&, int type, const void* value) {
    if (type == 1 && value) m_notebook->SelectPage(*static_cast<const int*>(value));
}

bool ChoicebookPanel::GetValue(const wxString&, int type, void* out) {
    if (type != 1 || !out) return false;
    *static_cast<int*>(out) = m_notebook->GetSelection();
    return true;
}

ChoicebookAlignHelper::ChoicebookAlignHelper(wxWindow* parent, ChoicebookPanel* panel) : m_panel(panel) {
    wxControl::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNO_BORDER, wxDefaultValidator, "control");
}

wxSize ChoicebookAlignHelper::DoGetBestSize() const {
    // The height is 0, so the helper takes up width alone.
    return wxSize(m_panel ? m_panel->GetComboWidth() : 0, 0);
}
