/*
 * Sets up skins and texts for the panel tests, and lets them watch which parameters a filter
 * touches and which controls a description yields. A filter instance hands its filter a copy of
 * the host's parameter table whose replaced entries note the name and then forward the call to the
 * host's own table. The notes go through two file-wide pointers shared by all instances, so only
 * one recording can run at a time. The panel fixture feeds descriptions to a builder, which fills
 * the name map and sends control events to the sink.
 */
#include "PanelTestSupport.h"

#include <wx/mstream.h>
#include <wx/sizer.h>
#include <algorithm>
#include <wx/xml/xml.h>

#include "controls/Localization.h"
#include "controls/SkinArt.h"
#include "filter_interface/FilterRegistry.h"
#include "support/GuiTest.h"

namespace paneltest {

namespace {
const tlv::test::GuiStartHook start([] {
    SkinArt::Build();
    InitLocalization("en", "us", false);
    LoadLocalizationBuffer(GetBuiltInHostLocalization(), "@IPMHost");
    LoadLocalizationBuffer(GetBuiltInControlsLocalization(), "@CommonCtrl");
    unsigned length = 0;
    const char* space = nullptr;
    // The first call passes no buffer and only asks for the length; the second fills a string of
    // that size and also yields the namespace for the texts.
    GetLocalizationXml(nullptr, &length, nullptr);
    std::string text(length, '\0');
    if (GetLocalizationXml(text.data(), &length, &space) == 0) {
        // Loading starts at the first '<', so anything in front of the markup is skipped, and a
        // text without one is not loaded.
        const std::size_t at = text.find('<');
        if (at != std::string::npos) LoadLocalizationBuffer(text.c_str() + at, space);
    }
});
}  // namespace

std::vector<std::string> AllClassIds() {
    std::vector<std::string> ids;
    for (const FilterRegistryNode* n = GetModuleTable()->getinfo()->head; n != nullptr; n = n->next)
        ids.emplace_back(n->classId);
    return ids;
}

namespace {
// The filter's reads pass through these on their way to the host.
const ParameterTable* gHostTable = nullptr;
// Null means that no recording is running; calls are still forwarded then. A set keeps a name once
// however often it is used.
std::set<std::string>* gReads = nullptr;
void Note(const char* name) {
    if (gReads != nullptr && name != nullptr) gReads->insert(name);
}
// The table holds plain function pointers, which cannot carry state, so the entry to forward to is
// a template argument. Each instantiation is a function of its own: the one for setintpar notes
// the name, then calls the host's setintpar. Writes land in the same set as reads, which lets
// ActsOnChange see either.
template <auto Member, class... A>
int RecordedSet(HostInterface* h, const char* name, A... a) {
    Note(name);
    return (gHostTable->*Member)(h, name, a...);
}
template <auto Member, class... A>
int Recorded(HostInterface* h, const char* name, A... a) {
    Note(name);
    return (gHostTable->*Member)(h, name, a...);
}
}  // namespace

// The order matters: the host's table is remembered and copied before the interface is pointed at
// the copy, and all of this precedes createfilter, so that calls made during creation are noted.
// Entries not replaced keep going straight to the host. The interface holds the address of table_,
// so the instance must stay where it is.
FilterInstance::FilterInstance(DynamicParameters& parameters, const std::string& classId)
    : host_(std::make_unique<IPMHost>(nullptr, wxString::FromUTF8(classId), &parameters)) {
    HostInterface* h = host_->GetInterface();
    gHostTable = h->parameters;
    table_ = *h->parameters;
    table_.getintpar = &Recorded<&ParameterTable::getintpar, int*>;
    table_.getdoublepar = &Recorded<&ParameterTable::getdoublepar, double*>;
    table_.getboolpar = &Recorded<&ParameterTable::getboolpar, int*>;
    table_.getcolorpar = &Recorded<&ParameterTable::getcolorpar, double*>;
    table_.getpointpar = &Recorded<&ParameterTable::getpointpar, int*>;
    table_.getlutpar = &Recorded<&ParameterTable::getlutpar, LookupTable*>;
    table_.getbitmappar = &Recorded<&ParameterTable::getbitmappar, HBITMAP*>;
    table_.getstringpar = &Recorded<&ParameterTable::getstringpar, void*>;
    table_.setintpar = &RecordedSet<&ParameterTable::setintpar, int>;
    table_.setboolpar = &RecordedSet<&ParameterTable::setboolpar, int>;
    table_.setdoublepar = &RecordedSet<&ParameterTable::setdoublepar, double>;
    h->parameters = &table_;
    gReads = &reads_;
    filter_ = GetModuleTable()->createfilter(h, classId.c_str());
    gReads = nullptr;
}

// Reports a change that did not happen: a stored value of 5 is announced as going from 4 to 5. The
// value is fetched before recording starts, so that this read does not count. gReads is cleared
// before returning because it points at a local set. An unknown parameter or a missing filter
// gives false.
bool FilterInstance::ActsOnChange(const std::string& name) {
    int value = 0;
    if (filter_ == nullptr || host_->GetInt(name.c_str(), &value) != IPM_OK) return false;
    int old = value - 1;
    std::set<std::string> touched;
    gReads = &touched;
    NotifyRequest request{name.c_str(), &old, &value};
    (void)filter_->notify(filter_, &request);
    gReads = nullptr;
    return !touched.empty();
}

// Adds to the names noted at creation rather than starting afresh. The result of prepare is
// ignored, as only the names matter.
std::set<std::string> FilterInstance::ReadByPrepare() {
    if (filter_ == nullptr) return reads_;
    gReads = &reads_;
    PrepareRequest request{nullptr, 0, 1.0, 1, 0, 1, 0, 0};
    (void)filter_->prepare(filter_, &request);
    gReads = nullptr;
    return reads_;
}

// The filter goes first, while host_, whose interface it was created with, still exists.
FilterInstance::~FilterInstance() {
    if (filter_ != nullptr) filter_->destroy(filter_, nullptr);
}

std::string FilterInstance::Description() const {
    const char* xml = nullptr;
    if (filter_ == nullptr || filter_->getuidescription(filter_, &xml) != 0 || xml == nullptr) return {};
    return xml;
}

// An event that is not a command event is still recorded, with an empty text and the value 0.
void EventSink::OnControlEvent(wxEvent& event) {
    auto* command = dynamic_cast<wxCommandEvent*>(&event);
    events.push_back({event.GetId(), event.GetEventType(), command ? command->GetString() : wxString(),
                      command ? command->GetInt() : 0});
}

PanelFixture::PanelFixture()
    : builder(std::make_unique<XMLUIBuilder>(&sink, static_cast<XMLUIBuilder::Callback>(&EventSink::OnControlEvent),
                                             names, parameters, nullptr)) {
    frame = new wxFrame(nullptr, wxID_ANY, "panel", wxPoint(0, 0), wxSize(320, 900));
    frame->SetBackgroundColour(wxColour(41, 41, 41));
    frame->SetSizer(new wxBoxSizer(wxVERTICAL));
}

PanelFixture::~PanelFixture() {
    // The panel lets go of its bindings before the set goes away.
    frame->Destroy();
    tlv::test::PumpPending();
}

wxPanel* PanelFixture::Build(const wxString& xml, const wxString& classId) {
    // The description is needed only while the panel is built and is unloaded even when building
    // gives null.
    builder->LoadText(xml, classId);
    panel = builder->BuildPanel(frame, 0, classId);
    builder->Unload();
    if (panel != nullptr) {
        // A panel whose best height is 20 gets a frame 50 high, one that asks for 400 gets 400.
        frame->GetSizer()->Add(panel, 1, wxEXPAND);
        // Shown at the size the panel asks for, as wide as the main window's filter column.
        frame->SetClientSize(300, std::max(panel->GetBestSize().y, 50));
        frame->Show();
        frame->Layout();
        tlv::test::PumpPending();
    }
    return panel;
}

wxString PanelFixture::Wrap(const wxString& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ipm><uidescription name=\"Test\">" + body +
           "</uidescription></ipm>";
}

XMLUIItemPtr PanelFixture::CreateItem(const wxString& element) {
    // An empty description is loaded only to put the builder under the class id; the element
    // itself is parsed separately below.
    builder->LoadText(Wrap(""), "tlv3::Test");
    auto document = std::make_unique<wxXmlDocument>();
    // The memory stream does not copy its data, so the converted text needs a variable that
    // outlives the parsing.
    const wxScopedCharBuffer utf8 = element.utf8_str();
    wxMemoryInputStream stream(utf8.data(), utf8.length());
    if (!document->Load(stream, "UTF-8")) return nullptr;
    XMLUIBuildContext context{builder.get(), &builder->GetRegistry(), frame, wxString()};
    XMLUIItemPtr item = builder->GetRegistry().CreateItem(document->GetRoot(), context);
    // The fixture keeps the document, so the nodes the item was made from stay valid after this
    // returns.
    documents.push_back(std::move(document));
    return item;
}

int PanelFixture::MappedId(const wxString& parameter) const {
    for (const auto& [id, name] : names)
        if (name == parameter) return id;
    return wxID_NONE;
}

// Null when the name is unmapped, when no panel has been built, or when the panel has no window
// with that id.
wxWindow* PanelFixture::Mapped(const wxString& parameter) const {
    const int id = MappedId(parameter);
    return id == wxID_NONE || panel == nullptr ? nullptr : wxWindow::FindWindowById(id, panel);
}

}  // namespace paneltest
