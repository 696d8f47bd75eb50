/*
 * Settles the language first and loads the texts second. ChooseLanguage finds what is asked for
 * and has the language table turn it into what is used; SelectLanguage sets up the localization
 * with that result before it adds any texts, the files ahead of the built-in buffers.
 */
#include "IPMHost/LanguageSelection.h"

#include "controls/Localization.h"
#include "platform/SettingsStore.h"

#include <wx/config.h>
#include <wx/filefn.h>

LanguageChoice ChooseLanguage(const wxConfigBase* config) {
    LanguageChoice c;
    std::string language, region;
    if (config && config->HasEntry("language")) {
        c.language = config->Read("language", "en");
        c.region = config->Read("region", "us");
    } else if (platform::LocaleLanguageRegion(&language, &region)) {
        // No installer writes a choice on this platform: the session's locale stands in.
        c.language = wxString::FromUTF8(language);
        // A locale that names only a language, such as de, asks for de and us.
        c.region = region.empty() ? wxString("us") : wxString::FromUTF8(region);
    } else {
        c.language = "en";
        c.region = "us";
    }
    MatchLanguageTable(c.language, c.region, LanguageTable, c.useLanguage, c.useRegion, c.webLocale);
    return c;
}

void SelectLanguage(const wxString& programFolder) {
    // Without a global configuration this is null, and ChooseLanguage goes on to the locale.
    const LanguageChoice c = ChooseLanguage(wxConfigBase::Get(false));
    InitLocalization(c.useLanguage, c.useRegion, c.webLocale, true);
    const wxString host = programFolder + "/loc/IPMHost.loc";
    if (wxFileExists(host)) LoadLocalizationFile(host, "@IPMHost");
    const wxString controls = programFolder + "/loc/CommonCtrl.loc";
    if (wxFileExists(controls)) LoadLocalizationFile(controls, "@CommonCtrl");
    LoadLocalizationBuffer(GetBuiltInHostLocalization(), "@IPMHost");
    LoadLocalizationBuffer(GetBuiltInControlsLocalization(), "@CommonCtrl");
}
