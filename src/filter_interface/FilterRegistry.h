// The module's entry points and its filter registry. Every filter registers itself with
// one static FilterRegistrar; the list keeps the module's fixed filter order whatever
// order static initialization runs the registrars in.
#pragma once

#include <span>

#include "filter_interface/BitmapResources.h"
#include "filter_interface/FilterBase.h"
#include "filter_interface/FilterInterface.h"

using FilterCreator = ipmFilter* (*)(HostInterface*);

struct FilterDescriptor {
    const char* classId;  // "tlv3::" and the filter's name
    const char* nameKey;  // "@qelTV.filtername." and a name
    const char* productName = "Talvane Pro 3.0";
    int version = 2;
};

struct FilterRegistryNode {
    FilterRegistryNode* next;  // the node registered before this one, or null
    const char* classId;
    const char* nameKey;
    const char* productName;
    int version;
    FilterCreator creator;
    // Not read by the host: the filter's parameter table, for tests and tools.
    std::span<const ParamInfo> params;
    int order;  // position in the module's filter order
};

struct ModuleInfo {
    int version;  // 2
    const char* vendorName;
    FilterRegistryNode* head;  // newest registration first
    const char* aboutMenuKey;
};

struct ModuleTable {
    int version;  // 2
    const ModuleInfo* (*getinfo)();
    FilterInterface* (*createfilter)(HostInterface* host, const char* classId);
};

class FilterRegistrar {
public:
    FilterRegistrar(const FilterDescriptor& descriptor, FilterCreator creator,
                    std::span<const ParamInfo> params = {});
    ~FilterRegistrar();
    FilterRegistrar(const FilterRegistrar&) = delete;
    FilterRegistrar& operator=(const FilterRegistrar&) = delete;

private:
    FilterRegistryNode* node_;
};

const ModuleTable* GetModuleTable();
// Copies the module's localization document into buffer (see the definition); always 0.
int GetLocalizationXml(char* buffer, unsigned* length, const char** keySpace);
const char* GetBuildNumber();
