/*
 * Shows the current filter's name and steps through a circular list of filters. SetFilterList
 * supplies the ids and names; SelectFilter then finds the current position and stores each
 * neighbour's class id in the arrow that leads to it. A click therefore arrives already carrying
 * its target, which OnPrevNext selects and passes on as a button event of the panel itself.
 * SetFilterList doesn't load the arrows, so SelectFilter has to follow it before a click has a
 * target.
 */
#include "filter_host/IPMHostFilterNamePanel.h"

#include <wx/sizer.h>

#include <algorithm>

#include "controls/FontHelper.h"
#include "controls/IconicButton.h"
#include "controls/Localization.h"
#include "controls/ShadowLabel.h"
#include "controls/SkinArt.h"
#include "filter_host/PanelPictures.h"

wxBEGIN_EVENT_TABLE(IPMHostFilterNamePanel, wxPanel)
    EVT_BUTTON(IPMHostFilterNamePanel::kPreviousId, IPMHostFilterNamePanel::OnPrevNext)
    EVT_BUTTON(IPMHostFilterNamePanel::kNextId, IPMHostFilterNamePanel::OnPrevNext)
wxEND_EVENT_TABLE()

IPMHostFilterNamePanel::IPMHostFilterNamePanel(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                               const wxSize& size, long style, const wxString& name)
    : wxPanel(parent, id, pos, size, style, name) {
    SetForegroundColour(skin::colour::kFilterName);
    SetBackgroundColour(*wxBLACK);
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* outer = new wxBoxSizer(wxVERTICAL);

    const wxColour buttonBackground = skin::colour::kPanel;
    const PanelIcons& back = PanelPictures::PreviousArrow();
    previous_ = new IconicButton(this, kPreviousId, back.normal, back.hover, back.on, back.on,
                                 Translate("@IPMHost.FilterNamePanel.Previous.Tooltip"));
    previous_->SetName("btnPrevFilter");
    previous_->SetBackgroundColour(buttonBackground);
    const PanelIcons& forward = PanelPictures::NextArrow();
    next_ = new IconicButton(this, kNextId, forward.normal, forward.hover, forward.on, forward.on,
                             Translate("@IPMHost.FilterNamePanel.Next.Tooltip"));
    next_->SetName("btnNextFilter");
    next_->SetBackgroundColour(buttonBackground);

    label_ =
        new ShadowLabel(this, wxID_ANY, wxString(), wxString(), SkinArt::Image(pictures::ShadowLabel::filterNameBar),
                        skin::colour::kFilterName, skin::colour::kFilterNameShadow, wxPoint(0, -1), wxSize(-1, 54), 0);
    label_->SetBackgroundColour(buttonBackground);
    label_->SetFont(FontHelper::MakeFont(11, false));

    buttons->Add(previous_, 0, 0);
    buttons->Add(next_, 0, 0);
    row->Add(label_, 1, wxEXPAND | wxALL, 0);
    row->Add(buttons, 0);
    outer->Add(row, 0, wxEXPAND);
    SetSizer(outer, true);
    Layout();
    // Nothing to step to until a list arrives.
    previous_->Disable();
    next_->Disable();
}

// The two arrays run in parallel: entry i of both describes the same filter.
void IPMHostFilterNamePanel::SetFilterList(const wxArrayString& filterIds, const wxArrayString& displayNames,
                                           const wxString& caption) {
    ids_ = filterIds;
    names_ = displayNames;
    label_->SetSecondText(caption);
    // The bar holds the longest name whole. The label draws a name 20 pixels in, at 15 pixels
    // where it leaves 25 beside it and else at 12: wide enough for the longest at 12.
    const wxFont font = FontHelper::MakeFont(12);
    int widest = 0;
    for (const wxString& name : names_) {
        int width = 0;
        label_->GetTextExtent(name, &width, nullptr, nullptr, nullptr, &font);
        widest = std::max(widest, width);
    }
    // The 25 is the 20 pixels before the name and 5 after it. With a widest name of 180 and a
    // button 24 wide, the minimum is 180 + 25 + 24 = 229; the height stays unconstrained.
    SetMinSize(wxSize(widest + 25 + previous_->GetBestSize().x, -1));
    previous_->Enable(!ids_.empty());
    next_->Enable(!ids_.empty());
}

// A name that isn't in the list is still shown, but current_ keeps its old position, so stepping
// goes on from there. The comparison is case-sensitive.
void IPMHostFilterNamePanel::SetDisplayedFilter(const wxString& displayName) {
    label_->SetLabel(displayName);
    const int at = names_.Index(displayName, true);
    if (at != wxNOT_FOUND) current_ = at;
    Update();
}

// An unknown id, or one without a matching name, changes nothing.
void IPMHostFilterNamePanel::SetFilter(const wxString& classId) {
    const int at = ids_.Index(classId, true);
    if (at != wxNOT_FOUND && static_cast<std::size_t>(at) < names_.size()) SetDisplayedFilter(names_[at]);
}

bool IPMHostFilterNamePanel::GetNeighbour(wxString* name, wxString* id, bool previous) const {
    const int count = static_cast<int>(ids_.size());
    if (count == 0) return false;
    // Stepping wraps at both ends: of 5 filters, previous from 0 gives -1 + 5 = 4, and next from 4
    // gives 5 - 5 = 0. A stale index of 9 gives 10 - 5 = 5, which the clamp turns into 4. A single
    // filter is its own neighbour.
    int at = current_ + (previous ? -1 : 1);
    if (at < 0) at += count;
    if (at >= count) at -= count;
    // A current index from a longer list, or none yet, still lands inside this one.
    at = std::clamp(at, 0, count - 1);
    if (name != nullptr && static_cast<std::size_t>(at) < names_.size()) *name = names_[at];
    if (id != nullptr) *id = ids_[at];
    return true;
}

// The position has to be updated first, as both neighbours are counted from it. With an empty list
// the arrows keep their old tooltips and ids.
void IPMHostFilterNamePanel::SelectFilter(const wxString& classId) {
    SetFilter(classId);
    wxString name, id;
    if (GetNeighbour(&name, &id, true)) {
        previous_->SetToolTip(name);
        previous_->SetEventString(id);
    }
    if (GetNeighbour(&name, &id, false)) {
        next_->SetToolTip(name);
        next_->SetEventString(id);
    }
}

// The id is copied out before SelectFilter gives the arrows new ones, and the bar has already
// moved on when the owner hears of the step. The new event carries the panel's id, so it passes
// this panel's own table, which matches only the arrows, and travels up to the parent.
void IPMHostFilterNamePanel::OnPrevNext(wxCommandEvent& event) {
    const wxString classId = event.GetString();
    SelectFilter(classId);
    wxCommandEvent step(wxEVT_BUTTON, GetId());
    step.SetString(classId);
    step.SetEventObject(this);
    GetEventHandler()->ProcessEvent(step);
}
