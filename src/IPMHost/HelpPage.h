// The Help button: the short guide Help/index.html of the program folder, opened in the
// user's web browser. When no browser takes it, a message says where the page is, so the
// button never does nothing.
#pragma once

#include <wx/string.h>

#include <functional>

class wxWindow;

// Opens `url`; false when nothing could open it. The default is the toolkit's
// default-browser launcher, in a new window.
using BrowserLauncher = std::function<bool(const wxString& url)>;

// True when the page went to a browser; otherwise the message was shown.
bool ShowHelp(wxWindow* parent, const wxString& programFolder, const BrowserLauncher& launch = {});
