/*
 * Keeps three things in step: the rows of the list box, the filter's overlay objects and the bound
 * parameters. BuildControls creates the controls and registers their ids and parameters with the
 * panel builder, after which the constructor fills the rows if points already exist. Changes to
 * the overlay list arrive in OnUpdate, which either rebuilds the rows or only moves their marks. A
 * selection in the rows travels the other way through OnListSelected, with handled_ stopping the
 * echo. Both directions rely on row i standing for the i-th non-null object of the overlay list.
 */
#include "filter_host/IPMHostFilterControlPointArea.h"

#include <vector>

#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "controls/BigIconicButton.h"
#include "controls/FontHelper.h"
#include "controls/ListBox.h"
#include "controls/Localization.h"
#include "controls/Palette.h"
#include "controls/Slider.h"
#include "controls/TextualButton.h"
#include "controls/Twirler.h"
#include "core/DynamicParameters.h"
#include "filter_host/ControlPointAreaArt.h"
#include "filter_host/ControlPointRows.h"
#include "preview/PreviewChildGenericControlPoint.h"

namespace {

const wxColour kTextColour = skin::colour::kChoiceText;
const wxColour kListBackground = skin::colour::kChoiceBackground;
constexpr int kLeftBorder = 24, kRightBorder = 22;
constexpr int kFullEffect = 100;

// A point's opacity as its overlay reports it; other objects count as full.
double OpacityOf(PreviewChildObject* object) {
    // A negative value means that no opacity is known, so an object of another type takes the same
    // path as a point that reports one. Zero is a real opacity and is kept: 0 gives 0, while -1
    // gives 100.
    auto* point = dynamic_cast<PreviewChildGenericControlPoint*>(object);
    const double value = point != nullptr ? point->GetValue("opacity") : -1;
    return value < 0 ? kFullEffect : value;
}

// The objects of a locked list, in list order.
std::vector<PreviewChildObject*> ObjectsOf(PreviewChildObjectList* list) {
    // Null entries are dropped, so positions count real objects only. RebuildList, UpdateMarks and
    // OnListSelected all number the objects through this function, which is what makes their row
    // indices agree. The pointers are borrowed from the list.
    std::vector<PreviewChildObject*> objects;
    PreviewChildIterator it, end;
    list->Begin(it);
    list->End(end);
    for (; it != end; ++it)
        if (*it != nullptr) objects.push_back(*it);
    return objects;
}

// A row of a left button, a stretch and a right button, as both add rows are.
wxSizer* ButtonRow(wxWindow* left, wxWindow* right) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(left, 0, wxLEFT, kLeftBorder);
    row->AddStretchSpacer(1);
    row->Add(right, 0, wxRIGHT, kRightBorder);
    return row;
}

}  // namespace

// The order of the steps matters: the font is set before the label copies it through GetFont, the
// empty text is loaded before the list takes it as its first row, and the list exists before its
// id is asked for. Without an overlay list the panel is still built, but it listens to nothing and
// its single row keeps the empty text.
IPMHostFilterControlPointArea::IPMHostFilterControlPointArea(wxWindow* parent, wxWindowID id,
                                                             const XMLUIBuildContext& context, const wxPoint& pos,
                                                             const wxSize& size, long style, const wxString& name,
                                                             DynamicParameters* parameters,
                                                             OverlayListArray* overlayLists, int filterIndex)
    : wxPanel(parent, id, pos, size, style, name),
      parameters_(parameters),
      overlayLists_(overlayLists),
      filterIndex_(filterIndex) {
    SetFont(FontHelper::DefaultControlFont());  // the label and the rows in the controls' face
    if (PreviewChildObjectList* list = OverlayList()) {
        list->AddListener(this);
        listening_ = true;
    }
    rowFormat_ = Translate("@IPMHost.Toolbar.ControlPointsCtrl.Info.Item");
    emptyText_ = EmptyControlPointListText(Translate("@IPMHost.Toolbar.ControlPointsCtrl.Info.Label"));
    BuildControls(context);
    Bind(wxEVT_COMMAND_LISTBOX_SELECTED, &IPMHostFilterControlPointArea::OnListSelected, this, list_->GetId());
    // Points that exist already (a panel built after they were placed) show at once.
    if (OverlayList() != nullptr && OverlayList()->GetCount() > 0) RebuildList();
}

