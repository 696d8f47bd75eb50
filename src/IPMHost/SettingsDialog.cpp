#include "IPMHost/SettingsDialog.h"

#include "IPMHost/FilterCategories.h"
#include "IPMHost/OwnFileMessages.h"
#include "IPMHost/SettingsChoices.h"
#include "controls/BaseButton.h"
#include "controls/ComboBox.h"
#include "controls/KeyboardFocus.h"
#include "controls/Localization.h"
#include "controls/Palette.h"
#include "controls/RoundEdgeControls.h"
#include "controls/Separator.h"
#include "controls/StaticLayoutText.h"
#include "controls/TextualButton.h"
#include "dialogs/DialogButtonPanel.h"
#include "platform/SettingsStore.h"

#include <wx/config.h>
#include <wx/dc.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

namespace {

constexpr int kResetId = 1000;
const wxColour kLabelColour = skin::colour::kLightDialogText;

// A label and its combo box as one grid line.
void AddRow(wxWindow* page, wxFlexGridSizer* grid, const wxString& label, ComboBox* combo) {
    auto* text = new wxStaticText(page, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0, "staticText");
    text->SetFont(page->GetParent()->GetFont());
    text->SetForegroundColour(kLabelColour);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(combo, 1, wxALIGN_CENTER_VERTICAL);
    grid->Add(text, 1, wxEXPAND);
    grid->Add(row, 1, wxEXPAND);
}

wxFlexGridSizer* MakeGrid(int rows) {
    auto* grid = new wxFlexGridSizer(rows, 2, 10, 10);
    grid->AddGrowableCol(0, 1);
    grid->SetFlexibleDirection(wxHORIZONTAL);
    grid->SetNonFlexibleGrowMode(wxFLEX_GROWMODE_NONE);
    return grid;
}

}  // namespace

SettingsDialog::SettingsDialog(wxWindow* parent, std::vector<int>& categoryOrder, bool) : order_(categoryOrder) {
    Create(parent, wxID_ANY, wxBitmap(), Translate("@IPMHost.SettingsDialog.Title"), 1, wxDefaultPosition,
           wxSize(500, 550), 0);
    SetBackgroundColour(skin::colour::kPanel);
    auto* description = new StaticLayoutText(this, wxID_ANY, Translate("@IPMHost.SettingsDialog.IPMHost.Description"),
                                             skin::colour::kText);
    notebook_ = new RoundEdgeNotebookPanel(this, wxID_ANY, 0);
    // Added unselected and selected once both are in: a page added as the selected one
    // stays blank in the rounded notebook until it is selected again.
    notebook_->AddPage(BuildGeneralPage(notebook_->GetNotebook()), Translate("@IPMHost.SettingsDialog.IPMHost.TabName"),
                       false);
    if (!order_.empty())
        notebook_->AddPage(BuildFilterListPage(notebook_->GetNotebook()),
                           Translate("@IPMHost.SettingsDialog.IPMHost.filterlistTabName"), false);
    notebook_->SetSelection(0);

    DialogButtonSpec ok{DialogButtonPanel::kOK, wxID_OK, Translate("@IPMHost.SettingsDialog.DialogButtons.OK.Label"), {},
                        true};
    DialogButtonSpec cancel{DialogButtonPanel::kCancel, wxID_CANCEL,
                            Translate("@IPMHost.SettingsDialog.DialogButtons.Cancel.Label"), {}, true};
    DialogButtonSpecMap specs{{ok.kind, &ok}, {cancel.kind, &cancel}};
    auto* buttons = new DialogButtonPanel(this, specs, 2);

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(1, 50, 1);
    top->Add(description, 0, wxTOP | wxRIGHT | wxLEFT, 5);  // the spacer before it keeps it right
    auto* middle = new wxBoxSizer(wxHORIZONTAL);
    middle->Add(1, 1);
    middle->Add(notebook_, 1, wxEXPAND);
    middle->Add(1, 1);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(top, 0, wxEXPAND);
    column->Add(middle, 1, wxEXPAND);
    column->Add(buttons, 0, wxEXPAND);
    SetContentSizer(column);
    // Tab reaches every control of the dialog, in GTK's order: the tabs, the page's lists
    // and Reset, then the buttons.
    notebook_->GetStrip()->SetKeyboardStop(true);
    buttons->SetFocus();
    Fit();
    const wxSize fitted = GetSize();
    SetSize(std::max(fitted.x, 500), std::max(fitted.y, 550));
    Layout();
    notebook_->LayoutNotebook();
    Centre(wxBOTH);

    Bind(wxEVT_BUTTON, &SettingsDialog::OnReset, this, kResetId);
    Bind(wxEVT_BUTTON, &SettingsDialog::OnOK, this, wxID_OK);
    Bind(wxEVT_BUTTON, &SettingsDialog::OnCancel, this, wxID_CANCEL);
    Bind(wxEVT_CHAR_HOOK, &SettingsDialog::OnCharHook, this);
}

