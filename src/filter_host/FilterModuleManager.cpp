/*
 * Holds the filters that the compiled-in module registers and builds the objects behind each one
 * step by step. An edition list narrows the set only if LoadConfig runs before LoadFilterModule,
 * which loads the texts, walks the registry and fills the map of entries. After that a request for
 * a preview adapter pulls in the instance, and the instance pulls in the host; each is stored in
 * the filter's entry and reused. Hosts, adapters and instance creation work on one shared
 * parameter set. Clear ends all these objects, so pointers handed out earlier die with it.
 */
#include "filter_host/FilterModuleManager.h"

#include <algorithm>
#include <utility>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/xml/xml.h>

#include "controls/Localization.h"
#include "core/DynamicParameters.h"
#include "filter_host/IPMFilterObject.h"
#include "filter_host/IPMHost.h"
#include "filter_host/PanelPictures.h"
#include "filter_interface/FilterRegistry.h"
#include "preview/ControlPointType.h"

namespace {

// The one type name whose object the entries share: ReleaseTypes leaves that object alone, and the
// manager's destructor ends it.
constexpr char kSelectionType[] = "selection";

// The content of an element's first text or character-data child.
wxString TextOf(const wxXmlNode* node) {
    for (const wxXmlNode* c = node != nullptr ? node->GetChildren() : nullptr; c != nullptr; c = c->GetNext())
        if (c->GetType() == wxXML_TEXT_NODE || c->GetType() == wxXML_CDATA_SECTION_NODE) return c->GetContent();
    return wxString();
}

// Passes over text and comment nodes. A null node gives null, so lookups can be chained;
// NextElement needs a real node.
const wxXmlNode* FirstElement(const wxXmlNode* node) {
    const wxXmlNode* c = node != nullptr ? node->GetChildren() : nullptr;
    while (c != nullptr && c->GetType() != wxXML_ELEMENT_NODE) c = c->GetNext();
    return c;
}

const wxXmlNode* NextElement(const wxXmlNode* node) {
    const wxXmlNode* c = node->GetNext();
    while (c != nullptr && c->GetType() != wxXML_ELEMENT_NODE) c = c->GetNext();
    return c;
}

// The language block of an edition list that suits `language`: the last one naming it, else
// the last English one, else the first. Null when the first block names no "language".
const wxXmlNode* ChooseLanguageBlock(const wxXmlNode* first, const wxString& language) {
    const wxXmlNode* code = FirstElement(first);
    if (code == nullptr || code->GetName() != "language") return nullptr;
    const wxXmlNode* exact = nullptr;
    const wxXmlNode* english = nullptr;
    // Later matches overwrite earlier ones. For "de" with blocks "en", "fr", "en", exact stays
    // null and the third block is returned.
    for (const wxXmlNode* block = first; block != nullptr; block = NextElement(block)) {
        const wxString text = TextOf(FirstElement(block));
        if (text == language) exact = block;
        if (text == "en") english = block;
    }
    return exact != nullptr ? exact : english != nullptr ? english : first;
}

}  // namespace

// The manager tests each of these pointers for null before calling it, so a replacement set may
// leave some out.
FilterModuleEntryPoints BuiltInModuleEntryPoints() {
    return {GetModuleTable, GetLocalizationXml, GetBuildNumber};
}

// ---- FilterEntry ----------------------------------------------------------------------

FilterEntry::FilterEntry(const wxString& classId, int listIndex, const wxString& displayName)
    : classId_(classId),
      // Class ids are plain ASCII ("tlv3::" and a name): the ANSI form is their bytes.
      classId8_(classId.ToStdString(wxConvLibc)),
      displayName_(displayName),
      listIndex_(listIndex) {}

// Defined here because the header only forward-declares IPMHost and IPMFilterObject, and
// unique_ptr needs the complete types to delete them.
FilterEntry::~FilterEntry() { Release(); }

void FilterEntry::SetHost(std::unique_ptr<IPMHost> host, int serial) {
    host_ = std::move(host);
    hostSerial_ = serial;
}

void FilterEntry::SetFilterObject(std::unique_ptr<IPMFilterObject> object) { filterObject_ = std::move(object); }