// The listener is removed only if the constructor added one. A parameter is unbound only while it
// still points at this panel's control, so a binding that another control has taken over since
// then survives.
IPMHostFilterControlPointArea::~IPMHostFilterControlPointArea() {
    if (listening_)
        if (PreviewChildObjectList* list = OverlayList()) list->RemoveListener(this);
    // A later parameter write must not reach a destroyed control.
    if (parameters_ != nullptr)
        for (const auto& [parameter, control] : bindings_)
            if (parameters_->GetControl(parameter) == control) parameters_->UnbindControl(parameter);
}

// Recording the pair in bindings_ is what lets the destructor undo the binding, so controls of
// this panel have to be bound through here and not directly on the builder. Without a builder
// nothing is bound and nothing recorded.
void IPMHostFilterControlPointArea::BindParameter(XMLUIBuilder* builder, const wxString& parameter,
                                                  DynamicControlInterface* control) {
    if (builder == nullptr) return;
    builder->BindParameter(parameter, control);
    bindings_.emplace_back(parameter, control);
}

// Looks the list up afresh on each call and answers null for missing lists or an index out of
// range: with 3 lists, index 2 is the last valid one, and -1 or 3 gives null. The entry itself may
// be null too, so callers test the result.
PreviewChildObjectList* IPMHostFilterControlPointArea::OverlayList() const {
    if (overlayLists_ == nullptr || filterIndex_ < 0 || filterIndex_ >= int(overlayLists_->size())) return nullptr;
    return (*overlayLists_)[std::size_t(filterIndex_)];
}

BigIconicButton* IPMHostFilterControlPointArea::GetAddButton(bool fullOpacity, bool small) const {
    if (fullOpacity) return small ? add100Small_ : add100_;
    return small ? add0Small_ : add0_;
}

