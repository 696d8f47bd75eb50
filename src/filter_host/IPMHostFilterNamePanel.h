// The bar above the filter panels: the current filter's display name and two arrows that
// step to the previous or next filter of the main window's list, wrapping around.
#pragma once

#include <wx/arrstr.h>
#include <wx/panel.h>

class IconicButton;
class ShadowLabel;

class IPMHostFilterNamePanel : public wxPanel {
public:
    static constexpr int kPreviousId = 5000, kNextId = 5001;

    IPMHostFilterNamePanel(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                           const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
                           const wxString& name = "IPMHostFilterNamePanel");

    // Both lists in the same order; the caption is the label's second text.
    void SetFilterList(const wxArrayString& filterIds, const wxArrayString& displayNames, const wxString& caption);
    // Shows the name and, when it is in the list (first match), makes it current.
    void SetDisplayedFilter(const wxString& displayName);
    void SetFilter(const wxString& classId);
    // The filter before or after the current one, wrapping around; false (outputs left
    // alone) with an empty list.
    bool GetNeighbour(wxString* name, wxString* id, bool previous) const;
    // Makes the filter current and gives each arrow its neighbour.
    void SelectFilter(const wxString& classId);

    int GetCurrentIndex() const { return current_; }
    IconicButton* GetPreviousButton() const { return previous_; }
    IconicButton* GetNextButton() const { return next_; }
    ShadowLabel* GetNameLabel() const { return label_; }

private:
    void OnPrevNext(wxCommandEvent& event);

    int current_ = -1;
    wxArrayString names_, ids_;
    IconicButton* previous_ = nullptr;
    IconicButton* next_ = nullptr;
    ShadowLabel* label_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};
