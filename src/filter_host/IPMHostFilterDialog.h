// The panel in which the current filter's parameter panel is shown. Each filter's panel
// is built once, from its description, on first show, and kept for the rest of the run.
#pragma once

#include <wx/panel.h>

#include <unordered_map>

class FilterModuleManager;
class XMLUIBuilder;
class wxBoxSizer;

class IPMHostFilterDialog : public wxPanel {
public:
    IPMHostFilterDialog(wxWindow* parent, wxWindowID id, FilterModuleManager* manager, XMLUIBuilder* builder,
                        const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                        long style = wxTAB_TRAVERSAL, const wxString& name = "IPMHostFilterDialog");

    // Shows the filter's panel, building it on first use. A filter whose description makes
    // no panel gets a panel with a short message, cached like any other.
    void ShowFilter(const wxString& classId);

    // Lays the shown panel out `width` pixels wide, the names of its shown sliders broken into
    // lines where on one line they would run into their value fields, and answers the host's
    // size for it: that width (or the panel's least, where even broken names need more) and
    // the panel's height there. A panel in a narrow column grows taller, not wider.
    wxSize FitToWidth(int width);

    wxWindow* GetCurrentPanel() const { return current_; }
    // The cached panel of a filter, or null when it was never shown.
    wxWindow* GetPanel(const wxString& classId) const;
    std::size_t GetPanelCount() const { return cache_.size(); }

private:
    wxWindow* BuildFilterPanel(const wxString& classId);

    std::unordered_map<wxString, wxWindow*> cache_;
    wxBoxSizer* sizer_ = nullptr;
    wxWindow* current_ = nullptr;
    XMLUIBuilder* builder_;
    FilterModuleManager* manager_;
};
