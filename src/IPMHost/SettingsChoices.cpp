/*
 * Translates between the settings dialog's combo box entries and the integers kept in the
 * configuration. A table holds each setting's key, entry texts and last-used entry;
 * EntryFromStored and StoredFromEntry map through it in opposite directions. The category tabs go
 * through SwapTabChoice while the dialog is open, and WriteSettings stores everything at the end,
 * reordering the caller's category list on the way.
 */
#include "IPMHost/SettingsChoices.h"

#include "preview/PreviewGeometry.h"

#include <wx/confbase.h>

#include <algorithm>

namespace {

namespace G = PreviewGeometry;

// Indexed by SettingsChoiceKind, so the rows must stay in that enum's order.
const SettingsChoice kChoices[] = {
    {"ZoomDefault",
     {"@IPMHost.SettingsDialog.IPMHost.Zoom.Choices.Zoom100", "@IPMHost.SettingsDialog.IPMHost.Zoom.Choices.ZoomFull", "",
      "@IPMHost.SettingsDialog.IPMHost.Zoom.Choices.LastUsed"},
     3},
    {"PreviewModeDefault",
     {"@IPMHost.SettingsDialog.IPMHost.Preview.Choices.Normal", "",
      "@CommonCtrl.PreviewControlPanel.Views.SplitView.Tooltip",
      "@CommonCtrl.PreviewControlPanel.Views.SepView.Tooltip", "",
      "@IPMHost.SettingsDialog.IPMHost.Preview.Choices.LastUsed"},
     5},
    {"AppearanceDefault",
     {"@IPMHost.SettingsDialog.IPMHost.Appearance.Choices.LightGray",
      "@IPMHost.SettingsDialog.IPMHost.Appearance.Choices.MediumGray",
      "@IPMHost.SettingsDialog.IPMHost.Appearance.Choices.DarkGray", "",
      "@IPMHost.SettingsDialog.IPMHost.Appearance.Choices.LastUsed"},
     4},
};

}  // namespace

const SettingsChoice& GetSettingsChoice(int kind) { return kChoices[std::clamp(kind, 0, 2)]; }

int EntryFromStored(int kind, int stored) {
    if (stored == -1) return GetSettingsChoice(kind).lastUsedEntry;
    switch (kind) {
    case kChoiceZoom: return stored == 1 ? 1 : 0;
    // The entries are the tool bar's split view (7 and 8 show as it) and side by side (4; a
    // stored 6, the level split, shows as it too).
    case kChoicePreviewMode: {
        if (stored == G::kViewSideBySide || stored == G::kViewSplitAcross) return 3;
        // Both split views preselect entry 2, which StoredFromEntry writes back as
        // kViewSplitOutside, so a stored kViewSplitDown does not survive an OK.
        return stored == G::kViewSplitDown || stored == G::kViewSplitOutside ? 2 : 0;
    }
    default: return stored == 1 || stored == 2 ? stored : 0;
    }
}

int StoredFromEntry(int kind, int entry) {
    // Must come before the switch, whose fallbacks would store the last-used entry as an ordinary
    // value.
    if (entry == GetSettingsChoice(kind).lastUsedEntry) return -1;
    switch (kind) {
    case kChoiceZoom: return entry == 1 ? 1 : 0;
    case kChoicePreviewMode:
        return entry == 2 ? G::kViewSplitOutside : entry == 3 ? G::kViewSideBySide : G::kViewFiltered;
    default: return entry == 1 || entry == 2 ? entry : 0;
    }
}

int SwapTabChoice(std::vector<int>& shown, std::size_t row, int entry) {
    if (row >= shown.size() || shown[row] == entry) return -1;
    const auto other = std::find(shown.begin(), shown.end(), entry);
    const int taker = other == shown.end() ? -1 : static_cast<int>(other - shown.begin());
    // The old entry is handed over before the row is overwritten: with {0, 1, 2, 3}, row 0
    // choosing 2 gives {2, 1, 0, 3} and answers 2.
    if (other != shown.end()) *other = shown[row];
    shown[row] = entry;
    return taker;
}

wxString ApplyTabChoices(std::vector<int>& order, const std::vector<int>& chosen) {
    const std::size_t rows = std::min<std::size_t>(order.size(), 4);
    for (std::size_t i = 0; i < rows && i < chosen.size(); ++i) {
        const auto at = std::find(order.begin(), order.end(), chosen[i]);
        // Swapping keeps every index in the order: 0123456 with choices 4, 1, 2, 0 becomes
        // 4120356.
        if (at != order.end()) std::iter_swap(at, order.begin() + i);
    }
    wxString text;
    for (int index : order) text << index;
    return text;
}

void WriteSettings(wxConfigBase& config, std::vector<int>& order, const SettingsResult& result) {
    for (int kind = 0; kind < 3; ++kind)
        config.Write(GetSettingsChoice(kind).key, StoredFromEntry(kind, result.entries[kind]));
    // Without a reset the warning keys are left as they are stored.
    if (result.resetWarnings)
        for (const char* key : kWarningKeys) config.Write(key, true);
    config.Write("CategoryTabs", ApplyTabChoices(order, result.chosenTabs));
    config.Flush();
}