wxWindow* SettingsDialog::BuildGeneralPage(wxWindow* parent) {
    auto* page = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE,
                             "panel");
    wxConfigBase* config = wxConfigBase::Get(false);
    const char* labels[3] = {"@IPMHost.SettingsDialog.IPMHost.Zoom.Label", "@IPMHost.SettingsDialog.IPMHost.Preview.Label",
                             "@IPMHost.SettingsDialog.IPMHost.Appearance.Label"};
    auto* grid = MakeGrid(3);
    for (int kind = 0; kind < 3; ++kind) {
        const SettingsChoice& choice = GetSettingsChoice(kind);
        wxArrayString items;
        for (const char* key : choice.items) items.Add(*key ? Translate(key) : wxString());
        const int stored = config ? static_cast<int>(config->ReadLong(choice.key, -1)) : -1;
        const int entry = EntryFromStored(kind, stored);
        auto* combo = new ComboBox(page, wxID_ANY, items[entry], items, 1, true, wxDefaultPosition, wxDefaultSize, "");
        // The blank entries only space the list; they are not choices.
        for (std::size_t i = 0; i < choice.items.size(); ++i)
            if (!*choice.items[i]) combo->EnableItem(static_cast<int>(i), false);
        combo->SetSelection(entry);
        combo->SetKeyboardStop(true);
        choices_[kind] = combo;
        AddRow(page, grid, Translate(labels[kind]), combo);
    }
    auto* separator = new Separator(page, wxID_ANY, wxHORIZONTAL, 1);
    auto* reset = new TextualButton(page, kResetId, Translate("@IPMHost.SettingsDialog.IPMHost.Reset.Label"), {}, 2);
    reset->SetKeyboardStop(true);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    sizer->Add(separator, 0, wxEXPAND | wxTOP | wxBOTTOM, 10);
    sizer->Add(reset, 0, wxALIGN_RIGHT | wxRIGHT, 10);
    page->SetSizer(sizer);
    return page;
}

wxWindow* SettingsDialog::BuildFilterListPage(wxWindow* parent) {
    auto* page = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE,
                             "panel");
    const int n = static_cast<int>(order_.size());
    wxArrayString names;
    for (int i = 0; i < n; ++i)
        if (std::find(order_.begin(), order_.end(), i) != order_.end()) {
            names.Add(GetCategoryDisplayName(i));
            tabIndexes_.push_back(i);
        }
    const int rows = std::min(n, 4);
    auto* grid = MakeGrid(rows);
    for (int k = 0; k < rows; ++k) {
        wxString label = Translate("@IPMHost.SettingsDialog.IPMHost.filterlistcategory");
        label.Replace("%d", wxString::Format("%d", k + 2));  // tab 1 is All
        auto* combo = new ComboBox(page, wxID_ANY, GetCategoryDisplayName(order_[k]), names, 1, true);
        const auto at = std::find(tabIndexes_.begin(), tabIndexes_.end(), order_[k]);
        if (at != tabIndexes_.end()) combo->SetSelection(static_cast<int>(at - tabIndexes_.begin()));
        combo->SetKeyboardStop(true);
        tabChoices_.push_back(combo);
        tabShown_.push_back(combo->GetSelection());
        // Moving through the open list announces each item without choosing it: only a
        // changed selection is a choice.
        combo->Bind(wxEVT_COMBOBOX, [this, k](wxCommandEvent& event) {
            OnTabChoice(static_cast<std::size_t>(k));
            event.Skip();
        });
        AddRow(page, grid, label, combo);
    }
    auto* separator = new Separator(page, wxID_ANY, wxHORIZONTAL, 1);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    sizer->Add(separator, 0, wxEXPAND | wxTOP | wxBOTTOM, 10);
    page->SetSizer(sizer);
    return page;
}

