// Quick-save slot entries: one filter's parameters as texts in a configuration, under
// keys "filterid[slot].fullname" beside the entries of other filters and slots.
#include <vector>

#include <wx/confbase.h>

#include "core/DynamicParameters.h"
#include "core/ParamText.h"

namespace {

// The full parameter name follows the prefix, so the filter id appears twice: filter "blur", slot
// "1" and parameter "blur.radius" give "blur[1].blur.radius". LoadSlot gets the name back by
// cutting at the first dot, so neither the id nor the slot may contain one.
wxString KeyPrefix(const wxString& filterId, const wxString& slot) { return filterId + "[" + slot + "]."; }

// Control points, their count and the base strength belong to the image, not to a slot.
bool IsSlotParameter(const wxString& filterId, const wxString& name) {
    const wxString own = filterId + ".";
    return name.StartsWith(own) && !name.StartsWith(own + "ControlPoint") && !name.Contains("SliderBaseEffect");
}

// LoadSlot and DeleteSlot share this test, so a slot holding nothing but .fixmode or .values keys
// counts as empty and DeleteSlot returns early.
bool IsSlotEntry(const wxString& keyPrefix, const wxString& key) {
    return key.StartsWith(keyPrefix) && !key.Contains(".fixmode") && !key.Contains(".values") &&
           !key.StartsWith(keyPrefix + "ControlPoint") && !key.Contains("SliderBaseEffect");
}

// Lists the entries directly in the current group, not those of subgroups. The keys are copied out
// first so that reading or changing the configuration cannot disturb the cookie-based enumeration.
std::vector<wxString> EntriesOfGroup(wxConfigBase* config) {
    std::vector<wxString> keys;
    wxString key;
    long cookie = 0;
    for (bool more = config->GetFirstEntry(key, cookie); more; more = config->GetNextEntry(key, cookie))
        keys.push_back(key);
    return keys;
}

// Tells a point such as "(12,40)" from a plain number by punctuation alone; the coordinates are
// not checked here.
bool IsPointText(const wxString& text) { return text.Contains("(") && text.Contains(",") && text.Contains(")"); }

}  // namespace

void DynamicParameters::SaveSlot(const wxString& filterId, const wxString& slot, wxConfigBase* config) const {
    if (config == nullptr) return;
    const wxString keyPrefix = KeyPrefix(filterId, slot);
    for (const auto& [name, param] : map_)
        if (IsSlotParameter(filterId, name)) param->WriteConfig(config, keyPrefix + name);
}

void DynamicParameters::LoadSlot(const wxString& filterId, const wxString& slot, wxConfigBase* config) {
    if (config == nullptr) return;
    const wxString keyPrefix = KeyPrefix(filterId, slot);
    for (const wxString& key : EntriesOfGroup(config)) {
        if (!IsSlotEntry(keyPrefix, key)) continue;
        const wxString name = key.AfterFirst('.');
        wxString text;
        ReadVerbatim(config, key, &text);
        if (Has(name)) {
            SetFromString(name, text, true, true);
            continue;
        }
        // A part the set does not know yet (such as a new curve point) joins the control of
        // the nearest ancestor that exists.
        for (wxString candidate = name.BeforeLast('.'); !candidate.empty(); candidate = candidate.BeforeLast('.')) {
            // The walk drops one dotted part at a time: "blur.curve.p3" tries "blur.curve", then
            // "blur". The first name that exists ends it, whether or not the new parameter could
            // be made; if none exists, the entry is ignored.
            const ParamObject* ancestor = Find(candidate);
            if (ancestor == nullptr) continue;
            const bool made = IsPointText(text) ? SetPointFromString(name, text) : SetIntFromString(name, text);
            if (made && ancestor->GetControl() != nullptr) {
                DynamicControlInterface* control = ancestor->GetControl();
                BindControl(name, control, false);
                Find(name)->UpdateControl(name, control);
            }
            break;
        }
    }
}

void DynamicParameters::DeleteSlot(const wxString& filterId, const wxString& slot, wxConfigBase* config) const {
    if (config == nullptr) return;
    const wxString keyPrefix = KeyPrefix(filterId, slot);
    bool slotHasEntries = false;
    for (const wxString& key : EntriesOfGroup(config))
        slotHasEntries = slotHasEntries || IsSlotEntry(keyPrefix, key);
    if (!slotHasEntries) return;
    // The keys are built from the parameter set, not from the stored entries; false keeps the
    // group even when its last entry goes.
    for (const auto& entry : map_)
        if (IsSlotParameter(filterId, entry.first)) config->DeleteEntry(keyPrefix + entry.first, false);
}
