#include "IPMHost/QuickSaveSlots.h"

#include "controls/Localization.h"
#include "core/DynamicParameters.h"
#include "platform/AppFolders.h"
#include "platform/SettingsStore.h"

#include <wx/defs.h>
#include <wx/fileconf.h>

std::string QuickSaveFolder() { return platform::UserDataFolder() + "/quicksave"; }

wxString QuickSaveShortName(const wxString& classId) {
    const wxString shortName = classId.AfterLast(':');
    // The name becomes a file name: nothing that could leave the folder or hide the file.
    if (shortName.empty() || shortName.StartsWith(".") || shortName.Contains("/") || shortName.Contains("\\"))
        return {};
    return shortName;
}

wxString QuickSaveSlotFilePath(const std::string& folder, const wxString& classId) {
    const wxString shortName = QuickSaveShortName(classId);
    if (shortName.empty()) return {};
    return wxString::FromUTF8(folder) + "/" + shortName + ".qss";
}

std::unique_ptr<platform::SettingsFile> OpenQuickSaveSlotFile(const wxString& classId, const std::string& folder) {
    const wxString path = QuickSaveSlotFilePath(folder, classId);
    if (path.empty()) return nullptr;
    // A folder that cannot be made now may still be made when a slot is saved; that write
    // says why it could not be.
    platform::MakeFolders(folder, 0700, nullptr);
    // Only a file of the program's is read and written (anything else stays as it is, and the
    // filter shows no slots), and only as the user's file: named as the global file too, it
    // was read twice.
    if (!platform::SettingsFileUsable(path.utf8_string(), platform::kSlotFileLimit)) return nullptr;
    return std::make_unique<platform::SettingsFile>(path.utf8_string(), std::string(), wxConvAuto(),
                                                    platform::kSlotFileLimit);
}

wxString SlotNameKey(int slot) { return wxString::Format("__SLOTNAME%d", slot); }

std::vector<wxString> ReadSlotNames(wxFileConfig* file, int count) {
    std::vector<wxString> names(static_cast<std::size_t>(std::max(count, 0)));
    if (file)
        for (int n = 1; n <= count; ++n) names[n - 1] = file->Read(SlotNameKey(n), wxString());
    return names;
}

void StoreSlot(wxFileConfig& file, const DynamicParameters& parameters, const wxString& classId, int slot,
               const wxString& name) {
    file.Write(SlotNameKey(slot), name);
    parameters.SaveSlot(classId, wxString::Format("%d", slot), &file);
}

wxString SlotNameRefusalText(const SlotNameRefusal& refusal, const wxString& name) {
    const char* key = nullptr;
    switch (refusal.reason) {
    case SlotNameRefusal::kNone: return {};
    case SlotNameRefusal::kEmpty: key = "@IPMHost.WarningsErrors.SlotName.Empty"; break;
    case SlotNameRefusal::kDefaultName: key = "@IPMHost.WarningsErrors.SlotName.DefaultSettings"; break;
    case SlotNameRefusal::kPlaceholder: key = "@IPMHost.WarningsErrors.SlotName.EmptySlotMark"; break;
    case SlotNameRefusal::kUsedBySlot: key = "@IPMHost.WarningsErrors.SlotName.UsedBySlot"; break;
    }
    // "%slot" before its prefix "%s".
    return FillPlaceholders(Translate(key),
                            {{"%slot", wxString::Format("%d", refusal.slot)}, {"%s", Isolated(name)}});
}

bool AskSlotName(const wxString& current, const SlotNameQuestion& question, wxString* name) {
    wxString text = current;
    for (;;) {
        if (question.ask(text) == wxID_CANCEL) return false;
        const wxString refused = SlotNameRefusalText(question.check(text), text);
        if (refused.empty()) break;
        question.showError(refused);
        // Asked again with what was typed, for the user to mend it or type over it.
    }
    *name = text;
    return true;
}
