// The settings files that stand in for a registry: one wxFileConfig per store, written to
// the user's config folder, with the machine-wide file of the same name read first so a
// value the user has not set comes from there.
#pragma once

#include "platform/AppFolders.h"

#include <memory>
#include <string>

class wxFileConfig;

namespace platform {

inline constexpr char kSettingsFileName[] = "settings.conf";
inline constexpr char kFavoritesFileName[] = "favorites.conf";

// Opens `fileName` in `userFolder` (created 0700 when missing; the file is written 0600)
// over the machine-wide `machineFolder`/`fileName`. Either file may be missing.
std::unique_ptr<wxFileConfig> OpenSettingsFile(const std::string& fileName,
                                               const std::string& userFolder = UserConfigFolder(),
                                               const std::string& machineFolder = MachineConfigFolder());

// Language and region of the user's locale, lower case: LC_ALL, else LC_MESSAGES, else
// LANG ("de_AT.UTF-8" gives "de" and "at"; a locale without a region gives an empty
// region). False for the "C" and "POSIX" locales and when none is set.
bool LocaleLanguageRegion(std::string* language, std::string* region);

}  // namespace platform
