// The container elements of a panel description and the control-point type elements.
#include <wx/bookctrl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/xml/xml.h>

#include "controls/IconicComboBox.h"
#include "controls/Notebook.h"
#include "controls/TabControl.h"
#include "controls/Twirler.h"
#include "core/DynamicParameters.h"
#include "filter_host/XMLUIElements.h"
#include "filter_host/XMLUILayout.h"
#include "filter_host/XMLUIReaders.h"
#include "preview/ControlPointType.h"

namespace {

// The children's items in document order; comments and children without an item drop out.
std::vector<XMLUIItemPtr> CreateChildren(const XMLUIBuildContext& c, wxXmlNode* node) {
    // The loop takes elements alone, and a null result from CreateItem is skipped, so the layout
    // functions get no null entries. A container whose children all drop out hands them an empty
    // list.
    std::vector<XMLUIItemPtr> items;
    for (wxXmlNode* child = node->GetChildren(); child != nullptr; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE) continue;
        if (XMLUIItemPtr item = c.registry->CreateItem(child, c)) items.push_back(std::move(item));
    }
    return items;
}

// Wraps a finished layout as an item with the page margins on both sides, growing horizontally.
// Callers pass either a window or a sizer; if a window is given it wins and the sizer pointer is
// dropped without being deleted, so a sizer must not be passed along with it.
XMLUIItemPtr PageItem(wxWindow* window, wxSizer* sizer) {
    auto item = std::make_unique<XMLUIItem>();
    item->leadingMargin = item->trailingMargin = xmlui::kSideMargin;
    item->window = window;
    item->sizer = window != nullptr ? nullptr : sizer;
    item->grow = XMLUIItem::kGrowHorizontal;
    return item;
}

// A panel whose children are laid out as a page.
wxPanel* MakePage(const XMLUIBuildContext& c, wxWindow* parent, wxXmlNode* node, const wxString& name) {
    // The panel has to exist before the children are built, because the copied context makes it
    // their parent. SetSizer then hands the panel ownership of the page's sizer, which LayoutPage
    // supplies even for an element without children.
    auto* panel = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, name);
    XMLUIBuildContext inner = c;
    inner.parent = panel;
    panel->SetSizer(xmlui::LayoutPage(CreateChildren(inner, node)), true);
    return panel;
}

using xmlui::Is;
using xmlui::IsNoCase;

}  // namespace

bool IPMHostXMLUIDescription::CanHandle(const wxString& e) const { return Is(e, "uidescription"); }
// Makes no window of its own: the children are created directly under the caller's parent, and the
// item carries a bare sizer. That is the difference from "tabpage", whose item has a window.
XMLUIItemPtr IPMHostXMLUIDescription::Create(wxXmlNode* node, const XMLUIBuildContext& c) {
    return PageItem(nullptr, xmlui::LayoutPage(CreateChildren(c, node)));
}

bool IPMHostXMLRow::CanHandle(const wxString& e) const { return Is(e, "row"); }
// Without usable children this returns null, and CreateChildren of the enclosing element then
// leaves the row out.
XMLUIItemPtr IPMHostXMLRow::Create(wxXmlNode* node, const XMLUIBuildContext& c) {
    return xmlui::LayoutRow(CreateChildren(c, node));
}

bool IPMHostXMLCol::CanHandle(const wxString& e) const { return Is(e, "col"); }
XMLUIItemPtr IPMHostXMLCol::Create(wxXmlNode* node, const XMLUIBuildContext& c) {
    return xmlui::LayoutColumn(CreateChildren(c, node));
}

bool IPMHostXMLGrid::CanHandle(const wxString& e) const { return Is(e, "grid"); }
XMLUIItemPtr IPMHostXMLGrid::Create(wxXmlNode* node, const XMLUIBuildContext& c) {
    // A missing or malformed count becomes 0 instead of an error. With cols="2x", StrictInt gives
    // nothing, cols is 0, and LayoutGrid falls back to one column.
    const int rows = xmlui::StrictInt(xmlui::Attribute(node, "rows")).value_or(0);
    const int cols = xmlui::StrictInt(xmlui::Attribute(node, "cols")).value_or(0);
    return xmlui::LayoutGrid(CreateChildren(c, node), rows, cols);
}

