#include "IPMHost/HelpPage.h"

#include "IPMHost/MainWindowTexts.h"
#include "controls/Localization.h"
#include "dialogs/MessageDialog.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/process.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <string>

namespace {

// The opener's end. It exits with an error when it opened nothing (xdg-open: 3 where no
// program takes the page, 4 where the one it chose failed).
class OpenerProcess : public wxProcess {
public:
    explicit OpenerProcess(BrowserEnded ended) : ended_(std::move(ended)) {}
    void OnTerminate(int, int status) override {
        if (ended_) ended_(status == 0);
        delete this;
    }

private:
    BrowserEnded ended_;
};

void SayWhereThePageIs(wxWindow* parent, const wxString& path) {
    wxString message = Translate("@IPMHost.WarningsErrors.HelpNotOpened");
    message.Replace("%path", Isolated(path));
    MessageDialog dialog(parent, Translate("@IPMHost.WarningsErrors.TitleWarning"), message, 0);
    dialog.ShowModal();
}

}  // namespace

bool LaunchBrowser(const wxString& url, const BrowserEnded& ended) {
    wxString searchPath, opener;
    if (!wxGetEnv("PATH", &searchPath) || !wxFindFileInPath(&opener, searchPath, "xdg-open"))
        return wxLaunchDefaultBrowser(url, wxBROWSER_NEW_WINDOW);
    // A page of this machine goes by its path, as the toolkit's own launcher hands it over.
    const wxString target = url.StartsWith("file:") ? wxFileName::URLToFileName(url).GetFullPath() : url;
    const std::string program = opener.utf8_string(), page = target.utf8_string();
    const char* const argv[] = {program.c_str(), page.c_str(), nullptr};
    auto* process = new OpenerProcess(ended);
    if (wxExecute(argv, wxEXEC_ASYNC, process) != 0) return true;
    delete process;  // never started: it will not end either
    return false;
}

bool ShowHelp(wxWindow* parent, const wxString& programFolder, const BrowserLauncher& launch) {
    const wxString path = HelpPagePath(programFolder);
    const wxString url = wxFileName::FileNameToURL(wxFileName(path));
    // An opener that fails later tells it over the window Help was pressed in, if that is
    // still there.
    const wxWeakRef<wxWindow> owner(parent);
    const BrowserEnded ended = [owner, path, hadParent = parent != nullptr](bool opened) {
        if (!opened && (owner || !hadParent)) SayWhereThePageIs(owner.get(), path);
    };
    bool started = false;
    if (wxFileExists(path)) {
        // The toolkit reports its own failure in a box of its own; ours, with the path, says it all.
        wxLogNull quiet;
        started = launch ? launch(url, ended) : LaunchBrowser(url, ended);
    }
    if (!started) SayWhereThePageIs(parent, path);
    return started;
}
