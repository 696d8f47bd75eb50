/*
 * Parses a filter's XML description and turns it into a panel of controls bound to the filter's
 * parameters. Load comes first and sets both the document and the id that prefixes parameter
 * names; BuildPanel then passes the description element to the registry, whose handlers create
 * their children through the same registry. Handlers reach the builder through the context to bind
 * parameters, connect events and report problems. While a panel is being filled, building_ points
 * at it, so that it records its bindings and can release them when destroyed.
 */
#include "filter_host/XMLUIBuilder.h"

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/sizer.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <cstdio>

#include "controls/Localization.h"
#include "core/DynamicParameters.h"
#include "filter_host/FilterPictures.h"
#include "filter_host/IPMHostFilterControlPointArea.h"
#include "filter_host/PanelPictures.h"
#include "preview/ControlPointType.h"

// ---- Handler base ----

XMLUIItemPtr IPMHostXMLBase::Create(wxXmlNode*, const XMLUIBuildContext&) { return nullptr; }
void IPMHostXMLBase::PostCreate(wxXmlNode*, const XMLUIPostCreateContext&) {}

wxString IPMHostXMLBase::MakeParameterName(const XMLUIBuildContext& c, const wxString& control) {
    return c.builder->MakeParameterName(control);
}
wxString IPMHostXMLBase::Localize(const wxString& text) { return Translate(text); }
wxBitmap IPMHostXMLBase::GetBitmapParameter(const XMLUIBuildContext& c, const wxString& image) {
    return c.builder->GetParameters().GetBitmap(MakeParameterName(c, image));
}
void IPMHostXMLBase::BindControl(const XMLUIBuildContext& c, int id, wxEventType type) {
    c.builder->BindControl(c.parent, id, type);
}
void IPMHostXMLBase::MapControl(const XMLUIBuildContext& c, int id, const wxString& parameter) {
    c.builder->MapControlToParameter(id, parameter);
}
void IPMHostXMLBase::BindParameter(const XMLUIBuildContext& c, const wxString& parameter,
                                   DynamicControlInterface* control) {
    c.builder->BindParameter(parameter, control);
}
DynamicParameters& IPMHostXMLBase::GetParameters(const XMLUIBuildContext& c) { return c.builder->GetParameters(); }
// Containers recurse through here: the child goes back to the registry, which picks its handler by
// element name.
XMLUIItemPtr IPMHostXMLBase::CreateChild(const XMLUIBuildContext& c, wxXmlNode* node) {
    return c.registry->CreateItem(node, c);
}
void IPMHostXMLBase::PostCreateChild(const XMLUIPostCreateContext& c, wxXmlNode* node) {
    c.registry->PostCreate(node, c);
}
void IPMHostXMLBase::Warn(const XMLUIBuildContext& c, const wxString& text) { c.builder->Warn(text); }

// ---- Registry ----

void IPMHostXMLList::Register(std::unique_ptr<IPMHostXMLBase> handler) {
    if (!handler) return;
    for (const auto& h : handlers_)
        if (h.get() == handler.get()) return;
    handlers_.push_back(std::move(handler));
}

// Handlers are asked in the order of registration, so when two accept the same name the earlier
// one wins.
IPMHostXMLBase* IPMHostXMLList::FindHandler(const wxString& element) const {
    for (const auto& h : handlers_)
        if (h->CanHandle(element)) return h.get();
    return defaultHandler_;
}

XMLUIItemPtr IPMHostXMLList::CreateItem(wxXmlNode* node, const XMLUIBuildContext& context) const {
    // Text and comment nodes between elements end here silently; an element without a handler is
    // worth a warning.
    if (node == nullptr || node->GetType() != wxXML_ELEMENT_NODE) return nullptr;
    IPMHostXMLBase* handler = FindHandler(node->GetName());
    if (handler == nullptr) {
        context.builder->Warn(wxString::Format("no handler for the element \"%s\"", node->GetName()));
        return nullptr;
    }
    return handler->Create(node, context);
}

