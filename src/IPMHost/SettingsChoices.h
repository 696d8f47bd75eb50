// What the settings dialog shows and writes: the entries of its three view-default combo
// boxes, the stored value each preselects and the value each entry stores, the warning
// keys its reset turns back on, and the swaps of its category tabs.
#pragma once

#include <wx/string.h>

#include <cstddef>
#include <vector>

class wxConfigBase;

struct SettingsChoice {
    const char* key;                 // settings key
    std::vector<const char*> items;  // text keys; empty entries are blank rows
    int lastUsedEntry;               // the "Use Last Setting" entry (stored as -1)
};

enum SettingsChoiceKind : int { kChoiceZoom = 0, kChoicePreviewMode = 1, kChoiceAppearance = 2 };

const SettingsChoice& GetSettingsChoice(int kind);
// The entry a stored value preselects; values the dialog does not know preselect entry 0.
int EntryFromStored(int kind, int stored);
// The value an entry stores; a blank entry stores what entry 0 stores.
int StoredFromEntry(int kind, int entry);

// The warnings that "Do not show again" can silence, all turned back on by the reset.
inline constexpr const char* kWarningKeys[] = {"showWarningSmartObject", "ShowWarningDelCP", "ShowWarningResetCP",
                                               "ShowWarningCloseModified", "ShowWarningCloseModifiedResult"};

// A tab combo's choice as the dialog applies it at once: the row that showed `entry` takes
// the one row `row` showed, so no two rows show one category. `shown` holds each row's
// entry; answers the row that took the old entry, or -1 when no other row showed `entry`.
int SwapTabChoice(std::vector<int>& shown, std::size_t row, int entry);

// The dialog's OK on the category tabs: for tab combo i (i < min(order size, 4)) the
// chosen selectable index trades places with the one at position i. Answers the order as
// "CategoryTabs" writes it. A choice not in the order changes nothing.
wxString ApplyTabChoices(std::vector<int>& order, const std::vector<int>& chosen);

// The values OK writes; `chosenTabs` as above, `resetWarnings` after the reset button.
struct SettingsResult {
    int entries[3] = {0, 0, 0};  // selected entries of zoom, preview mode, appearance
    bool resetWarnings = false;
    std::vector<int> chosenTabs;
};
void WriteSettings(wxConfigBase& config, std::vector<int>& order, const SettingsResult& result);
