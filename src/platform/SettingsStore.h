// The settings files that stand in for a registry: one wxFileConfig per store, written to
// the user's config folder, with the machine-wide file of the same name read first so a
// value the user has not set comes from there.
#pragma once

#include "platform/XdgFolders.h"

#include <cstddef>
#include <memory>
#include <string>

class wxFileConfig;

namespace platform {

inline constexpr char kSettingsFileName[] = "settings.conf";
inline constexpr char kFavoritesFileName[] = "favorites.conf";

// How long a settings file and a filter's quick-save slot file may be. The program writes a
// few kilobytes to either (the window's place, the choices and favourites; up to 100 slots of
// one filter's parameters); 1 MB and 4 MB are far beyond that. A longer file is none of ours.
inline constexpr size_t kSettingsFileLimit = size_t(1) << 20;
inline constexpr size_t kSlotFileLimit = size_t(4) << 20;

// Whether the settings file at `path` may be read and later written over: when it is
// missing, or a regular file of at most `limit` bytes reached without a symbolic link (the
// last part of the path; through one with `followLink`). Anything else in its place is not
// the program's file (a named pipe would hold the program up for good, a link would be read
// and written through): it is passed over, neither read, replaced nor removed, and the
// terminal is told so once for each path.
bool SettingsFileUsable(const std::string& path, size_t limit, bool followLink = false);

// Opens `fileName` in `userFolder` (created 0700 when missing; the file is written 0600)
// over the machine-wide `machineFolder`/`fileName`. Either file may be missing; either is
// left out when it is not a settings file (SettingsFileUsable): the store then reads the
// defaults, and without the user's file it writes nothing.
std::unique_ptr<wxFileConfig> OpenSettingsFile(const std::string& fileName,
                                               const std::string& userFolder = UserConfigFolder(),
                                               const std::string& machineFolder = MachineConfigFolder());

// Language and region of the user's locale, lower case: LC_ALL, else LC_MESSAGES, else
// LANG ("de_AT.UTF-8" gives "de" and "at"; a locale without a region gives an empty
// region). False for the "C" and "POSIX" locales and when none is set.
bool LocaleLanguageRegion(std::string* language, std::string* region);

}  // namespace platform