// Builds both sections from the inside out, gives them to the twirler, and connects the add
// buttons and the slider last. It works without a builder or a parameter set: the controls then
// appear with their defaults and stay unconnected.
void IPMHostFilterControlPointArea::BuildControls(const XMLUIBuildContext& context) {
    XMLUIBuilder* builder = context.builder;
    // Without a builder the bare control name serves as the parameter name, so the reads below
    // still have something to ask for.
    auto parameterOf = [&](const wxString& control) {
        return builder != nullptr ? builder->MakeParameterName(control) : control;
    };
    // Connects the outgoing direction: the control's event, found by window id, is tied to the
    // builder context's parent and to a parameter name. The incoming direction, from parameter to
    // control, is BindParameter's work.
    auto map = [&](wxWindow* window, const wxString& control, wxEventType type) {
        if (builder == nullptr) return;
        builder->BindControl(context.parent, window->GetId(), type);
        builder->MapControlToParameter(window->GetId(), parameterOf(control));
    };
    const wxString fullTip = Translate("@IPMHost.Toolbar.ControlPointsCtrl.AddFullOpacityVantisButton.Tooltip");
    const wxString noneTip = Translate("@IPMHost.Toolbar.ControlPointsCtrl.AddNoOpacityVantisButton.Tooltip");
    auto addButton = [&](wxWindow* parent, bool full, bool small) {
        auto* b = new BigIconicButton(parent, wxWindow::NewControlId(), ControlPointAreaArt::Icon(full, small, false),
                                      ControlPointAreaArt::Icon(full, small, true), full ? fullTip : noneTip, small);
        b->SetToggle(true);
        b->SetEventString(small ? "controlpointSmall" : "controlpoint");
        b->SetName(wxString(full ? "BtnAddControlPoint100" : "BtnAddControlPoint0") + (small ? "Small" : ""));
        return b;
    };

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    twirler_ = new Twirler(this, wxWindow::NewControlId(), kRightBorder);
    sizer->AddSpacer(4);  // room for the header's caption, which rises above its line
    sizer->Add(twirler_, 0, wxEXPAND);

    // The closed section carries its own small pair of add buttons, so a point can be added
    // without opening the list. A window has one parent, hence four buttons instead of two shared
    // ones.
    auto* closed = new wxPanel(twirler_, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
                               "panel");
    auto* closedSizer = new wxBoxSizer(wxVERTICAL);
    add0Small_ = addButton(closed, false, true);
    add100Small_ = addButton(closed, true, true);
    closedSizer->Add(ButtonRow(add0Small_, add100Small_), 1, wxEXPAND);
    closedSizer->AddSpacer(8);
    closed->SetSizer(closedSizer);

    auto* open = new wxPanel(twirler_, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
                             "panel");
    auto* openSizer = new wxBoxSizer(wxVERTICAL);
    add0_ = addButton(open, false, false);
    add100_ = addButton(open, true, false);
    openSizer->Add(ButtonRow(add0_, add100_), 1, wxEXPAND);
    openSizer->AddSpacer(8);
    openSizer->AddSpacer(4);
    label_ = new wxStaticText(open, wxID_ANY, Translate("@IPMHost.Toolbar.ControlPointsCtrl.EffectSlider.Label"),
                              wxDefaultPosition, wxDefaultSize, 0, "staticText");
    label_->SetForegroundColour(kTextColour);
    label_->SetFont(GetFont());
    FontHelper::SizeLabelToText(label_);
    openSizer->Add(label_, 0, wxEXPAND | wxLEFT, kLeftBorder);

    // The stored effect has to be known before the slider is constructed with it. If the parameter
    // is missing, 100 is written back, so the parameter and the slider start out equal. The value
    // is set again after the failed read, so it doesn't depend on what that read left behind.
    const wxString effect = parameterOf("SliderBaseEffect");
    int value = kFullEffect;
    if (parameters_ != nullptr && !parameters_->ReadInt(effect, &value)) {
        value = kFullEffect;
        parameters_->SetInt(effect, value, false);
    }
    slider_ = new Slider(open, wxWindow::NewControlId(), 0, value, kFullEffect, wxDefaultPosition, wxDefaultSize,
                         "no effect", "%", 0, false, 7, 1);
    slider_->SetDescriptions(true, Translate("@IPMHost.Toolbar.ControlPointsCtrl.Slider.LabelLeft"),
                             Translate("@IPMHost.Toolbar.ControlPointsCtrl.Slider.LabelRight"));
    slider_->SetName("SliderBaseEffect");
    BindParameter(builder, effect, slider_);
    openSizer->Add(slider_, 0, wxEXPAND | wxLEFT | wxRIGHT, 19);
    openSizer->AddSpacer(8);

    auto* listPanel = new wxPanel(open, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
    auto* listSizer = new wxBoxSizer(wxVERTICAL);
    auto* listRow = new wxBoxSizer(wxHORIZONTAL);
    listRow->AddSpacer(kLeftBorder);
    // The list starts with the empty text as its only row and is disabled, because that row is no
    // point. RebuildList later reads this disabled state as "no points shown so far".
    const wxString first[] = {emptyText_};
    list_ = new ListBox(listPanel, wxWindow::NewControlId(), wxDefaultPosition, wxSize(120, 200), 1, first,
                        wxBORDER_NONE | wxLB_EXTENDED, wxDefaultValidator, "listBox");
    list_->SetName("ControlPointsListBox");
    list_->SetForegroundColour(kTextColour);
    list_->SetBackgroundColour(kListBackground);
    list_->Enable(false);
    listRow->Add(list_, 1, wxEXPAND);
    listRow->AddSpacer(kRightBorder);
    listSizer->Add(listRow, 1, wxEXPAND);
    listSizer->AddSpacer(4);

    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    reset_ = new TextualButton(listPanel, wxWindow::NewControlId(),
                               Translate("@IPMHost.Toolbar.ControlPointsCtrl.ResetButton.Label"),
                               Translate("@IPMHost.Toolbar.ControlPointsCtrl.ResetButton.Tooltip"), 0, "TxtBtn");
    delete_ = new TextualButton(listPanel, wxWindow::NewControlId(),
                                Translate("@IPMHost.Toolbar.ControlPointsCtrl.DeleteButton.Label"),
                                Translate("@IPMHost.Toolbar.ControlPointsCtrl.DeleteButton.Tooltip"), 0, "TxtBtn");
    // One string serves as window name, event string and control name for the parameter. Both
    // buttons stay disabled until RebuildList finds out what the list holds.
    for (auto [button, control] : {std::pair{reset_, "BtnClearControlPoints"}, {delete_, "BtnDeleteControlPoint"}}) {
        button->SetName(control);
        button->SetEventString(control);
        button->Enable(false);
        map(button, control, wxEVT_COMMAND_BUTTON_CLICKED);
    }
    buttonRow->AddSpacer(kLeftBorder);
    buttonRow->Add(reset_, 0);
    buttonRow->AddStretchSpacer(1);
    buttonRow->Add(delete_, 0);  // right-aligned by the stretch before it
    buttonRow->AddSpacer(kRightBorder);
    listSizer->Add(buttonRow, 0, wxEXPAND);
    listSizer->AddSpacer(4);
    listPanel->SetSizer(listSizer);
    openSizer->Add(listPanel, 0, wxEXPAND);
    openSizer->AddSpacer(4);
    open->SetSizer(openSizer);

    // The section starts closed unless a stored state says otherwise. It is read before Build,
    // which takes both finished sections together with the starting state.
    bool startOpen = false;
    if (parameters_ != nullptr) parameters_->ReadBool(parameterOf("controlPointTab.open"), &startOpen);
    twirler_->Build(Translate("@IPMHost.Toolbar.ControlPointsCtrl.Title.Label"), open, closed, false, startOpen, true);
    map(twirler_, "controlPointTab", wxEVT_COMMAND_NOTEBOOK_PAGE_CHANGED);
    SetSizer(sizer);

    // Each of the four buttons has a parameter of its own, so a large button and its small twin
    // are separate switches as far as the parameter set is concerned.
    BindAddButton(context, add100_, "BtnAddSelectionCP100");
    BindAddButton(context, add100Small_, "BtnAddSelectionCP100Small");
    BindAddButton(context, add0_, "BtnAddSelectionCP0");
    BindAddButton(context, add0Small_, "BtnAddSelectionCP0Small");
    map(slider_, "SliderBaseEffect", wxEVT_COMMAND_SLIDER_UPDATED);
}

void IPMHostFilterControlPointArea::BindAddButton(const XMLUIBuildContext& context, BigIconicButton* button,
                                                  const wxString& control) {
    XMLUIBuilder* builder = context.builder;
    if (builder == nullptr) return;
    const wxString parameter = builder->MakeParameterName(control);
    builder->BindControl(context.parent, button->GetId(), wxEVT_COMMAND_BUTTON_CLICKED);
    builder->MapControlToParameter(button->GetId(), parameter);
    // A stored state is shown on the button before the binding is made; a missing parameter is
    // created as false, which matches a button that has not been pressed.
    bool value = false;
    if (parameters_ != nullptr) {
        if (parameters_->ReadBool(parameter, &value)) button->SetValue(value);
        else parameters_->SetBool(parameter, false, false);
    }
    BindParameter(builder, parameter, button);
}

void IPMHostFilterControlPointArea::OnUpdate(PreviewChildObjectList*, const PreviewChildEvent& event,
                                             PreviewChildObject* child, const wxRect&) {
    // The null test matters because handled_ is null except while OnListSelected runs: without it,
    // each event that names no child would count as an echo and be dropped.
    if (child != nullptr && child == handled_) return;
    const int code = event.GetCode();
    // A point that was added, removed or given a new value changes the rows or their texts and
    // needs a rebuild. A change of selection only moves marks, and other events leave the list box
    // alone.
    const bool rebuild = code == PreviewChildEvent::kAdded || code == PreviewChildEvent::kRemoved ||
                         code == PreviewChildEvent::kValue;
    const bool marks = code == PreviewChildEvent::kSelected || code == PreviewChildEvent::kDeselected;
    if (!rebuild && !marks) return;
    // Freezing hides the steps between clearing the list and filling it again, which would
    // otherwise flicker.
    list_->Freeze();
    if (rebuild) RebuildList();
    else UpdateMarks();
    list_->Thaw();
}

void IPMHostFilterControlPointArea::RebuildList() {
    PreviewChildObjectList* list = OverlayList();
    std::vector<ControlPointRowState> points;
    if (list != nullptr) {
        // The lock is held while the objects are read and the rows are filled, and released before
        // the twirler may toggle, since that sends control to the owner.
        list->LockList();
        for (PreviewChildObject* object : ObjectsOf(list)) points.push_back({OpacityOf(object), object->IsSelected()});
    }
    const ControlPointListLook look = ControlPointListFor(points, rowFormat_, emptyText_);
    // This has to be read before Enable below overwrites the old state. With the first point the
    // list is still disabled, so the section opens; with the second it is already enabled, so a
    // section the user has closed meanwhile stays closed.
    const bool firstRows = !points.empty() && !list_->IsEnabled();
    list_->Clear();
    for (std::size_t i = 0; i < look.rows.size(); ++i) {
        list_->Append(look.rows[i]);
        if (look.selected[i]) list_->SetSelection(int(i));
    }
    list_->Enable(look.listEnabled);
    slider_->Enable(true);
    if (list != nullptr) list->UnlockList();
    reset_->Enable(look.resetEnabled);
    // Runs after the rows, their selection and the enabled state are in place, because it derives
    // the button's state from them.
    UpdateDeleteButton();
    // The rows live in the open section: the first point opens it, as a click on its header
    // would, so the owner keeps the state and lays the panel out again.
    if (firstRows && !twirler_->IsOpen()) twirler_->Toggle();
    Layout();
    Refresh();
}

void IPMHostFilterControlPointArea::UpdateMarks() {
    PreviewChildObjectList* list = OverlayList();
    if (list == nullptr) return;
    list->LockList();
    const std::vector<PreviewChildObject*> objects = ObjectsOf(list);
    // Both bounds are needed, as the number of rows need not equal the number of objects: with no
    // points, one row of empty text can face zero objects. Unselected rows are cleared explicitly,
    // since setting a selection in a multiple-selection list leaves the others as they are.
    for (std::size_t i = 0; i < objects.size() && i < list_->GetCount(); ++i) {
        if (objects[i]->IsSelected()) list_->SetSelection(int(i));
        else list_->Deselect(int(i));
    }
    list->UnlockList();
    UpdateDeleteButton();
    Layout();
    Refresh();
}

// Delete needs at least one selected row in an enabled list. The enabled test keeps the row with
// the empty text from counting as a point.
void IPMHostFilterControlPointArea::UpdateDeleteButton() {
    wxArrayInt selections;
    delete_->Enable(list_->IsEnabled() && list_->GetSelections(selections) > 0);
}

void IPMHostFilterControlPointArea::OnListSelected(wxCommandEvent&) {
    PreviewChildObjectList* list = OverlayList();
    if (list == nullptr) return;
    list->LockList();
    // Row i is object i: the rows are built in list order.
    const std::vector<PreviewChildObject*> objects = ObjectsOf(list);
    // Only differences are passed on. If objects 0 and 1 are selected and the rows now mark 1 and
    // 2, object 0 is deselected, object 2 selected and object 1 left alone, so listeners hear of
    // two changes.
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const bool selected = i < list_->GetCount() && list_->IsSelected(int(i));
        if (objects[i]->IsSelected() == selected) continue;
        // Has to be set before Select, whose notification comes back into OnUpdate during the
        // call. Otherwise UpdateMarks would copy the half-updated objects over the rows that the
        // user has just chosen.
        handled_ = objects[i];
        objects[i]->Select(selected);  // tells every listener; this panel ignores the handled object
    }
    // Left set, it would make OnUpdate ignore later changes to the last object.
    handled_ = nullptr;
    list->UnlockList();
    // Called directly because the suppressed notifications don't reach UpdateMarks, which would
    // otherwise refresh the button.
    UpdateDeleteButton();
}
