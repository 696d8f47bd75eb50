// Texts the main window composes: the image information beside the file name, the
// message for images that failed to load, the OK button's label and tooltip, the
// image-number text, and where the help page lies.
#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <vector>

// "(6000 x 4000)" without ISO and camera; with either, "(24.0 MP, ISO 200, Camera)".
wxString FormatImageInfo(const wxString& isoText, const wxString& cameraText, const wxSize& size);

// The message for the files that failed to load (`result` is the last failure's load
// code): a missing image reader whatever the count, one file by its reason, several files
// as one list, a line each.
wxString LoadFailedMessage(int result, const std::vector<wxString>& fileNames);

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
