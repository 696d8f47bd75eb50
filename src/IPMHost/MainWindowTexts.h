// Texts the main window composes: the image information beside the file name, the
// message for images that failed to load, the OK button's label and tooltip, the
// image-number text, and where the help page lies.
#pragma once

#include "platform/Imaging.h"

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <string>
#include <vector>

// "(6000 x 4000)" without ISO and camera; with either, "(24.0 MP, ISO 200, Camera)".
wxString FormatImageInfo(const wxString& isoText, const wxString& cameraText, const wxSize& size);
// The information with what the pane says of a colour profile the file carries that will not
// be kept, and why: "(6000 x 4000) · color profile could not be read, will not be kept".
wxString ImageInfoWithProfileNote(const wxString& info, imaging::ProfileLoss loss);

// A file that could not be opened, with its LoadResult.
struct FileFailure {
    wxString name;
    int result = 0;
};

// The message for the files that failed to load: a missing image reader or a temporary
// folder that cannot be written (`workingCopyRoot`) whatever the count, one file by its
// reason, several files as one list, a line each with its reason, and the count of `more`
// that failed too where the list does not name them all.
wxString LoadFailedMessage(const std::vector<FileFailure>& failures, const wxString& workingCopyRoot = wxString(),
                           size_t more = 0);
// Whether a failure (a LoadResult) is the whole message, whatever else failed: a missing image
// reader, a temporary folder that takes no working copy.
bool SpeaksForAll(int result);
// The parts of that message's list: its head, a file's line, and the count at its end.
wxString LoadFailedListHead();
wxString LoadFailedListLine(const FileFailure& failure);
wxString LoadFailedMore(size_t more);
// A failure's reason as a phrase to follow a file's name, from the one list of reasons
// (LoadResultReasonKey): on the screen in the language loaded, the names it holds set apart,
// and the general one for a code without a reason of its own there; on the terminal in
// English, plain, each code its own. A folder's names the command that opens the photos in
// it; a file size limit's, the limit.
enum class Wording { Screen, Terminal };
wxString LoadFailureReason(int result, const wxString& fileName = wxString(), Wording wording = Wording::Screen);
// The terminal's line (in English, with its line break) for a file that could not be
// opened (a LoadResult): "talvane: could not open PATH: why", `why` the English text of its
// reason.
std::string LoadFailureLine(const std::string& path, int result);
// What the preview pane says of an image that could not be read, and why.
wxString UnreadableImageText(const wxString& fileName, int result);

struct OkButtonTexts {
    wxString label;
    wxString tooltip;
    bool enabled = true;
};
// One image or none: the single-image texts, enabled only with an image; more: the count.
OkButtonTexts OkButtonTextsFor(int imageCount);
// "Image 2 of 3".
wxString ImageNumberText(int current, int total);

// The help page: <program folder>/Help/index.html, with forward slashes only.
wxString HelpPagePath(const wxString& programFolder);