void IPMHostXMLList::PostCreate(wxXmlNode* node, const XMLUIPostCreateContext& context) const {
    if (node == nullptr || node->GetType() != wxXML_ELEMENT_NODE) return;
    if (IPMHostXMLBase* handler = FindHandler(node->GetName())) handler->PostCreate(node, context);
}

// ---- The built panel ----

FilterPanel::FilterPanel(wxWindow* parent, const wxString& name, DynamicParameters* parameters)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, name),
      parameters_(parameters) {}

FilterPanel::~FilterPanel() {
    // The parameters hold bare pointers to the controls, which die with this panel.
    if (parameters_ == nullptr) return;
    // This body runs before the wxWindow base destructor deletes the child controls, so each
    // binding is released while its control still exists.
    for (const wxString& name : bindings_) parameters_->UnbindControl(name);
}

// ---- Builder ----

XMLUIBuilder::XMLUIBuilder(wxEvtHandler* sink, Callback callback, ControlParamNameMap& names,
                           DynamicParameters& parameters, OverlayListArray* overlayLists)
    : registry_(std::make_unique<IPMHostXMLList>()),
      sink_(sink),
      callback_(callback),
      names_(names),
      parameters_(parameters),
      overlayLists_(overlayLists) {
    RegisterStandardHandlers(*registry_);
    // Filters publish their panel pictures as module bitmaps; the panels draw toolkit ones.
    InstallPanelBitmapConverter();
}

XMLUIBuilder::~XMLUIBuilder() { Unload(); }

void XMLUIBuilder::Load(wxInputStream& stream, const wxString& filterId) {
    // The old document goes before parsing starts, so nodes taken from it are invalid from here
    // on.
    document_.reset();
    auto document = std::make_unique<wxXmlDocument>();
    bool ok;
    {
        wxLogNull quiet;  // the XML library's own complaint would be a dialog
        ok = document->Load(stream, "UTF-8");
    }
    if (!ok || document->GetRoot() == nullptr) {
        Warn(wxString::Format("the panel description of %s does not parse", filterId));
        // A failed parse may leave a partial tree, so an empty document takes its place. The
        // filter id below is stored either way.
        document = std::make_unique<wxXmlDocument>();
    }
    document_ = std::move(document);
    filterId_ = filterId;
}

void XMLUIBuilder::LoadText(const wxString& description, const wxString& filterId) {
    // The memory stream reads straight from this buffer without copying it, so the buffer must
    // outlive the Load call. The length is in bytes, not characters.
    const wxScopedCharBuffer utf8 = description.utf8_str();
    wxMemoryInputStream stream(utf8.data(), utf8.length());
    Load(stream, filterId);
}

// Panels already built keep working, since they store full parameter names. Names made after this
// have no prefix: "radius" becomes ".radius".
void XMLUIBuilder::Unload() {
    document_.reset();
    filterId_.clear();
}

// Looks at the root's direct children only, matches the name case-sensitively and returns the
// first hit. The node belongs to document_ and dies with the next Load or Unload.
wxXmlNode* XMLUIBuilder::FindUIDescription() const {
    if (!document_ || document_->GetRoot() == nullptr) return nullptr;
    for (wxXmlNode* c = document_->GetRoot()->GetChildren(); c != nullptr; c = c->GetNext())
        if (c->GetType() == wxXML_ELEMENT_NODE && c->GetName() == "uidescription") return c;
    return nullptr;
}

wxXmlNode* XMLUIBuilder::FindCPDescription() const {
    if (!document_ || document_->GetRoot() == nullptr) return nullptr;
    for (wxXmlNode* c = document_->GetRoot()->GetChildren(); c != nullptr; c = c->GetNext())
        if (c->GetType() == wxXML_ELEMENT_NODE && c->GetName() == "cpdescription") return c;
    return nullptr;
}