// Runs twice for an entry that Clear drops: by Clear's own call and again from the destructor. The
// pointers are left null and the type map empty, so the second run destroys nothing again.
void FilterEntry::Release() {
    classId8_.clear();
    filterObject_.reset();
    // The adapter was built on this instance and the instance on the host's interface, so the user
    // goes before what it uses. The host must still exist while the destroy callback runs.
    if (instance_ != nullptr && instance_->destroy != nullptr) instance_->destroy(instance_, nullptr);
    instance_ = nullptr;
    host_.reset();
    uiDescription_.clear();
    classId_.clear();
    displayName_.clear();
    ReleaseTypes();
}

void FilterEntry::ReleaseTypes() {
    // The map holds plain pointers, so the entry's own types are deleted by hand. Deleting the
    // shared one here would leave other entries with a dead pointer.
    for (auto& [name, type] : types_)
        if (name != kSelectionType) delete type;
    types_.clear();
}

// ---- FilterModuleManager ----------------------------------------------------------------

FilterModuleManager::FilterModuleManager(HostFilterRecord* progressSink, DynamicParameters* parameters,
                                         const wxSize& imageSize, const wxRect& imageRect, int pixelType)
    : parameters_(parameters),
      imageSize_(imageSize),
      imageRect_(imageRect),
      pixelType_(pixelType),
      progressSink_(progressSink),
      entryPoints_(BuiltInModuleEntryPoints()) {
    // A filter publishes its panel pictures when it is created, which can be before the first
    // panel is built: with a toolkit to draw them they must be toolkit bitmaps from the start.
    if (const wxAppConsole* app = wxAppConsole::GetInstance(); app != nullptr && app->IsGUI())
        InstallPanelBitmapConverter();
}

FilterModuleManager::~FilterModuleManager() {
    // The entries go first, so no type map still refers to the shared selection type when it is
    // destroyed.
    Clear();
    DestroySelectionControlPointType();
}

// Names are added to those already held, and the list is not emptied first. When the file cannot
// be read or has no "twirler", nothing is added.
bool FilterModuleManager::LoadConfig(const wxString& path) {
    if (path.empty() || !wxFileName::FileExists(path)) return false;
    wxLogNull quiet;  // a bad file only leaves the run unrestricted
    wxXmlDocument doc;
    if (!doc.Load(path, "UTF-8") || doc.GetRoot() == nullptr) return false;
    const wxXmlNode* node = doc.GetRoot();
    if (node->GetName() == "root") node = FirstElement(node);
    if (node == nullptr) return false;

    wxString language = GetLocalizationLanguage();
    if (language.empty()) language = "en";
    if (node->GetName() == "localization") {
        // Null means that this is no list of language blocks; node then stays, and the "twirler"
        // is sought right under it.
        if (const wxXmlNode* block = ChooseLanguageBlock(node, language)) node = block;
    }

    const wxXmlNode* twirler = FirstElement(node);
    while (twirler != nullptr && twirler->GetName() != "twirler") twirler = NextElement(twirler);
    if (twirler == nullptr) return false;
    for (const wxXmlNode* tab = FirstElement(twirler); tab != nullptr; tab = NextElement(tab)) {
        if (tab->GetName() != "tab") continue;
        for (const wxXmlNode* group = FirstElement(tab); group != nullptr; group = NextElement(group)) {
            for (const wxXmlNode* param = FirstElement(group); param != nullptr; param = NextElement(param)) {
                if (param->GetName() != "param") continue;
                wxString name = param->GetAttribute("name", wxString());
                const wxXmlNode* child = FirstElement(param);
                // A "string" element as first child outranks the "name" attribute, which counts
                // only when that child is missing or something else.
                if (child != nullptr && child->GetName() == "string") name = TextOf(child);
                orderedNames_.Add(name);
            }
        }
    }
    return true;
}

