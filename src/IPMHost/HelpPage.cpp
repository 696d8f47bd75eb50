#include "IPMHost/HelpPage.h"

#include "IPMHost/MainWindowTexts.h"
#include "controls/Localization.h"
#include "dialogs/MessageDialog.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

bool ShowHelp(wxWindow* parent, const wxString& programFolder, const BrowserLauncher& launch) {
    const wxString path = HelpPagePath(programFolder);
    const wxString url = wxFileName::FileNameToURL(wxFileName(path));
    bool opened = false;
    if (wxFileExists(path)) {
        // The toolkit reports its own failure in a box of its own; ours, with the path, says it all.
        wxLogNull quiet;
        opened = launch ? launch(url) : wxLaunchDefaultBrowser(url, wxBROWSER_NEW_WINDOW);
    }
    if (!opened) {
        wxString message = Translate("@IPMHost.WarningsErrors.HelpNotOpened");
        message.Replace("%path", Isolated(path));
        MessageDialog dialog(parent, Translate("@IPMHost.WarningsErrors.TitleWarning"), message, 0);
        dialog.ShowModal();
    }
    return opened;
}
