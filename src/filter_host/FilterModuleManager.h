// The filters of this run, keyed by class id ("tlv3::Sunshine"): the module's registry,
// narrowed and ordered by the optional edition filter list, with each filter's host,
// instance, preview adapter and UI description made on first demand.
//
// GUI thread only; no lock. The instances it makes are later called from the preview's
// worker through their adapters, never through the manager.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/arrstr.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include "filter_interface/FilterInterface.h"
#include "preview/ControlPointType.h"

class DynamicParameters;
class IPMFilterObject;
class IPMHost;
struct HostFilterRecord;
struct ModuleTable;


// The module's entry points. The module is compiled in; tests swap these to show a module
// without a table or without texts.
struct FilterModuleEntryPoints {
    const ModuleTable* (*getModuleTable)();
    int (*getLocalizationXml)(char* buffer, unsigned* length, const char** keySpace);
    const char* (*getBuildNumber)();
};
FilterModuleEntryPoints BuiltInModuleEntryPoints();

class FilterEntry {
public:
    FilterEntry(const wxString& classId, int listIndex, const wxString& displayName);
    ~FilterEntry();
    FilterEntry(const FilterEntry&) = delete;
    FilterEntry& operator=(const FilterEntry&) = delete;

    // Adapter, instance (through its destroy callback) and host go, in that order; the
    // entry's own control-point types go with them.
    void Release();

    const wxString& GetClassId() const { return classId_; }
    const char* GetClassId8() const { return classId8_.c_str(); }
    const wxString& GetDisplayName() const { return displayName_; }
    int GetListIndex() const { return listIndex_; }
    int GetHostSerial() const { return hostSerial_; }
    IPMHost* GetHost() const { return host_.get(); }
    FilterInterface* GetInstance() const { return instance_; }
    IPMFilterObject* GetFilterObject() const { return filterObject_.get(); }
    const wxString& GetUIDescription() const { return uiDescription_; }
    bool HasControlPoints() const { return hasControlPoints_; }
    // Type name to control-point type: the built-in "selection" type is shared, every other
    // one belongs to this entry.
    ControlPointTypeMap& GetControlPointTypes() { return types_; }

    void SetHost(std::unique_ptr<IPMHost> host, int serial);
    void SetInstance(FilterInterface* instance) { instance_ = instance; }
    void SetFilterObject(std::unique_ptr<IPMFilterObject> object);
    void SetUIDescription(const wxString& text) { uiDescription_ = text; }
    void SetHasControlPoints(bool flag) { hasControlPoints_ = flag; }

private:
    void ReleaseTypes();

    wxString classId_;
    std::string classId8_;  // what the module's create entry takes
    wxString displayName_;
    std::unique_ptr<IPMFilterObject> filterObject_;
    FilterInterface* instance_ = nullptr;
    wxString uiDescription_;
    std::unique_ptr<IPMHost> host_;
    ControlPointTypeMap types_;
    int listIndex_;
    int hostSerial_ = -1;
    bool hasControlPoints_ = false;
};

class FilterModuleManager {
public:
    FilterModuleManager(HostFilterRecord* progressSink, DynamicParameters* parameters, const wxSize& imageSize,
                        const wxRect& imageRect, int pixelType);
    // Clear, then the shared "selection" type.
    ~FilterModuleManager();
    FilterModuleManager(const FilterModuleManager&) = delete;
    FilterModuleManager& operator=(const FilterModuleManager&) = delete;

    void SetModuleEntryPoints(const FilterModuleEntryPoints& entryPoints) { entryPoints_ = entryPoints; }

    // Appends the names an edition filter list gives; true when it has a "twirler".
    bool LoadConfig(const wxString& path);
    void SetKeyPrefix(const wxString& prefix) { keyPrefix_ = prefix; }
    // 0, also when not enabled; IPM_NO_HOST without a module table.
    int LoadFilterModule(const wxString& modulePath, bool enable);
    wxString GetModuleBuild() const;

    // Class ids; ordered: the edition's order, else the display names' code-unit order,
    // fixed by the first such call.
    void GetFilterNames(wxArrayString& out, bool ordered);
    int GetFilterCount() const { return static_cast<int>(entries_.size()); }
    bool HasFilter(const wxString& classId) const { return Find(classId) != nullptr; }
    wxString GetFilterKey(const wxString& classId) const;
    int GetFilterIndex(const wxString& classId) const;
    bool HasControlPoints(const wxString& classId) const;
    bool SetHasControlPoints(const wxString& classId, bool flag);
    wxString GetUIDescription(const wxString& classId);
    FilterInterface* GetInstance(const wxString& classId);
    IPMFilterObject* GetFilterObject(const wxString& classId);
    ControlPointTypeMap* GetControlPointTypes(const wxString& classId);
    FilterEntry* GetEntry(const wxString& classId) const { return Find(classId); }
    void Clear();

    bool IsLoaded() const { return moduleTable_ != nullptr; }
    // The loaded module's table (the OK run renders with it); null when none is loaded.
    const ModuleTable* GetModuleTable() const { return moduleTable_; }
    const wxArrayString& GetOrderedNames() const { return orderedNames_; }

private:
    FilterEntry* Find(const wxString& classId) const;
    void LoadLocalization(const wxString& modulePath);
    IPMHost* CreateHost(FilterEntry& entry);
    FilterInterface* CreateInstance(FilterEntry& entry);

    DynamicParameters* parameters_;
    wxSize imageSize_;
    wxRect imageRect_;
    int pixelType_;
    HostFilterRecord* progressSink_;
    const ModuleTable* moduleTable_ = nullptr;
    int hostSerial_ = 0;
    std::map<wxString, std::unique_ptr<FilterEntry>> entries_;
    wxArrayString orderedNames_;
    wxString keyPrefix_;
    FilterModuleEntryPoints entryPoints_;
};
