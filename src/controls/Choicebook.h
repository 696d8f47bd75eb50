// A combo box above the page container it drives, with an optional label on the combo
// box's row, and a layout aid that lines other rows up with that combo box.
#pragma once

#include <wx/control.h>
#include <wx/panel.h>

#include "controls/DynamicControl.h"

class ComboBox;
class Notebook;

class ChoicebookPanel : public wxPanel, public DynamicControl {
public:
    // The combo box takes `id`; a non-empty label stands at the left of its row.
    ChoicebookPanel(wxWindow* parent, wxWindowID id, const wxString& label);

    // Adds the page to the notebook (a choice to the combo box), widening the combo box
    // to the widest of its choices so far.
    void AddPage(wxWindow* page, const wxString& label, bool select);
    int GetSelection() const;
    ComboBox* GetComboBox() const { return m_combo; }
    Notebook* GetNotebook() const { return m_notebook; }
    int GetComboWidth() const { return m_comboWidth; }

    // Type 1: the selected page.
    void SetValue(const wxString& name, int type, const void* value) override;
    bool GetValue(const wxString& name, int type, void* out) override;
    using wxPanel::Enable;

protected:
    void EnableFromParameter(bool enable) override { wxPanel::Enable(enable); }

private:
    ComboBox* m_combo = nullptr;
    Notebook* m_notebook = nullptr;
    int m_comboWidth = 0;
};

// As wide as a choicebook panel's combo box and no height: a spacer for other rows.
class ChoicebookAlignHelper : public wxControl {
public:
    ChoicebookAlignHelper(wxWindow* parent, ChoicebookPanel* panel);
    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

protected:
    wxSize DoGetBestSize() const override;

private:
    ChoicebookPanel* m_panel;
};