bool IPMHostXMLControl::CanHandle(const wxString& e) const { return Is(e, "control"); }
XMLUIItemPtr IPMHostXMLControl::Create(wxXmlNode* node, const XMLUIBuildContext& c) {
    // The copy keeps the parent but replaces the tooltip, also when the attribute is missing: the
    // children then see an empty tooltip, not one inherited from further out.
    XMLUIBuildContext inner = c;
    inner.tooltip = xmlui::Attribute(node, "tooltip");
    XMLUIItemPtr last;
    for (wxXmlNode* child = node->GetChildren(); child != nullptr; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE) continue;
        // Earlier children are still built (their windows stay in the window tree); the
        // last one's item counts, and an earlier item's unused sizer goes.
        XMLUIItemPtr item = c.registry->CreateItem(child, inner);
        // An item that holds a window leaves it to the window tree, but a bare sizer has no other
        // owner yet, so it is deleted before the pointer to it is overwritten. If the final child
        // makes no item, the result is null even when earlier children made one.
        if (last && last->window == nullptr) delete last->sizer;
        last = std::move(item);
    }
    return last;
}

bool IPMHostXMLTab::CanHandle(const wxString& e) const { return Is(e, "tab"); }
// The first element child selects the form and the ones after it are pages. A "twirlercontrol"
// gives a twirler with up to two pages; any other name goes on to CreateSelectorForm with the same
// child list and parameter name.
XMLUIItemPtr IPMHostXMLTab::Create(wxXmlNode* node, const XMLUIBuildContext& c) {
    const std::vector<wxXmlNode*> children = xmlui::ElementChildren(node);
    if (children.empty()) {
        Warn(c, "a tab without children makes no item");
        return nullptr;
    }
    const wxString parameter = MakeParameterName(c, xmlui::Attribute(node, "name"));
    wxXmlNode* selector = children.front();
    if (selector->GetName() == "twirlercontrol") {
        // The second child is the page shown when open, and the last child the page shown when
        // closed, provided there are at least three. With two children there is no closed page;
        // with four, the third is not built.
        wxXmlNode* openNode = children.size() > 1 ? children[1] : nullptr;
        wxXmlNode* closedNode = children.size() > 2 ? children.back() : nullptr;
        const int id = wxWindow::NewControlId();
        auto* twirler = new Twirler(c.parent, id, xmlui::kSideMargin, xmlui::kSideMargin);
        XMLUIBuildContext inner = c;
        // The pages must be created as children of the twirler that shows and hides them, so the
        // twirler is made before them and takes the place of the parent in the context.
        inner.parent = twirler;
        // Builds one page and returns its window, or null when the page is absent, makes no item
        // or is a bare sizer. Both results may therefore be null when they reach Build.
        auto windowOf = [&](wxXmlNode* page) -> wxWindow* {
            if (page == nullptr) return nullptr;
            XMLUIItemPtr item = c.registry->CreateItem(page, inner);
            if (!item) return nullptr;
            if (item->window != nullptr) return item->window;
            // Only a window can be shown and hidden as a page.
            Warn(c, "a twirler page is not a window");
            delete item->sizer;
            return nullptr;
        };
        wxWindow* open = windowOf(openNode);
        wxWindow* closed = windowOf(closedNode);
        bool isOpen = false;
        GetParameters(c).ReadBool(parameter + ".open", &isOpen);
        MapControl(c, id, parameter);
        BindControl(c, id, wxEVT_NOTEBOOK_PAGE_CHANGED);
        twirler->Build(Localize(xmlui::Attribute(selector, "title")), open, closed, false, isOpen, true);
        return PageItem(twirler, nullptr);
    }
    // The selector forms (tab strip, combo box) page through a notebook.
    return CreateSelectorForm(node, c, children, parameter);
}

