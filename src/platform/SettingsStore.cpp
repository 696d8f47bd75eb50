#include "platform/SettingsStore.h"

#include <wx/fileconf.h>

#include <cctype>
#include <cstdlib>

namespace platform {

std::unique_ptr<wxFileConfig> OpenSettingsFile(const std::string& fileName, const std::string& userFolder,
                                               const std::string& machineFolder) {
    // A folder that cannot be made leaves a store that reads the defaults and fails to
    // save; the program runs on.
    MakeFolders(userFolder, 0700, nullptr);
    const wxString local = wxString::FromUTF8(userFolder + "/" + fileName);
    const wxString global = wxString::FromUTF8(machineFolder + "/" + fileName);
    auto config = std::make_unique<wxFileConfig>(wxString(), wxString(), local, global,
                                                 wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_GLOBAL_FILE, wxConvUTF8);
    config->SetUmask(0077);
    return config;
}

bool LocaleLanguageRegion(std::string* language, std::string* region) {
    std::string locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v) {
            locale = v;
            break;
        }
    }
    // language[_territory][.codeset][@modifier]
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale.empty() || locale == "C" || locale == "POSIX") return false;
    const size_t underscore = locale.find('_');
    auto lower = [](std::string s) {
        for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    const std::string lang = lower(locale.substr(0, underscore));
    if (lang.empty()) return false;
    *language = lang;
    *region = underscore == std::string::npos ? std::string() : lower(locale.substr(underscore + 1));
    return true;
}

}  // namespace platform
