// Builds a filter's parameter panel from its XML description. The builder knows no element
// itself: a registry of element handlers, one per element name, makes each element's
// controls and hands back a small layout record; the container elements arrange those.
// Every control is bound to the filter's parameter named by the class id, a dot and the
// control's name, so parameter writes move the control and the control's events reach the
// main window's one control callback.
#pragma once

#include <wx/event.h>
#include <wx/panel.h>
#include <wx/string.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "preview/ControlPointType.h"  // ControlPointTypeMap: a filter's types by name

class DynamicControlInterface;
class DynamicParameters;
class IPMHostXMLList;
class PreviewChildObjectList;
class XMLUIBuilder;
class wxBitmap;
class wxInputStream;
class wxSizer;
class wxStaticText;
class wxWindow;
class wxXmlDocument;
class wxXmlNode;

// Control window id -> parameter name; operator[] of a missing id inserts an empty name.
using ControlParamNameMap = std::unordered_map<int, wxString>;
// The main window's overlay lists, one per filter list index.
using OverlayListArray = std::vector<PreviewChildObjectList*>;


// The layout record of one built element.
struct XMLUIItem {
    // Grow flags.
    static constexpr int kGrowHorizontal = 4, kGrowVertical = 8;
    // Stacking hints.
    static constexpr int kStackRows = 8, kStackColumns = 4;
    // Placement bit: a row puts a stretching spacer before the item.
    static constexpr int kPushRight = 512;

    int leadingMargin = 0;   // room the item already leaves at its left edge
    int trailingMargin = 0;  // the same at its right edge
    wxWindow* window = nullptr;
    wxSizer* sizer = nullptr;  // used when window is null
    int stackingHint = 0;
    int placement = 0;  // sizer alignment bits, plus kPushRight
    int grow = 0;
};
using XMLUIItemPtr = std::unique_ptr<XMLUIItem>;

// What every handler's Create receives; containers copy and change it.
struct XMLUIBuildContext {
    XMLUIBuilder* builder = nullptr;
    IPMHostXMLList* registry = nullptr;
    wxWindow* parent = nullptr;
    wxString tooltip;  // from an enclosing "control" element
};

// What every handler's PostCreate receives.
struct XMLUIPostCreateContext {
    XMLUIBuilder* builder = nullptr;
    IPMHostXMLList* registry = nullptr;
    ControlPointTypeMap* types = nullptr;
};

// The base of every element handler. Handlers keep no state between elements.
class IPMHostXMLBase {
public:
    virtual ~IPMHostXMLBase() = default;
    virtual bool CanHandle(const wxString& element) const = 0;
    virtual XMLUIItemPtr Create(wxXmlNode* node, const XMLUIBuildContext& context);
    virtual void PostCreate(wxXmlNode* node, const XMLUIPostCreateContext& context);

protected:
    // The filter id, ".", the control name.
    static wxString MakeParameterName(const XMLUIBuildContext& c, const wxString& control);
    static wxString Localize(const wxString& text);
    // The picture the filter stored under the parameter of that name (null bitmap when none).
    static wxBitmap GetBitmapParameter(const XMLUIBuildContext& c, const wxString& image);
    static void BindControl(const XMLUIBuildContext& c, int id, wxEventType type);
    static void MapControl(const XMLUIBuildContext& c, int id, const wxString& parameter);
    // Binds the control to the parameter (created as int 0 when missing) and records the
    // binding, so the panel lets go of it when destroyed.
    static void BindParameter(const XMLUIBuildContext& c, const wxString& parameter, DynamicControlInterface* control);
    static DynamicParameters& GetParameters(const XMLUIBuildContext& c);
    static XMLUIItemPtr CreateChild(const XMLUIBuildContext& c, wxXmlNode* node);
    static void PostCreateChild(const XMLUIPostCreateContext& c, wxXmlNode* node);
    // Tells the builder what an element lacked; the element is left out.
    static void Warn(const XMLUIBuildContext& c, const wxString& text);
};

// The handlers of single controls.
class IPMHostXMLControlBase : public IPMHostXMLBase {};