void SettingsDialog::DrawContent(wxDC& dc, const wxRect& content) {
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(GetBackgroundColour()));
    dc.DrawRectangle(content);
}

void SettingsDialog::OnTabChoice(std::size_t row) {
    const int other = SwapTabChoice(tabShown_, row, tabChoices_[row]->GetSelection());
    if (other < 0) return;
    const auto taker = static_cast<std::size_t>(other);
    tabChoices_[taker]->SetSelection(tabShown_[taker]);
}

void SettingsDialog::OnReset(wxCommandEvent&) {
    for (int kind = 0; kind < 3; ++kind) choices_[kind]->SetSelection(GetSettingsChoice(kind).lastUsedEntry);
    resetWarnings_ = true;  // written only by OK
}

void SettingsDialog::OnOK(wxCommandEvent&) {
    SettingsResult result;
    for (int kind = 0; kind < 3; ++kind) result.entries[kind] = choices_[kind]->GetSelection();
    result.resetWarnings = resetWarnings_;
    for (ComboBox* combo : tabChoices_) {
        const int entry = combo->GetSelection();
        result.chosenTabs.push_back(entry >= 0 && static_cast<std::size_t>(entry) < tabIndexes_.size()
                                        ? tabIndexes_[entry]
                                        : -1);
    }
    if (wxConfigBase* config = wxConfigBase::Get(false)) {
        WriteSettings(*config, order_, result);
        // The choices apply all the same; the user hears, once, that they are not kept.
        if (auto* file = dynamic_cast<platform::SettingsFile*>(config);
            file && file->FailureToTell(int(NotKept::SettingsChoices)))
            TellOwnFileNotWritten(this, file->Path(), file->WriteError(), NotKept::SettingsChoices);
    }
    EndModal(wxID_OK);
}

void SettingsDialog::OnCancel(wxCommandEvent&) { EndModal(wxID_CANCEL); }

void SettingsDialog::OnCharHook(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE) {
        EndModal(wxID_CANCEL);
        return;
    }
    if ((event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER) && !event.HasAnyModifiers()) {
        // Enter is OK, as GTK's dialog activates its default button, unless the keyboard is on
        // a control that takes Enter itself: a button presses itself, a list opens.
        // The window the key came to (the focus may be between windows as a list closes).
        wxWindow* focus = dynamic_cast<wxWindow*>(event.GetEventObject());
        if (!focus) focus = wxWindow::FindFocus();
        bool takesEnter = dynamic_cast<BaseButton*>(focus) != nullptr;
        // A list's own window, or its open list's (whose window stands on the list).
        for (wxWindow* w = focus; w && !takesEnter; w = w->GetParent()) takesEnter = dynamic_cast<ComboBox*>(w) != nullptr;
        if (auto* ok = dynamic_cast<BaseButton*>(FindWindow(wxID_OK)); ok && !takesEnter) {
            ok->Click();
            return;
        }
    }
    // The keyboard is outside the notebook here (inside, the notebook took its keys). A GTK
    // dialog would open with the keyboard on the notebook's tabs; ours take none, so Ctrl+Page
    // Up and Down turn the pages from anywhere in the dialog. Ctrl+Tab outside a notebook is
    // GTK's Tab.
    using controls::NotebookKey;
    switch (controls::NotebookKeyOf(event.GetKeyCode(), event.GetModifiers())) {
        case NotebookKey::NextPage: notebook_->GetNotebook()->StepPage(1); return;
        case NotebookKey::PreviousPage: notebook_->GetNotebook()->StepPage(-1); return;
        case NotebookKey::LeaveForward:
        case NotebookKey::LeaveBackward: {
            wxWindow* focus = wxWindow::FindFocus();
            controls::MoveKeyboardFocus(focus && wxGetTopLevelParent(focus) == this ? focus : this,
                                        !event.ShiftDown());
            return;
        }
        case NotebookKey::None: event.Skip(); return;
    }
}