bool IPMHostXMLTabPage::CanHandle(const wxString& e) const { return Is(e, "tabpage"); }
// The page gets a panel, so its item has a window. The "tab" element depends on this, since both
// of its forms turn away pages that are bare sizers.
XMLUIItemPtr IPMHostXMLTabPage::Create(wxXmlNode* node, const XMLUIBuildContext& c) {
    return PageItem(MakePage(c, c.parent, node, "tabpage"), nullptr);
}

bool IPMHostXMLTwirler::CanHandle(const wxString& e) const { return Is(e, "twirler"); }
// A standalone twirler has an open page and no closed one. Unlike the twirler form of "tab", it
// starts closed each time: its state is not read from a parameter, and its id is neither mapped
// nor bound.
XMLUIItemPtr IPMHostXMLTwirler::Create(wxXmlNode* node, const XMLUIBuildContext& c) {
    const int id = wxWindow::NewControlId();
    auto* twirler = new Twirler(c.parent, id, xmlui::kSideMargin, xmlui::kSideMargin);
    wxPanel* page = MakePage(c, twirler, node, "panel");
    twirler->Build(Localize(xmlui::Attribute(node, "title")), page, nullptr, false, false, true);
    return PageItem(twirler, nullptr);
}

// ---- Control-point types ----

bool IPMHostXMLCPDescription::CanHandle(const wxString& e) const { return IsNoCase(e, "cpdescription"); }
// Makes no windows; it passes each element child on, so that the "cptype" elements inside get
// their own PostCreate.
void IPMHostXMLCPDescription::PostCreate(wxXmlNode* node, const XMLUIPostCreateContext& c) {
    for (wxXmlNode* child : xmlui::ElementChildren(node)) PostCreateChild(c, child);
}

bool IPMHostXMLCPType::CanHandle(const wxString& e) const { return IsNoCase(e, "cptype"); }
// Builds one control-point type from its sliders and files it under its name in the caller's map.
// Without a map there is nowhere to put it, so nothing is read.
void IPMHostXMLCPType::PostCreate(wxXmlNode* node, const XMLUIPostCreateContext& c) {
    if (c.types == nullptr) return;
    const wxString name = xmlui::Attribute(node, "name");
    auto type = std::make_unique<ControlPointType>(name, xmlui::Attribute(node, "tooltip"));
    // The parent is null because no window is created here; AddSlider needs the context for the
    // builder and for warnings.
    const XMLUIBuildContext build{c.builder, c.registry, nullptr, wxString()};
    // Goes down through nested advanced blocks without recursion. For slider A, an advanced block
    // holding B and C, then slider D, the type gets A, a call to UpdateSliderCount, then B and C;
    // D is skipped. UpdateSliderCount must run before the inner sliders are added, so that it sees
    // just the ones in front of the block.
    wxXmlNode* walk = node;
    bool again = true;
    while (again) {
        again = false;
        for (wxXmlNode* child : xmlui::ElementChildren(walk)) {
            if (child->GetName() == "cpslider") {
                AddSlider(build, *type, child);
            } else if (child->GetName() == "cpadvanced") {
                // The walk goes on inside; what follows the advanced block is not read.
                type->UpdateSliderCount();
                walk = child;
                again = true;
                // Leaves the list of the outer children; the while loop then starts afresh with
                // the children of the advanced block.
                break;
            }
        }
    }
    // The reference lets one lookup serve both the test and the store; a new name starts as null.
    // A second type of the same name replaces the first, which is deleted unless it is the shared
    // selection type that GetSelectionControlPointType hands out. After release() the map's raw
    // pointer is the one holding the new type.
    ControlPointType*& slot = (*c.types)[name];
    if (slot != nullptr && slot != GetSelectionControlPointType()) delete slot;
    slot = type.release();
}

