// The preferences dialog of the main window: how the preview starts (zoom, view mode,
// background), a reset that turns every silenced warning back on, and which categories
// fill the four selectable tabs of the filter browser. Only OK writes (into the
// application's settings store) and ends with 5100; Cancel ends with 5101.
#pragma once

#include "dialogs/SkinnedWindow.h"

#include <cstddef>
#include <vector>

class ComboBox;
class RoundEdgeNotebookPanel;

class SettingsDialog : public DialogBase {
public:
    // `categoryOrder` is the main window's order of the selectable categories (all of
    // 0..6 once); OK leaves it reordered. The flag is not used.
    SettingsDialog(wxWindow* parent, std::vector<int>& categoryOrder, bool flag = false);

    // The view-default combo boxes by SettingsChoiceKind.
    ComboBox* GetChoice(int kind) const { return choices_[kind]; }
    int GetTabChoiceCount() const { return static_cast<int>(tabChoices_.size()); }
    ComboBox* GetTabChoice(int row) const { return tabChoices_.at(row); }
    bool GetResetWarnings() const { return resetWarnings_; }
    RoundEdgeNotebookPanel* GetNotebook() const { return notebook_; }
    // The content stands on the dark panel grey.
    void DrawContent(wxDC& dc, const wxRect& content) override;

private:
    wxWindow* BuildGeneralPage(wxWindow* parent);
    wxWindow* BuildFilterListPage(wxWindow* parent);
    // A tab combo's committed choice: the row that showed it takes this row's old one.
    void OnTabChoice(std::size_t row);
    void OnReset(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);

    std::vector<int>& order_;
    ComboBox* choices_[3] = {nullptr, nullptr, nullptr};
    std::vector<ComboBox*> tabChoices_;
    std::vector<int> tabIndexes_;  // the selectable index of each tab combo entry
    std::vector<int> tabShown_;    // the entry each tab combo showed after its last choice
    RoundEdgeNotebookPanel* notebook_ = nullptr;
    bool resetWarnings_ = false;
};
