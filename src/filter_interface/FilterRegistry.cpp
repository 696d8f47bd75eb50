#include "filter_interface/FilterRegistry.h"

#include <algorithm>
#include <cstring>
#include <string_view>


extern const char kQelTvLocalizationXml[];
extern const std::size_t kQelTvLocalizationXml_size;

namespace {

// The module's filter order: each registration goes in front of those before it here, so
// the list runs from the last name to the first.
constexpr std::string_view kFilterOrder[] = {
    "BiColorFilters", "BiColorUserDefined", "BrillianceWarmth", "BurntSienna", "BWConversion",
    "ClassicalSoftFocus", "Colorize", "ColorStylizer", "ContrastColorRange", "ContrastOnly",
    "DarkenLightenCenter", "DetailStylizer", "Duplex", "DynamicSkinSoftener", "BleachBypass",
    "FilmEffectsFT", "CrossBalanceFT", "CrossProcessingFT", "Flux", "Fog", "Foliage", "GlamourGlow",
    "GraduatedFilters", "GraduatedFog", "GraduatedNeutralDensity", "GraduatedUserDefined", "FilmGrain",
    "HighKey", "IndianSummer", "InfraredFilm", "InfraredThermalCamera", "Ink", "LowKey", "Midnight",
    "MondayMorning", "OldPhoto", "PaperToner", "Pastel", "PhotoStylizer", "Polarization",
    "PolaroidTransfer", "ProContrast", "ReflectorEffects", "RemoveColorCast", "SaturationStylizer",
    "TonalContrast", "SkylightFilter", "Solarization", "Sunshine", "Vignette", "VignetteBlur",
    "WhiteNeutralizer"};
constexpr int kOrderCount = static_cast<int>(std::size(kFilterOrder));

int OrderOf(const char* classId) {
    constexpr std::string_view kPrefix = "tlv3::";
    const std::string_view id(classId);
    if (id.substr(0, kPrefix.size()) == kPrefix) {
        const auto* it = std::find(std::begin(kFilterOrder), std::end(kFilterOrder), id.substr(kPrefix.size()));
        if (it != std::end(kFilterOrder)) return static_cast<int>(it - std::begin(kFilterOrder));
    }
    return kOrderCount;  // not one of the module's filters: counts as the newest
}

// Constant-initialized, so registrars in other files may run before this file's dynamic
// initialization.
constinit ModuleInfo gModuleInfo{2, "Qel Software Inc.", nullptr, "@qelTV.aboutMenu"};

const ModuleInfo* GetInfo() { return &gModuleInfo; }

FilterInterface* CreateFilter(HostInterface* host, const char* classId) noexcept {
    if (classId == nullptr) return nullptr;
    ipmFilter* result = nullptr;
    for (FilterRegistryNode* n = gModuleInfo.head; n != nullptr; n = n->next) {
        if (std::strcmp(classId, n->classId) != 0) continue;
        ipmFilter* made = nullptr;
        try {
            made = n->creator(host);
            made->SetDefaults();  // its status is not examined
            result = made;
        } catch (...) {  // nothing thrown crosses the module boundary: no filter instead
            if (made != nullptr) made->Interface()->destroy(made->Interface(), nullptr);
        }
    }
    return result != nullptr ? result->Interface() : nullptr;
}

constinit const ModuleTable kModuleTable{2, GetInfo, CreateFilter};

}  // namespace

FilterRegistrar::FilterRegistrar(const FilterDescriptor& d, FilterCreator creator,
                                 std::span<const ParamInfo> params)
    : node_(new FilterRegistryNode{nullptr, d.classId, d.nameKey, d.productName, d.version, creator, params,
                                   OrderOf(d.classId)}) {
    // Keep the list newest first by the module's order, not by static-initialization order.
    FilterRegistryNode** link = &gModuleInfo.head;
    while (*link != nullptr && (*link)->order > node_->order) link = &(*link)->next;
    node_->next = *link;
    *link = node_;
}

FilterRegistrar::~FilterRegistrar() {
    for (FilterRegistryNode** link = &gModuleInfo.head; *link != nullptr; link = &(*link)->next)
        if (*link == node_) {
            *link = node_->next;
            break;
        }
    delete node_;
}

const ModuleTable* GetModuleTable() { return &kModuleTable; }

const char* GetBuildNumber() { return "8263"; }

int GetLocalizationXml(char* buffer, unsigned* length, const char** keySpace) {
    // The document as consecutive pieces whose concatenation is the text.
    const std::string_view pieces[] = {{kQelTvLocalizationXml, kQelTvLocalizationXml_size}, {}};
    std::size_t total = 0;
    for (std::string_view p : pieces) total += p.size();
    if (buffer == nullptr) {
        if (length != nullptr) *length = static_cast<unsigned>(total + 1);  // room for the NUL
    } else if (length != nullptr && *length > 0) {
        std::size_t pos = 0;
        for (std::string_view p : pieces) {
            if (pos >= *length) break;
            const std::size_t room = *length - pos;
            const std::size_t n = std::min(p.size(), room);
            if (n > 0) std::memcpy(buffer + pos, p.data(), n);  // an empty piece has no data
            if (n < room) std::memset(buffer + pos + n, 0, room - n);
            pos += p.size();
        }
        // A buffer too short for the whole document still gets a terminated text.
        if (total >= *length) buffer[*length - 1] = '\0';
    }
    if (keySpace != nullptr) *keySpace = "@qelTV";
    return IPM_OK;
}
