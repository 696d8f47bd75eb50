#include "filter_host/IPMHostFilterDialog.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

#include "controls/FontHelper.h"
#include "controls/Localization.h"
#include "controls/Palette.h"
#include "controls/Slider.h"
#include "filter_host/FilterModuleManager.h"
#include "filter_host/XMLUIBuilder.h"

#include <algorithm>
#include <functional>
#include <vector>

IPMHostFilterDialog::IPMHostFilterDialog(wxWindow* parent, wxWindowID id, FilterModuleManager* manager,
                                         XMLUIBuilder* builder, const wxPoint& pos, const wxSize& size, long style,
                                         const wxString& name)
    : wxPanel(parent, id, pos, size, style, name), builder_(builder), manager_(manager) {
    cache_.reserve(100);
    SetBackgroundColour(skin::colour::kArea);
    sizer_ = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer_, true);
}

wxWindow* IPMHostFilterDialog::GetPanel(const wxString& classId) const {
    const auto at = cache_.find(classId);
    return at == cache_.end() ? nullptr : at->second;
}

wxWindow* IPMHostFilterDialog::BuildFilterPanel(const wxString& classId) {
    wxWindow* panel = nullptr;
    if (builder_ != nullptr && manager_ != nullptr) {
        builder_->LoadText(manager_->GetUIDescription(classId), classId);
        panel = builder_->BuildPanel(this, manager_->GetFilterIndex(classId), classId);
        manager_->SetHasControlPoints(classId, builder_->HasCPDescription());
        builder_->RegisterControlPointTypes(manager_->GetControlPointTypes(classId));
        builder_->Unload();
    }
    if (panel == nullptr) {
        // Nothing to build: a panel that says so, so switching to the filter still shows
        // something and is not retried on every switch.
        auto* empty = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
                                  classId.AfterLast(':') + ":Panel");
        auto* text = new wxStaticText(empty, wxID_ANY, Translate("@IPMHost.FilterPanel.NoPanel.Message"));
        text->SetForegroundColour(skin::colour::kText);
        text->SetFont(FontHelper::MakeFont(11, false));
        FontHelper::SizeLabelToText(text);
        auto* box = new wxBoxSizer(wxVERTICAL);
        box->AddSpacer(12);
        box->Add(text, 0, wxLEFT | wxRIGHT, 22);
        empty->SetSizer(box, true);
        panel = empty;
    }
    return panel;
}

void IPMHostFilterDialog::ShowFilter(const wxString& classId) {
    const auto at = cache_.find(classId);
    if (at == cache_.end()) {
        if (current_ != nullptr) current_->Show(false);
        wxWindow* panel = BuildFilterPanel(classId);
        current_ = panel;
        sizer_->Add(panel, 1, wxEXPAND, 0);
        cache_[classId] = panel;
    } else {
        if (at->second != current_ && current_ != nullptr) current_->Show(false);
        current_ = at->second;
        current_->Show(true);
    }
    Layout();
}

wxSize IPMHostFilterDialog::FitToWidth(int width) {
    if (current_ == nullptr) {
        InvalidateBestSize();
        return GetBestSize();
    }
    // The sliders a user sees: those on closed sections and hidden pages get theirs when they
    // are shown, which fits the panel anew.
    std::vector<Slider*> sliders;
    std::function<void(wxWindow*)> collect = [&](wxWindow* parent) {
        for (wxWindow* child : parent->GetChildren()) {
            if (!child->IsShown() || child->IsTopLevel()) continue;
            if (auto* slider = dynamic_cast<Slider*>(child)) sliders.push_back(slider);
            collect(child);
        }
    };
    collect(current_);
    // Each slider's width comes from the rows around it, whatever its name asks: the names are
    // broken for the widths the rows give them, which breaking does not change.
    for (int round = 0; round < 2; ++round) {
        current_->InvalidateBestSize();
        current_->SetSize(wxSize(width, current_->GetBestSize().y));
        current_->Layout();
        bool changed = false;
        for (Slider* slider : sliders) changed |= slider->FitLabelToWidth(slider->GetSize().x);
        if (!changed) break;
    }
    InvalidateBestSize();
    const wxSize best = GetBestSize();
    return wxSize(std::max(width, best.x), best.y);
}
