// The language of the texts: the one the user chose in the settings, else the session's
// locale, matched against the program's language table; then the texts themselves,
// files in the program folder first so that each of their keys wins.
#pragma once

#include <wx/string.h>

class wxConfigBase;

struct LanguageChoice {
    wxString language, region;  // what the user or the locale asks for
    wxString useLanguage, useRegion, webLocale;  // what the table grants
};

// "language" and "region" from `config` (may be null) when "language" is stored there;
// otherwise the locale's (LANG de_AT.UTF-8 asks for de and at); otherwise en and us.
// A missing region is "us".
LanguageChoice ChooseLanguage(const wxConfigBase* config);

// Creates the localization table for the choice and loads "@IPMHost" and "@CommonCtrl":
// <programFolder>/loc/IPMHost.loc and /loc/CommonCtrl.loc when they exist, then the
// built-in documents. Uses the global configuration (not created on demand).
void SelectLanguage(const wxString& programFolder);
