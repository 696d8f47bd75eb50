// The Help button: the short guide Help/index.html of the program folder, opened in the
// user's web browser. When no browser takes it, a message says where the page is, so the
// button never does nothing: also where the desktop's opener starts but finds no browser,
// which it says only by its exit status, once it has ended.
#pragma once

#include <wx/string.h>

#include <functional>

class wxWindow;

// Told on the GUI thread once the opener has ended: whether it opened the page. An opener
// that goes on running (a browser it started in its place) never tells.
using BrowserEnded = std::function<void(bool opened)>;
// Starts opening `url`; false when nothing could be started at all.
using BrowserLauncher = std::function<bool(const wxString& url, const BrowserEnded& ended)>;

// The desktop's opener, xdg-open, run on the page, its exit status awaited without holding
// the window; where there is no xdg-open, the toolkit's own launcher (which tells nothing
// after its start).
bool LaunchBrowser(const wxString& url, const BrowserEnded& ended);

// True when the page went to an opener (the message follows should that fail later);
// otherwise the message was shown. The default launcher is LaunchBrowser.
bool ShowHelp(wxWindow* parent, const wxString& programFolder, const BrowserLauncher& launch = {});