// The registry of element handlers; owns them.
class IPMHostXMLList {
public:
    IPMHostXMLList() = default;
    IPMHostXMLList(const IPMHostXMLList&) = delete;
    IPMHostXMLList& operator=(const IPMHostXMLList&) = delete;

    // Appends the handler unless it is registered already.
    void Register(std::unique_ptr<IPMHostXMLBase> handler);
    // The first handler accepting the name, else the default handler (none in this system).
    IPMHostXMLBase* FindHandler(const wxString& element) const;
    XMLUIItemPtr CreateItem(wxXmlNode* node, const XMLUIBuildContext& context) const;
    void PostCreate(wxXmlNode* node, const XMLUIPostCreateContext& context) const;
    std::size_t GetCount() const { return handlers_.size(); }

private:
    std::vector<std::unique_ptr<IPMHostXMLBase>> handlers_;
    IPMHostXMLBase* defaultHandler_ = nullptr;
};

// Registers the 24 handlers of this system, in their order.
void RegisterStandardHandlers(IPMHostXMLList& registry);

// The panel BuildPanel makes: a plain panel that lets go of its parameter bindings when it
// is destroyed, so a later parameter write never reaches a destroyed control.
class FilterPanel : public wxPanel {
public:
    FilterPanel(wxWindow* parent, const wxString& name, DynamicParameters* parameters);
    ~FilterPanel() override;
    void AddBinding(const wxString& parameter) { bindings_.push_back(parameter); }
    const std::vector<wxString>& GetBindings() const { return bindings_; }

private:
    DynamicParameters* parameters_;
    std::vector<wxString> bindings_;
};

class XMLUIBuilder {
public:
    using Callback = wxObjectEventFunction;

    // Without sink or callback the controls are bound to their parameters but their events
    // reach nobody. The overlay lists may be null (the control-point panel then listens to
    // nothing).
    XMLUIBuilder(wxEvtHandler* sink, Callback callback, ControlParamNameMap& names, DynamicParameters& parameters,
                 OverlayListArray* overlayLists);
    ~XMLUIBuilder();
    XMLUIBuilder(const XMLUIBuilder&) = delete;
    XMLUIBuilder& operator=(const XMLUIBuilder&) = delete;

    // Parses the stream as UTF-8; a description that does not parse is reported and leaves
    // no root (BuildPanel then answers null).
    void Load(wxInputStream& stream, const wxString& filterId);
    void LoadText(const wxString& description, const wxString& filterId);
    wxPanel* BuildPanel(wxWindow* parent, int filterIndex, const wxString& filterId);
    bool HasCPDescription() const;
    void RegisterControlPointTypes(ControlPointTypeMap* types);
    void Unload();

    wxXmlNode* FindUIDescription() const;
    wxXmlNode* FindCPDescription() const;

    wxString MakeParameterName(const wxString& control) const;
    void MapControlToParameter(int id, const wxString& parameter);
    void BindControl(wxWindow* parent, int id, wxEventType type);
    // Binds and records the binding on the panel being built.
    void BindParameter(const wxString& parameter, DynamicControlInterface* control);
    DynamicParameters& GetParameters() const { return parameters_; }
    const wxString& GetFilterId() const { return filterId_; }
    OverlayListArray* GetOverlayLists() const { return overlayLists_; }
    ControlParamNameMap& GetNameMap() const { return names_; }
    IPMHostXMLList& GetRegistry() const { return *registry_; }

    // What descriptions lacked, one line each, since the builder was made (also written
    // to the standard error stream). A sound description adds none.
    void Warn(const wxString& text);
    const std::vector<wxString>& GetWarnings() const { return warnings_; }

private:
    std::unique_ptr<IPMHostXMLList> registry_;
    std::unique_ptr<wxXmlDocument> document_;
    wxEvtHandler* sink_;
    Callback callback_;
    ControlParamNameMap& names_;
    DynamicParameters& parameters_;
    OverlayListArray* overlayLists_;
    wxString filterId_;
    FilterPanel* building_ = nullptr;  // the panel BuildPanel is filling
    std::vector<wxString> warnings_;
};
