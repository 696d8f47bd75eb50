// A private settings store, the application's for a test's duration.
#pragma once

#include "platform/ImageFixtures.h"

#include <wx/fileconf.h>
#include <wx/sstream.h>

namespace hosttest {

struct PrivateSettings {
    fixtures::TempDir dir;
    wxFileConfig config{"", "", wxString::FromUTF8(dir.File("settings.conf")), "", wxCONFIG_USE_LOCAL_FILE};
    wxConfigBase* old = wxConfigBase::Set(&config);
    ~PrivateSettings() { wxConfigBase::Set(old); }
    // The store as its file would hold it.
    wxString Text() {
        wxStringOutputStream out;
        config.Save(out);
        return out.GetString();
    }
};

}  // namespace hosttest
