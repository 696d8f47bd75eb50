// What the panel tests share: the toolkit started with skins and English texts, a
// parameter set with a filter instance that wrote its defaults, and a builder over them.
#pragma once

#include <wx/frame.h>
#include <wx/log.h>
#include <wx/xml/xml.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/DynamicParameters.h"
#include "filter_host/IPMHost.h"
#include "filter_host/XMLUIBuilder.h"
#include "filter_interface/FilterInterface.h"

namespace paneltest {

// Every class id the module registers, in registry order.
std::vector<std::string> AllClassIds();

// A filter made as the module manager makes one: its host over the set, its defaults written.
class FilterInstance {
public:
    FilterInstance(DynamicParameters& parameters, const std::string& classId);
    ~FilterInstance();
    FilterInstance(const FilterInstance&) = delete;
    FilterInstance& operator=(const FilterInstance&) = delete;
    std::string Description() const;
    bool ok() const { return filter_ != nullptr; }
    // Every parameter name (without the class id) the filter read so far: at creation,
    // and in the Prepare this runs.
    std::set<std::string> ReadByPrepare();
    // Whether the filter acts on a change of that int parameter: told of it, it reads or
    // writes some parameter (a twin slider, a preset).
    bool ActsOnChange(const std::string& name);

private:
    std::unique_ptr<IPMHost> host_;
    ParameterTable table_{};
    std::set<std::string> reads_;
    FilterInterface* filter_ = nullptr;
};

// Records the control events the builder routes to its sink.
class EventSink : public wxEvtHandler {
public:
    void OnControlEvent(wxEvent& event);
    struct Seen {
        int id;
        wxEventType type;
        wxString text;
        int value;
    };
    std::vector<Seen> events;
};

// A shown frame holding whatever a test builds, and a builder whose callback is the sink.
struct PanelFixture {
    PanelFixture();
    ~PanelFixture();
    // Loads the description under the class id and builds it into the frame.
    wxPanel* Build(const wxString& xml, const wxString& classId = "tlv3::Test");
    // A description of one uidescription holding `body`.
    static wxString Wrap(const wxString& body);
    // The window the name map records under that parameter name, or null.
    wxWindow* Mapped(const wxString& parameter) const;
    // One element made by its handler into the frame, under the class id "tlv3::Test",
    // for looking at its layout record.
    XMLUIItemPtr CreateItem(const wxString& element);
    int MappedId(const wxString& parameter) const;

    DynamicParametersHostIPM parameters;
    ControlParamNameMap names;
    EventSink sink;
    std::unique_ptr<XMLUIBuilder> builder;
    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
    std::vector<std::unique_ptr<wxXmlDocument>> documents;
};

}  // namespace paneltest
