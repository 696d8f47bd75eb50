#include "IPMHost/HelpPage.h"

#include "IPMHost/MainWindowTexts.h"
#include "controls/Localization.h"
#include "dialogs/MessageDialog.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/utils.h>

bool ShowHelp(wxWindow* parent, const wxString& programFolder, const BrowserLauncher& launch) {
    const wxString path = HelpPagePath(programFolder);
    const wxString url = wxFileName::FileNameToURL(wxFileName(path));
    const bool opened = wxFileExists(path) && (launch ? launch(url) : wxLaunchDefaultBrowser(url, wxBROWSER_NEW_WINDOW));
    if (!opened) {
        wxString message = Translate("@IPMHost.WarningsErrors.HelpNotOpened");
        message.Replace("%path", path);
        MessageDialog dialog(parent, Translate("@IPMHost.WarningsErrors.TitleWarning"), message, 0);
        dialog.ShowModal();
    }
    return opened;
}
