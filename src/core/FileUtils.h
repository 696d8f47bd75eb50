// File, scaling and preview-mode helpers shared by the host, the filter adapter and the preview.
#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

// Reserves the name: creates the file exclusively (owner read and write only) and closes
// it. False when it exists already or cannot be created; an existing file is never touched.
bool CanCreateFile(const wxString& path);

// Copies a regular file. The bytes go to a new file beside the destination, which replaces
// the destination only once every byte is written and flushed, so a failed copy leaves the
// destination as it was. `progress` (optional) follows the fraction copied; pending
// user-interface events are handled after every block.
bool CopyFileWithProgress(const wxString& source, const wxString& destination, double* progress);

// Scale factors are 1 or more; reduced sizes round up so that no pixel is lost.
void CopySize(wxSize* out, const wxSize& size);
void ScaleSizeDown(wxSize* out, const wxSize& size, int factor);
void ScaleSizeUp(wxSize* out, const wxSize& size, int factor);
void CopyRectValue(wxRect* out, const wxRect& rect);
// The origin truncates, the size rounds up.
void ScaleRectDown(wxRect* out, const wxRect& rect, int factor);
void ScaleRectUp(wxRect* out, const wxRect& rect, int factor);
void CopyPoint(wxPoint* out, const wxPoint& point);

// A colour model (the preview's colour space) as ImageColourType; -1 for any other number.
void ColourTypeFromPreviewMode(int* out, int mode);
