// What the program says when a file of its own (the settings, a quick-save slot file) could
// not be written: which file, why, and what is not kept; on the screen in the language
// loaded, on the terminal in English. Never the toolkit's box, and never in a way that holds
// the program from ending.
#pragma once

#include "controls/Localization.h"

#include <wx/string.h>

#include <cstdint>
#include <string>

class wxWindow;

// What a failed write leaves unkept.
enum class NotKept {
    ViewAndFavorites,  // OK: the window's place and size, the view chosen, the favourites
    WindowPlace,       // Cancel and the other closes: the window's place and size
    SettingsChoices,   // the settings dialog's OK
    QuickSaveSlot,     // a quick-save slot's Save, with its name
};

// The text of a localization key: Translate's (the language loaded), or another's, as the
// terminal's English.
using TextOfKey = wxString (*)(const char* key);
// The cause of a failed write (an errno) in the user's words (in `words`: the terminal's are
// TerminalText): of the program's own files and of the photos an OK run writes.
wxString OwnFileWriteReason(int error, TextOfKey words = Translate);
// The English text of a key of the program's own document (@IPMHost), whatever language the
// window speaks: the terminal's words. Read from the document at each call, so that it keeps
// no table beside the window's and may be called from any thread.
wxString TerminalText(const char* key);
// A size in the user's words, in decimal units as file managers count: whole kilobytes below
// a megabyte, tenths below ten units, whole units above ("300 kB", "5.3 MB", "12 MB",
// "1.2 GB"). Rounded up for a room to make, so that it is never too little; rounded down for
// what a disk or a limit holds, and then bytes below a kilobyte ("0 bytes"). In the words of
// `words`.
enum class Rounding { Up, Down };
wxString SizeText(uint64_t bytes, Rounding rounding = Rounding::Up, TextOfKey words = Translate);
// The message on the screen. `slotName` names the slot (QuickSaveSlot).
wxString OwnFileNotWrittenText(const std::string& path, int error, NotKept what, const wxString& slotName = {});
// The terminal's line, with its line break.
std::string OwnFileNotWrittenLine(const std::string& path, int error, NotKept what, const wxString& slotName = {});

// Tells of the failure: the terminal's line, and the program's message over `parent` where
// there is one, which waits for the user's OK. The settings that OK could not save are the
// run's last note instead (OwnFileNotWrittenText), after the photos are written; a close
// shows its message as the window goes (ShowOwnFileNotWritten), after the job it waits for.
void TellOwnFileNotWritten(wxWindow* parent, const std::string& path, int error, NotKept what,
                           const wxString& slotName = {});
// The program's message alone, with its OwnFileNotWrittenText, over `parent`; it waits for
// the user's OK.
void ShowOwnFileNotWritten(wxWindow* parent, const wxString& text, NotKept what);