void FilterModuleManager::LoadLocalization(const wxString& modulePath) {
    // The external file needs a key prefix, so SetKeyPrefix has to come before LoadFilterModule.
    // The built-in texts further down are loaded without one.
    if (!modulePath.empty() && !keyPrefix_.empty()) {
        // The module's external texts sit in "loc" beside it, named like it with ".loc".
        const int cut = std::max(modulePath.Find('/', true), modulePath.Find('\\', true));
        const wxString folder = cut == wxNOT_FOUND ? wxString() : modulePath.Left(cut);
        wxString file = cut == wxNOT_FOUND ? modulePath : modulePath.Mid(cut + 1);
        // For "a/b.ipm" the folder is "a" and the file becomes "b.loc", so the texts are sought at
        // "a/loc/b.loc".
        file.Replace(".ipm", ".loc");
        const wxString candidate = folder + "/loc/" + file;
        if (wxFileName::FileExists(candidate)) LoadLocalizationFile(candidate, keyPrefix_);
    }
    if (entryPoints_.getLocalizationXml == nullptr) return;
    // The entry point is called twice: with a null buffer it tells the length, then it fills a
    // buffer of that size and gives the key space.
    unsigned length = 0;
    if (entryPoints_.getLocalizationXml(nullptr, &length, nullptr) != IPM_OK || length == 0) return;
    std::vector<char> buffer(length + 1, '\0');  // one more: the text always ends
    const char* keySpace = nullptr;
    if (entryPoints_.getLocalizationXml(buffer.data(), &length, &keySpace) != IPM_OK) return;
    // Bytes before the first '<', such as a byte order mark, are skipped, and a text without any
    // '<' is not loaded.
    const char* start = std::find(buffer.data(), buffer.data() + length, '<');
    if (start == buffer.data() + length) return;
    LoadLocalizationBuffer(start, keySpace != nullptr ? keySpace : "");
}

// Starts by dropping the filters of an earlier load, so a call that is not enabled or finds no
// table leaves the manager empty and IsLoaded false.
int FilterModuleManager::LoadFilterModule(const wxString& modulePath, bool enable) {
    Clear();
    if (!enable) return IPM_OK;
    const ModuleTable* table = entryPoints_.getModuleTable != nullptr ? entryPoints_.getModuleTable() : nullptr;
    if (table == nullptr) return IPM_NO_HOST;
    moduleTable_ = table;
    // Must come before the loop, which translates each display name once and stores the result in
    // the entry.
    LoadLocalization(modulePath);
    const ModuleInfo* info = table->getinfo != nullptr ? table->getinfo() : nullptr;
    int index = 0;
    for (const FilterRegistryNode* node = info != nullptr ? info->head : nullptr; node != nullptr;
         node = node->next) {
        // Widened byte by byte, as the ids are single-byte text.
        wxString classId;
        for (const char* p = node->classId; p != nullptr && *p != '\0'; ++p)
            classId += wxUniChar(static_cast<unsigned char>(*p));
        // The comparison is case sensitive. With no list at all, every registered filter passes.
        if (!orderedNames_.empty() && orderedNames_.Index(classId, true) == wxNOT_FOUND) continue;
        if (entries_.count(classId) != 0) continue;  // a class id is a key: the first node keeps it
        // The index advances only for filters that are kept, and it follows the registry, not the
        // edition list: if A, B and C are registered and the list names C and A, then A gets 0 and
        // C gets 1.
        entries_[classId] = std::make_unique<FilterEntry>(classId, index++, Translate(node->nameKey));
    }
    return IPM_OK;
}

wxString FilterModuleManager::GetModuleBuild() const {
    const char* build = entryPoints_.getBuildNumber != nullptr ? entryPoints_.getBuildNumber() : nullptr;
    return build != nullptr ? wxString::FromUTF8(build) : wxString();
}

