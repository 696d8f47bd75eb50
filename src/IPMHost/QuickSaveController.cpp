/*
 * Moves slot names and filter settings between the slot panel, the current filter's slot file and
 * the parameters. Filter and file are looked up anew in each operation; what stays between calls
 * is the set of paths whose failed write was told. Store changes the strip before the file and
 * takes the strip back on a cancel or a failed flush. Load changes the settings first and only
 * then has the preview recompute.
 */
#include "IPMHost/QuickSaveController.h"

#include "IPMHost/ControlChanges.h"
#include "IPMHost/OwnFileMessages.h"
#include "controls/Localization.h"
#include "core/DynamicParameters.h"
#include "dialogs/MessageDialog.h"
#include "dialogs/QuickSaveSlotPanel.h"
#include "platform/SettingsStore.h"

#include <wx/fileconf.h>

void ShowErrorMessage(wxWindow* parent, const wxString& message) {
    MessageDialog dialog(parent, Translate("@IPMHost.WarningsErrors.TitleError"), message, 0);
    dialog.ShowModal();
}

void QuickSaveController::Fill(QuickSaveSlotPanel& panel) const {
    const auto file = OpenQuickSaveSlotFile(context_.currentFilter(), context_.folder);
    // Without a usable file the names come back empty, which clears those of the filter shown
    // before. Slot n is at index n - 1.
    const std::vector<wxString> names = ReadSlotNames(file.get(), panel.GetSlotCount());
    for (int n = 1; n <= panel.GetSlotCount(); ++n) panel.SetSlotName(n, names[n - 1]);
    panel.ClearSelection();
    panel.Refresh();
}

void QuickSaveController::Store(QuickSaveSlotPanel& panel, int slot) const {
    // However it ends, the dialogs it showed held the pointer: the strip looks again where it is.
    struct FollowPointerAtEnd {
        QuickSaveSlotPanel& panel;
        ~FollowPointerAtEnd() { panel.FollowPointer(); }
    } followPointerAtEnd{panel};
    // Both are read before SelectSlot changes the strip: the cancel and the failed write restore
    // from them.
    const wxString oldName = panel.GetSlotName(slot);
    const int oldSelection = panel.GetSelectedSlot();
    panel.SelectSlot(slot);
    SlotNameQuestion question;
    question.ask = [&](wxString& text) {
        return MessageDialog::ShowTextEntryDialog(context_.window,
                                                  Translate("@IPMHost.Toolbar.QuickSaveSlotsCtrl.SaveDialog.Title"),
                                                  Translate("@IPMHost.Toolbar.QuickSaveSlotsCtrl.SaveDialog.Message"),
                                                  text);
    };
    question.check = [&](const wxString& name) { return panel.CheckSlotName(name, slot); };
    question.showError = [&](const wxString& message) { ShowErrorMessage(context_.window, message); };
    wxString name;
    if (!AskSlotName(oldName, question, &name)) {
        panel.SelectSlot(oldSelection);
        panel.SetSlotName(slot, oldName);
        return;
    }
    panel.SetSlotName(slot, name);
    const wxString filter = context_.currentFilter();
    auto file = OpenQuickSaveSlotFile(filter, context_.folder);
    if (!file) return;
    StoreSlot(*file, *context_.parameters, filter, slot, name);
    // StoreSlot has only filled the store; this writes the file.
    if (file->Flush()) return;
    // The file is as it was: so is the slot in the strip. Each file's failure is told once.
    panel.SelectSlot(oldSelection);
    panel.SetSlotName(slot, oldName);
    // The path is inserted only when there is a failure to tell, so a silent one doesn't use up
    // the single message. A second failure on the same path finds it in the set and stays quiet.
    if (file->FailureToTell() && toldNotWritten_.insert(file->Path()).second)
        TellOwnFileNotWritten(context_.window, file->Path(), file->WriteError(), NotKept::QuickSaveSlot, name);
}

void QuickSaveController::Load(int slot) const {
    const wxString filter = context_.currentFilter();
    if (slot != 0) {
        // With no usable file the parameters stay as they are, yet the preview is still
        // invalidated below.
        if (auto file = OpenQuickSaveSlotFile(filter, context_.folder))
            context_.parameters->LoadSlot(filter, wxString::Format("%d", slot), file.get());
    } else if (FilterInterface* instance = context_.instanceOf ? context_.instanceOf(filter) : nullptr) {
        // The default slot: the filter writes its own defaults.
        SendFilterNotify(instance, "Reset", nullptr, nullptr);
    }
    if (context_.invalidate) context_.invalidate();
    if (context_.window) context_.window->Refresh();
}
