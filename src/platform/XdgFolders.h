// The freedesktop base folders under which the program keeps its files (settings, data,
// cache), and making a folder with its parents. Below everything else that names a file of
// the program's: the replacer's notes and the folders of copies alike start from here.
#pragma once

#include <string>

namespace platform {

// The program's folder name under each base folder.
inline constexpr char kAppFolderName[] = "talvane";

// $XDG_CONFIG_HOME/talvane, else ~/.config/talvane (relative XDG values are ignored,
// as the base-directory rules ask).
std::string UserConfigFolder();
// $XDG_DATA_HOME/talvane, else ~/.local/share/talvane.
std::string UserDataFolder();
// $XDG_CACHE_HOME/talvane, else ~/.cache/talvane.
std::string UserCacheFolder();
// The first folder of $XDG_CONFIG_DIRS, else /etc/xdg, with /talvane: the machine-wide
// settings an administrator may provide.
std::string MachineConfigFolder();

// The value of the environment variable `name`, empty where it is not set.
std::string EnvironmentValue(const char* name);
// Whether `path` is a folder (a link to one counts).
bool IsFolder(const std::string& path);

// Creates `path` and its missing parents; a created folder gets `mode`.
bool MakeFolders(const std::string& path, int mode, std::string* message);

}  // namespace platform