bool XMLUIBuilder::HasCPDescription() const { return FindCPDescription() != nullptr; }

// The filterId argument picks the pictures and the window name; parameter names use the id given
// to Load, so both should name the same filter. Null comes back when there is no description or it
// yields no sizer.
wxPanel* XMLUIBuilder::BuildPanel(wxWindow* parent, int filterIndex, const wxString& filterId) {
    wxXmlNode* description = FindUIDescription();
    if (description == nullptr) return nullptr;
    // The filter's combobox pictures are painted before its panel first shows them.
    if (EnsureFilterPictures(filterId.ToStdString()) > 0) RefreshConvertedBitmaps();

    // The part after the last colon names the window: "a::Blur" gives "Blur:Panel". An id without
    // a colon is used whole.
    const wxString name = filterId.AfterLast(':') + ":Panel";
    auto* panel = new FilterPanel(parent, name, &parameters_);
    // The previous value is put back on both ways out, so a build started inside another one does
    // not steal the outer panel's later bindings. It must be set before CreateItem, or the
    // controls' bindings would go unrecorded.
    FilterPanel* outer = building_;
    building_ = panel;
    XMLUIBuildContext context{this, registry_.get(), panel, wxString()};
    XMLUIItemPtr item = registry_->CreateItem(description, context);
    if (!item || item->sizer == nullptr) {
        building_ = outer;
        // Deleting the panel also removes controls made before the failure and releases their
        // bindings.
        delete panel;
        return nullptr;
    }
    // The panel takes over the sizer here; the layout record only pointed at it and can be
    // dropped.
    panel->SetSizer(item->sizer, true);
    // A filter without control-point types of its own gets the standard control-point panel.
    if (FindCPDescription() == nullptr) {
        auto* area = new IPMHostFilterControlPointArea(panel, wxID_ANY, context, wxDefaultPosition, wxDefaultSize,
                                                       wxTAB_TRAVERSAL, "ControlPointArea", &parameters_,
                                                       overlayLists_, filterIndex);
        item->sizer->Add(area, 0, wxEXPAND);
    }
    building_ = outer;
    return panel;
}

// With a description of its own, the filter's handlers fill the map through PostCreate; otherwise
// the map gets the single entry "selection".
void XMLUIBuilder::RegisterControlPointTypes(ControlPointTypeMap* types) {
    if (types == nullptr) return;
    if (wxXmlNode* cp = FindCPDescription()) {
        XMLUIPostCreateContext context{this, registry_.get(), types};
        registry_->PostCreate(cp, context);
        return;
    }
    (*types)["selection"] = GetSelectionControlPointType();
}

// With the loaded id "a::Blur", the control "radius" gives "a::Blur.radius".
wxString XMLUIBuilder::MakeParameterName(const wxString& control) const { return filterId_ + "." + control; }

void XMLUIBuilder::MapControlToParameter(int id, const wxString& parameter) { names_[id] = parameter; }

void XMLUIBuilder::BindControl(wxWindow* parent, int id, wxEventType type) {
    if (sink_ == nullptr || callback_ == nullptr || parent == nullptr) return;
    // Command events travel from a control up to its parent, so connecting on the parent with the
    // control's id catches them.
    parent->Connect(id, type, callback_, nullptr, sink_);
}

void XMLUIBuilder::BindParameter(const wxString& parameter, DynamicControlInterface* control) {
    parameters_.BindControl(parameter, control, false);
    // Outside BuildPanel no panel records the binding, and the caller has to release it before the
    // control dies.
    if (building_ != nullptr) building_->AddBinding(parameter);
}

void XMLUIBuilder::Warn(const wxString& text) {
    warnings_.push_back(text);
    std::fprintf(stderr, "XMLUIBuilder: %s\n", static_cast<const char*>(text.utf8_str()));
}