void FilterModuleManager::GetFilterNames(wxArrayString& out, bool ordered) {
    out.clear();
    if (!ordered) {
        // The map is sorted by class id, so this order does not depend on the registry or the
        // display names.
        for (const auto& [id, entry] : entries_) out.Add(id);
        return;
    }
    if (!orderedNames_.empty()) {
        // Listed names without a loaded filter are passed over.
        for (const wxString& name : orderedNames_)
            if (entries_.count(name) != 0) out.Add(name);
        return;
    }
    // By display name in code-unit order; ties keep map order, so every entry appears once.
    std::vector<std::pair<wxString, wxString>> byName;
    for (const auto& [id, entry] : entries_) byName.emplace_back(entry->GetDisplayName(), id);
    std::stable_sort(byName.begin(), byName.end(),
                     [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    for (const auto& [name, id] : byName) {
        out.Add(id);
        // Recording the order makes later ordered calls take the branch above instead of sorting
        // again.
        orderedNames_.Add(id);
    }
}

FilterEntry* FilterModuleManager::Find(const wxString& classId) const {
    const auto it = entries_.find(classId);
    return it != entries_.end() ? it->second.get() : nullptr;
}

wxString FilterModuleManager::GetFilterKey(const wxString& classId) const {
    const FilterEntry* e = Find(classId);
    return e != nullptr ? e->GetDisplayName() : wxString();
}

int FilterModuleManager::GetFilterIndex(const wxString& classId) const {
    const FilterEntry* e = Find(classId);
    return e != nullptr ? e->GetListIndex() : -1;
}

bool FilterModuleManager::HasControlPoints(const wxString& classId) const {
    const FilterEntry* e = Find(classId);
    return e != nullptr && e->HasControlPoints();
}

bool FilterModuleManager::SetHasControlPoints(const wxString& classId, bool flag) {
    FilterEntry* e = Find(classId);
    if (e == nullptr) return false;
    e->SetHasControlPoints(flag);
    return true;
}

IPMHost* FilterModuleManager::CreateHost(FilterEntry& entry) {
    // Serials count up from 0 over the manager's whole life, as Clear does not reset them; an
    // entry that never had a host reports -1.
    entry.SetHost(std::make_unique<IPMHost>(progressSink_, entry.GetClassId(), parameters_), hostSerial_++);
    return entry.GetHost();
}

FilterInterface* FilterModuleManager::CreateInstance(FilterEntry& entry) {
    // The host comes first because the filter is handed its interface while it is being made.
    IPMHost* host = entry.GetHost() != nullptr ? entry.GetHost() : CreateHost(entry);
    if (moduleTable_ == nullptr || moduleTable_->createfilter == nullptr) return nullptr;
    // Values already in the set win over the defaults the filter writes while it is made.
    if (parameters_ != nullptr) parameters_->BackupAll();
    FilterInterface* instance = moduleTable_->createfilter(host->GetInterface(), entry.GetClassId8());
    if (parameters_ != nullptr) parameters_->RestoreAll();
    // A null from the module is stored as it is, so the next GetInstance tries again and reuses
    // the host.
    entry.SetInstance(instance);
    return instance;
}

FilterInterface* FilterModuleManager::GetInstance(const wxString& classId) {
    FilterEntry* e = Find(classId);
    if (e == nullptr) return nullptr;
    return e->GetInstance() != nullptr ? e->GetInstance() : CreateInstance(*e);
}

wxString FilterModuleManager::GetUIDescription(const wxString& classId) {
    FilterEntry* e = Find(classId);
    if (e == nullptr) return wxString();
    // An empty text counts as not fetched yet, so a filter that gives none is asked again on every
    // call.
    if (!e->GetUIDescription().empty()) return e->GetUIDescription();
    FilterInterface* instance = GetInstance(classId);
    if (instance == nullptr || instance->getuidescription == nullptr) return wxString();
    const char* text = nullptr;
    instance->getuidescription(instance, &text);
    // The entry keeps its own converted copy, so the module's pointer is not needed after this
    // call.
    if (text != nullptr) e->SetUIDescription(wxString::FromUTF8(text));
    return e->GetUIDescription();
}

IPMFilterObject* FilterModuleManager::GetFilterObject(const wxString& classId) {
    FilterEntry* e = Find(classId);
    if (e == nullptr) return nullptr;
    if (e->GetFilterObject() == nullptr) {
        FilterInterface* instance = GetInstance(classId);
        if (instance == nullptr) return nullptr;
        // The image size, rectangle and pixel type are those given to the manager's constructor.
        // The entry owns the adapter, and callers only borrow it.
        e->SetFilterObject(std::make_unique<IPMFilterObject>(instance, parameters_, imageSize_, imageRect_,
                                                             SupportedPixelType(pixelType_), classId));
    }
    return e->GetFilterObject();
}

ControlPointTypeMap* FilterModuleManager::GetControlPointTypes(const wxString& classId) {
    FilterEntry* e = Find(classId);
    // This points into the entry itself, so it must not be used after Clear.
    return e != nullptr ? &e->GetControlPointTypes() : nullptr;
}

// orderedNames_ is left alone, so an edition list read beforehand survives the Clear at the start
// of LoadFilterModule.
void FilterModuleManager::Clear() {
    for (auto& [id, entry] : entries_) entry->Release();
    entries_.clear();
    moduleTable_ = nullptr;
}
