// Quick-save slot files: one per filter, "<short name>.qss" in the user's quick-save
// folder ($XDG_DATA_HOME/talvane/quicksave, private to the user), holding each custom
// slot's name under "__SLOTNAME<n>" and its parameters under "<class id>[<n>].<name>".
// Each operation opens the file anew; closing it writes what changed.
#pragma once

#include "dialogs/SlotNameRefusal.h"

#include <wx/string.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class DynamicParameters;
class wxFileConfig;
namespace platform {
class SettingsFile;
}

// $XDG_DATA_HOME/talvane/quicksave (or ~/.local/share/talvane/quicksave).
std::string QuickSaveFolder();
// The part of the class id after its last ":" ("Sunshine" for "tlv3::Sunshine"); empty
// when that would not be a plain file name.
wxString QuickSaveShortName(const wxString& classId);
// <folder>/<short name>.qss; empty for a class id without a usable short name.
wxString QuickSaveSlotFilePath(const std::string& folder, const wxString& classId);
// Opens (and, for a new file, starts empty) the filter's slot file; the folder is made
// with mode 0700 when missing. A folder that cannot be made leaves a store that reads no
// slots, and whose Flush says why it cannot write. Null when the id is unusable, or something
// other than a slot file of the program's stands under the file's name (a link, a named pipe,
// a folder, a file of more than platform::kSlotFileLimit bytes: it is left alone, and the
// terminal is told once). Only Flush writes the file.
std::unique_ptr<platform::SettingsFile> OpenQuickSaveSlotFile(const wxString& classId,
                                                              const std::string& folder = QuickSaveFolder());

// "__SLOTNAME<n>", slots counted from 1.
wxString SlotNameKey(int slot);
// The names of slots 1..count (empty where none is stored); all empty without a file.
std::vector<wxString> ReadSlotNames(wxFileConfig* file, int count);
// Writes slot n's name and the filter's parameters into the store (its Flush writes the file).
void StoreSlot(wxFileConfig& file, const DynamicParameters& parameters, const wxString& classId, int slot,
               const wxString& name);

// The message that says why `name` was refused (the reasons of QuickSaveSlotPanel's
// CheckSlotName); empty for a name that is not refused.
wxString SlotNameRefusalText(const SlotNameRefusal& refusal, const wxString& name);

// Asking for a slot's name until it is usable: `ask` shows the text dialog on `text` and
// answers its result (5101 for Cancel); a name `check` refuses is reported through
// `showError` with the refused name and the reason in the message, and asked for again
// starting from the refused name. True with *name set when the user confirmed, false when
// cancelled.
struct SlotNameQuestion {
    std::function<int(wxString& text)> ask;
    std::function<SlotNameRefusal(const wxString& name)> check;
    std::function<void(const wxString& message)> showError;
};
bool AskSlotName(const wxString& current, const SlotNameQuestion& question, wxString* name);