// Chooses among four calls: a text or an icon slider, each with or without a proposed range. A
// non-empty label decides for text, even if the element also names an image.
void IPMHostXMLCPType::AddSlider(const XMLUIBuildContext& c, ControlPointType& type, wxXmlNode* node) {
    const xmlui::CPSliderSpec s = xmlui::ReadCPSlider(node);
    // Equal ends can come from the defaults as well as from the description: a lone maximum of 0
    // is given the minimum 2 * 0 = 0, and the slider is left out here.
    if (!s.RangeUsable()) {
        Warn(c, wxString::Format("the control-point slider \"%s\" has no range and is left out", s.name));
        return;
    }
    const int integer = s.integerValues ? 1 : 0;
    if (!s.label.empty()) {
        if (s.proposed)
            type.AddSliderWithProposedRange(s.name, s.label, s.tooltip, s.minimum, s.maximum, s.minProposed,
                                            s.maxProposed, s.unit, s.minDescription, s.maxDescription, integer,
                                            s.increment);
        else
            type.AddSlider(s.name, s.label, s.tooltip, s.minimum, s.maximum, s.unit, s.minDescription,
                           s.maxDescription, integer, s.increment);
        return;
    }
    // Reached when the label is empty. The image text is a parameter name, not a file:
    // MakeParameterName completes it and the bitmap is fetched from the parameters.
    const wxImage icon = c.builder->GetParameters().GetBitmap(c.builder->MakeParameterName(s.image)).ConvertToImage();
    if (s.proposed)
        type.AddIconSliderWithProposedRange(s.name, icon, s.tooltip, s.minimum, s.maximum, s.minProposed,
                                            s.maxProposed, s.unit, s.minDescription, s.maxDescription, integer,
                                            s.increment);
    else
        type.AddIconSlider(s.name, icon, s.tooltip, s.minimum, s.maximum, s.unit, s.minDescription,
                           s.maxDescription, integer, s.increment);
}

// Builds the selector first and the notebook second, because the notebook needs the selector at
// construction; the pages come last, as children of the notebook. The result is a vertical box
// with the selector above the notebook, returned as a bare sizer.
XMLUIItemPtr IPMHostXMLTab::CreateSelectorForm(wxXmlNode*, const XMLUIBuildContext& c,
                                               const std::vector<wxXmlNode*>& children, const wxString& parameter) {
    wxXmlNode* first = children.front();
    const wxString& form = first->GetName();
    std::vector<wxString> labels;
    NotebookControlInterface* selector = nullptr;
    IconicComboBox* comboSelector = nullptr;
    // The selector and the notebook share this id, and in the combo box form it is also the id
    // mapped to the parameter.
    const int id = wxWindow::NewControlId();
    // The page to open, counted from 0. The tab strip form leaves it at 0; the combo box form may
    // replace it with the stored value.
    int selected = 0;
    auto* box = new xmlui::Box(wxVERTICAL);
    if (form == "tabcontrol") {
        for (wxXmlNode* label : xmlui::ElementChildren(first)) labels.push_back(xmlui::Attribute(label, "text"));
        auto* strip = new CenteredTabControl(c.parent, id, wxDefaultPosition, wxDefaultSize, 0);
        box->Add(strip, 0, wxEXPAND);
        // The same control is kept as the interface through which the notebook drives it, so the
        // code from the notebook on does not depend on the form, apart from the combo box's
        // binding at the end.
        selector = strip;
    } else if (form == "control" && !xmlui::ElementChildren(first).empty() &&
               xmlui::ElementChildren(first).front()->GetName() == "combobox") {
        for (wxXmlNode* label : xmlui::ElementChildren(xmlui::ElementChildren(first).front()))
            labels.push_back(xmlui::Attribute(label, "text"));
        auto* combo = new IconicComboBox(c.parent, id, wxString(), wxArrayString(), 3, true, "ComboboxCtrl");
        auto* row = new xmlui::Box(wxHORIZONTAL);
        row->AddStretchSpacer(1);
        row->Add(combo, 0, 0);  // centred by the spacers around it
        row->AddStretchSpacer(1);
        box->Add(row, 0, wxEXPAND);
        box->AddSpacer(15);
        MapControl(c, id, parameter);
        int stored = 0;
        // A parameter without a stored value is set to 0 here, so that it exists before the combo
        // box is bound to it below.
        if (GetParameters(c).ReadInt(parameter, &stored))
            selected = stored;
        else
            GetParameters(c).SetInt(parameter, 0, false);  // no items yet: the first page
        selector = combo;
        comboSelector = combo;
    } else {
        // A tab of none of the known forms would have pages without labels: it makes no item.
        delete box;
        Warn(c, wxString::Format("a tab whose first child is \"%s\" makes no item", form));
        return nullptr;
    }
    auto* notebook = new Notebook(c.parent, selector, id);
    box->Add(notebook, 1, wxEXPAND);
    XMLUIBuildContext inner = c;
    inner.parent = notebook;
    for (std::size_t k = 1; k < children.size(); ++k) {
        // Counts children, not pages added, so a skipped child does not shift the labels. If the
        // second page makes no item, the third still has position 2 and takes labels[2].
        const int position = static_cast<int>(k - 1);
        XMLUIItemPtr page = c.registry->CreateItem(children[k], inner);
        if (!page) continue;
        if (page->window == nullptr) {
            // Only windows can be pages; a bare sizer's windows stay where they are.
            Warn(c, "a notebook page is not a window");
            delete page->sizer;
            continue;
        }
        // Pages beyond the labels get empty labels.
        const wxString label =
            static_cast<std::size_t>(position) < labels.size() ? Localize(labels[static_cast<std::size_t>(position)])
                                                               : wxString();
        notebook->AddPage(page->window, label, position == selected);
    }
    if (comboSelector != nullptr) {
        // The combo box has its items now: it shows the stored page and follows the parameter.
        if (selected >= 0 && selected < notebook->GetPageCount()) comboSelector->SetSelection(selected);
        BindParameter(c, parameter, comboSelector);
        BindControl(c, id, wxEVT_COMBOBOX);
    }
    return PageItem(nullptr, box);
}

