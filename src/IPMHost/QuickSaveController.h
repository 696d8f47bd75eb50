// The main window's quick-save operations on its slot panel: filling the names of the
// current filter's slots, storing the filter's settings in a slot under a name the user
// gives, and loading a slot (slot 0 resets the filter to its defaults).
#pragma once

#include "IPMHost/QuickSaveSlots.h"

#include <wx/string.h>

#include <functional>
#include <set>
#include <string>

class DynamicParameters;
class QuickSaveSlotPanel;
class wxWindow;
struct FilterInterface;

// The program's error box: a message dialog titled "Error" with an OK button.
void ShowErrorMessage(wxWindow* parent, const wxString& message);

class QuickSaveController {
public:
    struct Context {
        wxWindow* window = nullptr;  // parent of the dialogs
        DynamicParameters* parameters = nullptr;
        std::function<wxString()> currentFilter;
        // The filter's callback record (the module manager's instance), or null.
        std::function<FilterInterface*(const wxString& classId)> instanceOf;
        // After a load: the preview recomputes.
        std::function<void()> invalidate;
        std::string folder = QuickSaveFolder();
    };

    explicit QuickSaveController(Context context) : context_(std::move(context)) {}

    void Fill(QuickSaveSlotPanel& panel) const;
    // The set button of slot n: asks for a name, then writes the slot. Cancel writes
    // nothing and leaves the panel as it was; so does a write that fails, which the user is
    // told of (once for each file).
    void Store(QuickSaveSlotPanel& panel, int slot) const;
    void Load(int slot) const;

private:
    Context context_;
    mutable std::set<std::string> toldNotWritten_;  // slot files whose failure was told
};