// The registry takes ownership of each handler. The containers in this file build their children
// through the same registry, so an element registered here can be used at whatever depth it is
// nested.
void RegisterStandardHandlers(IPMHostXMLList& registry) {
    registry.Register(std::make_unique<IPMHostXMLUIDescription>());
    registry.Register(std::make_unique<IPMHostXMLRow>());
    registry.Register(std::make_unique<IPMHostXMLCol>());
    registry.Register(std::make_unique<IPMHostXMLGrid>());
    registry.Register(std::make_unique<IPMHostXMLControl>());
    registry.Register(std::make_unique<IPMHostXMLTab>());
    registry.Register(std::make_unique<IPMHostXMLTabPage>());
    registry.Register(std::make_unique<IPMHostXMLTwirler>());
    registry.Register(std::make_unique<IPMHostXMLControlLabel>());
    registry.Register(std::make_unique<IPMHostXMLControlImageLabel>());
    registry.Register(std::make_unique<IPMHostXMLControlComment>());
    registry.Register(std::make_unique<IPMHostXMLControlCombobox>());
    registry.Register(std::make_unique<IPMHostXMLControlHistogram>());
    registry.Register(std::make_unique<IPMHostXMLControlSlider>());
    registry.Register(std::make_unique<IPMHostXMLControlButton>());
    registry.Register(std::make_unique<IPMHostXMLControlTextbox>());
    registry.Register(std::make_unique<IPMHostXMLControlEyedropper>());
    registry.Register(std::make_unique<IPMHostXMLControlColorpicker>());
    registry.Register(std::make_unique<IPMHostXMLControlSplinecurve>());
    registry.Register(std::make_unique<IPMHostXMLControlCheckbox>());
    registry.Register(std::make_unique<IPMHostXMLControlListbox>());
    registry.Register(std::make_unique<IPMHostXMLControlCPButton>());
    registry.Register(std::make_unique<IPMHostXMLCPDescription>());
    registry.Register(std::make_unique<IPMHostXMLCPType>());
}
